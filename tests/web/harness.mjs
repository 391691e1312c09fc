// What the web pages' tests share: the pages served by web/serve.py on a
// free port, headless Chromium through puppeteer-core (the system's browser,
// never a downloaded one), and the pictures a --script run snaps.
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Serves `folder` until stop(); resolves once the server has said its address.
export function serve(folder) {
  const child = spawn('python3', [path.join(root, 'web/serve.py'), folder, '--port', '0'],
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

export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zelk-chromium-'));
  // This machine's network is closed: no background connections, no updates.
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', `--user-data-dir=${profile}`];
  // Chromium will not start as root with its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromiumPath(), headless: true, args});
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// Runs `program --script` in `cwd` on `steps` (script lines; "snap NAME"
// writes NAME.png) and returns each snap's PNG bytes by name.
export function snaps(program, cwd, steps) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'zelk-snaps-'));
  try {
    const lines = steps.map((s) => (s.startsWith('snap ') ? `snap ${path.join(out, s.slice(5))}.png` : s));
    const script = path.join(out, 'script');
    fs.writeFileSync(script, lines.join('\n') + '\n');
    execFileSync(program, ['--script', script], {cwd, timeout: 60000});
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
