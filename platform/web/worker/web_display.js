// The program's side of the browser display (an Emscripten JS library). The
// program runs in a worker (program_worker.js), so that the page's own
// thread does nothing while nothing on the screen moves: the worker's timers
// wake the program, and what the page must show or do (a frame's rows, the
// bell, the end of the run) goes to the page as a message of the table both
// sides load (messages.js) through Module.tellPage.
mergeInto(LibraryManager.library, {
  $zelkWeb: {
    wakeUp: null,  // resumes the waiting program
    timer: 0,
  },

  // The pixel rows `top` up to `bottom` changed: a copy of them goes to the
  // page (handed over, not copied again), which draws on its next animation
  // frame. With them, for the page's accessibility tree, the text of the
  // screen's rows that changed (text.first on) and, when there is something
  // new to say, what to say.
  zelk_web_present: function(ptr, width, height, top, bottom, textFirst, textEnd, textPtr, sayPtr) {
    var rows = HEAPU8.slice(ptr + top * width * 4, ptr + bottom * width * 4);
    Module['tellPage']('frame', {
      width: width,
      top: top,
      bottom: bottom,
      rows: rows,
      text: textEnd > textFirst ? {first: textFirst, lines: UTF8ToString(textPtr).split('\n')} : undefined,
      say: sayPtr ? UTF8ToString(sayPtr) : undefined,
    }, [rows.buffer]);
  },

  // The program waits until the time is up (never, for -1) or zelk_web_wake
  // is called, and the worker's event loop runs meanwhile. Where the browser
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

  // Called from inside the program's code (a key from the page): the resume
  // waits for the current call into it to return.
  zelk_web_wake__deps: ['$zelkWeb'],
  zelk_web_wake: function() {
    var resume = zelkWeb.wakeUp;
    if (resume) Promise.resolve().then(resume);
  },

  // The PC speaker's beep, which the page plays.
  zelk_web_bell: function() { Module['tellPage']('bell'); },

  // The run ended: the page hears the status, the messages the program left,
  // and the bytes of the files it asked for (Module.downloads) from the
  // program's current directory.
  zelk_web_ended__deps: ['$FS'],
  zelk_web_ended: function(status, messagesPtr) {
    var files = {};
    var buffers = [];
    (Module['downloads'] || []).forEach(function(name) {
      try {
        files[name] = FS.readFile(name);
        buffers.push(files[name].buffer);
      } catch (e) {
        // Not written: nothing to offer.
      }
    });
    Module['tellPage']('ended', {status: status, messages: UTF8ToString(messagesPtr), files: files}, buffers);
  },
});
