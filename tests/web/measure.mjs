// Measures the pages in headless Chromium: what each page loads (raw and
// compressed), the time from the start of loading to the first frame on the
// canvas, and what the viewer's menu costs while it stands idle (its clock
// running), as the browser's own task time, on a desktop and on an emulated
// phone, each beside a page whose only work is a timer every 55 ms (the DOS
// tick the program waits on), both open at once in the same browser; for the
// build Chromium runs (JSPI) and for the one other browsers run (Asyncify);
// and each tick's work as timed inside the page.
//
//   SITE=build-web/site node tests/web/measure.mjs
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {launchBrowser, serve, site, sleep} from './harness.mjs';

const kB = (n) => (n / 1000).toFixed(1) + ' KB';

// What a page of each program loads: its page, the scripts and styles it
// names from its folder (the shared page.js and page.css, the viewer's
// pack.js), the program's .js, .wasm and (the viewer's pack) .data, of the
// JSPI build and of the Asyncify build (NAME-asyncify.*).
for (const [program, build] of [['zelkview', ''], ['zelkgen2', ''], ['zelkview', '-asyncify'], ['zelkgen2', '-asyncify']]) {
  const html = fs.readFileSync(path.join(site, `${program}.html`), 'latin1');
  const named = [...html.matchAll(/<(?:script|link)\b[^>]*\b(?:src|href)="([^":/]+)"/g)].map((m) => m[1]);
  const built = program + build;
  const names = [`${program}.html`, ...named, `${built}.js`, `${built}.wasm`, `${built}.data`];
  let raw = 0, packed = 0;
  const parts = [];
  for (const name of names.filter((n) => fs.existsSync(path.join(site, n)))) {
    const bytes = fs.readFileSync(path.join(site, name));
    raw += bytes.length;
    packed += zlib.gzipSync(bytes, {level: 9}).length;
    parts.push(`${name} ${bytes.length}`);
  }
  console.log(`${program}${build ? ' (Asyncify)' : ''}: the page loads ${kB(raw)} (${kB(packed)} compressed): ${parts.join(', ')}`);
}

const server = await serve(site);
const browser = await launchBrowser();
const desktop = {width: 1280, height: 800};
const phone = {width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2};

// A page in a context of its own, so that both pages are shown at once (a
// background tab would have its timers slowed); `withoutJspi`, as a browser
// that cannot suspend WebAssembly sees it, so that it runs the Asyncify build.
async function pageOnItsOwn(viewport, withoutJspi = false) {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.setViewport(viewport);
  if (withoutJspi) {
    await page.evaluateOnNewDocument(() => {
      delete WebAssembly.Suspending;
      delete WebAssembly.promising;
    });
  }
  return page;
}

// The page whose only work is the DOS tick's timer; `prepare`, when given,
// runs in it before its script.
async function openBare(viewport, prepare) {
  const page = await pageOnItsOwn(viewport);
  if (prepare) await page.evaluateOnNewDocument(prepare);
  await page.goto('data:text/html,' + encodeURIComponent(
      '<!doctype html><title>55 ms</title><script>(function tick() { setTimeout(tick, 55); })();</script>'));
  return page;
}

// The viewer's page of `build` on its menu (Space past the title), standing
// idle for 2 s; `prepare`, when given, runs in it before its scripts.
async function openIdleMenu(viewport, build, prepare) {
  const page = await pageOnItsOwn(viewport, build === 'asyncify');
  if (prepare) await page.evaluateOnNewDocument(prepare);
  await page.goto(server.url + 'zelkview.html');
  await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 10000});
  if ((await page.evaluate(() => window.zelkPage.build)) !== build) throw new Error(`the page did not run the ${build} build`);
  if (viewport.hasTouch) await page.tap('[data-key="Space"]');
  else await page.keyboard.press('Space');
  await sleep(2000);
  return page;
}

