// The viewer's menu standing idle, on the page: its thread hears from the
// program's worker only when the screen changed (the clock's second), and
// draws each such change once, on one animation frame; a tick that changes
// nothing reaches neither the page's thread nor its compositor. Counted in
// the page, message by message, never timed.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {openPage, servedPages, sleep} from './harness.mjs';

const pages = servedPages();

// Run before the page's scripts: every message from the program's worker,
// with the pixel bytes of its frame that differ from the picture the page
// had, and every animation frame asked for and every canvas upload, in
// window.zelkSeen (reset by zeroing it).
function watchThePage() {
  window.zelkSeen = {messages: [], animationFrames: 0, uploads: 0};
  let picture = null;  // what the worker's frames have made of the screen so far
  const heard = (data) => {
    const m = {kind: data.kind, changedBytes: 0, text: null};
    const f = data;
    if (f.kind === 'frame') {
      const at = f.top * f.width * 4;
      if (!picture) picture = new Uint8Array(f.width * 400 * 4);
      const rows = new Uint8Array(f.rows);
      for (let i = 0; i < rows.length; ++i) {
        if (picture[at + i] !== rows[i]) ++m.changedBytes;
      }
      picture.set(rows, at);
      if (f.text) m.text = f.text.lines.join('\n');
    }
    window.zelkSeen.messages.push(m);
  };
  const RealWorker = window.Worker;
  window.Worker = class extends RealWorker {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', (e) => heard(e.data));
    }
  };
  const ask = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => {
    ++window.zelkSeen.animationFrames;
    return ask(callback);
  };
  const upload = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    ++window.zelkSeen.uploads;
    return upload.apply(this, args);
  };
}

// The frames the page draws `count` frames from now on, counted from the
// moment the one drawn next is drawn up to the moment the last of them is:
// window.zelkSeen from that first frame on (the messages for the frames
// after it), and the frames drawn meanwhile.
function overFrames(page, count) {
  return page.evaluate((count) => new Promise((resolve) => {
    let first = null;
    window.zelkProgram.on('drawn', (frames) => {
      if (first === null) {
        first = frames;
        Object.assign(window.zelkSeen, {messages: [], animationFrames: 0, uploads: 0});
      } else if (frames === first + count) {
        resolve({...window.zelkSeen, frames: frames - first});
        first = Infinity;
      }
    });
  }), count);
}

const clock = /\d:\d\d:\d\d/;

describe('the idle menu on the page', () => {
  test('the page hears only of the clock, once a second, and draws each second once', async () => {
    const page = await openPage(pages.browser, pages.server.url + 'zelkview.html', {beforeLoad: watchThePage});
    await page.keyboard.press('Space');
    // On the menu, its loop idle (a second of nothing but the clock).
    await sleep(2500);
    // Four turns of the second, some 70 DOS ticks.
    const seen = await overFrames(page, 4);
    const told = seen.messages.map((m) => `${m.kind} ${m.changedBytes} bytes ${JSON.stringify(m.text)}`);
    // Every message is a frame that changes the picture and the clock's
    // text: none for a tick that changed nothing.
    for (const m of seen.messages) {
      assert.equal(m.kind, 'frame', `only frames while idle: ${told.join('; ')}`);
      assert.ok(m.changedBytes > 0, `a frame that changes no pixel: ${told.join('; ')}`);
      assert.match(m.text ?? '', clock, `a frame without the clock's new text: ${told.join('; ')}`);
    }
    // A message a second: each one's clock differs from the one before.
    const clocks = seen.messages.map((m) => m.text.match(clock)[0]);
    assert.equal(new Set(clocks).size, clocks.length, `a second told twice: ${clocks.join(', ')}`);
    // Each message drawn once, on one animation frame, with one upload of
    // the canvas's changed rows.
    assert.deepEqual({messages: seen.messages.length, animationFrames: seen.animationFrames, uploads: seen.uploads},
                     {messages: 4, animationFrames: 4, uploads: 4});
    await page.close();
  });

  test("the program's worker wakes twice a second, at the clock's last tick and at its turn", async () => {
    const page = await openPage(pages.browser, pages.server.url + 'zelkview.html');
    await page.keyboard.press('Space');
    await sleep(2500);
    const [worker] = page.workers();
    // In the worker, from the frame it sends next to the fourth after it:
    // the timers that fired (each a wake of the program) and the frames.
    const seen = await worker.evaluate(() => new Promise((resolve) => {
      const counts = {timers: 0, frames: -1};
      const setTimer = self.setTimeout;
      self.setTimeout = (callback, ms) => setTimer(() => {
        if (counts.frames >= 0) ++counts.timers;
        callback();
      }, ms);
      const post = self.postMessage.bind(self);
      self.postMessage = (message, transfer) => {
        post(message, transfer);
        if (message.kind === 'frame' && ++counts.frames === 4) resolve({...counts});
      };
    }));
    // Each second's frame comes from the timer at its turn, after one at its
    // last tick (one timer late past the turn makes the two one); a wake a
    // DOS tick would be some 18 timers a frame.
    assert.ok(seen.timers >= 4 && seen.timers <= 8, `${seen.timers} timers for ${seen.frames} frames`);
    await page.close();
  });
});
