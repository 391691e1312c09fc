// The page's own keys where the visitor has a mouse and a keyboard: folded
// away, so that a small frame on an archive's page gives the screen the room;
// one control brings them back and folds them again; ?keys=on, off or auto
// lets the archive choose. In Chromium, its pointer a mouse's by its settings
// (or a phone's touch screen emulated), and in Firefox ESR by its preferences.
//
//   SITE=build-web/site node --test tests/web/keys.test.mjs
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, ownBehaviourBrowsers, serve, servedPages, site} from './harness.mjs';

// A desktop's pointer: fine, and able to hover (a headless browser has none).
const withMouse = ownBehaviourBrowsers({
  chromium: ['--blink-settings=primaryPointerType=4,availablePointerTypes=4,primaryHoverType=2,availableHoverTypes=2'],
  firefox: {'ui.primaryPointerCapabilities': 6, 'ui.allPointerCapabilities': 6},
});

// A frame's size on an archive's page.
const small = {width: 760, height: 460};

// What the page shows of its keys: each on-screen key seen or not, the
// control's state, the screen's width, and who has the keyboard.
const keysShown = (page) => page.evaluate(() => {
  const seen = (e) => e.checkVisibility({visibilityProperty: true});
  const keys = [...document.querySelectorAll('#keys > [data-key]')];
  const fold = document.getElementById('keys-fold');
  return {
    keys: keys.every(seen) ? 'shown' : keys.some(seen) ? 'some' : 'folded',
    control: seen(fold) ? fold.getAttribute('aria-expanded') : 'none',
    pack: document.getElementById('pack-open') ? seen(document.getElementById('pack-open')) : null,
    screen: document.getElementById('screen').getBoundingClientRect().width,
    focus: document.activeElement.id,
  };
});

async function open(browser, url, {touch = false, size = small} = {}) {
  const page = await browser.newPage();
  await page.setViewport({...size, hasTouch: touch, isMobile: touch});
  await page.goto(url);
  await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 20000});
  return page;
}

for (const [name, launch] of withMouse) {
  describe(`the page's keys with a mouse, in ${name}`, () => {
    const pages = servedPages(() => site, launch);

    for (const program of ['zelkview', 'zelkgen2']) {
      test(`${program}: folded for a larger screen; the control shows them, and they work, and folds them again`,
           async () => {
        const page = await open(pages.browser, `${pages.server.url}${program}.html`);
        const folded = await keysShown(page);
        assert.deepEqual([folded.keys, folded.control, folded.pack], ['folded', 'false', program === 'zelkview' || null]);
        assert.equal(folded.focus, program === 'zelkview' ? 'screen' : 'typing', 'the program has the keyboard');

        await page.click('#keys-fold');
        const shown = await keysShown(page);
        assert.deepEqual([shown.keys, shown.control], ['shown', 'true']);
        assert.ok(shown.screen < folded.screen, `the screen made room: ${shown.screen} < ${folded.screen}`);
        assert.equal(shown.focus, folded.focus, 'the keyboard stays where it was');
        // A click on a key of the page's is the program's key: Space past the title (or the logo).
        const before = await page.$eval('#screen', (e) => e.toDataURL());
        await page.click('[data-key="Space"]');
        await page.waitForFunction((was) => document.getElementById('screen').toDataURL() !== was, {timeout: 10000}, before);

        await page.click('#keys-fold');
        assert.deepEqual(await keysShown(page), folded, 'folded again as at first');
        await page.close();
      });
    }
  });
}

