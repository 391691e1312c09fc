// Both programs' web pages in headless Chromium, driven as a person would:
// keys on the canvas, the canvas read back pixel for pixel against the
// pictures that `zelkview --script` and `zelkgen2 --script` snap of the same
// screens, and the ZELK.APP that the generator's page offers.
//
//   SITE=build-web/site ZELKVIEW=build/view/zelkview ZELKGEN2=build/gen/zelkgen2 node --test tests/web/
//
// CHROMIUM names the browser (else chromium on PATH); ZELK_WEB_BUILD=asyncify
// runs the pages as a browser without JSPI (WebAssembly.Suspending) would.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {before, describe, test} from 'node:test';
import os from 'node:os';
import path from 'node:path';

import {differingPixels, generator, offeredFile, openPage, packFolder, servedPages, site, sleep, snaps, toTheForm, viewer, zelkApp} from './harness.mjs';

const pages = servedPages();

// A page of the site; with `running`, once the program's first frame is on
// the screen, as a person would wait to see it before typing.
const open = (name, options) => openPage(pages.browser, pages.server.url + name, options);

const pageState = (page) => page.evaluate(() => ({...window.zelkPage}));
const lineText = (page, id) => page.$eval('#' + id, (e) => (e.hidden ? '' : e.textContent));

