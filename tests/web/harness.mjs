// What the web pages' tests share: the pages served by web/serve.py on a
// free port, headless Chromium through puppeteer-core (the system's browser,
// never a downloaded one), and the pictures a --script run snaps.
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

import {after, before} from 'node:test';

import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');

// The pages built (SITE) and the native programs whose --script snaps the
// pictures they must show (ZELKVIEW, ZELKGEN2).
export const site = path.resolve(process.env.SITE || path.join(root, 'build-web/site'));
export const viewer = path.resolve(process.env.ZELKVIEW || path.join(root, 'build/view/zelkview'));
export const generator = path.resolve(process.env.ZELKGEN2 || path.join(root, 'build/gen/zelkgen2'));
export const packFolder = path.join(root, 'pack');

// The build of the programs the pages are to run: "jspi", which Chromium
// runs, or "asyncify", the one for browsers that cannot suspend WebAssembly.
export const webBuild = process.env.ZELK_WEB_BUILD || 'jspi';
if (!['jspi', 'asyncify'].includes(webBuild)) throw new Error(`ZELK_WEB_BUILD is jspi or asyncify, not ${webBuild}`);

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Serves `folder` until stop() (with web/serve.py, or the server script
// `script`); resolves once the server has said its address.
export function serve(folder, script = path.join(root, 'web/serve.py')) {
  const child = spawn('python3', [script, folder, '--port', '0'],
                      {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`serve.py ended with status ${code}`)));
    readline.createInterface({input: child.stdout}).once('line', (line) => {
      const url = line.match(/http:\/\/\S+\//);
      if (!url) return reject(new Error(`serve.py said: ${line}`));
      resolve({url: url[0], stop: () => child.kill()});
    });
  });
}

// `page` from its next load on as a browser without JSPI sees it, so that it
// runs the build made for such browsers.
export function withoutJspi(page) {
  return page.evaluateOnNewDocument(() => {
    delete WebAssembly.Suspending;
    delete WebAssembly.promising;
  });
}

// The browser named by CHROMIUM, or chromium on PATH.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM to the browser)');
}

