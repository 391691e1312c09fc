// Both programs' pages (and the index) as the auditing tools judge them, on
// a desktop and on a phone: axe-core finds no violation; Lighthouse, on the
// same Chromium, scores accessibility, SEO and best practices at 100 (and
// says what it scores the performance).
//
//   SITE=build-web/site node --test tests/web/audit.test.mjs
import assert from 'node:assert/strict';
import {createRequire} from 'node:module';
import {describe, test} from 'node:test';

import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';

import {servedPages, webBuild} from './harness.mjs';

const require = createRequire(import.meta.url);
const pages = servedPages();

const devices = [
  {name: 'a desktop', viewport: {width: 1280, height: 800}},
  {name: 'a phone', viewport: {width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2}},
];
const names = ['zelkview.html', 'zelkgen2.html', 'index.html'];

// The audits judge the page, not the build it runs: once, with the first pass.
describe('the pages audited', {skip: webBuild !== 'jspi'}, () => {
  for (const device of devices) {
    for (const name of names) {
      test(`axe-core on ${name}, on ${device.name}: no violation`, async () => {
        const page = await pages.browser.newPage();
        await page.setViewport(device.viewport);
        await page.goto(pages.server.url + name);
        if (name !== 'index.html') await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 10000});
        await page.addScriptTag({path: require.resolve('axe-core/axe.min.js')});
        const violations = await page.evaluate(async () => (await window.axe.run(document)).violations.map(
          (v) => ({rule: v.id, where: v.nodes.map((n) => n.target.join(' '))})));
        assert.deepEqual(violations, []);
        await page.close();
      });
    }
  }

  for (const [device, config] of [['a phone', undefined], ['a desktop', desktopConfig]]) {
    for (const name of names) {
      test(`Lighthouse on ${name}, on ${device}: accessibility, SEO and best practices 100`, async () => {
        const port = Number(new URL(pages.browser.wsEndpoint()).port);
        const result = await lighthouse(pages.server.url + name, {
          port, output: 'json', logLevel: 'error',
          onlyCategories: ['accessibility', 'seo', 'best-practices', 'performance'],
        }, config);
        const scores = Object.fromEntries(Object.entries(result.lhr.categories).map(([k, c]) => [k, c.score * 100]));
        const failing = Object.values(result.lhr.audits)
          .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' &&
                         a.scoreDisplayMode !== 'metricSavings' && a.scoreDisplayMode !== 'numeric')
          .map((a) => a.id);
        console.log(`# ${name} on ${device}: ${JSON.stringify(scores)}`);
        assert.deepEqual({accessibility: scores.accessibility, seo: scores.seo, bestPractices: scores['best-practices']},
                         {accessibility: 100, seo: 100, bestPractices: 100}, `failing: ${failing.join(', ')}`);
      });
    }
  }
});
