// Starts a program's page: checks that the browser can run it, fits the
// screen and the keys in the window, gives the program the keyboard, the
// page's own keys and the phone's typing, starts the program in a worker of
// its own (PROGRAM.js, Emscripten's script with program_worker.js at its head),
// draws what it sends and tells how the run ended, with the files it wrote.
// The page and the worker speak the messages of one table (messages.js, at
// the head of this file as the site serves it).
(function () {
  'use strict';
  var script = document.currentScript;
  var name = script.dataset.program;
  var downloads = script.dataset.downloads ? script.dataset.downloads.split(' ') : [];
  var main = document.querySelector('main');
  var canvas = document.getElementById('screen');
  var side = document.getElementById('side');
  var keys = document.getElementById('keys');
  var hint = document.getElementById('hint');
  var typing = document.getElementById('typing');
  var status = document.getElementById('status');
  var files = document.getElementById('files');
  var sign = document.getElementById('loading');  // until the first frame
  var bar = document.getElementById('loading-bar');
  var count = document.getElementById('loading-count');

  // What the tests and a curious reader can look at: when the first frame
  // was drawn (ms since the page started loading), how many frames and bells
  // came, how the run ended, which build of the program runs ("jspi" or
  // "asyncify"), and whether the site is kept for a visit without the
  // network (offline).
  var page = (window.zelkPage = {firstFrameMs: null, frames: 0, bells: 0, status: null, build: null, offline: false});

  // ---- The layout: the screen as large as it fits beside or above the rest.

  // The page's parts that sit with the screen, in the order they are given
  // up when space is short (the hint first, then, on a touch screen with
  // its keys shown, the control that folds them away); one more control
  // goes here.
  var fold = document.getElementById('keys-fold');
  var finePointer = window.matchMedia ? window.matchMedia('(pointer: fine)') : null;  // a mouse's (or a pen's)
  var anyCoarse = window.matchMedia ? window.matchMedia('(any-pointer: coarse)') : null;  // a touch screen
  var optional = [hint];
  function optionalParts() {
    var fine = finePointer && finePointer.matches;
    optional = keys.classList.contains('folded') || fine ? [hint] : [hint, fold];
    // The control no longer given up is shown, though a layout before (a
    // touch screen's, until the pointer changed) had given it up.
    if (optional.indexOf(fold) < 0) fold.classList.remove('hidden');
  }
  // The arrangements tried, in the order preferred when the screen comes out
  // the same size: the keys under the screen, or beside it.
  var arrangements = [false, true];
  var kPad = 8, kGap = 8;  // main's padding and gap (page.css)

  // The screen's size in a space `w` x `h` CSS px, chosen in the display's
  // own pixels (devicePixelRatio of them to a CSS px: 1.25 and 1.5 at 125%
  // and 150% display scaling): the largest whole number of them to each
  // VGA pixel that fits, so that every stroke is as wide as every other;
  // in a space too small for even one, shrunk smoothly with its shape kept,
  // as the window does. So too on a dense display (a phone's, 2 or more
  // device pixels to a CSS px), where only one device pixel to each VGA
  // pixel fits but the smooth screen is half as large again (a phone on its
  // side: 628 CSS px wide against 360); there smooth scaling is fine.
  function screenSize(w, h) {
    var ratio = window.devicePixelRatio || 1;
    var fits = Math.min((w * ratio) / 720, (h * ratio) / 400);
    var whole = Math.floor(fits);
    if (whole === 1 && ratio >= 2 && fits >= 1.5) whole = 0;
    // A size of a third of a CSS px (1600 device pixels at 300%) is laid out
    // in 64ths of one: rounded up, so that it never comes out a device pixel
    // short, which would squeeze one VGA row.
    var up = function (v) { return Math.ceil(v * 64) / 64; };
    if (whole >= 1) return {w: up((720 * whole) / ratio), h: up((400 * whole) / ratio), smooth: false};
    var s = Math.min(w / 720, h / 400);
    if (!(s > 0)) return null;
    return {w: 720 * s, h: 400 * s, smooth: true};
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
  var fnKeys = document.getElementById('fn-keys');
  function fit() {
    optionalParts();
    if (fnKeys) fnKeys.style.gridTemplateColumns = getComputedStyle(keys).gridTemplateColumns;  // over the keys' own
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
    onDevicePixels();
    // The page is shown once laid out (page.css keeps it out of sight
    // until then), so that nothing on it moves as it loads.
    document.documentElement.classList.add('fitted');
  }
  // A sharp screen set on whole device pixels: where the layout puts it at
  // a fraction of one (centred in a space of an odd number of them), moved
  // by that fraction, so that its rows are not sampled a pixel apart.
  function onDevicePixels() {
    canvas.style.transform = '';
    if (canvas.classList.contains('smooth')) return;
    var ratio = window.devicePixelRatio || 1;
    var box = canvas.getBoundingClientRect();
    var by = function (v) { return (Math.round(v * ratio) - v * ratio) / ratio; };
    var dx = by(box.left), dy = by(box.top);
    if (dx || dy) canvas.style.transform = 'translate(' + dx + 'px, ' + dy + 'px)';
  }
  window.addEventListener('resize', fit);
  // The display's scaling changed (the window moved to another screen, or
  // the browser zoomed): the screen is chosen again in the new pixels.
  (function watchScaling() {
    if (!window.matchMedia) return;
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    var changed = function () {
      query.removeEventListener('change', changed);
      fit();
      watchScaling();
    };
    if (query.addEventListener) query.addEventListener('change', changed);
  })();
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
    over = true;
    loaded();
    document.documentElement.classList.add('fitted');
    canvas.classList.add('hidden');
    hideControls();
    status.textContent = text;
    status.className = 'notice';
  }

  if (location.protocol === 'file:') {
    cannotRun(name + ' cannot run from a file opened in the browser: serve this folder over HTTP ' +
              '(bash scripts/web.sh does, at http://127.0.0.1:8080/) and open it from there.');
    return;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    cannotRun(name + ' needs a browser with WebAssembly.');
    return;
  }

  // The page's keys are for a finger. Where the pointer is a mouse's (fine,
  // and no touch screen beside it) the visitor has a keyboard too, and the
  // keys fold away, so that a small frame on an archive's page has room for
  // a larger screen; one control brings them back, and folds them again.
  // The archive may choose with ?keys=on or ?keys=off (auto, the default,
  // decides by the pointer, and again when the pointer changes, until the
  // visitor has chosen).
  var keysWanted = new URLSearchParams(location.search).get('keys');
  var foldChosen = keysWanted === 'on' || keysWanted === 'off';
  function foldKeys(folded) {
    keys.classList.toggle('folded', folded);
    fold.setAttribute('aria-expanded', String(!folded));
  }
  function foldByPointer() {
    if (!foldChosen) foldKeys(!!(finePointer && finePointer.matches && !anyCoarse.matches));
  }
  if (foldChosen) foldKeys(keysWanted === 'off');
  else foldByPointer();
  [finePointer, anyCoarse].forEach(function (query) {
    if (query && query.addEventListener) query.addEventListener('change', function () {
      foldByPointer();
      fit();
    });
  });
  fold.addEventListener('mousedown', function (e) { e.preventDefault(); });  // the focus stays where it is
  fold.addEventListener('click', function () {
    foldChosen = true;
    foldKeys(!keys.classList.contains('folded'));
    fit();
  });
  fit();

  // ---- The program's keys: the page's own, the keyboard, the phone's typing.

  var running = false;  // the program has started
  var over = false;     // it has ended, or cannot run: keys go nowhere
  var worker = null;    // the program's thread (PROGRAM.js)

  // What the page (and its other scripts, the viewer's pack.js) reach the
  // program through: the options it starts with, a message of the table for
  // it (by kind, with its fields), and what became of a pack ("packOpened")
  // and each frame drawn ("drawn"), for the listeners of its other scripts.
  // The worker is started as this script runs, before any other script or
  // event can send; what comes before the program runs waits in the worker.
  var program = (window.zelkProgram = {
    options: {arguments: [], downloads: downloads, packs: false},
    listeners: {},
    on: function (kind, listener) { (this.listeners[kind] = this.listeners[kind] || []).push(listener); },
    emit: function (kind, value) { (this.listeners[kind] || []).forEach(function (listener) { listener(value); }); },
    send: function (kind, fields, transfer) {
      var message = zelkMessages.message('toWorker', kind, fields);
      if (worker) worker.postMessage(message, transfer || []);
    },
  });

  // A keystroke, a key by its name ("Down", "Ctrl-C") or typed text for the
  // program: one that comes while it loads waits for it in its worker.
  function tell(kind, fields) {
    if (!over) program.send(kind, fields);
  }
  // Whatever the field holds goes first: a phone's keyboard sends the space
  // that ends a composed word, or a key comes, before the field is read.
  function press(key) {
    takeField();
    tell('press', {name: key});
  }
  function type(text) {
    takeField();
    if (text) tell('type', {text: text});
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
    tell('type', {text: text});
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
  // The field, or else the screen, has the keyboard; the field on a touch
  // screen without the phone's keyboard showing (inputmode none) until the
  // "keyboard" key asks for it. A phone shows its keyboard when the field
  // takes the focus, so each ask focuses it anew: one the phone put away
  // (its back key) left the focus.
  var keyTarget = typing || canvas;

  // A key pressed there: the page's key table (page_keys.js, loaded with the
  // program) says at once whether it gives the program a keystroke; if so
  // the browser does not act on it (no scrolling on the arrows, no leaving
  // the field on Tab), and the rest, the Meta (Command) shortcuts among
  // them, stay the browser's. A key pressed while an input method composes
  // is the method's (its Enter ends the composition). Any other comes after
  // what the field holds.
  //
  // Tab and Shift-Tab move the focus on, as everywhere on the web, so that
  // the keys never stay trapped in the screen: the viewer has no use for
  // Tab. The generator's form keeps Tab as its key (DOS puts a tab in the
  // answer); Shift-Tab, or Tab straight after Esc, moves on from there.
  var keepsTab = script.dataset.tab === 'kept';
  var afterEsc = false;
  function movesOn(e) {
    if (e.key !== 'Tab' || e.ctrlKey || e.altKey || e.metaKey) return false;
    return !keepsTab || e.shiftKey || afterEsc;
  }
  //
  // Keys pressed before the table is here are kept, and told once it is.
  var keystroke = null;
  var untold = [];
  var pageModule = {readableLines: null};  // what else the table's module does (a file as text)
  function keyOf(e) { return [e.code, e.key, e.shiftKey, e.ctrlKey, e.altKey, e.metaKey]; }
  function tellKey(pressed) {
    var key = keystroke.apply(null, pressed);
    if (key >= 0) tell('key', {packed: key});
    return key >= 0;
  }
  keyTarget.addEventListener('keydown', function (e) {
    if (e.isComposing || e.keyCode === 229) return;
    takeField();
    if (movesOn(e)) {
      afterEsc = false;
      return;
    }
    if (over) return;
    if (!keystroke) {
      untold.push(keyOf(e));
      return;
    }
    afterEsc = e.key === 'Escape';
    if (tellKey(keyOf(e))) e.preventDefault();
  });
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
  // A page of its own takes the keyboard at once: the visitor opened it to
  // use it. In a frame (an archive's page beside a pack's listing) the
  // keyboard stays the archive's, whose visitor may only mean to scroll
  // with Space or PgDn, until the visitor gives it: a click or a tap on the
  // screen, or the focus moved into the frame (Tab, a click beside the
  // screen).
  var framed = window.top !== window;
  if (!framed) takeKeyboard(false);
  window.zelkTakeKeyboard = function () { takeKeyboard(false); };  // after the viewer's file picker or a drop
  // A tap or a click on the screen gives it the keyboard back (and puts the
  // phone's keyboard away).
  canvas.addEventListener('pointerdown', function (e) {
    e.preventDefault();
    if (!over) takeKeyboard(false);
  });
  window.addEventListener('focus', function () {
    // After the browser has put the focus where it was given: the page as a
    // whole, rather than one of its controls, gives it to the screen.
    setTimeout(function () {
      var at = document.activeElement;
      var page = !at || at === document.body || at === document.documentElement;
      if (!over && page && document.hasFocus()) takeKeyboard(false);  // still here: not Tabbed away since
    });
  });
  // While the screen has the keys, a ring around it says so (the hint says
  // how to give them back: Tab).
  function showKeys() { canvas.classList.toggle('has-keys', !over && document.activeElement === keyTarget); }
  keyTarget.addEventListener('focus', showKeys);
  keyTarget.addEventListener('blur', showKeys);
  showKeys();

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
    if (key === 'keyboard' || key === 'Fn') return;  // on their click: the phone opens its keyboard only there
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
      } else if (button.dataset.key === 'Fn') {
        // The generator's Fn shows DOS's line editing keys, F1-F7, in the
        // places of the others, until it is pressed again (F2 and F4 want a
        // character after them, typed on the phone's keyboard).
        keys.classList.toggle('fn');
      } else if (e.detail === 0) {
        press(button.dataset.key);  // pressed without a pointer (a screen reader)
      }
    });
  });
  ['pointerup', 'pointercancel', 'pointerleave'].forEach(function (type) { keys.addEventListener(type, release, true); });

  // ---- The run.

  function offer(file, bytes) {
    var link = document.createElement('a');
    link.download = file;
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.textContent = 'Download ' + file + ' (' + bytes.length + ' bytes)';
    files.appendChild(link);
    files.appendChild(document.createTextNode(' \u00b7 '));
  }

  // The links to the file and to run it again come when the run ends, and
  // take the focus the screen had: what ended it is not over yet. A tap on
  // one of the page's keys (Enter, Q) still has its click to come where the
  // links now are, and keys typed ahead (Enters after Ctrl-C) would reach
  // the focused link: the links follow no click until a moment after the
  // finger that was down is lifted, or after the end.
  var kAfterEndMs = 500;
  var linksGuarded = false;
  files.addEventListener('click', function (e) { if (linksGuarded) e.preventDefault(); }, true);
  function guardLinks(fingerDown) {
    linksGuarded = true;
    var open = function () { setTimeout(function () { linksGuarded = false; }, kAfterEndMs); };
    if (!fingerDown) return open();
    var lifted = function () {
      ['pointerup', 'pointercancel'].forEach(function (type) { document.removeEventListener(type, lifted, true); });
      open();
    };
    ['pointerup', 'pointercancel'].forEach(function (type) { document.addEventListener(type, lifted, true); });
  }

  // The end: what the page shows then takes the focus, if the screen had
  // it (the first link, to the file written or to run it again, or the
  // file's text where it cannot be downloaded), never the field the program
  // typed in.
  function ended() {
    var hadKeys = document.activeElement === keyTarget;
    running = false;
    over = true;
    loaded();
    guardLinks(!!held);
    release();
    hideControls();
    keyTarget.blur();
    showKeys();
    fit();
    var first = files.querySelector('a, textarea');
    if (hadKeys && first) first.focus({preventScroll: true});  // guarded against keys typed ahead (guardLinks)
  }

  // The screen's text for a screen reader, a row an element, as the program
  // sends the rows whose text changed; and what changed, said politely once
  // the screen has stood still for a moment (a held arrow says only the
  // entry it stopped on, typing the answer as it stands).
  var textRows = [];
  var screenText = document.getElementById('screen-text');
  // The rows are inside the canvas, never laid out; each row's one text
  // node is changed in place.
  for (var r = 0; r < 25; ++r) textRows.push(screenText.appendChild(document.createElement('div')).appendChild(document.createTextNode('')));
  var said = document.getElementById('said');
  var kSayAfterMs = 300;
  var saying = {timer: 0, text: ''};
  function textCame(text) {
    text.lines.forEach(function (line, i) { textRows[text.first + i].data = line; });
  }
  function say(text) {
    clearTimeout(saying.timer);
    saying.text = text;
    saying.timer = setTimeout(function () { said.textContent = saying.text; }, kSayAfterMs);
  }

  // The screen as the program last sent it, and the rows of it not yet on
  // the canvas: drawn on the next animation frame, once however many frames
  // came since (a hidden page draws nothing).
  var image = null;
  var dirty = null;
  function frameCame(f) {
    if (f.text) textCame(f.text);
    if ('say' in f) say(f.say);
    if (!image) image = new ImageData(f.width, canvas.height);
    image.data.set(f.rows, f.top * f.width * 4);
    if (dirty) {
      dirty.top = Math.min(dirty.top, f.top);
      dirty.bottom = Math.max(dirty.bottom, f.bottom);
      return;
    }
    dirty = {top: f.top, bottom: f.bottom};
    requestAnimationFrame(function () {
      canvas.getContext('2d').putImageData(image, 0, 0, 0, dirty.top, image.width, dirty.bottom - dirty.top);
      dirty = null;
      page.frames++;
      if (page.firstFrameMs === null) {
        page.firstFrameMs = performance.now();
        loaded();
        keepForOffline();
      }
      program.emit('drawn', page.frames);
    });
  }

  // The PC speaker's beep: a short square wave, where the page may play sound.
  var audio = null;
  function bell() {
    page.bells++;
    try {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      audio = audio || new Context();
      var tone = audio.createOscillator();
      var volume = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 896;
      volume.gain.value = 0.08;
      tone.connect(volume);
      volume.connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.12);
    } catch (e) {
      // No sound here: the bell stays silent.
    }
  }

  // Whether a download can come from this page. A frame sandboxed without
  // allow-downloads gets none, and is told nothing of it; its sandbox can be
  // read where the frame's element can (the archive's page of this origin),
  // else only that there is one: any sandbox forbids setting
  // document.domain. True, false, or null for "sandboxed, perhaps not".
  function downloadsAllowed() {
    for (var w = window; w !== w.top; w = w.parent) {
      var frame = null;
      try {
        frame = w.frameElement;
      } catch (e) {
        // Another origin's.
      }
      if (!frame) {
        // A frame of another origin: the domain set to what it is, which
        // only a sandbox refuses (where setting it still counts, it changes
        // only how pages of the site that set theirs reach one another,
        // which this page never does).
        try {
          document.domain = document.domain;
          return true;
        } catch (e) {
          return null;
        }
      }
      if (frame.hasAttribute('sandbox') && !frame.sandbox.contains('allow-downloads')) return false;
    }
    return true;
  }

  // A file that may not download here, as its text under a line that says
  // so: selectable, with a key that copies it where the page may write to
  // the clipboard. Its bytes are code page 437 text, read by the page's
  // module (readable_lines).
  function showText(file, bytes, allowed) {
    var line = document.createElement('span');
    line.className = 'notice file-line';
    line.textContent = allowed === false
      ? 'This frame is sandboxed without allow-downloads, so ' + file + ' cannot be downloaded here: copy your answers from its text below.'
      : 'This frame is sandboxed and may not allow downloads (allow-downloads): should ' + file + ' not come, copy your answers from its text below.';
    var text = document.createElement('textarea');
    text.readOnly = true;
    text.spellcheck = false;
    text.setAttribute('aria-label', file + ' as text');
    // (The module comes a moment after the program's WebAssembly, well before
    // a form can be filled in with the page's keys or the phone's typing,
    // which do not wait for it; were it not here, the bytes as Latin-1,
    // every one of them kept.)
    text.value = pageModule.readableLines ? pageModule.readableLines(bytes, bytes.length)
                                          : String.fromCharCode.apply(null, bytes);
    text.rows = text.value.split('\n').length;
    files.appendChild(line);
    files.appendChild(text);
    var policy = document.featurePolicy;
    if (!navigator.clipboard || !navigator.clipboard.writeText || (policy && !policy.allowsFeature('clipboard-write'))) return;
    var copy = document.createElement('button');
    copy.type = 'button';
    copy.textContent = 'Copy the text';
    var done = document.createElement('span');
    done.setAttribute('role', 'status');
    copy.addEventListener('click', function () {
      navigator.clipboard.writeText(text.value).then(function () { done.textContent = ' Copied.'; }, function () {
        text.focus();
        text.select();
        done.textContent = ' The browser did not let the page copy: the text is selected, for its copy key.';
      });
    });
    files.appendChild(copy);
    files.appendChild(done);
    files.appendChild(document.createTextNode(' \u00b7 '));
  }

  function programEnded(end) {
    page.status = end.status;
    status.textContent = name + ' ended with status ' + end.status + (end.messages ? ': ' + end.messages.trim() : '');
    var written = Object.keys(end.files);
    var allowed = written.length ? downloadsAllowed() : true;
    written.forEach(function (file) {
      if (allowed !== false) offer(file, end.files[file]);
      if (allowed !== true) showText(file, end.files[file], allowed);
    });
    var again = document.createElement('a');
    again.href = location.pathname + location.search;  // the same pack, if one was linked
    again.textContent = 'Run it again';
    files.appendChild(again);
    ended();
  }

  function stopped(what) {
    status.textContent = name + ' stopped: ' + what;
    status.className = 'notice';
    ended();
  }

  // What the worker says, each message of the table to its handler; one
  // the page cannot read, or one the worker could not, is a fault of the
  // page's or the program's code, thrown as an error where it is seen.
  var readWorker = zelkMessages.reader('toPage', {
    running: function () { running = true; },
    frame: frameCame,
    bell: bell,
    ended: function (end) {
      programEnded(end);
      worker.terminate();
    },
    aborted: function (m) {
      if (!forbidsWasm(m.what)) stopped(m.what);
      worker.terminate();
    },
    packOpened: function (m) { program.emit('packOpened', m.wrong); },
    refused: function (m) { throw new Error('zelk: the worker refused ' + m.what); },
  }, function (what) { throw new Error('zelk: the page refused ' + what); });

  // ---- The start: everything the program needs asked for at once.

  // A browser that suspends WebAssembly itself (JSPI) runs the build whose
  // waits leave the program's stack where it stands, smaller and quicker;
  // any other, the build whose waits unwind the program and rewind it
  // (PROGRAM-asyncify.*). The program's script is its worker; its
  // WebAssembly is fetched here at the same time and handed to it: neither
  // download waits for the other. The options go once the page is read, so
  // that the page's scripts after this one (the viewer's pack.js) have given
  // theirs.
  var suspends = typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function';
  page.build = suspends ? 'jspi' : 'asyncify';
  var suffix = suspends ? '' : '-asyncify';
  // A Content-Security-Policy without 'wasm-unsafe-eval' (or 'unsafe-eval')
  // lets no WebAssembly be compiled: one line that says what to allow, in
  // place of the compiler's paragraph.
  function forbidsWasm(what) {
    if (!/Content Security Policy|wasm-unsafe-eval|unsafe-eval/i.test(String(what))) return false;
    cannotRun(name + " cannot run here: the page's Content-Security-Policy forbids WebAssembly; " +
              "allow it with 'wasm-unsafe-eval' in script-src.");
    return true;
  }
  var missing = function (file) {
    if (forbidsWasm(file)) return;
    cannotRun(name + ' could not load ' + file + ': is the whole folder served?');
  };

  // The loading sign, until the first frame: what has come so far.
  var fetched = {};  // bytes come so far, and bytes to come where the server said, by file
  function progress() {
    var got = 0, whole = 0, known = true;
    Object.keys(fetched).forEach(function (file) {
      got += fetched[file].got;
      if (fetched[file].whole) whole += fetched[file].whole;
      else known = false;
    });
    if (count) count.textContent = (got / 1000).toFixed(0) + ' KB';
    if (bar && known && whole > 0) {
      bar.max = whole;
      bar.value = Math.min(got, whole);
    }
  }
  function loaded() {
    if (sign) sign.hidden = true;
  }

  // Once the program runs (so that nothing competes with its download), the
  // site's service worker (sw.js) keeps the site and this build's program
  // for a visit without the network; page.offline says when it has.
  function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    try {
      navigator.serviceWorker.register('sw.js').then(function () {
        return navigator.serviceWorker.ready;
      }).then(function (registration) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function (e) { page.offline = !!e.data.kept; };
        registration.active.postMessage({build: page.build}, [channel.port2]);
      }).catch(function () {
        // No worker here (a sandboxed frame, a private window): the site
        // stays the network's.
      });
    } catch (e) {
      // The same.
    }
  }

  // The bytes of `file`, counted as they come. Where the server compressed
  // them, the length it gave is not that of the bytes read: the sign then
  // shows only what has come.
  function download(file) {
    fetched[file] = {got: 0, whole: 0};
    return fetch(file).then(function (answer) {
      if (!answer.ok) throw new Error(file);
      if (!answer.headers.get('Content-Encoding')) fetched[file].whole = Number(answer.headers.get('Content-Length')) || 0;
      if (!answer.body || !answer.body.getReader) return answer.arrayBuffer();
      var reader = answer.body.getReader();
      var chunks = [];
      function next() {
        return reader.read().then(function (part) {
          if (part.done) return new Blob(chunks).arrayBuffer();
          chunks.push(part.value);
          fetched[file].got += part.value.length;
          progress();
          return next();
        });
      }
      return next();
    }).catch(function () { throw new Error(file); });
  }

  function start() {
    var script = name + suffix + '.js';
    try {
      worker = new Worker(script);
    } catch (e) {
      cannotRun(name + ' cannot start its worker here' +
                (window.origin === 'null' ? ': this frame is sandboxed without allow-same-origin (it needs allow-scripts allow-same-origin)' : ': ' + e.message));
      return;
    }
    worker.onmessage = function (e) { readWorker(e.data); };
    worker.onerror = function (e) {
      if (running) stopped(e.message);
      else missing(script);
      worker.terminate();
    };
    download(name + suffix + '.wasm').then(function (bytes) {
      program.send('wasm', {bytes: bytes}, [bytes]);
      loadKeyTable();
    }, function (e) { missing(e.message); });
  }

  // The page's key table, its script and WebAssembly together, once the
  // program's WebAssembly has come, so that on a slow line they take none
  // of its bytes' time before the first frame: keys pressed before the
  // table is here are kept, and told once it is.
  function loadKeyTable() {
    var tableWasm = download('page_keys' + suffix + '.wasm');
    var table = document.createElement('script');
    table.src = 'page_keys' + suffix + '.js';
    table.onerror = function () { missing(table.src); };
    table.onload = function () {
      window.ZelkPageKeys({
        instantiateWasm: function (imports, receive) {
          tableWasm.then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
            .then(function (result) { receive(result.instance, result.module); }, function (e) { missing(String(e)); });
          return {};
        },
      }).then(function (module) {
        keystroke = module.cwrap('zelk_page_keystroke', 'number', ['string', 'string', 'number', 'number', 'number', 'number']);
        pageModule.readableLines = module.cwrap('zelk_page_readable_lines', 'string', ['array', 'number']);
        untold.forEach(tellKey);
        untold = [];
      });
    };
    document.head.appendChild(table);
  }
  start();
  function sendOptions() { program.send('options', program.options); }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', sendOptions);
  else sendOptions();
})();
