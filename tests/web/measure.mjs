// Measures the viewer's page in headless Chromium: the time from the start of
// loading to the first frame on the canvas, and what the menu costs while it
// stands idle (its clock running), as the browser's own task time over 10 s.
//
//   SITE=build-web/site node tests/web/measure.mjs
import path from 'node:path';

import {launchBrowser, serve, sleep} from './harness.mjs';

const site = path.resolve(process.env.SITE || 'build-web/site');
const server = await serve(site);
const browser = await launchBrowser();
try {
  const firstFrames = [];
  for (let run = 0; run < 5; ++run) {
    const page = await browser.newPage();
    await page.goto(server.url + 'zelkview.html');
    await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 10000});
    firstFrames.push(await page.evaluate(() => window.zelkPage.firstFrameMs));
    await page.close();
  }
  firstFrames.sort((a, b) => a - b);
  console.log(`first frame: ${firstFrames.map((t) => t.toFixed(0)).join(', ')} ms after the page began loading ` +
              `(median ${firstFrames[2].toFixed(0)} ms, 5 loads)`);

  const page = await browser.newPage();
  await page.goto(server.url + 'zelkview.html');
  await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 10000});
  await page.keyboard.press('Space');
  await sleep(2000);
  const seconds = 10;
  const before = await page.metrics();
  const framesBefore = await page.evaluate(() => window.zelkPage.frames);
  await sleep(seconds * 1000);
  const afterwards = await page.metrics();
  const frames = (await page.evaluate(() => window.zelkPage.frames)) - framesBefore;
  const busy = afterwards.TaskDuration - before.TaskDuration;
  const script = afterwards.ScriptDuration - before.ScriptDuration;
  console.log(`idle menu: the page's main thread busy ${(busy * 1000).toFixed(0)} ms in ${seconds} s ` +
              `(${(100 * busy / seconds).toFixed(2)}% of a core; script ${(script * 1000).toFixed(0)} ms), ` +
              `${frames} frames drawn`);
} finally {
  await browser.close();
  server.stop();
}
