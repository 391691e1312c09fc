// Measures the pages in headless Chromium, in sections, each named on the
// command line to run only some (all of them when none is named):
//
// - loads: what each page loads (raw and compressed);
// - slow: the time to the first frame on a phone on a slow line (Chromium's
//   "Slow 3G"), with the time the loading sign was first painted;
// - first: the time from the start of loading to the first frame on the
//   canvas, on a desktop;
// - idle: what the viewer's menu costs while it stands idle (its clock
//   running), on a desktop and on an emulated phone, for the build Chromium
//   runs (JSPI) and for the one other browsers run (Asyncify), beside a page
//   whose only work is a timer every 55 ms (the DOS tick) in a worker, all
//   open at once in the same browser: each page's whole renderer process,
//   its CPU time and wake-ups, and the same for its threads (the worker, the
//   main thread, the compositor, the rest), read from Linux's /proc; the
//   main thread's task time as Chromium counts it; the frames drawn and how
//   long after the wall clock's second the clock was drawn;
// - ticks: each timer's work as timed inside the program's worker, those
//   that sent the page a frame apart from the rest, beside the bare worker
//   timer's.
//
// With ZELK_BEFORE=DIR, the site in DIR/site served by DIR/serve.py (an
// earlier build of the pages and its server) is measured in the same run,
// told by DIR's name: loaded in turns on the slow line, and open beside the
// others on the idle menu. Several such folders go separated by ':'.
//
//   SITE=build-web/site node tests/web/measure.mjs
//   ZELK_BEFORE=/tmp/old:/tmp/older SITE=build-web/site node tests/web/measure.mjs idle ticks
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {PredefinedNetworkConditions} from 'puppeteer-core';

import {launchBrowser, serve, site, sleep, watchLoading, withoutJspi} from './harness.mjs';

const sections = ['loads', 'slow', 'first', 'idle', 'ticks'];
const asked = process.argv.slice(2);
for (const n of asked) if (!sections.includes(n)) throw new Error(`measure.mjs: no section ${n} (${sections.join(', ')})`);
const wanted = (section) => asked.length === 0 || asked.includes(section);
// The earlier builds (ZELK_BEFORE, folders separated by ':'), each named by
// its folder, and served by its own server when a section needs it.
const earlier = (process.env.ZELK_BEFORE || '').split(':').filter(Boolean).map((dir) => [path.basename(path.resolve(dir)), dir]);
const serveEarlier = () => Promise.all(earlier.map(async ([name, dir]) => [name, await serve(path.join(dir, 'site'), path.join(dir, 'serve.py'))]));

const kB = (n) => (n / 1000).toFixed(1) + ' KB';

