// Both pages as a phone on a slow line loads them (Chromium's own network
// throttling, its "Slow 3G": 2 s a request, 50 KB/s): the loading sign in
// the page's first paint, before any other file has come; the program's
// files asked for at once, so that the first frame waits for three round
// trips (the page, its scripts, the program's script and WebAssembly) and
// no more; a key tapped while it loads reaching the program; nothing on
// the page moving as it loads (cumulative layout shift). How long each
// takes is measured by tests/web/measure.mjs, not asserted here.
//
//   SITE=build-web/site ZELKVIEW=build/view/zelkview node --test tests/web/
import assert from 'node:assert/strict';
import {before, describe, test} from 'node:test';

import {PredefinedNetworkConditions} from 'puppeteer-core';

import {differingPixels, packFolder, servedPages, snaps, viewer, watchLoading} from './harness.mjs';

const pages = servedPages();

const phones = [
  {name: 'upright', width: 390, height: 844},
  {name: 'on its side', width: 844, height: 390},
];

// `name` opened on `phone` over the slow line, `whileLoading` done as soon
// as the page's keys are there; resolves at the program's first frame with
// each file's request and answer, in ms from the start.
async function loadSlowly(name, phone, whileLoading) {
  const context = await pages.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: phone.width, height: phone.height, isMobile: true, hasTouch: true,
                          deviceScaleFactor: 2, isLandscape: phone.width > phone.height});
  await page.evaluateOnNewDocument(watchLoading);
  await page.emulateNetworkConditions(PredefinedNetworkConditions['Slow 3G']);
  const files = new Map();
  const started = Date.now();
  page.on('request', (r) => files.set(r.url(), {asked: Date.now() - started}));
  page.on('response', (r) => { files.get(r.url()).answered = Date.now() - started; });
  page.on('requestfinished', (r) => { files.get(r.url()).came = Date.now() - started; });
  // The page's scripts have run (its keys are there) some 4 s before the
  // program's first frame can come.
  await page.goto(pages.server.url + name, {waitUntil: 'domcontentloaded', timeout: 90000});
  if (whileLoading) await whileLoading(page);
  await page.waitForFunction(() => window.zelkPage && window.zelkPage.frames > 0, {timeout: 90000, polling: 50});
  const seen = await page.evaluate(() => ({
    ...window.zelkLoading,
    firstFrame: window.zelkPage.firstFrameMs,
    signHidden: document.getElementById('loading').hidden,
  }));
  return {page, context, seen, files: [...files].map(([url, f]) => ({file: url.slice(url.lastIndexOf('/') + 1), ...f}))};
}

// The longest run of files of which each was asked for only once the one
// before had been answered (a page's files are asked for while it still
// comes): the round trips the first frame waited for. 100 ms is the
// events' own jitter; a round trip is 2 s.
function longestChain(files) {
  const chains = new Map();
  const longest = (list) => list.reduce((best, c) => (c.length > best.length ? c : best), []);
  for (const f of [...files].sort((a, b) => a.asked - b.asked)) {
    const before = [...chains].filter(([g]) => g.answered <= f.asked + 100).map(([, chain]) => chain);
    chains.set(f, [...longest(before), f.file]);
  }
  return longest([...chains.values()]);
}

describe('on a phone on a slow line', () => {
  let menu;
  before(() => {
    menu = snaps(viewer, packFolder, ['key Space', 'wait 0.5', 'snap menu']).menu;
  });

  for (const phone of phones) {
    for (const name of ['zelkview.html', 'zelkgen2.html']) {
      test(`${name}, ${phone.name}: the sign at once, the files at once, nothing moves`, async () => {
        const {context, seen, files} = await loadSlowly(name, phone);
        const program = name.replace('.html', '');
        const came = (file) => files.find((f) => f.file === file)?.came;
        // The sign was painted before page.css or page.js had come: the
        // page alone shows it.
        assert.ok(seen.signAt !== null, 'the loading sign was shown');
        assert.ok(seen.signAt < Math.min(came('page.css'), came('page.js')),
                  `the sign at ${seen.signAt} ms, page.css at ${came('page.css')}, page.js at ${came('page.js')}`);
        assert.equal(seen.signHidden, true, 'the sign goes with the first frame');
        // The program's script (its worker) and WebAssembly asked for
        // together, once page.js had come: three round trips in all.
        const chain = longestChain(files.filter((f) => f.came !== undefined && !f.file.startsWith('page_keys')));
        assert.deepEqual(chain.length, 3, `the files in series: ${chain.join(' > ')}; ${JSON.stringify(files)}`);
        for (const file of [`${program}.js`, `${program}.wasm`]) {
          assert.ok(files.some((f) => f.file === file), `${file} was loaded`);
        }
        assert.ok(seen.shifts < 0.01, `cumulative layout shift ${seen.shifts}`);
        await context.close();
      });
    }
  }

  test('a key tapped while the viewer loads takes it past the title', async () => {
    const {page, context} = await loadSlowly('zelkview.html', phones[0], async (p) => {
      // As soon as the keys are shown, before the program has come.
      assert.ok(await p.evaluate(() => document.documentElement.classList.contains('fitted')), 'the page is shown');
      assert.equal(await p.evaluate(() => window.zelkPage.frames), 0, 'tapped before the first frame');
      await p.tap('[data-key="Space"]');
    });
    assert.equal(await differingPixels(page, menu, {skipRows: [0], seconds: 10}), 0, 'the menu, without another key');
    await context.close();
  });
});
