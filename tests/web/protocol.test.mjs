// The page and the program's worker speak the messages of one table
// (platform/web/messages.js): every message the code of either side sends is
// in it, with the fields it lists; each side, as the site serves it, reads
// every message that comes its way; a message the table does not have, or
// one without a field, is an error on the page, whichever side it reaches.
//
//   SITE=build-web/site node --test tests/web/
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {describe, test} from 'node:test';
import vm from 'node:vm';

import {openPage, servedPages, sleep} from './harness.mjs';

const web = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../platform/web');

// The table as the source has it, run as a script is.
function loadTable() {
  const context = {};
  vm.runInNewContext(fs.readFileSync(path.join(web, 'messages.js'), 'utf8') + '\nthis.zelkMessages = zelkMessages;',
                     context);
  return context.zelkMessages;
}
const messages = loadTable();
// A value of the table's context as one of this one (for deepEqual).
const plain = (value) => JSON.parse(JSON.stringify(value));
const table = plain(messages.table);

// The top-level names of the object literal that starts at text[at] ('{').
function literalNames(text, at) {
  const names = [];
  let depth = 0;
  let entry = true;  // at the start of one of the literal's own entries
  for (let i = at; i < text.length; ++i) {
    const c = text[i];
    if (c === "'" || c === '"') {
      i = text.indexOf(c, i + 1);
      entry = false;
    } else if ('{[('.includes(c)) {
      ++depth;
      entry = depth === 1;
    } else if ('}])'.includes(c)) {
      if (--depth === 0) return names;
    } else if (depth === 1 && c === ',') {
      entry = true;
    } else if (entry && /[A-Za-z_$]/.test(c)) {
      const name = text.slice(i).match(/^[\w$]+/)[0];
      if (/^\s*:/.test(text.slice(i + name.length))) names.push(name);
      i += name.length - 1;
      entry = false;
    } else if (!/\s/.test(c)) {
      entry = false;
    }
  }
  throw new Error(`an object literal at ${at} that does not end`);
}

// Each message a side's code sends: its kind and, where they are written
// out, the names of its fields (null where the fields are a value made
// elsewhere), with where it is.
function sent(files) {
  const found = [];
  for (const file of files) {
    const text = fs.readFileSync(path.join(web, file), 'utf8');
    const call = /(?:\bsend|\btell|\btellPage|\['tellPage'\])\(\s*'(\w+)'\s*(\)|,\s*)/g;
    for (let m; (m = call.exec(text));) {
      const after = m.index + m[0].length;
      const fields = m[2] === ')' ? [] : text[after] === '{' ? literalNames(text, after) : null;
      found.push({kind: m[1], fields, where: `${file}:${text.slice(0, m.index).split('\n').length}`});
    }
  }
  return found;
}

const sides = [
  {way: 'toWorker', senders: ['page/page.js', 'page/pack.js']},
  {way: 'toPage', senders: ['worker/program_worker.js', 'worker/web_display.js']},
];

