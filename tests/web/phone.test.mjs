// Both programs' web pages on an emulated phone, upright and on its side:
// everything in view with nothing to scroll, also once the phone is turned or
// its keyboard comes and goes; keys a finger can hit; taps on the page's keys
// as the program's keys (the canvas read back against the pictures
// `zelkview --script` snaps), a held key let go however the hold ends; and
// the form filled from the phone's own keyboard, which inserts text without
// key presses, and from an input method's composition.
//
//   SITE=build-web/site ZELKVIEW=build/view/zelkview node --test tests/web/
import assert from 'node:assert/strict';
import {before, describe, test} from 'node:test';
import {differingPixels, offeredFile, packFolder, servedPages, sleep, snaps, toTheForm, viewer, zelkApp} from './harness.mjs';

const pages = servedPages();

const phones = [
  {name: 'upright', width: 390, height: 844},
  {name: 'on its side', width: 844, height: 390},
];

const onPhone = (phone) => ({width: phone.width, height: phone.height, isMobile: true, hasTouch: true,
                             deviceScaleFactor: 2, isLandscape: phone.width > phone.height});

async function openOnPhone(name, phone) {
  const page = await pages.browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.setViewport(onPhone(phone));
  await page.goto(pages.server.url + name);
  await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 10000});
  return page;
}

// The browser's window made `phone`'s size, as a turn or the phone's own
// keyboard does; resolves once the page has had a frame to lay itself out.
async function resize(page, phone) {
  await page.setViewport(onPhone(phone));
  await page.waitForFunction((w, h) => window.innerWidth === w && window.innerHeight === h, {}, phone.width,
                             phone.height);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// The canvas as it is now, as a PNG, to compare later frames with.
const canvasNow = async (page) =>
  Buffer.from((await page.$eval('#screen', (e) => e.toDataURL())).split(',')[1], 'base64');

// The screen and every key wholly in view (the viewer's key for a pack and
// its line too), each key 44 CSS px or more, and the page not moving when
// asked to scroll.
async function assertAllInView(page) {
  const seen = await page.evaluate(() => {
    const box = (e) => e.getBoundingClientRect();
    const parts = [document.getElementById('screen'), ...document.querySelectorAll('[data-key], #pack-open, #pack-name')];
    const v = window.visualViewport;
    const left = [window.scrollX, window.scrollY, v.offsetLeft, v.offsetTop, v.scale];
    window.scrollTo(0, 1000);
    window.scrollBy(1000, 0);
    return {
      left,
      view: {w: window.innerWidth, h: window.innerHeight},
      scrolled: [window.scrollX, window.scrollY],
      scrollSize: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight],
      parts: parts.map((e) => ({what: e.dataset.key || e.id, key: e.id !== 'pack-name', ...box(e).toJSON()})),
    };
  });
  assert.deepEqual(seen.left, [0, 0, 0, 0, 1], 'the page is not scrolled, moved or zoomed');
  assert.deepEqual(seen.scrolled, [0, 0], 'the page does not scroll');
  assert.ok(seen.scrollSize[0] <= seen.view.w && seen.scrollSize[1] <= seen.view.h, 'nothing beyond the view');
  const [screen, ...keys] = seen.parts;
  assert.ok(keys.length > 0, 'the page has its keys');
  for (const p of seen.parts) {
    assert.ok(p.left >= 0 && p.top >= 0 && p.right <= seen.view.w && p.bottom <= seen.view.h,
              `${p.what} in view: ${JSON.stringify(p)}`);
  }
  for (const k of keys.filter((k) => k.key)) {
    assert.ok(k.width >= 44 && k.height >= 44, `${k.what} is big enough: ${k.width}x${k.height}`);
  }
  for (const k of keys) {
    const overlaps = k.left < screen.right && k.right > screen.left && k.top < screen.bottom && k.bottom > screen.top;
    assert.ok(!overlaps, `${k.what} does not cover the screen`);
  }
  assert.ok(Math.abs(screen.width / screen.height - 720 / 400) < 0.01, 'the screen keeps its shape');
  return screen;
}