describe('the viewer page', () => {
  let pictures;
  before(() => {
    pictures = snaps(viewer, packFolder, [
      'snap title', 'key Space', 'wait 0.5', 'snap menu', 'key Down', 'wait 0.2', 'snap down', 'key Up',
      'wait 0.2', 'key Enter', 'wait 5', 'snap piece',
    ]);
  });

  test('shows the screens the VGA showed, the marker moves, Enter shows KA-01', async () => {
    const page = await open('zelkview.html');
    assert.equal(await differingPixels(page, pictures.title), 0, 'the title');
    // The viewer takes keys only: the screen has them, and no field whose
    // caret would blink.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', 'the screen has the keys');
    assert.equal(await page.$('textarea, input:not([type=file]), [contenteditable]'), null, 'no field to type in');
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
    // Tab last: it moves the focus on from the screen.
    for (const key of ['Space', 'ArrowDown', 'Backspace', 'F1', 'PageUp', 'Shift', 'Tab']) await page.keyboard.press(key);
    assert.deepEqual(await page.evaluate(() => window.taken), {
      ' ': true, ArrowDown: true, Tab: false, Backspace: true, F1: true, PageUp: true, Shift: false,
    });
    // A click elsewhere takes the focus away; a click on the screen gives it back.
    await page.evaluate(() => document.activeElement.blur());
    await page.click('#screen');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.evaluate(() => window.taken.ArrowUp), true, 'the screen takes the keys again');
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
  // The second answer comes as text inserted without a key press, as an
  // input method or the desktop's character picker gives it.
  const answers = ['Nyx', 'Ren\u00e9 Tillman', 'ANSi, some Pascal', 'The Rusty Anchor', '555-0199', 'email me'];

  test('two keys and six answers give a ZELK.APP to download, byte for byte', async () => {
    const page = await open('zelkgen2.html');
    // The form takes text: its field has the keys.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    const cdp = await page.createCDPSession();
    await toTheForm(page, () => page.keyboard.press('Space'));
    for (const [i, answer] of answers.entries()) {
      if (i === 1) {
        await cdp.send('Input.insertText', {text: answer});
      } else {
        await page.keyboard.type(answer);
      }
      await page.keyboard.press('Enter');
    }
    const file = await offeredFile(page);
    const expected = zelkApp(answers);
    assert.equal(file.name, 'ZELK.APP');
    assert.deepEqual(file.bytes, expected);
    assert.equal(await lineText(page, 'status'), 'zelkgen2 ended with status 1');
    assert.equal(await lineText(page, 'files'), `Download ZELK.APP (${expected.length} bytes) \u00b7 Run it again`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Ctrl-Z on the third answer: ^Z shown, Backspace takes it back, with Enter the rest stay blank', async () => {
    // The same keys in a scripted run snap what the page must show.
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelk-form-'));
    let pictures;
    try {
      pictures = snaps(generator, folder, [
        'wait 0.5', 'key Space', 'wait 3.2', 'key Space', 'wait 3.5', `type ${answers[0]}`, 'key Enter', 'type Ada',
        'key Enter', 'type ANSi', 'key Ctrl-Z', 'wait 0.1', 'snap caret', 'key Backspace', 'wait 0.1', 'snap back',
      ]);
    } finally {
      fs.rmSync(folder, {recursive: true, force: true});
    }
    const page = await open('zelkgen2.html');
    const ctrlZ = async () => {
      await page.keyboard.down('Control');
      await page.keyboard.press('z');
      await page.keyboard.up('Control');
    };
    await toTheForm(page, () => page.keyboard.press('Space'));
    for (const answer of [answers[0], 'Ada']) {
      await page.keyboard.type(answer);
      await page.keyboard.press('Enter');
    }
    await page.keyboard.type('ANSi');
    await ctrlZ();
    assert.equal(await differingPixels(page, pictures.caret), 0, '^Z shown after ANSi');
    await page.keyboard.press('Backspace');
    assert.equal(await differingPixels(page, pictures.back), 0, 'the ^Z taken back');
    await page.keyboard.type('x');
    await ctrlZ();
    await page.keyboard.type('dropped');
    await sleep(300);
    assert.equal((await pageState(page)).status, null, 'Ctrl-Z alone does not end the form');
    assert.equal(await page.$eval('#typing', (e) => e.value), '', 'the browser undid nothing into the field');
    await page.keyboard.press('Enter');
    const file = await offeredFile(page);
    assert.deepEqual(file.bytes, zelkApp([answers[0], 'Ada', 'ANSix', '', '', '']));
    assert.equal(await lineText(page, 'status'), 'zelkgen2 ended with status 1');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('DOS\'s editing keys in the form: the page shows what a scripted run snaps, and the file holds the answers', async () => {
    // F1-F7, Ins, Del, the arrows, Esc and Ctrl-J, each answer's template the
    // one before (F3 in the second copies the first); F6 after 24 characters
    // and Enter end the form.
    const editing = [
      ['type', 'Nyx'], ['key', 'Enter'], ['key', 'F3'], ['type', ' Tillman'], ['key', 'Enter'],
      ['key', 'F2'], ['type', 'T'], ['key', 'F4'], ['type', 'a'], ['key', 'F3'], ['type', 'd ANZ'], ['key', 'Left'],
      ['type', 'Si'], ['key', 'Ctrl-J'], ['type', ' 4 U'], ['key', 'Enter'],
      ['type', 'Wrong board'], ['key', 'Esc'], ['type', 'The Rusty'], ['key', 'F5'], ['key', 'F3'],
      ['type', ' Anchor'], ['key', 'F7'], ['type', 'BBS'], ['key', 'Enter'],
      ['key', 'Ins'], ['type', '555-0199 at'], ['key', 'Space'], ['key', 'Right'], ['key', 'Del'], ['key', 'Del'], ['key', 'Del'],
      ['key', 'F1'], ['key', 'F4'], ['type', 'A'], ['key', 'F1'], ['type', ' ask Nyx.'], ['key', 'F6'],
    ];
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelk-form-'));
    let pictures;
    try {
      const script = editing.map(([kind, what]) => `${kind} ${what}`);
      pictures = snaps(generator, folder, ['wait 0.5', 'key Space', 'wait 3.2', 'key Space', 'wait 3.5', ...script,
        'wait 10', 'snap edited']);
    } finally {
      fs.rmSync(folder, {recursive: true, force: true});
    }
    const page = await open('zelkgen2.html');
    const names = {Esc: 'Escape', Ins: 'Insert', Del: 'Delete', Left: 'ArrowLeft', Right: 'ArrowRight'};
    await toTheForm(page, () => page.keyboard.press('Space'));
    for (const [kind, what] of editing) {
      if (kind === 'type') {
        await page.keyboard.type(what);
      } else if (what === 'Ctrl-J') {
        await page.keyboard.down('Control');
        await page.keyboard.press('j');
        await page.keyboard.up('Control');
      } else {
        await page.keyboard.press(names[what] || what);
      }
    }
    assert.equal(await differingPixels(page, pictures.edited, {seconds: 15}), 0, 'the form as the script left it');
    await page.keyboard.press('Enter');
    const file = await offeredFile(page);
    assert.deepEqual(file.bytes,
                     zelkApp(['Nyx', 'Nyx Tillman', 'Nyx and ANSi 4 U', 'The Rusty Anchor', '555-0199 at TRA ask Nyx.', '']));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The prompt's colour at each of the page's animation frames through the
  // logo's first cycle: blue rising a step at a time from near black to
  // bright blue (62 of 63), held there, and falling again, with many steps
  // between seen both ways, as the page draws the frames at the VGA's pace.
  test('the logo\'s pause shows the steps of its ramps', async () => {
    const page = await open('zelkgen2.html');
    const seen = await page.evaluate(() => new Promise((resolve) => {
      const context = document.getElementById('screen').getContext('2d');
      // A pixel of the prompt (row 23), light grey before the pause.
      const row = context.getImageData(0, 22 * 16, 720, 16).data;
      let at = -1;
      for (let i = 0; i < row.length && at < 0; i += 4)
        if (row[i] === 0xaa && row[i + 1] === 0xaa && row[i + 2] === 0xaa) at = i / 4;
      if (at < 0) return resolve([]);
      const x = at % 720, y = 22 * 16 + Math.floor(at / 720);
      const colours = [];
      const until = {end: performance.now() + 10000};
      const sample = () => {
        const [r, g, b] = context.getImageData(x, y, 1, 1).data;
        const last = colours[colours.length - 1];
        if (!last || last[0] !== r || last[1] !== g || last[2] !== b) {
          colours.push([r, g, b]);
          if (r === 0 && g === 0 && colours.length === 2) until.end = Math.min(until.end, performance.now() + 3000);
        }
        if (performance.now() < until.end) requestAnimationFrame(sample);
        else resolve(colours);
      };
      requestAnimationFrame(sample);
    }));
    const show = JSON.stringify(seen);
    assert.deepEqual(seen[0], [0xaa, 0xaa, 0xaa], show);
    assert.ok(seen.slice(1).every(([r, g]) => r === 0 && g === 0), show);
    const blues = seen.slice(1).map((c) => c[2]);
    const top = blues.indexOf(0xfb);
    assert.ok(top > 0, `bright blue reached: ${show}`);
    const rise = blues.slice(0, top);
    assert.deepEqual(rise, [...rise].sort((a, b) => a - b), `the rise only rises: ${show}`);
    assert.ok(rise[0] <= 8, show);
    assert.ok(new Set(rise).size >= 30, `steps on the way up: ${show}`);
    let after = top;
    while (after < blues.length && blues[after] >= 0xfb) ++after;  // held, and 63 for the fall's first write
    const fall = blues.slice(after);
    const bottom = fall.indexOf(Math.min(...fall));
    assert.deepEqual(fall.slice(0, bottom + 1), [...fall.slice(0, bottom + 1)].sort((a, b) => b - a), `the fall: ${show}`);
    assert.ok(fall[bottom] <= 8, show);
    assert.ok(new Set(fall.slice(0, bottom)).size >= 30, `steps on the way down: ${show}`);
    console.log(`# zelkgen2: ${new Set(rise).size} blues on the way up, ${new Set(fall.slice(0, bottom)).size} down`);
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
    await toTheForm(page, () => page.keyboard.press('Space'));
    await page.keyboard.type('x'.repeat(24));  // the handle's 24 characters
    assert.equal(await page.evaluate(() => window.beeps), 0);
    await page.keyboard.type('y');
    await page.waitForFunction(() => window.beeps > 0, {timeout: 5000});
    await page.close();
  });
});

describe('a browser that cannot run the programs', () => {
  // What is seen: the page's heading is there for a screen reader only.
  const shown = (page) => page.evaluate(() => {
    document.querySelectorAll('.visually-hidden').forEach((e) => { e.style.display = 'none'; });
    return {
      canvas: getComputedStyle(document.getElementById('screen')).display !== 'none',
      text: document.body.innerText.trim(),
    };
  });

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
    const page = await pages.browser.newPage();
    await page.goto('file://' + path.join(site, 'zelkview.html'));
    const s = await shown(page);
    assert.equal(s.canvas, false);
    assert.match(s.text, /^zelkview cannot run from a file .* serve this folder over HTTP .*scripts\/web\.sh/);
    await page.close();
  });
});