describe('the messages as the code sends them', () => {
  for (const {way, senders} of sides) {
    test(`every message ${way} is the table's, with its fields, and each of the table's is sent`, () => {
      const kinds = table[way];
      const sends = sent(senders);
      for (const {kind, fields, where} of sends) {
        assert.ok(Object.hasOwn(kinds, kind), `${where} sends "${kind}", which the table has not ${way}`);
        if (fields === null) continue;
        const names = kinds[kind].map((f) => f.replace(/\?$/, ''));
        assert.deepEqual([...fields].sort(), [...names].sort(), `${where}: the fields of "${kind}"`);
      }
      const made = new Set(sends.map((s) => s.kind));
      assert.deepEqual(Object.keys(kinds).filter((k) => !made.has(k)), [], `messages ${way} that nothing sends`);
    });
  }

  test('a message is refused for a kind the table has not, a field missing or one it has not', () => {
    const cases = [
      {way: 'toWorker', kind: 'key', fields: {packed: 7181}, fault: ''},
      {way: 'toPage', kind: 'frame', fields: {width: 720, top: 0, bottom: 16, rows: 'r'}, fault: ''},
      {way: 'toPage', kind: 'running', fields: undefined, fault: ''},
      {way: 'toWorker', kind: 'frame', fields: {width: 720, top: 0, bottom: 16, rows: 'r'},
       fault: 'an unknown message "frame" to the worker'},
      {way: 'toWorker', kind: 'key', fields: {}, fault: 'the message "key" without packed'},
      {way: 'toPage', kind: 'ended', fields: {status: 0}, fault: 'the message "ended" without messages, files'},
      {way: 'toWorker', kind: 'press', fields: {name: 'Down', key: 1},
       fault: 'the message "press" with a field it has not: key'},
    ];
    for (const c of cases) {
      const make = () => messages.message(c.way, c.kind, c.fields);
      if (c.fault) assert.throws(make, {message: `zelk: ${c.fault}`}, c.fault);
      else assert.equal(make().kind, c.kind);
    }
  });

  test('a reader reads the messages of its way, reports the others and must read them all', () => {
    const fresh = loadTable();
    const got = [];
    const reported = [];
    const handlers = {};
    for (const kind of Object.keys(table.toWorker)) handlers[kind] = (m) => got.push(m);
    const read = fresh.reader('toWorker', handlers, (what) => reported.push(what));
    read({kind: 'type', text: 'ab'});
    read({kind: 'bell'});
    read({kind: 'type'});
    assert.deepEqual(got, [{kind: 'type', text: 'ab'}]);
    assert.deepEqual(reported, ['an unknown message "bell" to the worker', 'the message "type" without text']);
    assert.deepEqual(plain(fresh.reads), {toWorker: Object.keys(table.toWorker)});

    delete handlers.pack;
    assert.throws(() => fresh.reader('toWorker', handlers, () => {}),
                  {message: 'zelk: a reader of the messages to the worker without pack'});
    assert.throws(() => fresh.reader('toWorker', {...handlers, pack: () => {}, bell: () => {}}, () => {}),
                  {message: 'zelk: a reader of the messages to the worker with bell, which none sends'});
  });
});

describe('the messages between the pages and their workers as the site serves them', () => {
  const pages = servedPages();

  // The page, once it runs, and the program's worker.
  async function running(name) {
    const page = await openPage(pages.browser, `${pages.server.url}${name}.html`);
    const worker = page.workers().find((w) => w.url().endsWith('.js') && w.url().includes(name));
    assert.ok(worker, `the worker of ${name}, among ${page.workers().map((w) => w.url())}`);
    return {page, worker};
  }

  async function errorsAfter(page, count) {
    for (let i = 0; i < 50 && page.errors.length < count; ++i) await sleep(100);
    return page.errors;
  }

  for (const name of ['zelkview', 'zelkgen2']) {
    test(`${name}: the page and its worker have the same table, and each reads all that comes its way`, async () => {
      const {page, worker} = await running(name);
      const onPage = await page.evaluate(() => ({table: zelkMessages.table, reads: zelkMessages.reads}));
      const inWorker = await worker.evaluate(() => ({table: zelkMessages.table, reads: zelkMessages.reads}));
      assert.deepEqual(onPage.table, table, 'the page\'s table is the source\'s');
      assert.deepEqual(inWorker.table, table, 'the worker\'s table is the source\'s');
      assert.deepEqual(onPage.reads, {toPage: Object.keys(table.toPage)});
      assert.deepEqual(inWorker.reads, {toWorker: Object.keys(table.toWorker)});
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('a message that one side cannot read is an error on the page, and the program runs on', async () => {
    const {page, worker} = await running('zelkview');
    const cases = [
      // To the worker, as if the page had sent them: the worker says so.
      {post: () => self.onmessage({data: {kind: 'resize', width: 80}}),
       error: 'zelk: the worker refused an unknown message "resize" to the worker'},
      {post: () => self.onmessage({data: {kind: 'key'}}), error: 'zelk: the worker refused the message "key" without packed'},
      // To the page, as if the program had sent them.
      {post: () => self.postMessage({kind: 'frame', width: 720}),
       error: 'zelk: the page refused the message "frame" without top, bottom, rows'},
      {post: () => self.postMessage({packOpened: ''}), error: 'zelk: the page refused an unknown message "undefined" to the page'},
    ];
    for (const [i, c] of cases.entries()) {
      await worker.evaluate(c.post);
      assert.equal((await errorsAfter(page, i + 1))[i], c.error);
    }
    const frames = await page.evaluate(() => window.zelkPage.frames);
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction((n) => window.zelkPage.frames > n, {timeout: 5000}, frames);
    await page.close();
  });
});
