// The pages where an archive's frame or policy keeps them from running:
// each says so in one true line. A frame sandboxed without
// allow-same-origin, where no worker can be made; a Content-Security-Policy
// without 'wasm-unsafe-eval', where no WebAssembly can be compiled (the
// pages served with the policy as a header by a server of the test's own).
//
//   SITE=build-web/site node --test tests/web/
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {describe, test} from 'node:test';

import {servedPages, site} from './harness.mjs';

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css'};

// The site's files with `headers` added to each answer.
function serveWith(headers) {
  const server = http.createServer((request, answer) => {
    const name = path.basename(new URL(request.url, 'http://x').pathname) || 'index.html';
    const file = path.join(site, name);
    if (!fs.existsSync(file)) {
      answer.writeHead(404).end();
      return;
    }
    answer.writeHead(200, {'Content-Type': types[path.extname(name)] || 'application/octet-stream', ...headers});
    answer.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    resolve({url: `http://127.0.0.1:${server.address().port}/`, stop: () => server.close()});
  }));
}

const notice = (frame) => frame.waitForFunction(() => {
  const line = document.getElementById('status');
  return line && line.textContent ? line.textContent : false;
}, {timeout: 15000}).then((h) => h.jsonValue());

describe('where the pages cannot run', () => {
  const pages = servedPages();

  for (const name of ['zelkview', 'zelkgen2']) {
    test(`${name} in a frame sandboxed without allow-same-origin says what the frame needs`, async () => {
      const page = await pages.browser.newPage();
      await page.setContent(`<iframe sandbox="allow-scripts" src="${pages.server.url}${name}.html" width="800" height="600"></iframe>`);
      const frame = await (await page.$('iframe')).contentFrame();
      assert.equal(await notice(frame), `${name} cannot start its worker here: this frame is sandboxed without ` +
                   'allow-same-origin (it needs allow-scripts allow-same-origin)');
      await page.close();
    });

    test(`${name} under a policy without 'wasm-unsafe-eval' names the directive to allow`, async () => {
      const strict = await serveWith({'Content-Security-Policy': "script-src 'self'; worker-src 'self'"});
      try {
        const page = await pages.browser.newPage();
        await page.goto(strict.url + name + '.html');
        assert.equal(await notice(page.mainFrame()), `${name} cannot run here: the page's Content-Security-Policy ` +
                     "forbids WebAssembly; allow it with 'wasm-unsafe-eval' in script-src.");
        assert.equal(await page.$eval('#screen', (e) => getComputedStyle(e).display), 'none');
        await page.close();
      } finally {
        strict.stop();
      }
    });
  }

  test("the policy the README gives runs the viewer", async () => {
    const policy = await serveWith({'Content-Security-Policy': "script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'"});
    try {
      const page = await pages.browser.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      await page.goto(policy.url + 'zelkview.html');
      await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 15000});
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      policy.stop();
    }
  });
});
