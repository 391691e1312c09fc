// Starts a program's page: checks that the browser can run it, scales the
// screen, gives it the keyboard, loads the program (PROGRAM.js, made by
// Emscripten) and tells how the run ended, with the files it wrote.
(function () {
  'use strict';
  var script = document.currentScript;
  var program = script.dataset.program;
  var downloads = script.dataset.downloads ? script.dataset.downloads.split(' ') : [];
  var canvas = document.getElementById('screen');
  var keys = document.getElementById('keys');
  var status = document.getElementById('status');
  var files = document.getElementById('files');

  // What the tests and a curious reader can look at: when the first frame
  // was drawn (ms since the page started loading), and how the run ended.
  var page = (window.zelkPage = {firstFrameMs: null, frames: 0, status: null});

  // Instead of the screen, one line that says what is needed.
  function cannotRun(text) {
    canvas.classList.add('hidden');
    keys.hidden = true;
    status.textContent = text;
    status.className = 'notice';
  }

  if (location.protocol === 'file:') {
    cannotRun(program + ' cannot run from a file opened in the browser: serve this folder over HTTP ' +
              '(bash scripts/web.sh does, at http://127.0.0.1:8080/) and open it from there.');
    return;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    cannotRun(program + ' needs a browser with WebAssembly.');
    return;
  }

  // The largest whole factor of 720x400 that fits the window beside the
  // lines under it; a window too small for 1:1 gets the screen shrunk to fit.
  function scale() {
    var spare = document.body.scrollHeight - canvas.offsetHeight;
    var factor = Math.floor(Math.min(window.innerWidth / 720, (window.innerHeight - spare) / 400));
    canvas.style.width = 720 * Math.max(1, factor) + 'px';
  }
  scale();
  window.addEventListener('resize', scale);

  canvas.focus();
  canvas.addEventListener('mousedown', function () { canvas.focus(); });

  function offer(name, bytes) {
    var link = document.createElement('a');
    link.download = name;
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.textContent = 'Download ' + name + ' (' + bytes.length + ' bytes)';
    files.appendChild(link);
    files.appendChild(document.createTextNode(' \u00b7 '));
  }

  window.Module = {
    canvas: canvas,
    downloads: downloads,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onFrame: function (count) {
      page.frames = count;
      if (page.firstFrameMs === null) page.firstFrameMs = performance.now();
    },
    onProgramEnd: function (code, messages, written) {
      page.status = code;
      keys.hidden = true;
      status.textContent = program + ' ended with status ' + code + (messages ? ': ' + messages.trim() : '');
      Object.keys(written).forEach(function (name) { offer(name, written[name]); });
      var again = document.createElement('a');
      again.href = location.pathname;
      again.textContent = 'Run it again';
      files.appendChild(again);
    },
    onAbort: function (what) {
      keys.hidden = true;
      status.textContent = program + ' stopped: ' + what;
      status.className = 'notice';
    },
  };

  var loader = document.createElement('script');
  loader.src = program + '.js';
  loader.onerror = function () { cannotRun(program + '.js could not be loaded: is the whole folder served?'); };
  document.body.appendChild(loader);
})();