// The screen as large as fits: the full width upright (or, sharp, as many
// whole device pixels to each VGA pixel as fit: at 2 to a CSS px, 360 CSS px
// of a 390 wide phone), nearly the full height on its side.
function assertScreenAsLarge(screen, phone) {
  const sharp = (screen.width * 2) % 720 === 0 && (screen.width * 2 + 720) / 2 > phone.width - 16;
  if (phone.width < phone.height) assert.ok(screen.width >= phone.width - 20 || sharp, `screen ${screen.width} wide`);
  else assert.ok(screen.height >= phone.height * 0.85, `screen ${screen.height} high`);
}

const tap = (page, key) => page.tap(`[data-key="${key}"]`);

describe('the viewer on a phone', () => {
  let pictures;
  before(() => {
    pictures = snaps(viewer, packFolder, [
      'key Space', 'wait 0.5', 'snap menu', 'key Down', 'wait 0.2', 'snap down', 'key Right', 'wait 0.2', 'snap right',
      'key Left', 'wait 0.2', 'snap left', 'key Up', 'wait 0.2', 'snap up', 'key Enter', 'wait 5', 'snap piece',
    ]);
  });

  for (const phone of phones) {
    test(`${phone.name}: all in view; taps on Space and Down show the menu and move the marker`, async () => {
      const page = await openOnPhone('zelkview.html', phone);
      assertScreenAsLarge(await assertAllInView(page), phone);
      for (const key of ['Esc', 'Up', 'Down', 'Left', 'Right', 'Enter', 'Space', 'Q', 'Ctrl-C']) {
        assert.ok(await page.$(`[data-key="${key}"]`), `a ${key} key`);
      }
      assert.ok(await page.$('#pack-open'), 'the key for another pack');
      await tap(page, 'Space');
      assert.equal(await differingPixels(page, pictures.menu, {skipRows: [0]}), 0, 'the menu');
      await tap(page, 'Down');
      assert.equal(await differingPixels(page, pictures.down, {skipRows: [0]}), 0, 'the marker one down');
      await tap(page, 'Ctrl-C');
      await page.waitForFunction(() => window.zelkPage.status !== null, {timeout: 10000});
      assert.equal(await page.evaluate(() => window.zelkPage.status), 130, 'Ctrl-C ends the run');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  for (const phone of phones) {
    test(`${phone.name}: the longest line on a pack that could not be had, in view with the rest`, async () => {
      // A long name on a server that does not answer: the longest line the
      // page says about a pack.
      const link = 'http://127.0.0.1:9/' + 'zelk-the-complete-collection-'.repeat(3) + '.zip';
      const page = await openOnPhone('zelkview.html?pack=' + encodeURIComponent(link), phone);
      await page.waitForFunction(() => document.getElementById('pack-name').classList.contains('notice'));
      const said = await page.$eval('#pack-name', (e) => e.textContent);
      assert.match(said, /^zelk-the-complete.*\u2026: its server does not answer, or does not let this page read it; the demo pack stays$/);
      assertScreenAsLarge(await assertAllInView(page), phone);
      await page.close();
    });
  }

  test('each key of the pad, and Enter, is its key: the screens the --script snaps', async () => {
    const page = await openOnPhone('zelkview.html', phones[0]);
    await tap(page, 'Space');
    for (const [key, picture] of [['Down', 'down'], ['Right', 'right'], ['Left', 'left'], ['Up', 'up']]) {
      await tap(page, key);
      assert.equal(await differingPixels(page, pictures[picture], {skipRows: [0]}), 0, `after ${key}`);
    }
    assert.notEqual(await differingPixels(page, pictures.down, {skipRows: [0], seconds: 0}), 0, 'Up went up');
    await tap(page, 'Enter');
    assert.equal(await differingPixels(page, pictures.piece, {seconds: 10}), 0, 'KA-01 and the prompt');
    await page.close();
  });

  for (const [key, status] of [['Esc', 1], ['Q', 0]]) {
    test(`a tap on ${key} in the menu ends the run with status ${status}`, async () => {
      const page = await openOnPhone('zelkview.html', phones[1]);
      await tap(page, 'Space');
      await sleep(300);
      await tap(page, key);
      await page.waitForFunction(() => window.zelkPage.status !== null, {timeout: 10000});
      assert.equal(await page.evaluate(() => window.zelkPage.status), status);
      await page.close();
    });
  }

  test('turned on its side and back: laid out again each time as a page opened that way', async () => {
    const fresh = {};
    for (const phone of phones) {
      const page = await openOnPhone('zelkview.html', phone);
      fresh[phone.name] = await assertAllInView(page);
      await page.close();
    }
    const page = await openOnPhone('zelkview.html', phones[0]);
    for (const phone of [phones[1], phones[0], phones[1]]) {
      await resize(page, phone);
      assert.deepEqual(await assertAllInView(page), fresh[phone.name], phone.name);
    }
    await tap(page, 'Space');
    assert.equal(await differingPixels(page, pictures.menu, {skipRows: [0]}), 0, 'the keys still work');
    await page.close();
  });

  test('a key held down repeats, as a PC key does; its look is pressed while held', async () => {
    const page = await openOnPhone('zelkview.html', phones[0]);
    await tap(page, 'Space');
    await sleep(300);
    const down = await page.$('[data-key="Down"]');
    const box = await down.boundingBox();
    await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
    assert.equal(await down.evaluate((e) => e.classList.contains('pressed')), true, 'pressed while held');
    await sleep(1200);  // the delay, then about ten a second
    await page.touchscreen.touchEnd();
    assert.equal(await down.evaluate((e) => e.classList.contains('pressed')), false, 'let go');
    // Held past the delay: the marker went down, and more than once.
    await sleep(300);
    assert.notEqual(await differingPixels(page, pictures.menu, {skipRows: [0], seconds: 0}), 0, 'moved');
    assert.notEqual(await differingPixels(page, pictures.down, {skipRows: [0], seconds: 0}), 0, 'moved again');
    await page.close();
  });

  // However a hold on a repeating key ends, the key is let go: no repeat
  // left running. A finger that slides off is the browser's gesture, which
  // cancels the touch.
  const touch = (cdp, type, points = []) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
  const holds = [
    {how: 'the finger lifted', start: (at, cdp) => touch(cdp, 'touchStart', [at]), end: (at, cdp) => touch(cdp, 'touchEnd')},
    {
      how: 'the finger slid off the key',
      start: (at, cdp) => touch(cdp, 'touchStart', [at]),
      end: async (at, cdp) => {
        for (let i = 1; i <= 8; ++i) await touch(cdp, 'touchMove', [{x: at.x - 15 * i, y: at.y - 40 * i}]);
      },
      after: (at, cdp) => touch(cdp, 'touchEnd'),
    },
    {how: 'the touch cancelled', start: (at, cdp) => touch(cdp, 'touchStart', [at]), end: (at, cdp) => touch(cdp, 'touchCancel')},
    {
      how: 'the mouse moved off the key',
      mouse: true,
      start: async (at, cdp, page) => { await page.mouse.move(at.x, at.y); await page.mouse.down(); },
      end: (at, cdp, page) => page.mouse.move(at.x, at.y - 200, {steps: 4}),
      after: (at, cdp, page) => page.mouse.up(),
    },
    {
      how: 'the mouse button let go',
      mouse: true,
      start: async (at, cdp, page) => { await page.mouse.move(at.x, at.y); await page.mouse.down(); },
      end: (at, cdp, page) => page.mouse.up(),
    },
  ];
  for (const hold of holds) {
    test(`a held key stops repeating when ${hold.how}`, async () => {
      const page = await openOnPhone('zelkview.html', phones[0]);
      if (hold.mouse) {
        // No longer a phone: the page is loaded again, and the program started anew.
        await page.setViewport({width: 1280, height: 800});
        await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 10000});
      }
      const cdp = await page.createCDPSession();
      await tap(page, 'Space');
      assert.equal(await differingPixels(page, pictures.menu, {skipRows: [0]}), 0, 'the menu');
      const down = await page.$('[data-key="Down"]');
      const box = await down.boundingBox();
      const at = {x: box.x + box.width / 2, y: box.y + box.height / 2};
      await hold.start(at, cdp, page);
      await sleep(800);  // past the delay: repeating
      await hold.end(at, cdp, page);
      await sleep(150);
      assert.equal(await down.evaluate((e) => e.classList.contains('pressed')), false, 'let go');
      const stopped = await canvasNow(page);
      assert.notEqual(await differingPixels(page, pictures.down, {skipRows: [0], seconds: 0}), 0, 'repeated');
      await sleep(700);  // seven more repeats, were it still running
      assert.equal(await differingPixels(page, stopped, {skipRows: [0], seconds: 0}), 0, 'no repeat since');
      await hold.after?.(at, cdp, page);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

describe('the generator on a phone', () => {
  // As a phone's keyboard inserts them, one with an é.
  const answers = ['Nyx', 'Ren\u00e9 Tillman', 'ANSi, some Pascal', 'The Rusty Anchor', '555-0199', 'email me'];


  for (const phone of phones) {
    test(`${phone.name}: all in view; the form from the phone's keyboard gives ZELK.APP byte for byte`, async () => {
      const page = await openOnPhone('zelkgen2.html', phone);
      await assertAllInView(page);
      const cdp = await page.createCDPSession();
      await toTheForm(page, () => tap(page, 'Space'));
      await page.tap('[data-key="keyboard"]');
      assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.activeElement.inputMode]),
                       ['typing', 'text'], 'the field has the focus, for the phone\'s keyboard');
      for (const answer of answers) {
        await cdp.send('Input.insertText', {text: answer});
        assert.equal(await page.$eval('#typing', (e) => e.value), '', 'the field holds nothing the program took');
        await tap(page, 'Enter');
      }
      const file = await offeredFile(page);
      assert.equal(file.name, 'ZELK.APP');
      assert.deepEqual(file.bytes, zelkApp(answers));
      // The end in view too: the status and the download.
      const end = await page.$eval('#files', (e) => e.getBoundingClientRect().toJSON());
      assert.ok(end.bottom <= phone.height && end.right <= phone.width, 'the download in view');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  // The key `key` as shown: the generator's Fn and Enter are on both its
  // layers of keys, the other layer's hidden.
  async function tapShown(page, key) {
    for (const button of await page.$$(`[data-key="${key}"]`)) {
      if (await button.evaluate((e) => e.checkVisibility({visibilityProperty: true}))) return button.tap();
    }
    throw new Error(`no ${key} key shown`);
  }
  const boxes = (page) => page.$$eval('#screen, [data-key]', (all) => all.map((e) => {
    const box = e.getBoundingClientRect();
    return {key: e.dataset.key || e.id, shown: e.checkVisibility({visibilityProperty: true}), at: [box.x, box.y, box.width, box.height]};
  }));

  for (const phone of phones) {
    test(`${phone.name}: Fn gives DOS's F1-F7 in the keys' place; an answer edited with them is in ZELK.APP byte for byte`,
         async () => {
      const page = await openOnPhone('zelkgen2.html', phone);
      const cdp = await page.createCDPSession();
      const typed = (text) => cdp.send('Input.insertText', {text});
      const before = await boxes(page);
      await tapShown(page, 'Fn');
      const withFn = await boxes(page);
      const shown = withFn.filter((b) => b.shown).map((b) => b.key);
      assert.deepEqual(shown, ['screen', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'Fn', 'F7', 'Enter'], 'the F-keys shown');
      assert.deepEqual(withFn.map((b) => b.at), before.map((b) => b.at), 'nothing moved');
      const area = (keys) => {
        const all = keys.filter((b) => b.shown && b.key !== 'screen').map((b) => b.at);
        return [Math.min(...all.map((a) => a[0])), Math.min(...all.map((a) => a[1])),
                Math.max(...all.map((a) => a[0] + a[2])), Math.max(...all.map((a) => a[1] + a[3]))].map(Math.round);
      };
      assert.deepEqual(area(withFn), area(before), 'in the place of the other keys');
      await assertAllInView(page);
      await tapShown(page, 'Fn');
      assert.deepEqual(await boxes(page), before, 'Fn again: the keys as they were');

      await toTheForm(page, () => tap(page, 'Space'));
      await page.tap('[data-key="keyboard"]');
      // The first answer typed, the others edited from it as DOS's keys do:
      // F4 T then F3 (from the T on), F1 F1 and "ny" over the template then
      // F3, F2 m (up to the m) then F5 (the line so far as the template,
      // again) and F3, a 00h of F7 (where the answer ends), F6 (the end of
      // input) after the last.
      await typed('Nyx Tillman');
      await tap(page, 'Enter');
      await tapShown(page, 'Fn');
      await tap(page, 'F4');
      await typed('T');
      await tap(page, 'F3');
      await tapShown(page, 'Enter');
      await tap(page, 'F1');
      await tap(page, 'F1');
      await typed('ny');
      await tap(page, 'F3');
      await tapShown(page, 'Enter');
      await tap(page, 'F2');
      await typed('m');
      await tap(page, 'F5');
      await tap(page, 'F3');
      await typed('x');
      await tapShown(page, 'Enter');
      await typed('12');
      await tap(page, 'F7');
      await typed('34');
      await tapShown(page, 'Enter');
      await typed('bye');
      await tap(page, 'F6');
      await tapShown(page, 'Enter');
      const file = await offeredFile(page);
      assert.deepEqual(file.bytes, zelkApp(['Nyx Tillman', 'Tillman', 'Tinyman', 'Tinyx', '12', 'bye']));
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  // What a phone's keyboard leaves of the page's height when it shows:
  // the page is laid out again in what is left, and again when it goes.
  const withKeyboard = [
    {phone: phones[0], left: {name: 'upright, its keyboard up', width: 390, height: 500}},
    {phone: phones[1], left: {name: 'on its side, its keyboard up', width: 844, height: 190}},
  ];
  for (const {phone, left} of withKeyboard) {
    test(`${phone.name}: the phone's keyboard shown and put away leaves all in view, nothing scrolled`, async () => {
      const page = await openOnPhone('zelkgen2.html', phone);
      const cdp = await page.createCDPSession();
      const whole = await assertAllInView(page);
      await toTheForm(page, () => tap(page, 'Space'));
      await page.tap('[data-key="keyboard"]');
      await resize(page, left);
      const small = await assertAllInView(page);
      assert.ok(small.height <= left.height, 'the screen in what is left');
      await cdp.send('Input.insertText', {text: answers[0]});
      await tap(page, 'Enter');
      await resize(page, phone);
      assert.deepEqual(await assertAllInView(page), whole, 'as large as before');
      for (const answer of answers.slice(1)) {
        await cdp.send('Input.insertText', {text: answer});
        await tap(page, 'Enter');
      }
      assert.deepEqual((await offeredFile(page)).bytes, zelkApp(answers));
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('the page\'s Backspace edits the answer; an input method\'s text is typed once composed', async () => {
    const page = await openOnPhone('zelkgen2.html', phones[0]);
    const cdp = await page.createCDPSession();
    await toTheForm(page, () => tap(page, 'Space'));
    await page.tap('[data-key="keyboard"]');
    await cdp.send('Input.insertText', {text: 'Nyxxx'});
    await tap(page, 'Backspace');
    await tap(page, 'Backspace');
    await tap(page, 'Enter');
    // The é composed from an e, as an input method offers it, then chosen;
    // the text after it comes at once, as a phone's keyboard sends the space
    // that ends a composed word.
    await cdp.send('Input.insertText', {text: 'Ren'});
    await page.$eval('#typing', (e) => e.addEventListener('compositionend', () => {
      e.dispatchEvent(new InputEvent('beforeinput', {inputType: 'insertText', data: ' Tillman', cancelable: true}));
    }, {once: true}));
    await cdp.send('Input.imeSetComposition', {text: 'e', selectionStart: 1, selectionEnd: 1});
    await cdp.send('Input.imeSetComposition', {text: '\u00e9', selectionStart: 1, selectionEnd: 1});
    await cdp.send('Input.insertText', {text: '\u00e9'});
    await page.waitForFunction(() => document.getElementById('typing').value === '');
    await tap(page, 'Enter');
    for (const answer of answers.slice(2)) {
      await cdp.send('Input.insertText', {text: answer});
      await tap(page, 'Enter');
    }
    assert.deepEqual((await offeredFile(page)).bytes, zelkApp(answers));
    await page.close();
  });

  // A phone shows its keyboard when a field takes the focus, and one the
  // person put away (the phone's back key) leaves the focus where it was.
  test('the keyboard key asks for the phone\'s keyboard again after the phone put it away', async () => {
    const page = await openOnPhone('zelkgen2.html', phones[0]);
    await page.$eval('#typing', (e) => {
      window.focused = 0;
      e.addEventListener('focus', () => ++window.focused);
    });
    for (const time of [1, 2]) {
      await page.tap('[data-key="keyboard"]');
      assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.activeElement.inputMode]),
                       ['typing', 'text'], `tap ${time}`);
      assert.equal(await page.evaluate(() => window.focused), time, `tap ${time}: the field focused anew`);
      await tap(page, 'Space');  // a key of the page's own keeps the phone's keyboard up
      assert.equal(await page.evaluate(() => [document.activeElement.id, window.focused].join()), `typing,${time}`);
    }
    await page.close();
  });

  test('a tap on Ctrl-C ends the run as in the terminal', async () => {
    const page = await openOnPhone('zelkgen2.html', phones[1]);
    await sleep(500);
    await tap(page, 'Ctrl-C');
    await page.waitForFunction(() => window.zelkPage.status !== null, {timeout: 10000});
    assert.equal(await page.evaluate(() => window.zelkPage.status), 130);
    await page.close();
  });

  test('on its side, the end\'s line and its download link are laid out to be read, in view', async () => {
    const page = await openOnPhone('zelkgen2.html', phones[1]);
    await toTheForm(page, () => tap(page, 'Space'));
    await tap(page, 'Ctrl-Z');
    await tap(page, 'Enter');
    await offeredFile(page);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const lines = await page.evaluate(() => ['status', 'files'].map((id) => {
      const box = document.getElementById(id).getBoundingClientRect();
      const lineHeight = parseFloat(getComputedStyle(document.getElementById(id)).lineHeight);
      return {id, lines: Math.round(box.height / lineHeight), width: box.width, right: box.right, bottom: box.bottom};
    }));
    for (const line of lines) {
      assert.ok(line.width >= 180 && line.lines <= 3, `${line.id} not squeezed: ${JSON.stringify(line)}`);
      assert.ok(line.right <= phones[1].width && line.bottom <= phones[1].height, `${line.id} in view`);
    }
    await page.close();
  });

  test('the page\'s Ctrl-Z on the third answer, taken back by Backspace, with Enter leaves the rest blank', async () => {
    const page = await openOnPhone('zelkgen2.html', phones[0]);
    const cdp = await page.createCDPSession();
    await toTheForm(page, () => tap(page, 'Space'));
    await page.tap('[data-key="keyboard"]');
    for (const answer of answers.slice(0, 2)) {
      await cdp.send('Input.insertText', {text: answer});
      await tap(page, 'Enter');
    }
    await cdp.send('Input.insertText', {text: 'ANSi'});
    await tap(page, 'Ctrl-Z');
    await tap(page, 'Backspace');
    await cdp.send('Input.insertText', {text: 'x'});
    await tap(page, 'Ctrl-Z');
    await cdp.send('Input.insertText', {text: 'dropped'});
    await sleep(300);
    assert.equal(await page.evaluate(() => window.zelkPage.status), null, 'Ctrl-Z alone does not end the form');
    await tap(page, 'Enter');
    const file = await offeredFile(page);
    assert.deepEqual(file.bytes, zelkApp([...answers.slice(0, 2), 'ANSix', '', '', '']));
    assert.equal(await page.evaluate(() => window.zelkPage.status), 1);
    await page.close();
  });

  test('Backspace and a line break typed on the phone\'s keyboard edit the answer', async () => {
    const page = await openOnPhone('zelkgen2.html', phones[0]);
    const cdp = await page.createCDPSession();
    await toTheForm(page, () => tap(page, 'Space'));
    await page.tap('[data-key="keyboard"]');
    // What a phone's keyboard sends: text, deleteContentBackward, insertLineBreak.
    const edit = (inputType, data = null) => page.$eval('#typing', (e, inputType, data) => {
      e.dispatchEvent(new InputEvent('beforeinput', {inputType, data, cancelable: true, bubbles: true}));
    }, inputType, data);
    await cdp.send('Input.insertText', {text: 'Nyxx'});
    await edit('deleteContentBackward');
    await edit('insertLineBreak');
    for (const answer of answers.slice(1)) {
      await cdp.send('Input.insertText', {text: answer});
      await edit('insertLineBreak');
    }
    const file = await offeredFile(page);
    assert.deepEqual(file.bytes, zelkApp(answers));
    await page.close();
  });
});
