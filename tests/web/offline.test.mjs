// The site without the network, in Chromium and in Firefox (each has its
// own service workers): after one visit to a page, its service worker has
// kept the site, and with the server gone a reload and a second visit (a
// new tab) run the program: the viewer's title pixel for pixel as
// `zelkview --script` snaps it, the generator's pulsing logo drawn.
//
//   SITE=build-web/site ZELKVIEW=build/view/zelkview ZELKGEN2=build/gen/zelkgen2 node --test tests/web/
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {differingPixels, ownBehaviourBrowsers, packFolder, serve, site, snaps, viewer} from './harness.mjs';

for (const [browserName, launch] of ownBehaviourBrowsers()) describe(`after one visit, without the network, in ${browserName}`, () => {
  let browser;
  before(async () => {
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
  });

  // What the page shows: for the viewer, its title as the VGA showed it;
  // for the generator, whose logo pulses from its first frame, something
  // other than black.
  const shows = {
    'zelkview.html': async (page) => {
      const {title} = snaps(viewer, packFolder, ['snap title']);
      assert.equal(await differingPixels(page, title, {seconds: 15}), 0, 'the title');
    },
    'zelkgen2.html': async (page) => {
      const lit = await page.$eval('#screen', (c) => c.getContext('2d').getImageData(0, 0, 720, 400).data
                                     .some((v, i) => i % 4 !== 3 && v !== 0));
      assert.ok(lit, 'the logo is drawn');
    },
  };
  for (const name of Object.keys(shows)) {
    test(`${name}: a reload and a second visit run the program`, async () => {
      const server = await serve(site);
      const context = await browser.createBrowserContext();
      let stopped = false;
      try {
        const errors = [];
        const page = await context.newPage();
        page.on('pageerror', (e) => errors.push(e.message));
        await page.goto(server.url + name);
        await page.waitForFunction(() => window.zelkPage.offline, {timeout: 20000});
        server.stop();
        stopped = true;
        // The server is gone: nothing answers on its port.
        const answer = await page.evaluate((url) => fetch(url, {cache: 'no-store'}).then(() => 'answered', () => 'none'),
                                           server.url + 'nothing.txt');
        assert.equal(answer, 'none', 'the server is gone');
        await page.reload();
        await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 20000});
        await shows[name](page);
        const again = await context.newPage();
        again.on('pageerror', (e) => errors.push(e.message));
        await again.goto(server.url + name);
        await again.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 20000});
        await shows[name](again);
        assert.deepEqual(errors, [], 'no error on the pages');
      } finally {
        if (!stopped) server.stop();
        await context.close();
      }
    });
  }
});
