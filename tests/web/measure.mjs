// Measures the pages in headless Chromium: what each page loads (raw and
// compressed), the time from the start of loading to the first frame on the
// canvas, and what the viewer's menu costs while it stands idle (its clock
// running) on a desktop and on an emulated phone, each beside a page whose
// only work is a timer every 55 ms (the DOS tick the program waits on), both
// open at once in the same browser: the page's main thread, as the browser's
// own task time, and the page's whole renderer process (the program's worker
// with it), as its CPU time; for the build Chromium runs (JSPI) and for the
// one other browsers run (Asyncify); and each tick's work as timed inside
// the program's worker.
//
// And the time to the first frame on a phone on a slow line (Chromium's
// "Slow 3G"), with the time the loading sign was first painted; with
// ZELK_BEFORE=DIR, the same for the site in DIR/site served by DIR/serve.py
// (an earlier build of the pages and its server), the two loaded in turns in
// the same run.
//
//   SITE=build-web/site node tests/web/measure.mjs
//   ZELK_BEFORE=/tmp/before SITE=build-web/site node tests/web/measure.mjs
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {PredefinedNetworkConditions} from 'puppeteer-core';

import {launchBrowser, serve, site, sleep, watchLoading, withoutJspi} from './harness.mjs';

const kB = (n) => (n / 1000).toFixed(1) + ' KB';

// What a page of each program loads: its page, the scripts and styles it
// names from its folder (the shared page.js and page.css, the viewer's
// pack.js), the program's worker and the page's key table, the program's
// .js, .wasm and (the viewer's pack) .data, of the JSPI build and of the
// Asyncify build (NAME-asyncify.*).
for (const [program, build] of [['zelkview', ''], ['zelkgen2', ''], ['zelkview', '-asyncify'], ['zelkgen2', '-asyncify']]) {
  const html = fs.readFileSync(path.join(site, `${program}.html`), 'latin1');
  const named = [...html.matchAll(/<(?:script|link)\b[^>]*\b(?:src|href)="([^":/]+)"/g)].map((m) => m[1]);
  const built = program + build;
  const names = [`${program}.html`, ...named, `page_keys${build}.js`, `page_keys${build}.wasm`,
                 `${built}.js`, `${built}.wasm`, `${built}.data`];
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

// The first frame of `url` on a phone over Chromium's slow 3G, and when the
// loading sign (where the page has one) was first painted, in ms from the
// start of loading; and the page's layout shift until then.
async function slowFirstFrame(url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2});
  await page.evaluateOnNewDocument(watchLoading);
  await page.emulateNetworkConditions(PredefinedNetworkConditions['Slow 3G']);
  await page.goto(url, {waitUntil: 'domcontentloaded', timeout: 120000});
  await page.waitForFunction(() => window.zelkPage && window.zelkPage.frames > 0, {timeout: 120000, polling: 50});
  const got = await page.evaluate(() => ({
    first: window.zelkPage.firstFrameMs,
    sign: window.zelkLoading.signAt,
    page: performance.getEntriesByType('navigation')[0].responseEnd,
    shifts: window.zelkLoading.shifts,
  }));
  await context.close();
  return got;
}

{
  const before = process.env.ZELK_BEFORE;
  const servers = [['now', server]];
  if (before) servers.push(['before', await serve(path.join(before, 'site'), path.join(before, 'serve.py'))]);
  const runs = 3;
  for (const program of ['zelkview', 'zelkgen2']) {
    const seen = new Map(servers.map(([name]) => [name, []]));
    for (let run = 0; run < runs; ++run) {
      for (const [name, s] of servers) seen.get(name).push(await slowFirstFrame(s.url + program + '.html'));
    }
    const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
    const firsts = {};
    for (const [name, got] of seen) {
      firsts[name] = median(got.map((g) => g.first));
      const signs = got.map((g) => (g.sign === null ? 'none' : `${(g.sign - g.page).toFixed(0)} ms`));
      console.log(`slow 3G phone, ${program}, ${name}: first frame ${got.map((g) => g.first.toFixed(0)).join(', ')} ms ` +
                  `(median ${firsts[name].toFixed(0)} ms, ${runs} loads); the page itself came at ` +
                  `${median(got.map((g) => g.page)).toFixed(0)} ms, the loading sign after it: ${signs.join(', ')}; ` +
                  `layout shift ${median(got.map((g) => g.shifts)).toFixed(4)}`);
    }
    if (before) {
      console.log(`slow 3G phone, ${program}: the first frame ${(firsts.before / firsts.now).toFixed(2)} times sooner than before`);
    }
  }
  servers.slice(1).forEach(([, s]) => s.stop());
}

const browserSession = await browser.target().createCDPSession();

// The renderer processes' ids.
async function renderers() {
  const {processInfo} = await browserSession.send('SystemInfo.getProcessInfo');
  return processInfo.filter((p) => p.type === 'renderer').map((p) => p.id);
}

// The threads of process `pid` by name (Linux's /proc), with their CPU time
// so far (s).
function threads(pid) {
  const found = [];
  for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      const name = fs.readFileSync(`/proc/${pid}/task/${tid}/comm`, 'latin1').trim();
      const ns = Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'latin1').split(' ')[0]);
      found.push({tid, name, cpu: ns / 1e9});
    } catch {
      // The thread ended.
    }
  }
  return found;
}
const isMainThread = (pid) => (t) => t.tid === String(pid);  // the process's first thread
const mainThreadOf = (pid) => threads(pid).find(isMainThread(pid));
// The CPU time so far of a page's renderer process: its main thread, the
// program's worker (none on the bare page), all its threads.
function cpuOf(page) {
  const all = threads(page.renderer);
  return {main: all.find(isMainThread(page.renderer)).cpu,
          worker: all.find((t) => /DedicatedWorker/.test(t.name))?.cpu ?? 0,
          all: all.reduce((sum, t) => sum + t.cpu, 0)};
}