// Chromium, with `more` arguments given it (its settings, as
// --blink-settings=...).
export async function launchBrowser(more = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zelk-chromium-'));
  // This machine's network is closed: no background connections, no updates.
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', `--user-data-dir=${profile}`, ...more];
  // Chromium will not start as root with its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromiumPath(), headless: true, args});
  // ZELK_WEB_BUILD=asyncify: every page without JSPI.
  if (webBuild === 'asyncify') {
    const newPage = browser.newPage.bind(browser);
    browser.newPage = async (...options) => {
      const page = await newPage(...options);
      await withoutJspi(page);
      return page;
    };
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// Debian's Firefox ESR (FIREFOX names another), driven through WebDriver
// BiDi, for what is the browser's own (focus, Tab, loading, scaling, the
// service worker). It emulates no touch and no slow network (slowLine is
// the test's own), and it chooses the build it runs by itself (it has no
// JSPI): `ownBuild`. `prefs` are preferences it starts with.
export async function launchFirefox(prefs = {}) {
  const browser = await puppeteer.launch({browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
                                          headless: true, extraPrefsFirefox: prefs});
  browser.ownBuild = true;
  return browser;
}

// The browsers a behaviour that is the browser's own is tested in, by name
// and launcher: Chromium in each pass, Firefox in the first (JSPI) pass
// only, since it runs the build without JSPI whichever pass it is. Each
// starts with `chromium`'s arguments or `firefox`'s preferences.
export function ownBehaviourBrowsers({chromium = [], firefox = {}} = {}) {
  const browsers = [['Chromium', () => launchBrowser(chromium)]];
  if (webBuild === 'jspi') browsers.push(['Firefox', () => launchFirefox(firefox)]);
  return browsers;
}

// A slow line in front of the server at `target` (its address), as
// Chromium's "Slow 3G" throttles one, for a browser that cannot throttle
// itself: each answer held `latencyMs` after its request came, then its
// bytes, as the server sent them (compressed where it compressed them),
// let through at `bytesPerSecond` shared by every answer at once. `files`
// logs each request by file name: when it was asked for, answered (its
// headers sent) and came whole, in ms from `started` (Date.now()).
export async function slowLine(target, {latencyMs = 2000, bytesPerSecond = 50000} = {}) {
  const upstream = new URL(target);
  const line = {files: [], started: Date.now()};
  let free = 0;  // when the line is next free (Date.now())
  // `bytes` sent on `response` once the line has room, in slices of 1 KB.
  const send = (response, bytes) => new Promise((resolve) => {
    const slices = [];
    for (let at = 0; at < bytes.length; at += 1000) slices.push(bytes.subarray(at, at + 1000));
    const next = () => {
      const slice = slices.shift();
      if (!slice) return resolve();
      free = Math.max(free, Date.now()) + (slice.length * 1000) / bytesPerSecond;
      setTimeout(() => {
        response.write(slice);
        next();
      }, free - Date.now());
    };
    next();
  });
  const server = http.createServer((request, response) => {
    const file = {file: decodeURIComponent(new URL(request.url, target).pathname.split('/').pop()),
                  asked: Date.now() - line.started};
    line.files.push(file);
    setTimeout(() => {
      const ask = http.request({host: upstream.hostname, port: upstream.port, path: request.url, method: request.method,
                                headers: request.headers}, async (answer) => {
        const chunks = [];
        for await (const chunk of answer) chunks.push(chunk);
        response.writeHead(answer.statusCode, answer.headers);
        file.answered = Date.now() - line.started;
        await send(response, Buffer.concat(chunks));
        response.end();
        file.came = Date.now() - line.started;
      });
      ask.on('error', () => response.destroy());
      request.pipe(ask);
    }, latencyMs);
  });
  const sockets = new Set();
  server.on('connection', (socket) => sockets.add(socket));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  line.url = `http://127.0.0.1:${server.address().port}/`;
  line.stop = () => {
    sockets.forEach((socket) => socket.destroy());
    server.close();
  };
  return line;
}

// Runs `program --script` in `cwd` on `steps` (script lines; "snap NAME"
// writes NAME.png), with `args` before it, and returns each snap's PNG bytes
// by name.
export function snaps(program, cwd, steps, args = []) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'zelk-snaps-'));
  try {
    const lines = steps.map((s) => (s.startsWith('snap ') ? `snap ${path.join(out, s.slice(5))}.png` : s));
    const script = path.join(out, 'script');
    fs.writeFileSync(script, lines.join('\n') + '\n');
    execFileSync(program, [...args, '--script', script], {cwd, timeout: 60000});
    const pictures = {};
    for (const s of steps.filter((s) => s.startsWith('snap '))) {
      const name = s.slice(5);
      pictures[name] = fs.readFileSync(path.join(out, name + '.png'));
    }
    return pictures;
  } finally {
    fs.rmSync(out, {recursive: true, force: true});
  }
}

// The page at `url`; with `running`, once the program's first frame is on
// the screen, as a person would wait to see it before typing. `beforeLoad`
// runs in the page before its scripts at every load; `expose` names
// functions of the test the page may call.
export async function openPage(browser, url, {running = true, javaScript = true, beforeLoad, expose = {}} = {}) {
  const page = await browser.newPage();
  for (const [name, f] of Object.entries(expose)) await page.exposeFunction(name, f);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  if (!javaScript) await page.setJavaScriptEnabled(false);  // Firefox through BiDi cannot: no page of it asks
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(url);
  if (running) {
    await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 10000});
    const build = await page.evaluate(() => window.zelkPage.build);
    if (build !== webBuild && !browser.ownBuild) throw new Error(`the page runs the ${build} build, not the ${webBuild} one`);
  }
  return page;
}

// Pixels of the canvas that differ from the PNG, rows of text cells listed
// in `skipRows` (0-based) aside; retried for `seconds` while they differ, as
// the page draws on its own time.
export async function differingPixels(page, png, {skipRows = [], seconds = 5} = {}) {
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

// The generator's form as a scripted run snaps it, once: a key in the
// logo's wait and one in the title's; the title's pause ends at about 6.6 s.
let formPicture;
function generatorForm() {
  if (!formPicture) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelk-form-'));
    try {
      formPicture = snaps(generator, folder, ['wait 0.5', 'key Space', 'wait 3.2', 'key Space', 'wait 3.5', 'snap form']).form;
    } finally {
      fs.rmSync(folder, {recursive: true, force: true});
    }
  }
  return formPicture;
}

