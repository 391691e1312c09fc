// The page's side of the browser display (an Emscripten JS library): the
// canvas a frame is drawn on, the waits that hand the browser its event loop
// back, the bell, and the end of the run. The page names its canvas and
// hears of the end through the Module object (web/page.js).
mergeInto(LibraryManager.library, {
  $zelkWeb: {
    frame: null,      // the newest frame not yet drawn: where its pixels are, the rows that changed
    drawQueued: false,
    framesDrawn: 0,
    wakeUp: null,     // resumes the waiting program
    timer: 0,
    audio: null,
  },

  // Draws on the next animation frame, once however many frames came since:
  // the page shows the newest, and a hidden page draws nothing. Only the
  // pixel rows that changed since the last drawing are copied to the canvas.
  zelk_web_present__deps: ['$zelkWeb'],
  zelk_web_present: function(ptr, width, height, top, bottom) {
    var f = zelkWeb.frame;
    if (f) {
      f.top = Math.min(f.top, top);
      f.bottom = Math.max(f.bottom, bottom);
    } else {
      zelkWeb.frame = {ptr: ptr, width: width, height: height, top: top, bottom: bottom};
    }
    if (zelkWeb.drawQueued) return;
    zelkWeb.drawQueued = true;
    requestAnimationFrame(function() {
      zelkWeb.drawQueued = false;
      var f = zelkWeb.frame;
      zelkWeb.frame = null;
      var canvas = Module['canvas'];
      // A fresh view each time: the memory's buffer changes when it grows.
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, f.ptr, f.width * f.height * 4);
      canvas.getContext('2d').putImageData(new ImageData(pixels, f.width, f.height), 0, 0, 0, f.top, f.width,
                                           f.bottom - f.top);
      zelkWeb.framesDrawn++;
      if (Module['onFrame']) Module['onFrame'](zelkWeb.framesDrawn);
    });
  },

  // The program waits until the time is up (never, for -1) or zelk_web_wake
  // is called, and the browser's event loop runs meanwhile. Where the browser
  // can suspend WebAssembly (JSPI), the wait is a promise the program's stack
  // is suspended on (jspi.js wraps this import and main); elsewhere the stack
  // unwinds to the event loop and is rewound when the wait ends (Asyncify).
  zelk_web_wait__deps: ['$zelkWeb'],
  zelk_web_wait: function(timeoutMs) {
    var until = function(wakeUp) {
      var resume = function() {
        if (zelkWeb.wakeUp !== resume) return;
        zelkWeb.wakeUp = null;
        clearTimeout(zelkWeb.timer);
        wakeUp();
      };
      zelkWeb.wakeUp = resume;
      if (timeoutMs >= 0) zelkWeb.timer = setTimeout(resume, timeoutMs);
    };
#if ASYNCIFY
    return Asyncify.handleSleep(until);
#else
    return new Promise(until);
#endif
  },

  // Called from inside the program's code (a key handler): the resume waits
  // for the current call into it to return.
  zelk_web_wake__deps: ['$zelkWeb'],
  zelk_web_wake: function() {
    var resume = zelkWeb.wakeUp;
    if (resume) Promise.resolve().then(resume);
  },

  // Whether the page has an element that `selector` names.
  zelk_web_on_page: function(selector) {
    return document.querySelector(UTF8ToString(selector)) ? 1 : 0;
  },

  // The PC speaker's beep: a short square wave, where the page may play sound.
  zelk_web_bell__deps: ['$zelkWeb'],
  zelk_web_bell: function() {
    try {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      var audio = zelkWeb.audio || (zelkWeb.audio = new Context());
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
  },

  // The run ended: the page hears the status, the messages the program left,
  // and the bytes of the files it asked for (Module.downloads) from the
  // program's current directory.
  zelk_web_ended__deps: ['$FS'],
  zelk_web_ended: function(status, messagesPtr) {
    var files = {};
    (Module['downloads'] || []).forEach(function(name) {
      try {
        files[name] = FS.readFile(name);
      } catch (e) {
        // Not written: nothing to offer.
      }
    });
    if (Module['onProgramEnd']) Module['onProgramEnd'](status, UTF8ToString(messagesPtr), files);
  },

  // A file the page put in the file system for the program (a pack): its
  // path, Module.droppedPath, and then what the program made of it, told to
  // the page's Module.onPackOpened.
  zelk_web_dropped_path: function(buffer, size) {
    stringToUTF8(Module['droppedPath'] || '', buffer, size);
  },
  zelk_web_pack_opened: function(errorPtr) {
    if (Module['onPackOpened']) Module['onPackOpened'](UTF8ToString(errorPtr));
  },
});