// `page` told the renderer process it runs in: the one whose main thread
// works while the page's does, for 300 ms. (Chromium keeps a spare renderer
// started, which the next page opened takes, so the process that appears
// with a page is not its own.)
async function withRenderer(page) {
  const mainCpu = async () => new Map((await renderers()).map((id) => [id, mainThreadOf(id)?.cpu ?? 0]));
  const before = await mainCpu();
  await page.evaluate(() => {
    for (const end = performance.now() + 300; performance.now() < end;);
  });
  const after = await mainCpu();
  const rise = (id) => after.get(id) - (before.get(id) ?? 0);
  const [busiest] = [...after.keys()].sort((a, b) => rise(b) - rise(a));
  if (!(rise(busiest) > 0.2)) throw new Error('no renderer process worked with the page');
  page.renderer = busiest;
  return page;
}

const desktop = {width: 1280, height: 800};
const phone = {width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2};

// A page in a context of its own, so that both pages are shown at once (a
// background tab would have its timers slowed); `asyncify`, as a browser
// that cannot suspend WebAssembly sees it, so that it runs the Asyncify build.
async function pageOnItsOwn(viewport, asyncify = false) {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.setViewport(viewport);
  if (asyncify) await withoutJspi(page);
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
    const bare = await withRenderer(await openBare(viewport));
    const page = await withRenderer(await openIdleMenu(viewport, build));
    // The bare page's CPU time moves between runs far more than its task
    // time does (2 to 60 ms in 10 s on one machine), so CPU is told in
    // milliseconds, not as a ratio.
    const ratios = [], both = [], wholes = [], bares = [];
    const ms = (s) => (s * 1000).toFixed(0) + ' ms';
    for (let round = 0; round < rounds; ++round) {
      const before = await Promise.all([bare.metrics(), page.metrics()]);
      const cpuBefore = [cpuOf(bare), cpuOf(page)];
      const framesBefore = await page.evaluate(() => window.zelkPage.frames);
      await sleep(seconds * 1000);
      const afterwards = await Promise.all([bare.metrics(), page.metrics()]);
      const [cpuBare, cpu] = [cpuOf(bare), cpuOf(page)].map((c, i) => ({
        main: c.main - cpuBefore[i].main, worker: c.worker - cpuBefore[i].worker, all: c.all - cpuBefore[i].all,
      }));
      const frames = (await page.evaluate(() => window.zelkPage.frames)) - framesBefore;
      const [busyBare, busy] = afterwards.map((m, i) => m.TaskDuration - before[i].TaskDuration);
      ratios.push(busy / busyBare);
      both.push(cpu.main + cpu.worker);
      wholes.push(cpu.all);
      bares.push(cpuBare.main);
      console.log(`idle menu, ${where}: main thread busy ${ms(busy)} in ${seconds} s ` +
                  `(${(100 * busy / seconds).toFixed(2)}%; ${frames} frames), the 55 ms timer page beside it ` +
                  `${(100 * busyBare / seconds).toFixed(2)}%: ${(busy / busyBare).toFixed(2)} times. CPU: main thread ` +
                  `${ms(cpu.main)} and the program's worker ${ms(cpu.worker)}, the timer page's main thread ` +
                  `${ms(cpuBare.main)}; the renderer process in all ${ms(cpu.all)}, the timer page's ${ms(cpuBare.all)}`);
    }
    const median = (list) => list.sort((a, b) => a - b)[Math.floor(list.length / 2)];
    console.log(`idle menu, ${where}: medians: main thread busy ${median(ratios).toFixed(2)} times the bare timer ` +
                `page's; CPU of the main thread and the worker ${ms(median(both))}, of the renderer process ` +
                `${ms(median(wholes))}, of the timer page's main thread ${ms(median(bares))}`);
    await bare.close();
    await page.close();
  }

  // Each tick's work, timed where it runs (the program's worker, the bare
  // page): from a timer's callback to the next timer set (the program's next
  // wait sets one, as the bare page's tick does), over 10 s of the idle menu.
  // A separate run, as the timing adds work of its own. The browser's clock
  // is coarse (0.1 ms) but jittered, so the mean over a few hundred ticks
  // holds.
  const timeTicks = () => {
    const ticks = (self.zelkTicks = {started: null, sum: 0, count: 0});
    const setTimer = self.setTimeout;
    self.setTimeout = function (callback, ms) {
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
  // `where`: a page, or a worker.
  const ticksOver = async (where) => {
    await where.evaluate(() => Object.assign(self.zelkTicks, {started: null, sum: 0, count: 0}));
    await sleep(seconds * 1000);
    return where.evaluate(() => ({mean: (1000 * self.zelkTicks.sum) / self.zelkTicks.count, count: self.zelkTicks.count}));
  };
  for (const build of ['jspi', 'asyncify']) {
    const bare = await openBare(desktop, timeTicks);
    const page = await openIdleMenu(desktop, build);
    const [worker] = page.workers();
    await worker.evaluate(timeTicks);
    const [onBare, onPage] = await Promise.all([ticksOver(bare), ticksOver(worker)]);
    console.log(`idle menu, desktop, ${build} build: in the worker, from a tick's timer to the program's next wait ` +
                `${onPage.mean.toFixed(0)} us on average (${onPage.count} ticks), the bare timer's tick ` +
                `${onBare.mean.toFixed(0)} us (${onBare.count})`);
    await bare.close();
    await page.close();
  }
} finally {
  await browser.close();
  server.stop();
}
