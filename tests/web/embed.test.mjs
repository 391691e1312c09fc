// The pages as an art archive embeds them, in Chromium and in Firefox ESR
// (focus, Tab and downloads are each browser's own): the viewer in a frame of
// another origin on a long page leaves the page's keys alone until the screen
// is clicked, and Tab moves on from its screen; the generator's form keeps
// Tab but for Shift-Tab and Esc then Tab; the end gives the focus to its
// first link; in a sandboxed frame that may give no download, the answers
// are shown to be copied.
//
//   SITE=build-web/site node --test tests/web/embed.test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {ownBehaviourBrowsers, serve, site, sleep, toTheForm, zelkApp, zelkAppLines} from './harness.mjs';

// The archive's page: a heading, a link, a program's frame, another link, a
// long listing under them.
const archivePage = (src) => `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>An archive</title></head>
<body style="margin:0"><h1>A pack</h1>
<a id="before" href="#before">The pack's page</a><br>
<iframe src="${src}" width="760" height="460" title="The program"></iframe><br>
<a id="after" href="#after">Download the pack</a>
<div style="height:5000px">The pack's listing</div>
</body></html>
`;

const activeId = (where) => where.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);

for (const [name, launch] of ownBehaviourBrowsers()) {
  describe(`embedded, in ${name}`, () => {
    let pages, archive, browser, folder;
    before(async () => {
      folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelk-archive-'));
      pages = await serve(site);
      // Another origin: the other server, under the other name of the loopback.
      for (const program of ['zelkview', 'zelkgen2'])
        fs.writeFileSync(path.join(folder, program + '.html'), archivePage(pages.url + program + '.html'));
      archive = await serve(folder);
      browser = await launch();
    });
    after(async () => {
      await browser?.close();
      pages?.stop();
      archive?.stop();
      fs.rmSync(folder, {recursive: true, force: true});
    });

    // The program's page in a frame on the archive's page, once its first frame is drawn.
    async function embedded(program) {
      const page = await browser.newPage();
      await page.setViewport({width: 1000, height: 700});
      await page.goto(archive.url.replace('127.0.0.1', 'localhost') + program + '.html');
      const frame = await (await page.$('iframe')).contentFrame();
      await frame.waitForFunction(() => window.zelkPage && window.zelkPage.frames > 0, {timeout: 20000});
      return {page, frame};
    }

    test('the viewer in a frame takes the keys only once its screen is clicked; Tab moves on from it', async () => {
      const {page, frame} = await embedded('zelkview');
      await sleep(300);
      const shown = () => frame.evaluate(() => document.getElementById('screen').toDataURL());
      const title = await shown();
      assert.equal(await activeId(frame), 'BODY', 'nothing in the frame has the focus');
      assert.equal(await frame.evaluate(() => document.getElementById('screen').classList.contains('has-keys')), false);

      // Space and PgDn scroll the archive's page, and the viewer stays on its title.
      await page.keyboard.press(' ');
      await page.waitForFunction(() => window.scrollY > 0, {timeout: 5000});
      const afterSpace = await page.evaluate(() => window.scrollY);
      await page.keyboard.press('PageDown');
      await page.waitForFunction((y) => window.scrollY > y, {timeout: 5000}, afterSpace);
      await sleep(500);
      assert.equal(await frame.evaluate(() => window.zelkPage.status), null, 'the viewer runs on');
      assert.equal(await shown(), title, 'the title as it was');

      // A click on the screen gives it the keys: Space goes to the viewer.
      await page.evaluate(() => window.scrollTo(0, 0));
      await (await frame.$('#screen')).click();
      assert.equal(await activeId(frame), 'screen');
      assert.equal(await frame.evaluate(() => document.getElementById('screen').classList.contains('has-keys')), true,
                   'the ring says the screen has the keys');
      await page.keyboard.press(' ');
      await frame.waitForFunction((was) => document.getElementById('screen').toDataURL() !== was, {timeout: 5000},
                                  title);
      assert.equal(await page.evaluate(() => window.scrollY), 0, 'the archive did not scroll');

      // Tab moves on to the pack's button; Shift-Tab comes back.
      await page.keyboard.press('Tab');
      assert.equal(await activeId(frame), 'pack-file', 'Tab reaches Zip...');
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.equal(await activeId(frame), 'screen', 'Shift-Tab comes back to the screen');

      // PgDn is the viewer's now: it leaves, and the focus goes to the link shown.
      await page.keyboard.press('PageDown');
      await frame.waitForFunction(() => window.zelkPage.status !== null, {timeout: 10000});
      assert.equal(await frame.evaluate(() => window.zelkPage.status), 0);
      assert.equal(await frame.evaluate(() => document.activeElement.textContent), 'Run it again');
      assert.equal(await page.evaluate(() => window.scrollY), 0, 'the archive did not scroll');
      await page.close();
    });

    // The generator's frame with each sandbox, on a page of its own origin
    // (whose frame's attributes the page can read) or another's (where it
    // can tell only that there is a sandbox). Where a download cannot come,
    // the page says so and shows the file's text; where it may not, it says
    // that too and offers both; the download comes wherever it is allowed.
    const answers = ['Nyx', 'Ren\u00e9 Tillman', '', '', '', ''];
    const sandboxes = [
      {sandbox: 'allow-scripts allow-same-origin', same: true, line: /^This frame is sandboxed without allow-downloads, so ZELK\.APP cannot be downloaded here/, link: false, comes: false},
      {sandbox: 'allow-scripts allow-same-origin', same: false, line: /^This frame is sandboxed and may not allow downloads \(allow-downloads\)/, link: true, comes: false},
      {sandbox: 'allow-scripts allow-same-origin allow-downloads', same: false, line: /may not allow downloads/, link: true, comes: true},
      {sandbox: 'allow-scripts allow-same-origin allow-downloads', same: true, line: null, link: true, comes: true},
      {sandbox: null, same: false, line: null, link: true, comes: true},
    ];
    for (const frame of sandboxes) {
      const where = `${frame.sandbox ? `sandbox="${frame.sandbox}"` : 'no sandbox'}, ${frame.same ? 'the same' : 'another'} origin`;
      test(`the generator's end in a frame with ${where}: ${frame.comes ? 'the download comes' : 'no download, the answers shown'}`,
           async () => {
        const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'zelk-downloads-'));
        const context = await browser.createBrowserContext({downloadBehavior: {policy: 'allow', downloadPath: downloads}});
        try {
          const page = await context.newPage();
          await page.setViewport({width: 1000, height: 800});
          await page.goto(frame.same ? pages.url + 'index.html' : archive.url.replace('127.0.0.1', 'localhost') + 'zelkgen2.html');
          await page.evaluate((src, sandbox) => {
            const element = document.createElement('iframe');
            Object.assign(element, {src, width: 900, height: 700, title: 'The program'});
            if (sandbox) element.setAttribute('sandbox', sandbox);
            document.body.replaceChildren(element);
          }, pages.url + 'zelkgen2.html', frame.sandbox);
          const program = await (await page.$('iframe')).contentFrame();
          await program.waitForFunction(() => window.zelkPage && window.zelkPage.frames > 0, {timeout: 20000});
          await (await program.$('#screen')).click();
          await toTheForm(program, () => page.keyboard.press(' '));
          for (const answer of answers.slice(0, 2)) {
            await page.keyboard.type(answer);
            await page.keyboard.press('Enter');
          }
          await page.keyboard.down('Control');
          await page.keyboard.press('z');
          await page.keyboard.up('Control');
          await page.keyboard.press('Enter');
          await program.waitForFunction(() => window.zelkPage.status !== null, {timeout: 10000});
          const end = await program.evaluate(() => ({
            lines: [...document.querySelectorAll('#files .file-line')].map((e) => e.textContent),
            text: document.querySelector('#files textarea')?.value ?? null,
            link: !!document.querySelector('#files a[download]'),
            focused: document.activeElement.tagName,
          }));
          if (frame.line) {
            assert.equal(end.lines.length, 1, 'one line');
            assert.match(end.lines[0], frame.line);
            assert.equal(end.text, zelkAppLines(answers), 'the answers as the file holds them');
            // A key that copies them where the page may write to the clipboard: in Chromium a frame of
            // another origin may not unless the archive allows it (allow="clipboard-write").
            const copy = await program.$('#files button');
            assert.equal(!!copy, name === 'Firefox' || frame.same, 'a key to copy the text');
            if (copy) {
              await copy.click();
              await program.waitForFunction(() => document.querySelector('#files [role=status]').textContent !== '');
              assert.equal(await program.$eval('#files [role=status]', (e) => e.textContent), ' Copied.');
              if (name === 'Chromium') {
                await context.overridePermissions(new URL(pages.url).origin, ['clipboard-read']);
                assert.equal(await program.evaluate(() => navigator.clipboard.readText()), zelkAppLines(answers));
              }
            }
          } else {
            assert.deepEqual([end.lines, end.text], [[], null], 'no word of a download that comes');
          }
          assert.equal(end.link, frame.link, 'the download offered');
          assert.equal(end.focused, frame.link ? 'A' : 'TEXTAREA', 'the focus on what the end shows first');
          if (frame.link) {
            await sleep(600);  // the links follow clicks a moment after the end
            await (await program.$('#files a[download]')).click();
            const deadline = Date.now() + (frame.comes ? 10000 : 1500);
            while (!fs.existsSync(path.join(downloads, 'ZELK.APP')) && Date.now() < deadline) await sleep(100);
            if (frame.comes) assert.deepEqual(fs.readFileSync(path.join(downloads, 'ZELK.APP')), zelkApp(answers));
            else assert.deepEqual(fs.readdirSync(downloads), [], 'the browser gave no download');
          }
          await page.close();
        } finally {
          await context.close();
          fs.rmSync(downloads, {recursive: true, force: true});
        }
      });
    }

    test("the generator's Backspace key is drawn at one size in every browser", async () => {
      const page = await browser.newPage();
      await page.setViewport({width: 1000, height: 700});
      await page.goto(pages.url + 'zelkgen2.html');
      const glyph = await page.$eval('[data-key="Backspace"] svg', (svg) => {
        const box = svg.getBoundingClientRect();
        return {width: box.width, height: box.height, font: parseFloat(getComputedStyle(svg).fontSize)};
      });
      // 1.5em by 1em of the keys' 16 px font, whichever fonts the browser has.
      assert.deepEqual(glyph, {width: 24, height: 16, font: 16});
      await page.close();
    });

    test("the generator's form keeps Tab; Esc then Tab, or Shift-Tab, moves on; the end focuses the download",
         async () => {
      const {page, frame} = await embedded('zelkgen2');
      assert.equal(await activeId(frame), 'BODY', 'nothing in the frame has the focus');
      await (await frame.$('#screen')).click();
      assert.equal(await activeId(frame), 'typing', 'a click on the screen gives it the keys');
      await toTheForm(frame, () => page.keyboard.press(' '));
      await page.keyboard.type('a');
      await page.keyboard.press('Tab');
      assert.equal(await activeId(frame), 'typing', "Tab is the form's");
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.equal(await activeId(page), 'before', 'Shift-Tab moves on, back to the archive\'s link');
      await (await frame.$('#screen')).click();
      assert.equal(await activeId(frame), 'typing');
      await page.keyboard.press('Escape');
      await page.keyboard.press('Tab');
      assert.equal(await activeId(page), 'after', 'Esc then Tab moves on to the archive\'s next link');
      await (await frame.$('#screen')).click();
      await page.keyboard.down('Control');
      await page.keyboard.press('z');
      await page.keyboard.up('Control');
      await page.keyboard.press('Enter');
      await frame.waitForFunction(() => window.zelkPage.status !== null, {timeout: 10000});
      assert.match(await frame.evaluate(() => document.activeElement.textContent), /^Download ZELK\.APP/);
      await page.close();
    });
  });
}
