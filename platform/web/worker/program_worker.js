// The program's own thread: the program's script (PROGRAM.js, made by
// Emscripten, which puts this file at its head) is the dedicated worker the
// page (page.js) starts, so that the page's thread has nothing to do while
// nothing on the screen moves. The page starts the worker and fetches the
// program's WebAssembly at the same moment, and hands the bytes over when
// they are here: nothing waits for another download. What the page sends
// comes in as the messages of the table both sides load (messages.js, just
// before this file): the options, the WebAssembly, keystrokes, keys by
// name, typed text, a pack's bytes; keys that come before the program runs
// wait for it. What the program shows or asks for goes out as messages of
// the same table (web_display.js): a frame's rows, the bell, the end of the
// run, what became of a pack. Its names are kept to itself: the program's
// script shares the worker's global scope.
(function () {
  'use strict';

  var count = 0;           // packs handed over so far
  var currentPack = null;  // the path of the pack taken
  var options = null;      // the page's options, once they have come
  var waitsForOptions = false;
  var early = [];          // what came for the program before it ran
  var running = false;
  var wasm = {bytes: null, waiting: null};  // the program's WebAssembly, from the page

  function tellPage(kind, fields, transfer) {
    self.postMessage(zelkMessages.message('toPage', kind, fields), transfer || []);
  }

  // Calls the program's `name` with `text` as a C string; returns what it
  // returns.
  function call(name, text) {
    var bytes = new TextEncoder().encode(text);
    var at = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, at);
    Module.HEAPU8[at + bytes.length] = 0;
    var result = Module[name](at);
    Module._free(at);
    return result;
  }

  // A pack's bytes, put in the file system under a name of the worker's own
  // and handed to the program, which opens them and says what is wrong; the
  // page hears it (an empty string when the pack was taken).
  function openPack(bytes) {
    var path = '/packs/pack' + ++count + '.zip';
    var wrong = null;
    try {
      Module.FS_createDataFile('/packs', path.slice(7), new Uint8Array(bytes), true, false);
      wrong = Module.UTF8ToString(call('_zelk_web_pack_given', path));
    } catch (e) {
      wrong = String(e && e.message ? e.message : e);
    }
    if (wrong) {
      try {
        Module.FS_unlink(path);
      } catch (e) {
        // Never made.
      }
    } else {
      if (currentPack) Module.FS_unlink(currentPack);  // a piece being read keeps it open
      currentPack = path;
    }
    tellPage('packOpened', {wrong: wrong || ''});
  }

  // The program's WebAssembly, once the page has it.
  function wasmBytes() {
    return new Promise(function (resolve) {
      if (wasm.bytes) resolve(wasm.bytes);
      else wasm.waiting = resolve;
    });
  }

  // A message for the program, which waits while the program is not yet
  // running.
  function forProgram(take) {
    return function (m) {
      if (running) take(m);
      else early.push(function () { take(m); });
    };
  }

  // What the page says: the options (the program's arguments, the files to
  // offer when it ends, whether it reads packs), its WebAssembly, and what
  // is for the program. A message this worker cannot read goes back to the
  // page, which reports it.
  var read = zelkMessages.reader('toWorker', {
    options: function (m) {
      options = m;
      Array.prototype.push.apply(Module.arguments, m.arguments);
      if (waitsForOptions) Module.removeRunDependency('options');
    },
    wasm: function (m) {
      wasm.bytes = m.bytes;
      if (wasm.waiting) wasm.waiting(m.bytes);
    },
    key: forProgram(function (m) { Module._zelk_web_key(m.packed); }),
    press: forProgram(function (m) { call('_zelk_web_press', m.name); }),
    type: forProgram(function (m) { call('_zelk_web_type', m.text); }),
    pack: forProgram(function (m) { openPack(m.bytes); }),
  }, function (what) { tellPage('refused', {what: what}); });

  self.Module = {
    // The page's own options as a command line (?baud=N), put in this
    // array once they have come: the runtime keeps it from the start.
    arguments: [],
    wasmBytes: wasmBytes,
    // The ordinary build's instantiation; the JSPI build's own (jspi.js)
    // wraps the instance and takes the same bytes.
    instantiateWasm: function (imports, receive) {
      wasmBytes()
        .then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
        .then(function (result) { receive(result.instance, result.module); }, function (e) { tellPage('aborted', {what: String(e)}); });
      return {};
    },
    tellPage: tellPage,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    preRun: [function () {
      if (!options) {
        waitsForOptions = true;
        Module.addRunDependency('options');
      }
    }],
    onRuntimeInitialized: function () {
      Module.downloads = options.downloads;
      if (options.packs) Module.FS_createPath('/', 'packs', true, true);
      tellPage('running');
      // main runs next, and makes the page's host: the keys that came
      // early go to it once it stands at its first wait.
      setTimeout(function () {
        running = true;
        early.forEach(function (take) { take(); });
        early = [];
      });
    },
    onAbort: function (what) { tellPage('aborted', {what: String(what)}); },
  };

  self.onmessage = function (e) { read(e.data); };
})();
