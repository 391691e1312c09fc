// The viewer page's packs: a pack's zip linked as zelkview.html?pack=URL (on
// this page's server, or on one that lets this page read it), dropped on the
// page or picked with the button, is handed to the viewer as its pack, from
// the next piece on; the demo pack until then. The viewer starts at once on
// the demo pack whatever a linked pack's server does, and takes the pack once
// it has come whole. Loaded after page.js.
//
// The zip is outside input: it is only ever bytes handed to the program's
// worker, which puts them in the program's file system under a name of its
// own, where the program's zip reader opens them (and refuses them when they
// are damaged or climb out of their folder). It is never run, and never sent
// anywhere else.
(function () {
  'use strict';
  var program = window.zelkProgram;
  if (!program) return;  // the page cannot run the viewer (page.js has said why)
  var line = document.getElementById('pack-name');
  var picker = document.getElementById('pack-file');

  // What a link, a drop or a pick may make the page hold: packs are a few
  // megabytes; this keeps a link to something huge from filling the
  // visitor's memory. A server that sends nothing for kStallMs is given up
  // on, and so is one that has not sent the whole pack in kWholeMs (a byte
  // now and then would keep the stall timer from ever running out); a test
  // may set zelkPackStallMs and zelkPackWholeMs shorter.
  var kMaxBytes = 64 * 1024 * 1024;
  var kStallMs = window.zelkPackStallMs || 20000;
  var kWholeMs = window.zelkPackWholeMs || 120000;
  var kLongestName = 40;

  var running = false;  // the viewer has shown its first frame
  var waiting = null;   // a pack that came before it did
  var handed = [];      // the names of the packs handed over, not yet answered for
  var current = null;   // the name of the pack taken

  // A name as the line shows it: never so long that it crowds the keys, and
  // with what would not show as itself made visible as its code (U+202E):
  // the controls, and the marks that turn the text's direction, which would
  // show "evil\u202Epiz.exe" as "evilexe.zip".
  var kHidden = /[\u0000-\u001f\u007f-\u009f\u00ad\u061c\u180e\u200b-\u200f\u2028-\u202e\u2060-\u206f\ufeff\ufff9-\ufffb]/g;
  function shortName(name) {
    var chars = Array.from(name);
    if (chars.length > kLongestName) name = chars.slice(0, kLongestName - 1).join('') + '\u2026';
    return name.replace(kHidden, function (c) {
      return '[U+' + ('000' + c.charCodeAt(0).toString(16).toUpperCase()).slice(-4) + ']';
    });
  }

  function tell(text, wrong) {
    line.textContent = text;
    line.classList.toggle('notice', !!wrong);
    if (window.zelkFit) window.zelkFit();
  }
  function refuse(name, why) {
    tell(name + ': ' + why + '; ' + (current || 'the demo pack') + ' stays', true);
  }

  // The keyboard back to the program, after the picker or a drop had it.
  function giveKeysBack() {
    if (window.zelkTakeKeyboard) window.zelkTakeKeyboard();
  }

  // The bytes handed to the viewer's worker, which says what is wrong with
  // them, or nothing when the viewer took them.
  function hand(name, bytes) {
    if (!running) {
      waiting = {name: name, bytes: bytes};
      return;
    }
    handed.push(name);
    program.send('pack', {bytes: bytes}, [bytes]);
    giveKeysBack();
  }
  program.on('packOpened', function (wrong) {
    var name = handed.shift();
    if (wrong) {
      refuse(name, wrong);
    } else {
      current = name;
      tell('The pack: ' + name);
    }
  });

  function take(file) {
    var name = shortName(file.name);
    if (file.size > kMaxBytes) {
      refuse(name, 'larger than ' + kMaxBytes / 1048576 + ' MB');
      giveKeysBack();
      return;
    }
    file.arrayBuffer().then(function (bytes) { hand(name, bytes); },
                            function () { refuse(name, 'could not be read'); });
  }

  program.options.packs = true;
  // ?baud=N: the pieces come in at that line speed, as with the binary's
  // --baud N, which reads (and refuses) the number.
  var baud = new URLSearchParams(location.search).get('baud');
  if (baud !== null) program.options.arguments = ['--baud', baud];
  program.on('drawn', function () {
    if (running) return;
    running = true;
    if (waiting) hand(waiting.name, waiting.bytes);
    waiting = null;
  });

  // The file name a Content-Disposition header gives (filename*=UTF-8''...
  // before filename="..."), or null: a pack linked through a script's
  // address (getfile.php?id=12) is named by its answer. A server of another
  // origin shows the header only with Access-Control-Expose-Headers.
  function dispositionName(header) {
    if (!header) return null;
    var name = null;
    var extended = /filename\*\s*=\s*([^']*)'[^']*'([^;]+)/i.exec(header);
    if (extended) {
      try {
        name = decodeURIComponent(extended[2].trim());
      } catch (e) {
        // A broken encoding: the plain name, if any.
      }
    }
    var plain = name === null && /filename\s*=\s*("((?:[^"\\]|\\.)*)"|[^;]+)/i.exec(header);
    if (plain) name = plain[2] !== undefined ? plain[2].replace(/\\(.)/g, '$1') : plain[1].trim();
    return name ? name.split(/[\/\\]/).pop() || null : null;  // a name, never a path
  }

  // The body of `url`, read as it comes, refused past kMaxBytes, given up
  // when the server says nothing for kStallMs or has not sent it all in
  // kWholeMs; `named` hears the name its answer gives, if any, when it
  // begins.
  function fetchPack(url, named) {
    var controller = new AbortController();
    var stalled = false, late = false;
    var timer = 0;
    var bound = setTimeout(function () {
      late = true;
      controller.abort();
    }, kWholeMs);
    function watch() {
      clearTimeout(timer);
      timer = setTimeout(function () {
        stalled = true;
        controller.abort();
      }, kStallMs);
    }
    var tooLarge = 'larger than ' + kMaxBytes / 1048576 + ' MB';
    watch();
    return fetch(url, {signal: controller.signal}).then(function (answer) {
      if (!answer.ok) throw new Error('the server answered ' + answer.status + (answer.statusText ? ' ' + answer.statusText : ''));
      if (Number(answer.headers.get('Content-Length')) > kMaxBytes) throw new Error(tooLarge);
      var given = dispositionName(answer.headers.get('Content-Disposition'));
      if (given) named(given);
      var reader = answer.body.getReader();
      var chunks = [];
      var got = 0;
      function next() {
        watch();
        return reader.read().then(function (part) {
          if (part.done) {
            var whole = new Uint8Array(got);
            chunks.reduce(function (at, chunk) { whole.set(chunk, at); return at + chunk.length; }, 0);
            return whole.buffer;
          }
          got += part.value.length;
          if (got > kMaxBytes) {
            controller.abort();
            throw new Error(tooLarge);
          }
          chunks.push(part.value);
          return next();
        });
      }
      return next();
    }).catch(function (e) {
      if (late) throw new Error('it did not come whole within ' + kWholeMs / 1000 + ' s');
      if (stalled) throw new Error('its server stopped answering');
      // fetch's own failure: no server, or one that does not allow this page (CORS).
      if (e instanceof TypeError) throw new Error('its server does not answer, or does not let this page read it');
      throw e;
    }).finally(function () {
      clearTimeout(timer);
      clearTimeout(bound);
    });
  }

  // ?pack=URL: fetched while the program starts on the demo pack, and
  // handed over once here whole. Only http and https: nothing but a download.
  // Its name: the one its answer gives (Content-Disposition), else the one
  // the archive gives with &name=, else the last part of its address.
  var link = new URLSearchParams(location.search).get('pack');
  var linkName = new URLSearchParams(location.search).get('name');
  if (link !== null) {
    var url = null;
    try {
      url = new URL(link, location.href);
    } catch (e) {
      // Not an address: told below.
    }
    if (!url || (url.protocol !== 'http:' && url.protocol !== 'https:')) {
      refuse(shortName(link), 'not a web address');
    } else {
      var name = url.pathname.split('/').pop() || url.host;
      try {
        name = decodeURIComponent(name);
      } catch (e) {
        // Shown as it is written.
      }
      name = shortName(linkName || name);
      tell('Loading ' + name + ' \u2026; the demo pack meanwhile');
      fetchPack(url.href, function (given) {
        name = shortName(given);
        tell('Loading ' + name + ' \u2026; the demo pack meanwhile');
      }).then(function (bytes) { hand(name, bytes); }, function (e) { refuse(name, e.message); });
    }
  }

  // A file dropped anywhere on the page, or picked with the button.
  function carriesFiles(e) { return e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') >= 0; }
  document.addEventListener('dragover', function (e) {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', function (e) {
    var file = e.dataTransfer && e.dataTransfer.files[0];
    if (!file) return;
    e.preventDefault();
    take(file);
  });
  picker.addEventListener('change', function () {
    if (picker.files[0]) take(picker.files[0]);
    picker.value = '';
    giveKeysBack();
  });
  picker.addEventListener('cancel', giveKeysBack);
})();
