// The viewer page given a pack's zip: linked as zelkview.html?pack=URL from
// beside the page, dropped on the page (a DataTransfer built here), picked
// with the button. After Space and Enter the canvas is, pixel for pixel, what
// `zelkview PACK.zip --script` snaps of the same zip; a zip that does not
// open (one cut short anywhere in its end record among them), one too large,
// a link to nothing, to no web address, to a server that says nothing or one
// that sends a byte now and then are told on the page and leave the pack
// shown before; the viewer starts at once on the demo pack whatever the
// linked pack's server does. A name shows what would turn its direction.
//
//   SITE=build-web/site ZELKVIEW=build/view/zelkview node --test tests/web/
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {after, before, describe, test} from 'node:test';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

import {differingPixels, launchFirefox, openPage, packFolder, servedPages, site, sleep, snaps, viewer, webBuild} from './harness.mjs';

const kMaxBytes = 64 * 1024 * 1024;  // what the page takes at most

// The site with packs beside its pages, as an archive serves them: another
// pack (the demo's LU-01.ANS as its ka-01.ans, lower-case in the one folder
// at its top, as packs are zipped), one whose only KA-01.ANS climbs out of
// its folder, a file that is no zip, and one past the page's limit (sparse:
// it costs no disk).
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelk-packs-site-'));
for (const name of fs.readdirSync(site)) fs.copyFileSync(path.join(site, name), path.join(folder, name));
execFileSync('python3', ['-c', `
import sys, zipfile
folder, pack = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(folder + '/other.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.write(pack + '/LU-01.ANS', 'zelk1995/ka-01.ans')
with zipfile.ZipFile(folder + '/climbs.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    art = open(pack + '/LU-01.ANS', 'rb').read()
    for name in ['../KA-01.ANS', '/KA-01.ANS', 'C:KA-01.ANS', 'zelk/../../KA-01.ANS']:
        z.writestr(zipfile.ZipInfo(name), art)  # as named: ZipFile.write would tidy the name
open(folder + '/bad.zip', 'wb').write(b'PK not a zip at all')
whole = open(folder + '/other.zip', 'rb').read()
for n in range(1, 23):
    open(folder + '/cut%d.zip' % n, 'wb').write(whole[:-n])  # cut in its end record, or just before it
`, folder, packFolder]);
fs.truncateSync(fs.openSync(path.join(folder, 'huge.zip'), 'w'), kMaxBytes + 1);
after(() => fs.rmSync(folder, {recursive: true, force: true}));

const pages = servedPages(() => folder);

const showPiece = ['key Space', 'wait 0.5', 'key Enter', 'wait 5', 'snap piece'];
let piece;  // the first slot's piece on each pack, as the native viewer shows it
before(() => {
  piece = {
    other: snaps(viewer, folder, showPiece, ['other.zip']).piece,
    climbs: snaps(viewer, folder, showPiece, ['climbs.zip']).piece,
    demo: snaps(viewer, packFolder, showPiece).piece,
  };
});

const open = (query, options) => openPage(pages.browser, pages.server.url + 'zelkview.html' + query, options);

const packLine = (page) => page.$eval('#pack-name', (e) => e.textContent);
async function waitForPackLine(page, text) {
  await page.waitForFunction((want) => document.getElementById('pack-name').textContent === want,
                             {timeout: 20000}, text).catch(async () => assert.equal(await packLine(page), text));
}

// Space, Enter: the first slot's piece, compared with `want`.
async function pieceIs(page, want) {
  await page.keyboard.press(' ');  // Space, by the name both browsers' drivers know
  await sleep(300);
  await page.keyboard.press('Enter');
  assert.equal(await differingPixels(page, want, {seconds: 10}), 0, 'the piece and its prompt');
}

