// Starts a program's page: checks that the browser can run it, fits the
// screen and the keys in the window, gives the program the keyboard, the
// page's own keys and the phone's typing, loads the program (PROGRAM.js, made
// by Emscripten) and tells how the run ended, with the files it wrote.
(function () {
  'use strict';
  var script = document.currentScript;
  var program = script.dataset.program;
  var downloads = script.dataset.downloads ? script.dataset.downloads.split(' ') : [];
  var main = document.querySelector('main');
  var canvas = document.getElementById('screen');
  var side = document.getElementById('side');
  var keys = document.getElementById('keys');
  var hint = document.getElementById('hint');
  var typing = document.getElementById('typing');
  var status = document.getElementById('status');
  var files = document.getElementById('files');

  // What the tests and a curious reader can look at: when the first frame
  // was drawn (ms since the page started loading), how the run ended, and
  // which build of the program runs ("jspi" or "asyncify").
  var page = (window.zelkPage = {firstFrameMs: null, frames: 0, status: null, build: null});

  // ---- The layout: the screen as large as it fits beside or above the rest.

  // The page's parts that sit with the screen, in the order they are given
  // up when space is short (the hint first); one more control goes here.
  var optional = [hint];
  // The arrangements tried, in the order preferred when the screen comes out
  // the same size: the keys under the screen, or beside it.
  var arrangements = [false, true];
  var kPad = 8, kGap = 8;  // main's padding and gap (page.css)

  // The screen's size in a space `w` x `h` CSS px: the largest whole factor
  // of 720x400 that fits, sharp; in a smaller space shrunk smoothly with its
  // shape kept, as the window does.
  function screenSize(w, h) {
    var s = Math.min(w / 720, h / 400);
    if (!(s > 0)) return null;
    var whole = Math.floor(s);
    if (whole >= 1) s = whole;
    return {w: 720 * s, h: 400 * s, smooth: whole < 1};
  }

  function viewport() {
    var v = window.visualViewport;
    return {w: Math.min(window.innerWidth, v ? v.width : Infinity), h: Math.min(window.innerHeight, v ? v.height : Infinity)};
  }

  function arrange(beside, shown, size) {
    main.classList.toggle('beside', beside);
    optional.forEach(function (e, i) { e.classList.toggle('hidden', i >= shown); });
    canvas.style.width = (size ? size.w : 0) + 'px';
    canvas.style.height = (size ? size.h : 0) + 'px';
    canvas.classList.toggle('smooth', !!(size && size.smooth));
  }

  // Every arrangement with each number of the optional parts, measured with
  // the screen at nothing; the one with the largest screen wins.
  function fit() {
    var view = viewport();
    var best = null;
    for (var shown = optional.length; shown >= 0; --shown) {
      arrangements.forEach(function (beside) {
        arrange(beside, shown, null);
        var w = view.w - 2 * kPad, h = view.h - 2 * kPad;
        if (side.offsetHeight === 0 && side.offsetWidth === 0) {
          // Nothing beside the screen.
        } else if (beside) {
          if (side.offsetHeight > h) return;
          w -= side.offsetWidth + kGap;
        } else {
          h -= side.offsetHeight + kGap;
        }
        var size = screenSize(w, h);
        if (size && (!best || size.w > best.size.w)) best = {beside: beside, shown: shown, size: size};
      });
    }
    if (best) {
      arrange(best.beside, best.shown, best.size);
    } else {
      arrange(false, 0, screenSize(view.w, view.h));
    }
  }
  window.addEventListener('resize', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);

  // What sits beside the screen changed: the page's other scripts call this.
  window.zelkFit = fit;

  // The parts of the page that act on the program: gone when it cannot run
  // or has ended.
  function hideControls() {
    keys.hidden = true;
    hint.hidden = true;
    Array.prototype.forEach.call(document.querySelectorAll('[data-while-running]'), function (e) { e.hidden = true; });
  }

  // Instead of the screen, one line that says what is needed.
  function cannotRun(text) {
    canvas.classList.add('hidden');
    hideControls();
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
  fit();

  // ---- The program's keys: the page's own, the keyboard, the phone's typing.

  var running = false;  // the program is there to take keys

  // Calls the program's `name` with `text` as a C string.
  function tell(name, text) {
    if (!running) return;
    var bytes = new TextEncoder().encode(text);
    var at = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, at);
    Module.HEAPU8[at + bytes.length] = 0;
    Module[name](at);
    Module._free(at);
  }
  // Whatever the field holds goes first: a phone's keyboard sends the space
  // that ends a composed word, or a key comes, before the field is read.
  function press(key) {
    takeField();
    tell('_zelk_web_press', key);
  }
  function type(text) {
    takeField();
    if (text) tell('_zelk_web_type', text);
  }

  // The generator's page has a text field, which takes every key typed on a
  // keyboard (the program's code reads them from its key events). What
  // arrives as text instead (a phone's keyboard, an input method, a paste)
  // goes to the program as characters, and the field is emptied: it never
  // holds what the program did not take. The viewer takes keys only: its
  // page has no field, and the screen itself takes the keys, so that no
  // caret blinks (a focused field's caret, even unseen, has the browser draw
  // frames of its own twice a second).
  var composing = false;
  function takeField() {
    if (composing || !typing || !typing.value) return;
    var text = typing.value;
    typing.value = '';
    tell('_zelk_web_type', text);
  }
  if (typing) typing.addEventListener('beforeinput', function (e) {
    switch (e.inputType) {
      case 'insertText':
      case 'insertReplacementText':
      case 'insertFromPaste':
      case 'insertFromDrop':
        e.preventDefault();
        type(e.data !== null ? e.data : e.dataTransfer ? e.dataTransfer.getData('text/plain') : '');
        break;
      case 'insertLineBreak':
      case 'insertParagraph':
        e.preventDefault();
        press('Enter');
        break;
      case 'deleteContentBackward':
        e.preventDefault();
        press('Backspace');
        break;
      case 'insertCompositionText':
      case 'deleteCompositionText':
      case 'insertFromComposition':
        break;  // the input method's own: its text is taken once composed
      default:
        e.preventDefault();  // nothing else edits the field
    }
  });
  if (typing) {
    typing.addEventListener('compositionstart', function () { composing = true; });
    typing.addEventListener('compositionend', function () {
      composing = false;
      setTimeout(takeField);  // after the browser has put the composed text in
    });
    typing.addEventListener('input', function (e) { if (!e.isComposing) setTimeout(takeField); });
    typing.addEventListener('blur', takeField);
  }
  // A key pressed while an input method composes is the method's (its Enter
  // ends the composition): the program's key handler does not see it. Any
  // other comes after what the field holds.
  window.addEventListener('keydown', function (e) {
    if (e.isComposing || e.keyCode === 229) e.stopPropagation();
    else takeField();
  }, true);

  // The field, or else the screen, has the keyboard; the field on a touch
  // screen without the phone's keyboard showing (inputmode none) until the
  // "keyboard" key asks for it. A phone shows its keyboard when the field
  // takes the focus, so each ask focuses it anew: one the phone put away
  // (its back key) left the focus.
  var keyTarget = typing || canvas;
  function takeKeyboard(phoneKeyboard) {
    if (!typing) {
      canvas.focus({preventScroll: true});
      return;
    }
    var mode = phoneKeyboard ? 'text' : 'none';
    if (typing.inputMode !== mode || phoneKeyboard) {
      typing.inputMode = mode;
      typing.blur();
    }
    typing.focus({preventScroll: true});
  }
  takeKeyboard(false);
  window.zelkTakeKeyboard = function () { takeKeyboard(false); };  // after the viewer's file picker or a drop
  // A tap or a click on the screen gives it the keyboard back (and puts the
  // phone's keyboard away).
  canvas.addEventListener('pointerdown', function (e) {
    e.preventDefault();
    takeKeyboard(false);
  });

  // The page's own keys press their key when touched (and repeat while held,
  // where marked, as a PC key does), with the look of a pressed button; they
  // never take the focus from the field or the screen.
  var kRepeatDelayMs = 500, kRepeatMs = 100;
  var held = null;
  function release() {
    if (!held) return;
    clearTimeout(held.timer);
    held.button.classList.remove('pressed');
    held = null;
  }
  function hold(button) {
    release();
    held = {button: button, timer: 0};
    button.classList.add('pressed');
    var key = button.dataset.key;
    if (key === 'keyboard') return;  // on its click: the phone opens its keyboard only there
    if (composing) {
      composing = false;  // what is composed so far is typed before the key
      takeField();
    }
    press(key);
    if (button.hasAttribute('data-repeat')) {
      var again = function (ms) { held.timer = setTimeout(function () { press(key); again(kRepeatMs); }, ms); };
      again(kRepeatDelayMs);
    }
  }
  Array.prototype.forEach.call(keys.querySelectorAll('[data-key]'), function (button) {
    button.addEventListener('pointerdown', function (e) {
      if (e.button === 0) hold(button);
    });
    button.addEventListener('mousedown', function (e) { e.preventDefault(); });  // the focus stays where it is
    button.addEventListener('click', function (e) {
      if (button.dataset.key === 'keyboard') {
        takeKeyboard(true);
      } else if (e.detail === 0) {
        press(button.dataset.key);  // pressed without a pointer (a screen reader)
      }
    });
  });
  ['pointerup', 'pointercancel', 'pointerleave'].forEach(function (type) { keys.addEventListener(type, release, true); });

  // ---- The run.

  function offer(name, bytes) {
    var link = document.createElement('a');
    link.download = name;
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.textContent = 'Download ' + name + ' (' + bytes.length + ' bytes)';
    files.appendChild(link);
    files.appendChild(document.createTextNode(' \u00b7 '));
  }

  function ended() {
    running = false;
    release();
    hideControls();
    keyTarget.blur();
    fit();
  }

  window.Module = {
    canvas: canvas,
    downloads: downloads,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onRuntimeInitialized: function () { running = true; },
    onFrame: function (count) {
      page.frames = count;
      if (page.firstFrameMs === null) page.firstFrameMs = performance.now();
    },
    onProgramEnd: function (code, messages, written) {
      page.status = code;
      status.textContent = program + ' ended with status ' + code + (messages ? ': ' + messages.trim() : '');
      Object.keys(written).forEach(function (name) { offer(name, written[name]); });
      var again = document.createElement('a');
      again.href = location.pathname + location.search;  // the same pack, if one was linked
      again.textContent = 'Run it again';
      files.appendChild(again);
      ended();
    },
    onAbort: function (what) {
      status.textContent = program + ' stopped: ' + what;
      status.className = 'notice';
      ended();
    },
  };

  // The program is loaded once the page is read, so that the page's scripts
  // after this one (the viewer's pack.js) have set up Module before it runs.
  // A browser that suspends WebAssembly itself (JSPI) runs the build whose
  // waits leave the program's stack where it stands, smaller and quicker;
  // any other, the build whose waits unwind the program and rewind it
  // (PROGRAM-asyncify.js).
  var suspends = typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function';
  page.build = suspends ? 'jspi' : 'asyncify';
  var loader = document.createElement('script');
  loader.src = program + (suspends ? '' : '-asyncify') + '.js';
  loader.onerror = function () { cannotRun(program + '.js could not be loaded: is the whole folder served?'); };
  var load = function () { document.body.appendChild(loader); };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', load);
  else load();
})();