describe('?keys= and the pointer choose', () => {
  let server, mouse, plain;
  before(async () => {
    server = await serve(site);
    mouse = await withMouse[0][1]();
    plain = await launchBrowser();
  });
  after(async () => {
    await mouse?.close();
    await plain?.close();
    server?.stop();
  });

  // auto (or no ?keys=) folds them for a mouse, and only there: not for a
  // touch screen (a phone's, emulated), nor where no pointer is known.
  const cases = [
    {keys: '', pointer: 'mouse', seen: 'folded'},
    {keys: '?keys=auto', pointer: 'mouse', seen: 'folded'},
    {keys: '?keys=on', pointer: 'mouse', seen: 'shown'},
    {keys: '', pointer: 'touch', seen: 'shown'},
    {keys: '?keys=off', pointer: 'touch', seen: 'folded'},
    {keys: '', pointer: 'none', seen: 'shown'},
    {keys: '?keys=off', pointer: 'none', seen: 'folded'},
  ];
  for (const c of cases) {
    test(`${c.keys || 'no ?keys='} with ${c.pointer === 'none' ? 'no pointer known' : `a ${c.pointer}`}: the keys ${c.seen}`,
         async () => {
      const page = await open(c.pointer === 'none' ? plain : mouse, `${server.url}zelkgen2.html${c.keys}`,
                              {touch: c.pointer === 'touch'});
      const seen = await keysShown(page);
      assert.equal(seen.keys, c.seen);
      assert.equal(await page.$eval('#keys-fold', (e) => e.getAttribute('aria-expanded')), String(c.seen === 'shown'));
      await page.close();
    });
  }

  test('the control given up for room on a touch screen comes back when a mouse takes over', async () => {
    // No browser here changes its pointer by itself: the page's two
    // questions of it answered by the test, which then changes the answers.
    const page = await plain.newPage();
    await page.evaluateOnNewDocument(() => {
      const answers = {'(pointer: fine)': false, '(any-pointer: coarse)': true};
      const lists = {};
      const own = window.matchMedia.bind(window);
      window.matchMedia = (query) => {
        if (!(query in answers)) return own(query);
        lists[query] ||= {listeners: [], get matches() { return answers[query]; },
                          addEventListener(type, listener) { this.listeners.push(listener); }};
        return lists[query];
      };
      window.zelkMouse = () => {
        answers['(pointer: fine)'] = true;
        answers['(any-pointer: coarse)'] = false;
        Object.values(lists).forEach((list) => list.listeners.forEach((listener) => listener()));
      };
    });
    await page.setViewport({...small, hasTouch: true, isMobile: true});
    await page.goto(`${server.url}zelkgen2.html`);
    await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 20000});
    const touch = await keysShown(page);
    assert.deepEqual([touch.keys, touch.control], ['shown', 'none'], 'a touch screen: the control given up for the screen');
    await page.evaluate(() => window.zelkMouse());
    const mouse = await keysShown(page);
    assert.deepEqual([mouse.keys, mouse.control], ['folded', 'false'], 'a mouse: folded, the control there to show them');
    await page.close();
  });

  test('a pointer that changes (a touch screen that comes and goes) decides again, until the visitor has chosen',
       async () => {
    // Room for the control beside the keys (on a touch screen it is given
    // up first where the screen is short of room).
    const page = await open(mouse, `${server.url}zelkview.html`, {size: {width: 1000, height: 700}});
    const cdp = await page.createCDPSession();
    // The media queries' change events come with the page's next frame.
    const touch = async (enabled) => {
      await cdp.send('Emulation.setTouchEmulationEnabled', {enabled, maxTouchPoints: 1});
      await page.waitForFunction((on) => matchMedia('(any-pointer: coarse)').matches === on, {}, enabled);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    };
    assert.equal((await keysShown(page)).keys, 'folded', 'a mouse');
    await touch(true);
    assert.equal((await keysShown(page)).keys, 'shown', 'a touch screen');
    await page.click('#keys-fold');
    assert.equal((await keysShown(page)).keys, 'folded', 'folded by the visitor');
    // Emulated touch put away leaves Chromium with no pointer known, where
    // the keys would be shown.
    await touch(false);
    assert.equal((await keysShown(page)).keys, 'folded', 'as the visitor left them');
    await page.close();
  });
});
