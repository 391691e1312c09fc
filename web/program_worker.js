// The program's own thread: a dedicated worker the page (page.js) starts,
// which loads the program (PROGRAM.js, made by Emscripten) and runs it, so
// that the page's thread has nothing to do while nothing on the screen
// moves. What the page sends comes in as messages: the start, keystrokes,
// keys by name, typed text, a pack's bytes. What the program shows or asks
// for goes out as messages (platform/web/web_display.js): a frame's rows,
// the bell, the end of the run, what became of a pack. Its names are kept
// to itself: the program's script shares the worker's global scope.
(function () {
  'use strict';

  var count = 0;           // packs handed over so far
  var currentPack = null;  // the path of the pack taken

  function tellPage(message, transfer) { self.postMessage(message, transfer || []); }

  // Calls the program's `name` with `text` as a C string.
  function call(name, text) {
    var bytes = new TextEncoder().encode(text);
    var at = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, at);
    Module.HEAPU8[at + bytes.length] = 0;
    Module[name](at);
    Module._free(at);
  }

  // A pack's bytes, put in the file system under a name of the worker's own
  // and handed to the program, which opens them and says what is wrong; the
  // page hears it (an empty string when the pack was taken).
  function openPack(bytes) {
    var path = '/packs/pack' + ++count + '.zip';
    var wrong = null;
    try {
      Module.FS_createDataFile('/packs', path.slice(7), new Uint8Array(bytes), true, false);
      Module.onPackOpened = function (error) { wrong = error; };
      call('_zelk_web_file_dropped', path);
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
    tellPage({packOpened: wrong || ''});
  }

  // The start: which build of the program to load, its arguments, the files
  // to offer when it ends, whether it reads packs.
  function start(options) {
    self.Module = {
      arguments: options.arguments || [],  // the page's own options, as a command line (?baud=N)
      downloads: options.downloads,
      tellPage: tellPage,
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      preRun: [function () {
        if (options.packs) Module.FS_createPath('/', 'packs', true, true);
      }],
      onRuntimeInitialized: function () { tellPage({running: true}); },
      onAbort: function (what) { tellPage({aborted: String(what)}); },
    };
    importScripts(options.script);
  }

  self.onmessage = function (e) {
    var m = e.data;
    if (m.start) start(m.start);
    else if ('key' in m) Module._zelk_web_key(m.key);
    else if ('press' in m) call('_zelk_web_press', m.press);
    else if ('type' in m) call('_zelk_web_type', m.type);
    else if (m.pack) openPack(m.pack);
  };
})();
