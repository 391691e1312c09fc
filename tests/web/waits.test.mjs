// What a wait does, on the page: each case of tests/display/wait_cases.txt
// that the page can run (it has no standard input; a line speed is the
// viewer page's ?baud=N), keys
// pressed as the case's script gives them, at its pace in real time; what
// the canvas shows held against the snap a --script run of the same case
// takes at its end.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {describe, test} from 'node:test';

import {differingPixels, generator, offeredFile, openPage, packFolder, servedPages, sleep, snaps, viewer} from './harness.mjs';

const pages = servedPages();
const programs = {zelkview: viewer, zelkgen2: generator};
// The script's key names as the page's keyboard gets them.
const keys = {Space: 'Space', Enter: 'Enter', 'Ctrl-C': 'Control+c', Escape: 'Escape'};

// A key, with its modifier held down around it ("Control+c").
async function press(page, key) {
  const [modifier, plain] = key.includes('+') ? key.split('+') : [null, key];
  if (modifier) await page.keyboard.down(modifier);
  await page.keyboard.press(plain);
  if (modifier) await page.keyboard.up(modifier);
}

const unescape = (text) => text.replace(/\\n/g, '\n').replace(/\\r/g, '\r');

// The table's cases, as tests/display/wait_cases.h reads them.
function readCases(file) {
  const cases = [];
  let c = null, inScript = false;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (inScript) {
      if (line === 'end') inScript = false;
      else c.script.push(line.trim());
      continue;
    }
    if (!line || line.startsWith('#')) continue;
    const space = line.indexOf(' ');
    const word = space < 0 ? line : line.slice(0, space), rest = space < 0 ? '' : line.slice(space + 1);
    if (word === 'case') {
      c = {name: rest, baud: 0, input: null, displays: [], script: [], status: null, shows: [], hides: [], files: [],
           bell: false, snapRows: [2, 25]};
      cases.push(c);
    } else if (word === 'program') c.program = rest;
    else if (word === 'baud') c.baud = Number(rest);
    else if (word === 'input') c.input = unescape(rest);
    else if (word === 'displays') c.displays = rest.split(' ');
    else if (word === 'script') inScript = true;
    else if (word === 'status') c.status = rest === 'running' ? null : Number(rest);
    else if (word === 'shows' || word === 'hides') c[word].push(rest);
    else if (word === 'file') {
      const gap = rest.indexOf(' ');
      const what = rest.slice(gap + 1);
      c.files.push([rest.slice(0, gap), what === 'absent' ? null : Buffer.from(unescape(what), 'latin1')]);
    } else if (word === 'bell') c.bell = true;
    else if (word === 'snap-rows') c.snapRows = rest.split(' ').map(Number);
    else throw new Error(`${file}: what is ${line}?`);
  }
  return cases;
}

const cases = readCases(path.join(packFolder, '..', 'tests', 'display', 'wait_cases.txt'));

describe('what a wait does on the page', () => {
  for (const c of cases) {
    const runs = (c.displays.length === 0 || c.displays.includes('page')) && c.input === null;
    test(c.name, {skip: runs ? false : 'the page has no standard input'}, async () => {
      const args = c.baud ? ['--baud', String(c.baud)] : [];
      const end = c.status === null ? snaps(programs[c.program], packFolder, [...c.script, 'snap end'], args).end : null;
      const query = c.baud ? `?baud=${c.baud}` : '';
      // The run's end as the page tells it. Once the run is over, keys are the
      // page's (Enter on its link runs the program again, as a shell would take
      // them in a terminal): the script stops, and the page keeps still.
      let ended = null;
      const page = await openPage(pages.browser, pages.server.url + c.program + '.html' + query, {
        beforeLoad: () => {
          document.addEventListener('DOMContentLoaded', () => {
            const line = document.getElementById('status');
            new MutationObserver(() => {
              const m = line.textContent.match(/ended with status (\d+)/);
              if (!m) return;
              window.zelkEnded(Number(m[1]));
              // The page stays as the run left it for the checks.
              for (const type of ['click', 'keydown']) document.addEventListener(type, (e) => e.preventDefault(), true);
            }).observe(line, {childList: true, characterData: true, subtree: true});
          });
        },
        expose: {zelkEnded: (status) => { if (ended === null) ended = status; }},
      });
      for (const line of c.script) {
        if (ended !== null) break;
        const space = line.indexOf(' ');
        const command = line.slice(0, space), rest = line.slice(space + 1);
        if (command === 'wait') await sleep(Number(rest) * 1000);
        else if (command === 'key') {
          for (const name of rest.split(' ')) if (ended === null) await press(page, keys[name] || name);
        }
        else if (command === 'type') await page.keyboard.type(rest);
        else throw new Error(`${c.name}: ${line} is not played here`);
      }
      const state = await page.evaluate(() => ({...window.zelkPage}));
      if (c.status === null) {
        assert.equal(state.status, null, 'the program ended');
        const skipRows = [...Array(25).keys()].filter((r) => r + 1 < c.snapRows[0] || r + 1 > c.snapRows[1]);
        assert.equal(await differingPixels(page, end, {skipRows}), 0, 'the canvas shows what the scripted run does');
      } else {
        for (const deadline = Date.now() + 10000; ended === null && Date.now() < deadline;) await sleep(50);
        assert.equal(ended, c.status);
      }
      for (const [name, bytes] of c.files) {
        if (bytes === null) {
          assert.equal(await page.$('#files a[download]'), null, `${name} was offered`);
        } else {
          const file = await offeredFile(page);
          assert.equal(file.name, name);
          assert.deepEqual(file.bytes, bytes);
        }
      }
      if (c.bell) assert.ok(state.bells > 0, 'the page rang no bell');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});
