// The screen at any display scaling, in Chromium and in Firefox (each
// rasterizes the page itself): at 100%, 125%, 150%, 200% and 300% (device
// pixel ratios 1 to 3) each VGA pixel is a whole number of the display's
// own pixels wherever the space allows one, read back from a screenshot of
// the page in those pixels against the canvas; in a space too small for
// one, the screen is shrunk smoothly and fills it.
//
//   SITE=build-web/site node --test tests/web/
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {ownBehaviourBrowsers, servedPages, site} from './harness.mjs';

// The screen's box in CSS px and, from a screenshot in device pixels, how
// many of those pixels differ from the canvas's own when each VGA pixel is
// taken to be `k` x `k` of them.
async function measure(page, ratio) {
  const box = await page.$eval('#screen', (c) => {
    const r = c.getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height, smooth: c.classList.contains('smooth')};
  });
  const k = Math.round((box.width * ratio) / 720);
  if (box.smooth) return {box, k, differ: null};
  // The box and a CSS px more all round, from whole CSS px (a screenshot from
  // a fraction of one is resampled): the screen is found in it at the
  // placement where it matches best.
  const x = Math.floor(box.left) - 1, y = Math.floor(box.top) - 1;
  const clip = {x, y, width: Math.ceil(box.left + box.width) + 1 - x, height: Math.ceil(box.top + box.height) + 1 - y};
  const shot = await page.screenshot({clip, encoding: 'base64'});
  const differ = await page.evaluate(async (png, k) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const scratch = document.createElement('canvas');
    scratch.width = image.width;
    scratch.height = image.height;
    scratch.getContext('2d').drawImage(image, 0, 0);
    const got = scratch.getContext('2d').getImageData(0, 0, image.width, image.height).data;
    const want = document.getElementById('screen').getContext('2d').getImageData(0, 0, 720, 400).data;
    const w = 720 * k, h = 400 * k;
    if (image.width < w || image.height < h) return -1;
    let best = Infinity;
    for (let dy = 0; dy <= image.height - h; ++dy) {
      for (let dx = 0; dx <= image.width - w; ++dx) {
        let n = 0;
        for (let y = 0; y < h && n < best; ++y) {
          for (let x = 0; x < w; ++x) {
            const g = ((y + dy) * image.width + x + dx) * 4, v = (Math.floor(y / k) * 720 + Math.floor(x / k)) * 4;
            if (Math.abs(got[g] - want[v]) > 2 || Math.abs(got[g + 1] - want[v + 1]) > 2 ||
                Math.abs(got[g + 2] - want[v + 2]) > 2) ++n;
          }
        }
        best = Math.min(best, n);
      }
    }
    return best;
  }, shot, k);
  return {box, k, differ};
}

