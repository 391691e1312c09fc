// The pages as a screen reader has them, through Chromium's accessibility
// tree (puppeteer's snapshot): the screen's rows as Unicode text, the menu's
// 26 entries and the selected one, said politely as the marker moves; the
// form's question and the answer typed so far; the clock's second in the
// tree but never said.
//
//   SITE=build-web/site node --test tests/web/reader.test.mjs
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {openPage, servedPages, toTheForm} from './harness.mjs';

const pages = servedPages();
const open = (name, options) => openPage(pages.browser, pages.server.url + name, options);

// Every node's name and role in the tree, depth first.
function nodes(tree, out = []) {
  if (!tree) return out;
  out.push({role: tree.role, name: tree.name || ''});
  for (const child of tree.children || []) nodes(child, out);
  return out;
}
const snapshot = async (page) => nodes(await page.accessibility.snapshot({interestingOnly: false}));
// The live region as the tree has it: its role, whether it is polite, the
// text in it.
async function liveRegion(page) {
  const tree = await page.accessibility.snapshot({root: await page.$('#said'), interestingOnly: false});
  return {role: tree.role, text: nodes(tree).filter((n) => n.role === 'StaticText').map((n) => n.name).join('')};
}
// The polite live region's words, once they are `text`.
const said = (page, text) =>
  page.waitForFunction((t) => document.getElementById('said').textContent === t, {timeout: 5000}, text);

// The demo pack's 26 pieces in the menu's order.
const pieces = [
  ...Array.from({length: 15}, (_, i) => `KA-${String(i + 1).padStart(2, '0')}.ANS`),
  ...Array.from({length: 6}, (_, i) => `LU-0${i + 1}.ANS`),
  'MO-01.ANS', 'MO-02.ANS', 'MO-03.ANS', 'NE-01.ANS', 'NE-02.ANS',
];

describe('a screen reader', () => {
  test("on the viewer's menu: the 26 entries, the selected one, the next after Down, the clock unsaid", async () => {
    const page = await open('zelkview.html');
    let tree = await snapshot(page);
    assert.ok(tree.some((n) => n.name.includes('Press ENTER To Continue')), "the title's prompt is in the tree");
    await page.keyboard.press('Space');
    await said(page, 'KA-01.ANS karst, 1 of 26');
    tree = await snapshot(page);
    const text = tree.map((n) => n.name).join('\n');
    for (const piece of pieces) assert.ok(text.includes('\u25a0 ' + piece), `${piece} with its marker`);
    assert.deepEqual(await liveRegion(page), {role: 'status', text: 'KA-01.ANS karst, 1 of 26'}, 'the selected entry');

    await page.keyboard.press('ArrowDown');
    await said(page, 'KA-02.ANS karst, 2 of 26');
    assert.deepEqual(await liveRegion(page), {role: 'status', text: 'KA-02.ANS karst, 2 of 26'}, 'the new entry');

    // The clock runs in the tree's first row, and the live region stays.
    const clock = () => page.$eval('#screen-text div', (row) => row.textContent);
    const before = await clock();
    assert.match(before, /\d:\d\d:\d\d/);
    await page.waitForFunction((was) => document.querySelector('#screen-text div').textContent !== was,
                               {timeout: 3000}, before);
    assert.equal(await page.$eval('#said', (e) => e.textContent), 'KA-02.ANS karst, 2 of 26', 'the clock unsaid');
    await page.close();
  });

  test("on the generator's form: the question, the answer as typed, the next question after Enter", async () => {
    const page = await open('zelkgen2.html');
    await toTheForm(page, () => page.keyboard.press('Space'));
    await said(page, 'Handle:');
    await page.keyboard.type('Nyx');
    await said(page, 'Nyx');
    const tree = await snapshot(page);
    assert.ok(tree.some((n) => n.name.includes('Handle:')), 'the question is in the tree');
    assert.ok(tree.some((n) => /\bNyx\u2261/.test(n.name)), 'the answer typed over its box');
    assert.deepEqual(await liveRegion(page), {role: 'status', text: 'Nyx'}, 'the answer said');
    await page.keyboard.press('Enter');
    await said(page, 'Real Name:');
    await page.close();
  });
});
