// Both pages as a phone on a slow line loads them (2 s a request, 50 KB/s:
// Chromium's own network throttling, its "Slow 3G", and in Firefox, which
// throttles nothing itself, a slow line of the test's own in front of the
// server): the loading sign in the page's first paint, before any other
// file has come; the program's files asked for at once, so that the first
// frame waits for three round trips (the page, its scripts, the program's
// script and WebAssembly) and no more; a key tapped, or typed, while it
// loads reaching the program; nothing on the page moving as it loads
// (cumulative layout shift, or in Firefox, which does not measure it, no
// part of the page moved). How long each takes is measured by
// tests/web/measure.mjs, not asserted here.
//
//   SITE=build-web/site ZELKVIEW=build/view/zelkview node --test tests/web/
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {PredefinedNetworkConditions} from 'puppeteer-core';

import {differingPixels, launchFirefox, packFolder, serve, servedPages, site, slowLine, snaps, viewer, watchLoading,
        webBuild} from './harness.mjs';

const phones = [
  {name: 'upright', width: 390, height: 844},
  {name: 'on its side', width: 844, height: 390},
];
const programs = ['zelkview.html', 'zelkgen2.html'];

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

// What a load of `name` must have shown (`seen`, from the page) and asked
// for (`files`, with their times).
function loadedAtOnce(name, seen, files) {
  const program = name.replace('.html', '');
  const came = (file) => files.find((f) => f.file === file)?.came;
  // The sign was painted before page.css or page.js had come: the page
  // alone shows it.
  assert.ok(seen.signAt !== null, 'the loading sign was shown');
  assert.ok(seen.signAt < Math.min(came('page.css'), came('page.js')),
            `the sign at ${seen.signAt} ms, page.css at ${came('page.css')}, page.js at ${came('page.js')}`);
  assert.equal(seen.signHidden, true, 'the sign goes with the first frame');
  // The program's script (its worker) and WebAssembly asked for together,
  // once page.js had come: three round trips in all.
  const chain = longestChain(files.filter((f) => f.came !== undefined && !f.file.startsWith('page_keys')));
  assert.deepEqual(chain.length, 3, `the files in series: ${chain.join(' > ')}; ${JSON.stringify(files)}`);
  for (const file of [`${program}.js`, `${program}.wasm`]) {
    assert.ok(files.some((f) => f.file === file), `${file} was loaded`);
  }
  assert.ok(seen.shifts < 0.01, `layout shift ${seen.shifts}${seen.moved.length ? ': ' + seen.moved.join(', ') : ''}`);
}

// Resolves at the program's first frame of `page` with what the page saw
// while it loaded; `whileLoading` is done as soon as the page's keys are
// there (its scripts have run, some 4 s before the first frame can come).
async function loadedPage(page, url, whileLoading) {
  await page.goto(url, {waitUntil: 'domcontentloaded', timeout: 90000});
  if (whileLoading) await whileLoading(page);
  await page.waitForFunction(() => window.zelkPage && window.zelkPage.frames > 0, {timeout: 90000, polling: 50});
  return page.evaluate(() => ({
    ...window.zelkLoading,
    firstFrame: window.zelkPage.firstFrameMs,
    signHidden: document.getElementById('loading').hidden,
  }));
}

let menu;
before(() => {
  menu = snaps(viewer, packFolder, ['key Space', 'wait 0.5', 'snap menu']).menu;
});

// A key given while the page loads, before the program's first frame.
async function beforeTheFirstFrame(page, give) {
  assert.ok(await page.evaluate(() => document.documentElement.classList.contains('fitted')), 'the page is shown');
  assert.equal(await page.evaluate(() => window.zelkPage.frames), 0, 'given before the first frame');
  await give();
}

describe('on a phone on a slow line, in Chromium', () => {
  const pages = servedPages();

  // `name` opened on `phone` over the slow line; resolves at the program's
  // first frame with each file's request and answer, in ms from the start.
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
    const seen = await loadedPage(page, pages.server.url + name, whileLoading);
    return {page, context, seen, files: [...files].map(([url, f]) => ({file: url.slice(url.lastIndexOf('/') + 1), ...f}))};
  }

  for (const phone of phones) {
    for (const name of programs) {
      test(`${name}, ${phone.name}: the sign at once, the files at once, nothing moves`, async () => {
        const {context, seen, files} = await loadSlowly(name, phone);
        loadedAtOnce(name, seen, files);
        await context.close();
      });
    }
  }

  test('a key tapped while the viewer loads takes it past the title', async () => {
    const {page, context} = await loadSlowly('zelkview.html', phones[0],
                                             (p) => beforeTheFirstFrame(p, () => p.tap('[data-key="Space"]')));
    assert.equal(await differingPixels(page, menu, {skipRows: [0], seconds: 10}), 0, 'the menu, without another key');
    await context.close();
  });
});

// Firefox picks its build by itself: it runs once, with the first pass.
if (webBuild === 'jspi') {
  describe('on a small window on a slow line, in Firefox', () => {
    let server, line, browser;
    before(async () => {
      server = await serve(site);
      line = await slowLine(server.url);
      browser = await launchFirefox();
    });
    after(async () => {
      await browser?.close();
      line?.stop();
      server?.stop();
    });

    // `name` opened in a window of `phone`'s size (Firefox emulates no
    // phone) over the slow line, with nothing kept from a load before.
    async function loadSlowly(name, phone, whileLoading) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({width: phone.width, height: phone.height, deviceScaleFactor: 2});
      await page.evaluateOnNewDocument(watchLoading);
      line.files.length = 0;
      line.started = Date.now();
      const seen = await loadedPage(page, line.url + name, whileLoading);
      return {page, context, seen, files: [...line.files]};
    }

    for (const phone of phones) {
      for (const name of programs) {
        test(`${name}, ${phone.width}x${phone.height}: the sign at once, the files at once, nothing moves`, async () => {
          const {context, seen, files} = await loadSlowly(name, phone);
          loadedAtOnce(name, seen, files);
          await context.close();
        });
      }
    }

    test('a key typed while the viewer loads takes it past the title', async () => {
      const {page, context} = await loadSlowly('zelkview.html', phones[0],
                                               (p) => beforeTheFirstFrame(p, () => p.keyboard.press(' ')));
      assert.equal(await differingPixels(page, menu, {skipRows: [0], seconds: 10}), 0, 'the menu, without another key');
      await context.close();
    });
  });
}
