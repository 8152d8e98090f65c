// The property reference page in a real browser: its index by name is in alphabetical order,
// its index by group holds every property once, and typing in its search box narrows both
// indexes and the page to what holds every word typed.
//
//   LARKSPUR_CLI=build/release/tools/larkspur node --test tests/tools/reference_page.test.mjs
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { launchChromium } from '../web/chromium.mjs';

const cli = process.env.LARKSPUR_CLI;
let browser, page, folder;

before(async () => {
  assert.ok(cli, 'LARKSPUR_CLI names the larkspur program');
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'larkspur-reference-'));
  const file = path.join(folder, 'reference.html');
  execFileSync(cli, ['describe', '--html', file]);
  browser = await launchChromium();
  page = await browser.newPage({ width: 1280, height: 900 });
  await page.navigate(pathToFileURL(file).href);
});
after(async () => {
  await browser?.close();
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

const shownSections = () =>
  page.evaluate(`[...document.querySelectorAll('section.property')].filter(s => !s.hidden)
                   .map(s => s.querySelector('h2').id)`);
const shownLinks = (where) =>
  page.evaluate(`[...document.querySelectorAll('nav ${where} a')].filter(a => !a.hidden)
                   .map(a => a.textContent)`);

async function type(text) {
  await page.evaluate(`(() => { const s = document.getElementById('search'); s.focus(); s.select(); })()`);
  if (text) {
    await page.send('Input.insertText', { text });
  } else {
    await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Backspace', code: 'Backspace',
                                               windowsVirtualKeyCode: 8 });
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Backspace', code: 'Backspace',
                                               windowsVirtualKeyCode: 8 });
  }
}

test('the index by name is alphabetical and the index by group holds each property once', async () => {
  const all = await shownSections();
  assert.ok(all.length >= 49, `${all.length} properties`);
  const names = await shownLinks('.names');
  assert.deepEqual(names, [...all].sort((a, b) => a.toLowerCase().localeCompare(b.toLowerCase())));
  const grouped = await shownLinks('.groups');
  assert.deepEqual([...grouped].sort(), [...all].sort());
  const groups = await page.evaluate(`[...document.querySelectorAll('nav .groups h3')].map(h => h.textContent)`);
  assert.ok(!groups.includes('Other'), `every property has a group: ${groups}`);
  assert.ok(groups.includes('Pictures') && groups.includes('Fading'), `${groups}`);
});

test('the search box narrows the indexes and the page to what holds every word', async () => {
  await type('fade');
  const fading = await shownSections();
  assert.deepEqual([...fading].sort(), ['FadeColorEnd', 'FadeColorStart', 'FadeCycle', 'FadeEvent', 'FadeStep']);
  assert.deepEqual([...(await shownLinks('.names'))].sort(), [...fading].sort());
  const total = (await page.evaluate(`document.querySelectorAll('section.property').length`));
  assert.equal(await page.evaluate(`document.getElementById('found').textContent`), `5 of ${total}`);
  // A group with nothing left to show is hidden with its links.
  assert.equal(await page.evaluate(`[...document.querySelectorAll('nav .groups .group')].filter(g => !g.hidden).length`), 1);

  // Every word must be there: the group's name and the help both count.
  await type('pictures mouse');
  assert.deepEqual(await shownSections(), ['PictureOver']);

  await type('');
  assert.equal((await shownSections()).length, total);
  assert.equal(await page.evaluate(`document.getElementById('found').textContent`), '');
  assert.deepEqual(page.problems(), []);
});
