// The messages between a program's page and the program's worker, in one
// table that both threads load: the page at the head of page.js, the worker
// at the head of the program's script. Each message is named, goes one way
// and has its fields; a message is sent as {kind: NAME, FIELD: value, ...}.
// A field whose name ends in '?' may be left out. Every message is made by
// `message`, which refuses one the table does not have or a field it does
// not list, and read by a reader made by `reader`, which must be given a
// handler for each message that comes its way and reports one it cannot
// read: a fault of either side is told where it is made, never ignored.
var zelkMessages = (function () {
  'use strict';

  var table = {
    toWorker: {
      // How the program starts: its command line (the page's ?baud=N as
      // --baud N), the files to offer when it ends, whether it reads packs.
      options: ['arguments', 'downloads', 'packs'],
      wasm: ['bytes'],    // the program's WebAssembly, downloaded by the page
      key: ['packed'],    // a keystroke of the page's key table (packed_key.h)
      press: ['name'],    // a key by its name ("Down", "Ctrl-C"): the page's own keys
      type: ['text'],     // text the page's field was given
      pack: ['bytes'],    // a pack's zip archive, linked, picked or dropped
    },
    toPage: {
      running: [],  // the program has started
      // Pixel rows `top` up to `bottom` of a picture `width` wide; the text
      // of the screen's rows that changed, {first, lines}, and what a screen
      // reader is told of the change.
      frame: ['width', 'top', 'bottom', 'rows', 'text?', 'say?'],
      bell: [],
      ended: ['status', 'messages', 'files'],  // the exit status, what it said, the files it left to offer
      aborted: ['what'],     // the program could not start, or stopped
      packOpened: ['wrong'], // what is wrong with the pack given, or '' when it was taken
      refused: ['what'],     // a message the worker could not read
    },
  };

  var towards = {toWorker: 'to the worker', toPage: 'to the page'};
  function fieldName(field) { return field.replace(/\?$/, ''); }
  function required(field) { return field.slice(-1) !== '?'; }

  // What is wrong with `m` as a message going `way`, or ''.
  function fault(way, m) {
    var kinds = table[way];
    if (!kinds) return 'no way "' + way + '"';
    if (!m || typeof m !== 'object') return 'a message that is not an object';
    if (!Object.prototype.hasOwnProperty.call(kinds, m.kind)) return 'an unknown message "' + m.kind + '" ' + towards[way];
    var fields = kinds[m.kind];
    var names = fields.map(fieldName);
    var missing = fields.filter(function (f) { return required(f) && m[f] === undefined; });
    if (missing.length) return 'the message "' + m.kind + '" without ' + missing.join(', ');
    var extra = Object.keys(m).filter(function (k) { return k !== 'kind' && names.indexOf(k) < 0; });
    if (extra.length) return 'the message "' + m.kind + '" with a field it has not: ' + extra.join(', ');
    return '';
  }

  // The messages this thread has a reader for, by way.
  var reads = {};

  return {
    table: table,
    fault: fault,
    reads: reads,

    // The message `kind` going `way` with `fields`; throws if the table
    // does not have it so.
    message: function (way, kind, fields) {
      var m = {kind: kind};
      Object.keys(fields || {}).forEach(function (k) {
        if (fields[k] !== undefined) m[k] = fields[k];
      });
      var wrong = fault(way, m);
      if (wrong) throw new Error('zelk: ' + wrong);
      return m;
    },

    // A function that hands each message coming `way` to its handler in
    // `handlers` (by kind), and any it cannot read to `report` with what is
    // wrong. Throws at once unless `handlers` has exactly the table's
    // messages for that way.
    reader: function (way, handlers, report) {
      var kinds = Object.keys(table[way] || {});
      var lacking = kinds.filter(function (k) { return typeof handlers[k] !== 'function'; });
      var unknown = Object.keys(handlers).filter(function (k) { return kinds.indexOf(k) < 0; });
      if (lacking.length || unknown.length) {
        throw new Error('zelk: a reader of the messages ' + towards[way] + ' ' +
                        (lacking.length ? 'without ' + lacking.join(', ') : 'with ' + unknown.join(', ') + ', which none sends'));
      }
      reads[way] = kinds;
      return function (m) {
        var wrong = fault(way, m);
        if (wrong) report(wrong);
        else handlers[m.kind](m);
      };
    },
  };
})();
