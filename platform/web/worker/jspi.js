// The program in its worker, where the browser suspends WebAssembly itself (JSPI):
// the wait is an import the program's stack is suspended on, and main is
// entered through WebAssembly.promising. The module is instantiated here,
// through Emscripten's instantiateWasm hook, because both wrappers must be
// made around the instance's own import and export, from the bytes the page
// fetched.
Module['instantiateWasm'] = function(imports, receive) {
  imports['env']['zelk_web_wait'] = new WebAssembly.Suspending(imports['env']['zelk_web_wait']);
  Module['wasmBytes']()  // the page's download (program_worker.js)
    .then(function(bytes) { return WebAssembly.instantiate(bytes, imports); })
    .then(function(result) {
      var exports = Object.assign({}, result.instance.exports);
      var main = WebAssembly.promising(exports['main']);
      // The run goes on after main's first wait: what ends it badly later
      // (a trap, an exception nobody caught) stops the page as it would
      // have at once; an exit is an ordinary end.
      exports['main'] = function(argc, argv) {
        main(argc, argv).catch(function(e) {
          if (!(e instanceof ExitStatus)) abort(e);
        });
        return 0;
      };
      receive({exports: exports}, result.module);
    })
    .catch(function(e) { abort(e); });
  return {};
};