// Drops the file `name` of the served folder on the canvas, as a file
// manager would, under that name or as `as`; or `size` zero bytes.
async function dropFile(page, name, {size, as = name} = {}) {
  const bytes = size === undefined ? fs.readFileSync(path.join(folder, name)).toString('base64') : null;
  await page.evaluate((base64, fileName, length) => {
    const data = base64 === null ? new Uint8Array(length) : Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([data], fileName, {type: 'application/zip'}));
    const canvas = document.getElementById('screen');
    for (const type of ['dragenter', 'dragover', 'drop'])
      canvas.dispatchEvent(new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, bytes, as, size);
}

// A server of the test's own that sends `body` (with the headers that let
// the page read it) in `parts` slices, one every `everyMs`, and then ends
// it; `done` once the last byte is sent. The page is on another port, so
// it is another origin.
async function tricklingServer(body, {parts, everyMs}) {
  const server = {done: false, sockets: new Set()};
  server.http = http.createServer((request, response) => {
    response.writeHead(200, {'Content-Type': 'application/zip', 'Content-Length': body.length,
                             'Access-Control-Allow-Origin': '*'});
    const size = Math.ceil(body.length / parts);
    let at = 0;
    const timer = setInterval(() => {
      response.write(body.subarray(at, at + size));
      at += size;
      if (at < body.length) return;
      clearInterval(timer);
      server.done = true;
      response.end();
    }, everyMs);
    response.on('close', () => clearInterval(timer));
  });
  server.http.on('connection', (socket) => server.sockets.add(socket));
  await new Promise((resolve) => server.http.listen(0, '127.0.0.1', resolve));
  server.url = `http://127.0.0.1:${server.http.address().port}/trickle.zip`;
  server.close = () => {
    server.sockets.forEach((socket) => socket.destroy());
    server.http.close();
  };
  return server;
}

const focused = (page) => page.evaluate(() => document.activeElement.id);

// A linked pack that comes a quarter a second never holds back the viewer,
// in `browser`: the demo pack runs at once, the linked one is taken once
// whole. (How a page's first frame waits is each browser's own.)
async function trickledPackTaken(browser) {
  const server = await tricklingServer(fs.readFileSync(path.join(folder, 'other.zip')), {parts: 4, everyMs: 1000});
  try {
    const page = await openPage(browser, pages.server.url + 'zelkview.html?pack=' + encodeURIComponent(server.url));
    assert.equal(server.done, false, 'the viewer ran before the pack had come');
    const started = await page.evaluate(() => window.zelkPage.firstFrameMs);
    console.log(`# first frame ${Math.round(started)} ms after the page started loading`);
    assert.match(await packLine(page), /^Loading trickle\.zip …; the demo pack meanwhile$/);
    await waitForPackLine(page, 'The pack: trickle.zip');
    await pieceIs(page, piece.other);
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    server.close();
  }
}

// Firefox picks its build by itself: it runs once, with the first pass.
if (webBuild === 'jspi') {
  describe('the viewer page with a linked pack, in Firefox', () => {
    let firefox;
    before(async () => {
      firefox = await launchFirefox();
    });
    after(async () => {
      await firefox?.close();
    });
    test('a linked pack\'s server that trickles: the demo pack at once, the pack taken once whole',
         () => trickledPackTaken(firefox));
  });
}

describe('the viewer page with a pack', () => {
  test('a pack linked through a script is named by its answer, else by &name=', async () => {
    // An archive's script on another origin, letting the page read the zip
    // and its Content-Disposition.
    const zip = fs.readFileSync(path.join(folder, 'other.zip'));
    const dispositions = {'1': 'attachment; filename="zelk1295.zip"',
                          '2': "attachment; filename=\"x.zip\"; filename*=UTF-8''%C3%A9t%C3%A9%201995.zip",
                          '3': 'attachment; filename="../../etc/evil.zip"', '4': null};
    const script = http.createServer((request, response) => {
      const id = new URL(request.url, 'http://x').searchParams.get('id');
      const headers = {'Content-Type': 'application/zip', 'Access-Control-Allow-Origin': '*',
                       'Access-Control-Expose-Headers': 'Content-Disposition'};
      if (dispositions[id]) headers['Content-Disposition'] = dispositions[id];
      response.writeHead(200, headers).end(zip);
    });
    await new Promise((resolve) => script.listen(0, '127.0.0.1', resolve));
    const at = `http://127.0.0.1:${script.address().port}/getfile.php`;
    try {
      for (const [query, line] of [[`?pack=${encodeURIComponent(at + '?id=1')}`, 'The pack: zelk1295.zip'],
                                   [`?pack=${encodeURIComponent(at + '?id=2')}&name=given.zip`, 'The pack: \u00e9t\u00e9 1995.zip'],
                                   [`?pack=${encodeURIComponent(at + '?id=3')}`, 'The pack: evil.zip'],
                                   [`?pack=${encodeURIComponent(at + '?id=4')}&name=given.zip`, 'The pack: given.zip'],
                                   [`?pack=${encodeURIComponent(at + '?id=4')}`, 'The pack: getfile.php']]) {
        const page = await open(query);
        await waitForPackLine(page, line);
        await pieceIs(page, piece.other);
        await page.close();
      }
    } finally {
      script.close();
    }
  });

  test('?pack= a zip beside the page shows its piece', async () => {
    const page = await open('?pack=other.zip');
    await waitForPackLine(page, 'The pack: other.zip');
    await pieceIs(page, piece.other);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a zip dropped on the page shows its piece; the keys stay the program\'s', async () => {
    const page = await open('');
    assert.equal(await packLine(page), 'The demo pack');
    await dropFile(page, 'other.zip');
    await waitForPackLine(page, 'The pack: other.zip');
    assert.equal(await focused(page), 'screen');
    await pieceIs(page, piece.other);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a zip picked with the Zip key, tapped on a phone on its side, shows its piece', async () => {
    const page = await pages.browser.newPage();
    await page.setViewport({width: 844, height: 390, isMobile: true, hasTouch: true});
    await page.goto(pages.server.url + 'zelkview.html');
    await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 10000});
    const [chooser] = await Promise.all([page.waitForFileChooser({timeout: 5000}), page.tap('#pack-open')]);
    await chooser.accept([path.join(folder, 'other.zip')]);
    await waitForPackLine(page, 'The pack: other.zip');
    assert.equal(await focused(page), 'screen');
    await pieceIs(page, piece.other);
    await page.close();
  });

  test('entries that climb out of the zip are not found, on the page as in the terminal', async () => {
    const page = await open('');
    await dropFile(page, 'climbs.zip');
    await waitForPackLine(page, 'The pack: climbs.zip');
    await pieceIs(page, piece.climbs);
    await page.close();
  });

  test('a dropped file that is no zip, or is too large, is told; the pack shown before stays until another is taken', async () => {
    const page = await open('');
    await dropFile(page, 'bad.zip');
    await waitForPackLine(page, 'bad.zip: not a zip archive; the demo pack stays');
    await dropFile(page, 'other.zip');
    await waitForPackLine(page, 'The pack: other.zip');
    await dropFile(page, 'big.zip', {size: kMaxBytes + 1});
    await waitForPackLine(page, 'big.zip: larger than 64 MB; other.zip stays');
    await dropFile(page, 'bad.zip');
    await waitForPackLine(page, 'bad.zip: not a zip archive; other.zip stays');
    await pieceIs(page, piece.other);
    // Another pack in its place (the one before let go): back at the menu,
    // Enter on the same slot shows the new pack's piece.
    await page.keyboard.press('Enter');
    await dropFile(page, 'climbs.zip');
    await waitForPackLine(page, 'The pack: climbs.zip');
    await sleep(300);
    await page.keyboard.press('Enter');
    assert.equal(await differingPixels(page, piece.climbs, {seconds: 10}), 0, 'the new pack\'s piece');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a link to no pack is told and the demo pack runs', async () => {
    // A server that takes the connection and never answers.
    const held = [];
    const quiet = net.createServer((socket) => held.push(socket));
    await new Promise((resolve) => quiet.listen(0, '127.0.0.1', resolve));
    const silent = `http://127.0.0.1:${quiet.address().port}/silent.zip`;
    const dataLink = 'data:application/zip;base64,UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA==';  // an empty zip, shortened
    for (const [link, says] of [
      ['missing.zip', 'missing.zip: the server answered 404 File not found; the demo pack stays'],
      ['huge.zip', 'huge.zip: larger than 64 MB; the demo pack stays'],
      ['bad.zip', 'bad.zip: not a zip archive; the demo pack stays'],
      ['javascript:alert(1)', 'javascript:alert(1): not a web address; the demo pack stays'],
      [dataLink, dataLink.slice(0, 39) + '\u2026: not a web address; the demo pack stays'],
      [silent, 'silent.zip: its server stopped answering; the demo pack stays'],
    ]) {
      const page = await pages.browser.newPage();
      await page.evaluateOnNewDocument(() => { window.zelkPackStallMs = 1000; });
      await page.goto(pages.server.url + 'zelkview.html?pack=' + encodeURIComponent(link));
      await page.waitForFunction(() => window.zelkPage.frames > 0, {timeout: 10000});
      await waitForPackLine(page, says);
      await pieceIs(page, piece.demo);
      await page.close();
    }
    held.forEach((socket) => socket.destroy());
    quiet.close();
  });
  test('a zip cut anywhere in its last 22 bytes is told as cut short and the demo pack stays', async () => {
    const page = await open('?pack=cut18.zip');
    await waitForPackLine(page, 'cut18.zip: a zip archive cut short; the demo pack stays');
    for (let n = 1; n <= 22; ++n) {
      await dropFile(page, `cut${n}.zip`);
      await waitForPackLine(page, `cut${n}.zip: a zip archive cut short; the demo pack stays`);
    }
    await pieceIs(page, piece.demo);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a name with a right-to-left override shows it, not the name it fakes', async () => {
    const page = await open('');
    await dropFile(page, 'other.zip', {as: 'evil\u202Epiz.exe'});
    await waitForPackLine(page, 'The pack: evil[U+202E]piz.exe');
    await dropFile(page, 'bad.zip', {as: 'a\u2066b\u200fc\u0007.zip'});
    await waitForPackLine(page, 'a[U+2066]b[U+200F]c[U+0007].zip: not a zip archive; evil[U+202E]piz.exe stays');
    await page.close();
  });

  test('a linked pack\'s server that trickles: the demo pack at once, the pack taken once whole',
       () => trickledPackTaken(pages.browser));

  test('a linked pack\'s server that sends a byte now and then: the demo pack runs, the pack refused at its bound', async () => {
    const body = fs.readFileSync(path.join(folder, 'other.zip'));
    const server = await tricklingServer(body, {parts: body.length, everyMs: 300});
    const page = await open('?pack=' + encodeURIComponent(server.url), {
      beforeLoad: () => { window.zelkPackWholeMs = 6000; },
    });
    await pieceIs(page, piece.demo);
    await page.keyboard.press('Space');
    await waitForPackLine(page, 'trickle.zip: it did not come whole within 6 s; the demo pack stays');
    assert.equal(server.done, false);
    await page.keyboard.press('Enter');
    assert.equal(await differingPixels(page, piece.demo, {seconds: 10}), 0, 'the demo pack\'s piece still');
    assert.deepEqual(page.errors, []);
    await page.close();
    server.close();
  });
});