// Past the generator's logo and title as a person goes: `press()` (a key)
// once the logo's pause is under way and again once the title is there,
// each seen at the end of its pause's cycle of the pulse (about 2.3 s),
// then until the form is on the screen of `page` (a page or the frame that
// holds the program; its two top rows, away from the cursor).
export async function toTheForm(page, press) {
  await sleep(1500);
  await press();
  await sleep(3000);
  await press();
  const rows = Array.from({length: 23}, (_, i) => i + 2);
  if ((await differingPixels(page, generatorForm(), {skipRows: rows, seconds: 10})) !== 0)
    throw new Error('the form never came');
}

// The ZELK.APP the generator writes for `answers`, byte for byte: é, the one
// character beyond ASCII the tests type, is 82h in code page 437.
const questions = ['Name:  ', 'Real Name: ', 'What Can Ya Do: ', 'Board: ', '#: ', 'Reach: '];
export function zelkApp(answers) {
  const text = 'zELK Application\r\n\r' + questions.map((p, i) => p + answers[i] + '\r\n').join('');
  return Buffer.from(text.replaceAll('\u00e9', '\x82'), 'latin1');
}

// That file's lines, as the page shows them to be read and copied.
export const zelkAppLines = (answers) => ['zELK Application', ...questions.map((p, i) => p + answers[i])].join('\n');

// The file the page offers for download when the program has ended.
export async function offeredFile(page) {
  await page.waitForFunction(() => window.zelkPage.status !== null, {timeout: 10000});
  const link = await page.$eval('#files a', async (a) => ({
    name: a.download,
    bytes: Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer())),
  }));
  return {name: link.name, bytes: Buffer.from(link.bytes)};
}

// For a test file (or a describe): the site served (or the folder
// `folder()` gives when the tests start) and a browser (Chromium, or the one
// `launch` starts), from before its first test to after its last;
// `pages.server` and `pages.browser` once started.
export function servedPages(folder = () => site, launch = launchBrowser) {
  const pages = {};
  before(async () => {
    pages.server = await serve(folder());
    pages.browser = await launch();
  });
  after(async () => {
    await pages.browser?.close();
    pages.server?.stop();
  });
  return pages;
}

// Run before a page's scripts (evaluateOnNewDocument): each animation frame until the first frame of
// the program, whether the loading sign was on it, and every layout shift: the browser's own measure
// (Chromium's), or where it has none (Firefox) each shown part of the page that moved or changed its
// size from one animation frame to the next, counted as a whole shift each.
export function watchLoading() {
  window.zelkLoading = {signAt: null, shifts: 0, moved: []};
  const measured = (PerformanceObserver.supportedEntryTypes || []).includes('layout-shift');
  const parts = ['loading', 'screen', 'keys', 'hint', 'pack-name'];
  const boxes = new Map();
  const shown = (e) => {
    const box = e.getBoundingClientRect();
    return box.width > 0 && box.height > 0 && getComputedStyle(e).visibility === 'visible' ? box : null;
  };
  const look = () => {
    const sign = document.getElementById('loading');
    if (sign && window.zelkLoading.signAt === null && sign.getBoundingClientRect().height > 0 &&
        /Loading/.test(sign.textContent)) {
      window.zelkLoading.signAt = performance.now();
    }
    for (const id of measured ? [] : parts) {
      const e = document.getElementById(id);
      const box = e && shown(e);
      const was = boxes.get(id);
      if (box && was && ['x', 'y', 'width', 'height'].some((k) => Math.abs(box[k] - was[k]) > 0.5)) {
        window.zelkLoading.shifts += 1;
        const at = (b) => `${b.x},${b.y} ${b.width}x${b.height}`;
        window.zelkLoading.moved.push(`${id} from ${at(was)} to ${at(box)}`);
      }
      if (box) boxes.set(id, box);
      else boxes.delete(id);
    }
    if (!(window.zelkPage && window.zelkPage.frames > 0)) requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
  if (!measured) return;
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (!e.hadRecentInput) window.zelkLoading.shifts += e.value;
  }).observe({type: 'layout-shift', buffered: true});
}