// What a page of each program loads: its page, the scripts and styles it
// names from its folder (the shared page.js and page.css, the viewer's
// pack.js), the page's key table, the program's .js (its worker) and .wasm,
// of the JSPI build and of the Asyncify build (NAME-asyncify.*).
for (const [program, build] of wanted('loads') ? [['zelkview', ''], ['zelkgen2', ''], ['zelkview', '-asyncify'], ['zelkgen2', '-asyncify']] : []) {
  const html = fs.readFileSync(path.join(site, `${program}.html`), 'latin1');
  const named = [...html.matchAll(/<(?:script|link)\b[^>]*\b(?:src|href)="([^":/]+)"/g)].map((m) => m[1]);
  const built = program + build;
  const names = [`${program}.html`, ...named, `page_keys${build}.js`, `page_keys${build}.wasm`,
                 `${built}.js`, `${built}.wasm`];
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

if (wanted('slow')) {
  const servers = [['now', server], ...(await serveEarlier())];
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
    for (const [name] of servers.slice(1)) {
      console.log(`slow 3G phone, ${program}: the first frame ${(firsts[name] / firsts.now).toFixed(2)} times sooner than ${name}'s`);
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

// The threads of process `pid` by id (Linux's /proc): each one's name, its
// CPU time so far (s) and how often it has been woken (its voluntary context
// switches: each a sleep that ended).
function threads(pid) {
  const found = new Map();
  let tids = [];
  try {
    tids = fs.readdirSync(`/proc/${pid}/task`);
  } catch {
    return found;  // the process ended
  }
  for (const tid of tids) {
    try {
      const name = fs.readFileSync(`/proc/${pid}/task/${tid}/comm`, 'latin1').trim();
      const ns = Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'latin1').split(' ')[0]);
      const woken = Number(fs.readFileSync(`/proc/${pid}/task/${tid}/status`, 'latin1').match(/^voluntary_ctxt_switches:\s*(\d+)/m)[1]);
      found.set(tid, {name, cpu: ns / 1e9, woken});
    } catch {
      // The thread ended.
    }
  }
  return found;
}

// The renderer's threads told apart: its main thread (the process's first),
// the dedicated worker (the program's, or the bare page's timer), the
// compositor, and the rest (I/O, the thread pool, the garbage collector).
const kinds = ['worker', 'main', 'compositor', 'other'];
function kindOf(pid, tid, name) {
  if (tid === String(pid)) return 'main';
  if (/DedicatedWorker/.test(name)) return 'worker';
  if (/^Compositor/.test(name)) return 'compositor';
  return 'other';
}

// What process `pid`'s threads have used between two readings of
// threads(pid): CPU (s) and wake-ups by kind, and in all. A thread started
// in between counts whole; one that ended is lost (the pool's, seldom).
function used(pid, before, after) {
  const sum = Object.fromEntries([...kinds, 'all'].map((k) => [k, {cpu: 0, woken: 0}]));
  for (const [tid, t] of after) {
    const was = before.get(tid) ?? {cpu: 0, woken: 0};
    for (const k of [kindOf(pid, tid, t.name), 'all']) {
      sum[k].cpu += t.cpu - was.cpu;
      sum[k].woken += t.woken - was.woken;
    }
  }
  return sum;
}

// `page` told the renderer process it runs in: the one whose main thread
// works while the page's does (a busy loop in it for half a second), by far
// more than any other's. Chromium keeps a spare renderer started, which the
// next page opened takes, so the process that appears with a page is not
// its own; and on a loaded machine the loop may get little of a core, so
// the reading is tried again until one process stands out.
async function withRenderer(page, {worker = false} = {}) {
  const mainCpu = async () => new Map((await renderers()).map((id) => [id, threads(id).get(String(id))?.cpu ?? 0]));
  const kSpinMs = 500;
  for (let attempt = 0; attempt < 6; ++attempt) {
    const before = await mainCpu();
    await page.evaluate((ms) => {
      for (const end = performance.now() + ms; performance.now() < end;);
    }, kSpinMs);
    const after = await mainCpu();
    const rise = (id) => after.get(id) - (before.get(id) ?? after.get(id));
    const [busiest, next] = [...after.keys()].sort((a, b) => rise(b) - rise(a));
    const hasWorker = () => [...threads(busiest).values()].some((t) => kindOf(busiest, '', t.name) === 'worker');
    if (rise(busiest) > 0.1 * kSpinMs / 1000 && !(next !== undefined && rise(next) * 3 > rise(busiest)) &&
        (!worker || hasWorker())) {
      page.renderer = busiest;
      return page;
    }
    await sleep(500);
  }
  throw new Error(`no renderer process stood out as the page's (${page.url().slice(0, 60)})`);
}

const desktop = {width: 1280, height: 800};
const phone = {width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2};

// A page in a context of its own, so that all the pages are shown at once
// (a background tab would have its timers slowed); `asyncify`, as a browser
// that cannot suspend WebAssembly sees it, so that it runs the Asyncify
// build.
async function pageOnItsOwn(viewport, asyncify = false) {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.setViewport(viewport);
  if (asyncify) await withoutJspi(page);
  return page;
}

// The page whose only work is the DOS tick's timer, every 55 ms, in a
// worker of its own, as the program waits on it in its worker: the floor
// for the viewer's idle menu. Served from a folder of its own.
const bareFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelk-bare-'));
fs.writeFileSync(path.join(bareFolder, 'index.html'),
                 '<!doctype html><title>55 ms</title><script>new Worker("tick.js");</script>\n');
fs.writeFileSync(path.join(bareFolder, 'tick.js'), '(function tick() { setTimeout(tick, 55); })();\n');
const bareServer = await serve(bareFolder);
async function openBare(viewport) {
  const page = await pageOnItsOwn(viewport);
  await page.goto(bareServer.url);
  await page.waitForFunction(() => true);
  return page;
}

// The viewer's page of `build` from `url` on its menu (Space past the
// title), standing idle for 2 s; each frame drawn from then on is kept as
// the milliseconds past the wall clock's second when it was drawn
// (zelkLags): the clock's lag.
async function openIdleMenu(url, viewport, build) {
  const page = await pageOnItsOwn(viewport, build === 'asyncify');
  await page.goto(url);
  await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 30000});
  if ((await page.evaluate(() => window.zelkPage.build)) !== build) throw new Error(`the page did not run the ${build} build`);
  if (viewport.hasTouch) await page.tap('[data-key="Space"]');
  else await page.keyboard.press('Space');
  await sleep(2000);
  await page.evaluate(() => {
    window.zelkLags = [];
    window.zelkProgram.on('drawn', () => window.zelkLags.push(Date.now() % 1000));
  });
  return page;
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const stops = [];
try {
  if (wanted('first')) {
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
  }

  // The idle menu's cost: the bare worker timer's page, the viewer's and
  // (ZELK_BEFORE) the earlier build's viewer, all open at once, read over
  // the same rounds: each renderer's CPU and wake-ups, by thread, the main
  // thread's task time as Chromium counts it, the frames drawn and the
  // clock's lag behind the wall clock's second.
  const seconds = 10, rounds = 3;
  const sites = [['now', server], ...(wanted('idle') || wanted('ticks') ? await serveEarlier() : [])];
  stops.push(...sites.slice(1).map(([, s]) => s.stop));
  const cases = [['desktop', desktop, 'jspi'], ['phone', phone, 'jspi'], ['desktop', desktop, 'asyncify'],
                 ['phone', phone, 'asyncify']];
  const ms = (s) => (s * 1000).toFixed(1) + ' ms';
  const perSecond = (n) => (n / seconds).toFixed(1) + '/s';
  const told = (u) => `CPU ${ms(u.all.cpu)}, ${perSecond(u.all.woken)} wake-ups (` +
                      kinds.map((k) => `${k} ${ms(u[k].cpu)} ${perSecond(u[k].woken)}`).join(', ') + ')';
  for (const [device, viewport, build] of wanted('idle') ? cases : []) {
    const where = `${device}, ${build} build`;
    const pages = [['bare worker timer', await withRenderer(await openBare(viewport), {worker: true})]];
    for (const [name, s] of sites) {
      pages.push([name, await withRenderer(await openIdleMenu(s.url + 'zelkview.html', viewport, build), {worker: true})]);
    }
    const seen = new Map(pages.map(([name]) => [name, []]));
    for (let round = 0; round < rounds; ++round) {
      const start = await Promise.all(pages.map(async ([, p]) => ({
        threads: threads(p.renderer), metrics: await p.metrics(),
        frames: await p.evaluate(() => window.zelkPage?.frames ?? 0),
        lags: await p.evaluate(() => (window.zelkLags ? window.zelkLags.length : 0)),
      })));
      await sleep(seconds * 1000);
      for (const [i, [name, p]] of pages.entries()) {
        const u = used(p.renderer, start[i].threads, threads(p.renderer));
        u.busy = (await p.metrics()).TaskDuration - start[i].metrics.TaskDuration;
        u.frames = (await p.evaluate(() => window.zelkPage?.frames ?? 0)) - start[i].frames;
        u.lags = await p.evaluate((from) => (window.zelkLags ? window.zelkLags.slice(from) : []), start[i].lags);
        seen.get(name).push(u);
        const lag = u.lags.length ? `; clock drawn ${median(u.lags)} ms after the second (median)` : '';
        console.log(`idle menu, ${where}, round ${round + 1}, ${name}: ${told(u)}; main thread busy ${ms(u.busy)}, ` +
                    `${u.frames} frames${lag}`);
      }
    }
    const bare = seen.get('bare worker timer');
    const floor = {cpu: median(bare.map((u) => u.all.cpu)), woken: median(bare.map((u) => u.all.woken))};
    for (const [name, list] of seen) {
      const m = Object.fromEntries([...kinds, 'all'].map((k) => [k, {cpu: median(list.map((u) => u[k].cpu)),
                                                                      woken: median(list.map((u) => u[k].woken))}]));
      const lags = list.flatMap((u) => u.lags);
      const versus = name === 'bare worker timer' ? '' :
          `: ${(m.all.cpu / floor.cpu).toFixed(2)} times the bare timer's CPU, ` +
          `${(m.all.woken / floor.woken).toFixed(2)} times its wake-ups; clock drawn ` +
          `${lags.length ? median(lags) : '-'} ms after the second (median of ${lags.length})`;
      console.log(`idle menu, ${where}, medians of ${rounds} rounds of ${seconds} s, ${name}: ${told(m)}${versus}`);
    }
    for (const [, p] of pages) await p.close();
  }

  // Each tick's work, timed where it runs (the program's worker, the bare
  // page's worker): from a timer's callback to the next timer set (the
  // program's next wait sets one, as the bare worker's tick does), over
  // 30 s of the idle menu, told apart by whether a frame went to the page
  // in between (the clock's turn) or not (the second's last tick). A
  // separate run, as the timing adds work of its own. The browser's clock
  // is coarse (0.1 ms) but jittered, so the mean over many ticks holds.
  const tickSeconds = 30;
  const timeTicks = () => {
    const ticks = (self.zelkTicks = {started: null, sent: false, quiet: {sum: 0, count: 0}, framed: {sum: 0, count: 0}});
    const setTimer = self.setTimeout;
    self.setTimeout = function (callback, ms) {
      if (ticks.started !== null) {
        const kind = ticks.sent ? ticks.framed : ticks.quiet;
        kind.sum += performance.now() - ticks.started;
        ++kind.count;
        ticks.started = null;
      }
      return setTimer(function () {
        ticks.started = performance.now();
        ticks.sent = false;
        return callback.apply(this, arguments);
      }, ms);
    };
    const post = self.postMessage;
    self.postMessage = function () {
      ticks.sent = true;
      return post.apply(this, arguments);
    };
  };
  const ticksOver = async (worker) => {
    await worker.evaluate(() => Object.assign(self.zelkTicks, {started: null, quiet: {sum: 0, count: 0}, framed: {sum: 0, count: 0}}));
    await sleep(tickSeconds * 1000);
    return worker.evaluate(() => self.zelkTicks);
  };
  const meanOf = (kind) => (kind.count ? `${((1000 * kind.sum) / kind.count).toFixed(0)} us (${kind.count})` : 'none');
  const workerOf = async (page) => {
    for (let i = 0; i < 50 && page.workers().length === 0; ++i) await sleep(100);
    return page.workers()[0];
  };
  for (const build of wanted('ticks') ? ['jspi', 'asyncify'] : []) {
    const bare = await openBare(desktop);
    const pages = [];
    for (const [name, s] of sites) pages.push([name, await openIdleMenu(s.url + 'zelkview.html', desktop, build)]);
    const workers = [await workerOf(bare)];
    for (const [, p] of pages) workers.push(await workerOf(p));
    for (const w of workers) await w.evaluate(timeTicks);
    const [onBare, ...onPages] = await Promise.all(workers.map(ticksOver));
    const each = pages.map(([name], i) => `${name}: with a frame ${meanOf(onPages[i].framed)}, without ${meanOf(onPages[i].quiet)}`);
    console.log(`idle menu, desktop, ${build} build: in the worker, from a timer's callback to the program's next ` +
                `wait, on average over ${tickSeconds} s (timers): ${each.join('; ')}; the bare worker timer's tick ` +
                `${meanOf(onBare.quiet)}`);
    await bare.close();
    for (const [, p] of pages) await p.close();
  }
} finally {
  await browser.close();
  server.stop();
  bareServer.stop();
  stops.forEach((stop) => stop());
  fs.rmSync(bareFolder, {recursive: true, force: true});
}
