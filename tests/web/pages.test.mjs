// Both programs' web pages in headless Chromium, driven as a person would:
// keys on the canvas, the canvas read back pixel for pixel against the
// pictures that `zelkview --script` snaps of the same screens, and the
// ZELK.APP that the generator's page offers.
//
//   SITE=build-web/site ZELKVIEW=build/view/zelkview node --test tests/web/
//
// CHROMIUM names the browser (else chromium on PATH).
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {launchBrowser, serve, snaps, sleep} from './harness.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '../..');
const site = path.resolve(process.env.SITE || path.join(root, 'build-web/site'));
const viewer = path.resolve(process.env.ZELKVIEW || path.join(root, 'build/view/zelkview'));

let server;
let browser;
before(async () => {
  server = await serve(site);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

// A page of the site; with `running`, once the program's first frame is on
// the screen, as a person would wait to see it before typing.
async function open(name, {running = true, javaScript = true, beforeLoad} = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.setJavaScriptEnabled(javaScript);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(server.url + name);
  if (running) await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 10000});
  return page;
}

// Pixels of the canvas that differ from the PNG, rows of text cells listed
// in `skipRows` (0-based) aside; retried for `seconds` while they differ, as
// the page draws on its own time.
async function differingPixels(page, png, {skipRows = [], seconds = 5} = {}) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const differ = await page.evaluate(async (base64, skip) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + base64;
      await image.decode();
      const scratch = document.createElement('canvas');
      scratch.width = 720;
      scratch.height = 400;
      scratch.getContext('2d').drawImage(image, 0, 0);
      const want = scratch.getContext('2d').getImageData(0, 0, 720, 400).data;
      const got = document.getElementById('screen').getContext('2d').getImageData(0, 0, 720, 400).data;
      let n = 0;
      for (let y = 0; y < 400; ++y) {
        if (skip.includes(Math.floor(y / 16))) continue;
        for (let i = y * 720 * 4; i < (y + 1) * 720 * 4; i += 4)
          if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) ++n;
      }
      return n;
    }, png.toString('base64'), skipRows);
    if (differ === 0 || Date.now() > deadline) return differ;
    await sleep(100);
  }
}

const pageState = (page) => page.evaluate(() => ({...window.zelkPage}));
const lineText = (page, id) => page.$eval('#' + id, (e) => (e.hidden ? '' : e.textContent));

