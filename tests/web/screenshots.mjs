// The README's pictures of the pages on a phone, made in headless Chromium
// emulating one: the viewer upright at its menu, the generator on its side in
// its form with an answer typed from the phone's keyboard.
//
//   SITE=build-web/site node tests/web/screenshots.mjs DOCS_FOLDER
import path from 'node:path';

import {launchBrowser, serve, site, sleep, toTheForm} from './harness.mjs';

const out = path.resolve(process.argv[2] || 'docs');
const server = await serve(site);
const browser = await launchBrowser();
try {
  const shoot = async (name, viewport, steps) => {
    const page = await browser.newPage();
    await page.setViewport({...viewport, isMobile: true, hasTouch: true, deviceScaleFactor: 2});
    await page.goto(server.url + name + '.html');
    await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 10000});
    await steps(page);
    await sleep(500);
    const file = path.join(out, `web-phone-${name}.png`);
    await page.screenshot({path: file});
    console.log(`wrote ${file}`);
    await page.close();
  };
  const tap = (page, key) => page.tap(`[data-key="${key}"]`);
  await shoot('zelkview', {width: 390, height: 844}, async (page) => {
    await tap(page, 'Space');
    await sleep(500);
    for (let i = 0; i < 3; ++i) await tap(page, 'Down');
  });
  await shoot('zelkgen2', {width: 844, height: 390}, async (page) => {
    await toTheForm(page, () => tap(page, 'Space'));
    await tap(page, 'keyboard');
    const cdp = await page.createCDPSession();
    await cdp.send('Input.insertText', {text: 'Nyx'});
  });
} finally {
  await browser.close();
  server.stop();
}