try {
  const firstFrames = [];
  for (let run = 0; run < 5; ++run) {
    const page = await pageOnItsOwn(desktop);
    await page.goto(server.url + 'zelkview.html');
    await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 10000});
    firstFrames.push(await page.evaluate(() => window.zelkPage.firstFrameMs));
    await page.close();
  }
  firstFrames.sort((a, b) => a - b);
  console.log(`first frame: ${firstFrames.map((t) => t.toFixed(0)).join(', ')} ms after the page began loading ` +
              `(median ${firstFrames[2].toFixed(0)} ms, 5 loads)`);

  const seconds = 10, rounds = 3;
  const cases = [['desktop', desktop, 'jspi'], ['phone', phone, 'jspi'], ['desktop', desktop, 'asyncify'],
                 ['phone', phone, 'asyncify']];
  for (const [device, viewport, build] of cases) {
    const where = `${device}, ${build} build`;
    const bare = await openBare(viewport);
    const page = await openIdleMenu(viewport, build);
    const ratios = [];
    for (let round = 0; round < rounds; ++round) {
      const before = await Promise.all([bare.metrics(), page.metrics()]);
      const framesBefore = await page.evaluate(() => window.zelkPage.frames);
      await sleep(seconds * 1000);
      const afterwards = await Promise.all([bare.metrics(), page.metrics()]);
      const frames = (await page.evaluate(() => window.zelkPage.frames)) - framesBefore;
      const [busyBare, busy] = afterwards.map((m, i) => m.TaskDuration - before[i].TaskDuration);
      const script = afterwards[1].ScriptDuration - before[1].ScriptDuration;
      ratios.push(busy / busyBare);
      console.log(`idle menu, ${where}: main thread busy ${(busy * 1000).toFixed(0)} ms in ${seconds} s ` +
                  `(${(100 * busy / seconds).toFixed(2)}%; script ${(script * 1000).toFixed(0)} ms; ${frames} frames), ` +
                  `the 55 ms timer page beside it ${(100 * busyBare / seconds).toFixed(2)}%: ` +
                  `${(busy / busyBare).toFixed(2)} times`);
    }
    ratios.sort((a, b) => a - b);
    console.log(`idle menu, ${where}: median ${ratios[Math.floor(rounds / 2)].toFixed(2)} times the bare timer`);
    await bare.close();
    await page.close();
  }

  // Each tick's work on the page, timed inside it: from a timer's callback
  // to the next timer set (the program's next wait sets one, as the bare
  // page's tick does), over 10 s of the idle menu. A separate run, as the
  // timing adds work of its own. The browser's clock is coarse (0.1 ms) but
  // jittered, so the mean over a few hundred ticks holds.
  const timeTicks = () => {
    const ticks = (window.zelkTicks = {started: null, sum: 0, count: 0});
    const setTimer = window.setTimeout;
    window.setTimeout = function (callback, ms) {
      if (ticks.started !== null) {
        ticks.sum += performance.now() - ticks.started;
        ++ticks.count;
        ticks.started = null;
      }
      return setTimer(function () {
        ticks.started = performance.now();
        return callback.apply(this, arguments);
      }, ms);
    };
  };
  const ticksOver = async (page) => {
    await page.evaluate(() => Object.assign(window.zelkTicks, {started: null, sum: 0, count: 0}));
    await sleep(seconds * 1000);
    return page.evaluate(() => ({mean: (1000 * window.zelkTicks.sum) / window.zelkTicks.count, count: window.zelkTicks.count}));
  };
  for (const build of ['jspi', 'asyncify']) {
    const bare = await openBare(desktop, timeTicks);
    const page = await openIdleMenu(desktop, build, timeTicks);
    const [onBare, onPage] = await Promise.all([ticksOver(bare), ticksOver(page)]);
    console.log(`idle menu, desktop, ${build} build: from a tick's timer to the program's next wait ` +
                `${onPage.mean.toFixed(0)} us on average (${onPage.count} ticks), the bare timer's tick ` +
                `${onBare.mean.toFixed(0)} us (${onBare.count})`);
    await bare.close();
    await page.close();
  }
} finally {
  await browser.close();
  server.stop();
}