describe('the viewer page', () => {
  let pictures;
  before(() => {
    pictures = snaps(viewer, path.join(root, 'pack'), [
      'snap title', 'key Space', 'wait 0.5', 'snap menu', 'key Down', 'wait 0.2', 'snap down', 'key Up',
      'wait 0.2', 'key Enter', 'wait 5', 'snap piece',
    ]);
  });

  test('shows the screens the VGA showed, the marker moves, Enter shows KA-01', async () => {
    const page = await open('zelkview.html');
    assert.equal(await differingPixels(page, pictures.title), 0, 'the title');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', 'the canvas has the keys');
    console.log(`# zelkview: first frame ${(await pageState(page)).firstFrameMs.toFixed(0)} ms after the page began`);

    await page.keyboard.press('Space');
    // Row 1 holds the running clock and the date, which the script's
    // virtual clock sets otherwise.
    assert.equal(await differingPixels(page, pictures.menu, {skipRows: [0]}), 0, 'the menu');
    await page.keyboard.press('ArrowDown');
    assert.equal(await differingPixels(page, pictures.down, {skipRows: [0]}), 0, 'the marker one down');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    assert.equal(await differingPixels(page, pictures.piece, {seconds: 10}), 0, 'KA-01 and the prompt');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('takes the keys the browser would act on, and leaves it the rest', async () => {
    const page = await open('zelkview.html');
    await page.evaluate(() => {
      window.taken = {};
      document.addEventListener('keydown', (e) => { window.taken[e.key] = e.defaultPrevented; });
    });
    for (const key of ['Space', 'ArrowDown', 'Tab', 'Backspace', 'F1', 'PageUp', 'Shift']) await page.keyboard.press(key);
    assert.deepEqual(await page.evaluate(() => window.taken), {
      ' ': true, ArrowDown: true, Tab: true, Backspace: true, F1: true, PageUp: true, Shift: false,
    });
    // A click elsewhere takes the focus away; a click on the screen gives it back.
    await page.evaluate(() => document.activeElement.blur());
    await page.click('#screen');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await page.close();
  });

  for (const [how, keys, status] of [['Esc', ['Escape'], 1], ['Q', ['q'], 0], ['Ctrl-C', ['Control+c'], 130]]) {
    test(`tells how the run ended: ${how} gives status ${status}`, async () => {
      const page = await open('zelkview.html');
      await page.keyboard.press('Space');
      await sleep(300);
      for (const key of keys) {
        const [modifier, plain] = key.includes('+') ? key.split('+') : [null, key];
        if (modifier) await page.keyboard.down(modifier);
        await page.keyboard.press(plain);
        if (modifier) await page.keyboard.up(modifier);
      }
      await page.waitForFunction(() => window.zelkPage.status !== null, {timeout: 10000});
      assert.equal((await pageState(page)).status, status);
      assert.equal(await lineText(page, 'status'), `zelkview ended with status ${status}`);
      assert.equal(await lineText(page, 'files'), 'Run it again');
      await page.close();
    });
  }
});

describe('the generator page', () => {
  const answers = ['Nyx', 'Ada Tillman', 'ANSi, some Pascal', 'The Rusty Anchor', '555-0199', 'email me'];
  const prefixes = ['Name:  ', 'Real Name: ', 'What Can Ya Do: ', 'Board: ', '#: ', 'Reach: '];
  const expected = Buffer.from(
      'zELK Application\r\n\r' + prefixes.map((p, i) => p + answers[i] + '\r\n').join(''), 'latin1');

  test('two keys and six answers give a ZELK.APP to download, byte for byte', async () => {
    const page = await open('zelkgen2.html');
    await sleep(1500);  // the logo, its second, its pulse
    await page.keyboard.press('Space');
    await sleep(1500);  // the title
    await page.keyboard.press('Space');
    await sleep(500);
    for (const answer of answers) {
      await page.keyboard.type(answer);
      await page.keyboard.press('Enter');
    }
    await page.waitForFunction(() => window.zelkPage.status !== null, {timeout: 10000});
    const link = await page.$eval('#files a', async (a) => ({
      download: a.download,
      bytes: Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer())),
    }));
    assert.equal(link.download, 'ZELK.APP');
    assert.deepEqual(Buffer.from(link.bytes), expected);
    assert.equal(await lineText(page, 'status'), 'zelkgen2 ended with status 1');
    assert.equal(await lineText(page, 'files'), 'Download ZELK.APP (145 bytes) \u00b7 Run it again');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a field that is full rings the bell for the key it refuses', async () => {
    // Each beep is one short tone of the page's audio.
    const page = await open('zelkgen2.html', {
      beforeLoad: () => {
        window.beeps = 0;
        const Real = window.AudioContext;
        window.AudioContext = class extends Real {
          createOscillator() {
            const tone = super.createOscillator();
            const start = tone.start.bind(tone);
            tone.start = (...args) => { ++window.beeps; start(...args); };
            return tone;
          }
        };
      },
    });
    await sleep(1500);
    await page.keyboard.press('Space');
    await sleep(1500);
    await page.keyboard.press('Space');
    await sleep(500);
    await page.keyboard.type('x'.repeat(24));  // the handle's 24 characters
    assert.equal(await page.evaluate(() => window.beeps), 0);
    await page.keyboard.type('y');
    await page.waitForFunction(() => window.beeps > 0, {timeout: 5000});
    await page.close();
  });
});

describe('a browser that cannot run the programs', () => {
  const shown = (page) => page.evaluate(() => ({
    canvas: getComputedStyle(document.getElementById('screen')).display !== 'none',
    text: document.body.innerText.trim(),
  }));

  test('without scripts: one line says what is needed', async () => {
    const page = await open('zelkview.html', {running: false, javaScript: false});
    const s = await shown(page);
    assert.equal(s.canvas, false);
    assert.equal(s.text, 'zelkview needs JavaScript and WebAssembly: allow scripts on this page to run it.');
    await page.close();
  });

  test('without WebAssembly: one line says what is needed', async () => {
    const page = await open('zelkgen2.html', {running: false, beforeLoad: () => { delete window.WebAssembly; }});
    const s = await shown(page);
    assert.equal(s.canvas, false);
    assert.equal(s.text, 'zelkgen2 needs a browser with WebAssembly.');
    await page.close();
  });

  test('opened from a file: says to serve it', async () => {
    const page = await browser.newPage();
    await page.goto('file://' + path.join(site, 'zelkview.html'));
    const s = await shown(page);
    assert.equal(s.canvas, false);
    assert.match(s.text, /^zelkview cannot run from a file .* serve this folder over HTTP .*scripts\/web\.sh/);
    await page.close();
  });
});
