// Both programs' web pages on an emulated phone, upright and on its side:
// everything in view with nothing to scroll, keys a finger can hit, taps on
// the page's keys as the program's keys (the canvas read back against the
// pictures `zelkview --script` snaps), and the form filled from the phone's
// own keyboard, which inserts text without key presses.
//
//   SITE=build-web/site ZELKVIEW=build/view/zelkview node --test tests/web/
import assert from 'node:assert/strict';
import {before, describe, test} from 'node:test';
import {differingPixels, offeredFile, packFolder, servedPages, sleep, snaps, viewer, zelkApp} from './harness.mjs';

const pages = servedPages();

const phones = [
  {name: 'upright', width: 390, height: 844},
  {name: 'on its side', width: 844, height: 390},
];

async function openOnPhone(name, phone) {
  const page = await pages.browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.setViewport({width: phone.width, height: phone.height, isMobile: true, hasTouch: true,
                          deviceScaleFactor: 2});
  await page.goto(pages.server.url + name);
  await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 10000});
  return page;
}

// The screen and every key wholly in view, each key 44 CSS px or more, and
// the page not moving when asked to scroll.
async function assertAllInView(page) {
  const seen = await page.evaluate(() => {
    const box = (e) => e.getBoundingClientRect();
    const parts = [document.getElementById('screen'), ...document.querySelectorAll('[data-key]')];
    window.scrollTo(0, 1000);
    window.scrollBy(1000, 0);
    return {
      view: {w: window.innerWidth, h: window.innerHeight},
      scrolled: [window.scrollX, window.scrollY],
      scrollSize: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight],
      parts: parts.map((e) => ({what: e.dataset.key || e.id, ...box(e).toJSON()})),
    };
  });
  assert.deepEqual(seen.scrolled, [0, 0], 'the page does not scroll');
  assert.ok(seen.scrollSize[0] <= seen.view.w && seen.scrollSize[1] <= seen.view.h, 'nothing beyond the view');
  const [screen, ...keys] = seen.parts;
  assert.ok(keys.length > 0, 'the page has its keys');
  for (const p of seen.parts) {
    assert.ok(p.left >= 0 && p.top >= 0 && p.right <= seen.view.w && p.bottom <= seen.view.h,
              `${p.what} in view: ${JSON.stringify(p)}`);
  }
  for (const k of keys) assert.ok(k.width >= 44 && k.height >= 44, `${k.what} is big enough: ${k.width}x${k.height}`);
  for (const k of keys) {
    const overlaps = k.left < screen.right && k.right > screen.left && k.top < screen.bottom && k.bottom > screen.top;
    assert.ok(!overlaps, `${k.what} does not cover the screen`);
  }
  assert.ok(Math.abs(screen.width / screen.height - 720 / 400) < 0.01, 'the screen keeps its shape');
  return screen;
}

const tap = (page, key) => page.tap(`[data-key="${key}"]`);

describe('the viewer on a phone', () => {
  let pictures;
  before(() => {
    pictures = snaps(viewer, packFolder, ['key Space', 'wait 0.5', 'snap menu', 'key Down', 'wait 0.2', 'snap down']);
  });

  for (const phone of phones) {
    test(`${phone.name}: all in view; taps on Space and Down show the menu and move the marker`, async () => {
      const page = await openOnPhone('zelkview.html', phone);
      const screen = await assertAllInView(page);
      // The screen as large as fits: the full width upright, nearly the
      // full height on its side.
      if (phone.width < phone.height) assert.ok(screen.width >= phone.width - 20, `screen ${screen.width} wide`);
      else assert.ok(screen.height >= phone.height * 0.85, `screen ${screen.height} high`);
      for (const key of ['Esc', 'Up', 'Down', 'Left', 'Right', 'Enter', 'Space', 'Q', 'Ctrl-C']) {
        assert.ok(await page.$(`[data-key="${key}"]`), `a ${key} key`);
      }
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
});

describe('the generator on a phone', () => {
  // As a phone's keyboard inserts them, one with an é.
  const answers = ['Nyx', 'Ren\u00e9 Tillman', 'ANSi, some Pascal', 'The Rusty Anchor', '555-0199', 'email me'];

  for (const phone of phones) {
    test(`${phone.name}: all in view; the form from the phone's keyboard gives ZELK.APP byte for byte`, async () => {
      const page = await openOnPhone('zelkgen2.html', phone);
      await assertAllInView(page);
      const cdp = await page.createCDPSession();
      await sleep(1500);  // the logo, its second, its pulse
      await tap(page, 'Space');
      await sleep(1500);  // the title
      await tap(page, 'Space');
      await sleep(500);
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

  test('Backspace and a line break typed on the phone\'s keyboard edit the answer', async () => {
    const page = await openOnPhone('zelkgen2.html', phones[0]);
    const cdp = await page.createCDPSession();
    await sleep(1500);
    await tap(page, 'Space');
    await sleep(1500);
    await tap(page, 'Space');
    await sleep(500);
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