for (const [browserName, launch] of ownBehaviourBrowsers()) {
  describe(`the screen at each display scaling, in ${browserName}`, () => {
    const pages = servedPages(() => site, launch);

    const windows = [{width: 1280, height: 800}, {width: 1000, height: 700}];
    for (const ratio of [1, 1.25, 1.5, 2, 3]) {
      for (const size of windows) {
        // At 300% in 1280x800 the screen is 2880x1600 device pixels, 4 to a
        // VGA pixel, 4/3 of a CSS px each, and Chromium draws one device row
        // in four from the next VGA row in part of it while the box is whole
        // device pixels. Chromium's own raster: a bare canvas alone on a page,
        // placed on whole device pixels at that size and scale, comes out the
        // same, and Firefox draws this page exactly.
        const todo = browserName === 'Chromium' && ratio === 3 && size.width === 1280 &&
                     "Chromium's raster of a pixelated canvas at 4/3 CSS px a VGA pixel";
        test(`${size.width}x${size.height} at ${ratio * 100}%: each VGA pixel is a whole number of device pixels`, {todo},
             async () => {
          const page = await pages.browser.newPage();
          await page.setViewport({...size, deviceScaleFactor: ratio});
          await page.goto(pages.server.url + 'zelkview.html');
          await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 20000});
          const {box, k, differ} = await measure(page, ratio);
          assert.equal(box.smooth, false, 'the space allows one device pixel to each VGA pixel at least');
          // Within a tenth of a device pixel: Firefox lays out in 60ths of a
          // CSS px, and the page's 64ths of one (page.js) come out 0.05 over.
          assert.ok(k >= 1 && Math.abs(box.width * ratio - 720 * k) < 0.1 && Math.abs(box.height * ratio - 400 * k) < 0.1,
                    `the screen is ${box.width * ratio}x${box.height * ratio} device pixels`);
          assert.equal(differ, 0, `device pixels unlike the canvas at ${k} to a VGA pixel: ${JSON.stringify(box)}`);
          await page.close();
        });
      }
    }

    // The box of the 300% case above on a bare canvas alone on a page, from
    // a corner on whole device pixels, a VGA row in two white: what the
    // browser itself makes of a pixelated canvas at 4/3 CSS px a VGA pixel.
    test('a bare canvas at 300%, 4 device pixels to a VGA pixel: each a whole number of device pixels',
         {todo: browserName === 'Chromium' && 'one device row in four from the next VGA row, as on the page'}, async () => {
      const page = await pages.browser.newPage();
      await page.setViewport({width: 1280, height: 800, deviceScaleFactor: 3});
      await page.goto('data:text/html,' + encodeURIComponent(`<!doctype html><body style="margin:0; background:#000">
<canvas id="screen" width="720" height="400"
  style="position:absolute; left:60px; top:100px; width:960px; height:533.34375px; image-rendering:pixelated"></canvas>
<script>
const g = document.getElementById('screen').getContext('2d');
for (let y = 0; y < 400; ++y) for (let x = 0; x < 720; x += 8) {
  g.fillStyle = (y + x / 8) % 2 ? '#fff' : '#00a';
  g.fillRect(x, y, 8, 1);
}
</script>`));
      const {k, differ} = await measure(page, 3);
      assert.equal(k, 4);
      assert.equal(differ, 0, 'device pixels unlike the canvas');
      await page.close();
    });

    test('a space too small for one device pixel each: shrunk smoothly, filling it', async () => {
      const page = await pages.browser.newPage();
      // Firefox emulates no phone: a window of a phone's size.
      const phone = browserName === 'Chromium' ? {isMobile: true, hasTouch: true} : {};
      await page.setViewport({width: 390, height: 844, deviceScaleFactor: 1, ...phone});
      await page.goto(pages.server.url + 'zelkview.html');
      await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 20000});
      const {box} = await measure(page, 1);
      assert.equal(box.smooth, true);
      assert.ok(box.width > 360 && box.width <= 390 - 16, `the screen is ${box.width} CSS px wide`);
      assert.ok(Math.abs(box.width / box.height - 720 / 400) < 0.01, 'its shape kept');
      await page.close();
    });
  });
}

// A phone's dense display, where one device pixel to each VGA pixel is the
// most that fits: sharp at that size while it is two-thirds or more of the
// smooth screen's (each VGA pixel would be under 1.5 device pixels there,
// smoothed into its neighbours for little more size), smooth where the
// sharp screen would be smaller than that, too small to read (80 columns in
// 240 CSS px upright at 3 device pixels a CSS px).
describe('on a phone, one device pixel to each VGA pixel or the smooth screen', () => {
  const pages = servedPages();
  const phones = [
    {name: 'upright, 2 device pixels a CSS px', width: 390, height: 844, ratio: 2, smooth: false},
    {name: 'upright, 3 device pixels a CSS px', width: 390, height: 844, ratio: 3, smooth: true},
    {name: 'on its side, 2 device pixels a CSS px', width: 844, height: 390, ratio: 2, smooth: true},
  ];
  for (const phone of phones) {
    test(`${phone.name}: ${phone.smooth ? 'smooth' : 'sharp'}`, async () => {
      const page = await pages.browser.newPage();
      await page.setViewport({width: phone.width, height: phone.height, deviceScaleFactor: phone.ratio, isMobile: true,
                              hasTouch: true, isLandscape: phone.width > phone.height});
      await page.goto(pages.server.url + 'zelkview.html');
      await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 20000});
      const {box, k, differ} = await measure(page, phone.ratio);
      assert.equal(box.smooth, phone.smooth, `the screen ${box.width} CSS px wide`);
      if (phone.smooth) {
        assert.ok(box.width * phone.ratio >= 1.5 * 720, `${box.width * phone.ratio} device pixels wide`);
      } else {
        assert.equal(k, 1);
        assert.equal(differ, 0, 'device pixels unlike the canvas');
      }
      await page.close();
    });
  }
});
