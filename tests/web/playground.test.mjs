// The playground and the example page, used as a user uses them in Chromium: changing
// Appearance, Caption, BackColor and Font through the playground's own controls, and Picture
// from the file dialog, changes the live button to the headless render of the same properties;
// a form file chosen with its pictures opens as `larkspur render` draws it, and the downloaded
// form file renders to what the page shows; playground.html?form=URL reports every event as
// `larkspur play` prints it, in #events and window.larkspurEvents, and draws the form into the
// canvas #form; the log hides hover polls unless asked; ?property=NAME selects the property;
// the example page works; and no page says anything on its console.
//
//   node --test tests/web/playground.test.mjs    (tests/web/browser.mjs: what it needs)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { canvasPixels, native, root, runNative, site, startSession, waitFor } from './browser.mjs';
import { firstDifference, readPng } from './png.mjs';

let session, out;
before(async () => {
  session = await startSession();
  out = fs.mkdtempSync(path.join(os.tmpdir(), 'larkspur-playground-'));
});
after(async () => {
  await session?.close();
  if (out) fs.rmSync(out, { recursive: true, force: true });
});

async function playground(query = '', { clock = false } = {}) {
  const page = await session.page({ width: 1280, height: 900, url: `/playground.html${query}`, clock });
  await waitFor(page, 'window.playgroundReady || document.getElementById("status").classList.contains("error")');
  assert.equal(await page.evaluate('document.getElementById("status").classList.contains("error")'), false,
               await page.evaluate('document.getElementById("status").textContent'));
  return page;
}

// The middle of an element of the page, for the mouse.
const centreOf = (page, selector) => page.evaluate(`(() => {
  const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
  return [r.left + r.width / 2, r.top + r.height / 2];
})()`);

async function click(page, selector) {
  await page.mouse.move(...(await centreOf(page, selector)));
  await page.mouse.down();
  await page.mouse.up();
}

async function key(page, name, code, modifiers = 0) {
  for (const type of ['rawKeyDown', 'keyUp'])
    await page.send('Input.dispatchKeyEvent', { type, key: name, code: name, windowsVirtualKeyCode: code, modifiers });
}

// Chooses files for the file input `selector` as a user does in the browser's file dialog.
async function choose(page, selector, files) {
  const { result } = await page.send('Runtime.evaluate', { expression: `document.querySelector(${JSON.stringify(selector)})` });
  await page.send('DOM.setFileInputFiles', { objectId: result.objectId, files });
}

// A copy of a form file in `folder`, its controls' states left out (they are for `render` and
// `play` to bring about; the page opens the form as it is saved) and `change` made to its
// controls; the pictures beside it. Its path.
function formCopy(folder, name, change = () => {}) {
  const form = JSON.parse(fs.readFileSync(path.join(root, 'examples', name), 'utf8'));
  form.controls = form.controls.map(({ state, ...c }) => c);
  for (const c of form.controls) change(c);
  fs.mkdirSync(folder, { recursive: true });
  fs.cpSync(path.join(root, 'examples/pictures'), path.join(folder, 'pictures'), { recursive: true });
  const file = path.join(folder, name);
  fs.writeFileSync(file, JSON.stringify(form));
  return file;
}

// Clicks "Download form file" and waits for the file in `folder`: its path.
async function download(page, folder) {
  await page.connection.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
  const done = page.connection.waitFor('Browser.downloadProgress', undefined, (p) => p.state === 'completed');
  await click(page, '#download');
  const { filePath } = await done;
  assert.equal(path.dirname(filePath), folder);
  return filePath;
}

// The picture the playground's canvas #form holds.
const formCanvas = (page) => canvasPixels(page, `document.getElementById('form')`);

function render(form, flags = []) {
  const png = path.join(out, `${path.basename(form, '.json')}-${Math.random().toString(36).slice(2)}.png`);
  runNative(['render', form, '-o', png, ...flags]);
  return readPng(fs.readFileSync(png));
}

function assertSame(what, expected, actual) {
  const difference = firstDifference(expected, actual);
  if (difference) assert.fail(`${what}: ${difference.text}`);
}

test('Appearance, Caption and BackColor changed through the playground show on the live button', async () => {
  const page = await playground();
  // Appearance: its list, two steps down with the keyboard (3d -> flat -> XP Standard).
  await click(page, '#property-Appearance select');
  await key(page, 'Escape', 27);
  await key(page, 'ArrowDown', 40);
  await key(page, 'ArrowDown', 40);
  // Caption: typed over.
  await click(page, '#property-Caption input');
  await key(page, 'a', 65, 2);
  await page.send('Input.insertText', { text: 'Apply' });
  // BackColor: a system colour by name, then a colour of its own from the picker.
  await click(page, '#property-BackColor select');
  await key(page, 'Escape', 27);
  await key(page, 'End', 35);
  await page.evaluate(`(() => {
    const picker = document.querySelector('#property-BackColor input[type=color]');
    picker.value = '#80c0ff';
    picker.dispatchEvent(new Event('input', { bubbles: true }));
  })()`);
  await page.mouse.move(1200, 880);  // the pointer off the form
  await waitFor(page, `larkspurForm.button('OK').get('BackColor') === 0xffc080`);
  assert.equal(await page.evaluate(`larkspurForm.button('OK').get('Appearance')`), 2);
  assert.equal(await page.evaluate(`larkspurForm.button('OK').get('Caption')`), 'Apply');

  // The same settings on the headless host, in the same order (a style brings its presets).
  const script = path.join(out, 'settings.play');
  fs.writeFileSync(script, ['set OK Appearance flat', 'set OK Appearance XP Standard', 'set OK Caption Apply',
                            'set OK BackColor 0x80000017', `set OK BackColor ${0xffc080}`, 'snap', ''].join('\n'));
  const frames = path.join(out, 'frames');
  runNative(['play', path.join(root, 'examples/dialog.json'), script, '--frames', frames]);
  const expected = readPng(fs.readFileSync(path.join(frames, 'snap-001.png')));
  assertSame('the live form, read back', expected, await formCanvas(page));

  // The downloaded form file draws the same.
  const folder = path.join(out, 'downloads');
  fs.mkdirSync(folder);
  assertSame('the downloaded form file', expected, render(await download(page, folder)));
  assert.deepEqual(page.problems(), [], 'the playground reported problems');
  await page.close();
});

test('?form=URL reports each event as `larkspur play` prints it and draws the form into #form', async () => {
  const page = await playground('?form=examples/toggles.json');
  const toggles = JSON.parse(fs.readFileSync(path.join(root, 'examples/toggles.json'), 'utf8'));
  assertSame('the form as opened', render(formCopy(path.join(out, 'toggles'), 'toggles.json')), await formCanvas(page));
  const italic = toggles.controls[1];
  const at = await page.evaluate(`(() => { const r = document.querySelector('#live canvas').parentElement.getBoundingClientRect(); return [r.left, r.top]; })()`);
  const x = italic.left + Math.trunc(italic.width / 2), y = italic.top + Math.trunc(italic.height / 2);
  await page.mouse.move(at[0] + x, at[1] + y);
  await page.mouse.down();
  await page.mouse.up();
  await page.mouse.move(1200, 880);
  // The same actions on the headless host.
  const script = path.join(out, 'click.play');
  fs.writeFileSync(script, `move ${x} ${y}\ndown\nup\n`);
  const printed = execFileSync(native, ['play', path.join(root, 'examples/toggles.json'), script], { encoding: 'utf8' })
    .trim().split('\n');
  const strip = (line) => line.replace(/^\{"time":\d+,/, '{');
  const lines = await page.evaluate('window.larkspurEvents.filter((l) => !l.includes(\'"MouseOver"\'))');
  assert.deepEqual(lines.slice(0, printed.length).map(strip), printed.map(strip));
  for (const line of lines) assert.match(line, /^\{"time":\d+,"control":"\w+","event":"\w+","args":\{.*\}\}$/);
  const element = (await page.evaluate('document.getElementById("events").textContent')).trim().split('\n');
  assert.deepEqual(element, await page.evaluate('window.larkspurEvents'));
  assert.equal(await page.evaluate(`larkspurForm.button('Italic').get('ToggleValue')`), true);
  assert.deepEqual(page.problems(), [], 'the playground reported problems');
  await page.close();
});

test('a font set through the playground\'s font editor shows on the live button', async () => {
  const page = await playground();
  const typeOver = async (selector, text) => {
    await click(page, selector);
    await key(page, 'a', 65, 2);
    await page.send('Input.insertText', { text });
    await key(page, 'Enter', 13);
  };
  await typeOver('#property-Font input[aria-label="Font name"]', 'Times New Roman');
  await waitFor(page, `larkspurForm.button('OK').get('Font').name === 'Times New Roman'`);
  await typeOver('#property-Font input[aria-label="Font size"]', '10');
  await waitFor(page, `larkspurForm.button('OK').get('Font').size === 10`);
  await click(page, '#property-Font input[aria-label="Font italic"]');
  await waitFor(page, `larkspurForm.button('OK').get('Font').italic === true`);
  await page.mouse.move(1200, 880);
  const font = await page.evaluate(`larkspurForm.button('OK').get('Font')`);
  assert.deepEqual([font.name, font.size, font.bold, font.italic], ['Times New Roman', 10, false, true]);

  const script = path.join(out, 'font.play');
  fs.writeFileSync(script, `set OK Font ${JSON.stringify(font)}\nsnap\n`);
  const frames = path.join(out, 'font-frames');
  runNative(['play', path.join(root, 'examples/dialog.json'), script, '--frames', frames]);
  assertSame('the live form, read back', readPng(fs.readFileSync(path.join(frames, 'snap-001.png'))),
             await formCanvas(page));
  assert.deepEqual(page.problems(), [], 'the playground reported problems');
  await page.close();
});

test('a form file chosen with its pictures opens, a picture chosen for a property shows, and the download keeps it', async () => {
  const page = await playground();
  const pictures = path.join(root, 'examples/pictures');
  await choose(page, '#open', [path.join(root, 'examples/toolbar.json'),
                               ...fs.readdirSync(pictures).filter((f) => f.endsWith('.png')).map((f) => path.join(pictures, f))]);
  await waitFor(page, `window.larkspurForm?.fileName === 'toolbar.json'`);
  assertSame('the chosen form', render(formCopy(path.join(out, 'chosen'), 'toolbar.json')), await formCanvas(page));

  // The Open button's Picture, from a file chosen in its row.
  await click(page, '#button');
  await key(page, 'Escape', 27);
  await key(page, 'ArrowDown', 40);
  await waitFor(page, `document.getElementById('button').value === 'Open'`);
  await choose(page, '#property-Picture input[type=file]', [path.join(pictures, 'cut.png')]);
  await waitFor(page, `larkspurForm.button('Open').get('Picture')?.base64`);
  const cut = formCopy(path.join(out, 'cut'), 'toolbar.json', (c) => {
    if (c.name === 'Open') c.properties.Picture = 'pictures/cut.png';
  });
  const expected = render(cut);
  assertSame('the chosen picture on the live form', expected, await formCanvas(page));
  // The other pictures stay the files they were, by their paths: the download goes beside them.
  const folder = path.join(out, 'cut-downloads');
  fs.cpSync(pictures, path.join(folder, 'pictures'), { recursive: true });
  assertSame('the downloaded form file', expected, render(await download(page, folder)));
  assert.deepEqual(page.problems(), [], 'the playground reported problems');
  await page.close();
});

test('the event log hides hover polls unless asked, and its filter applies to what it logged', async () => {
  const page = await playground('?form=examples/dialog.json', { clock: true });
  const logged = () => page.evaluate(`[...document.querySelectorAll('#log li')].map((li) =>
    li.textContent.slice(li.querySelector('.time').textContent.length))`);
  const ok = await page.evaluate(`(() => {
    const r = larkspurForm.button('OK').element.getBoundingClientRect();
    return [r.left + 30, r.top + 9];
  })()`);
  await page.mouse.move(...ok);
  await page.advance(50);
  await page.mouse.move(1200, 880);
  await page.advance(10);
  const overs = (await page.evaluate('window.larkspurEvents')).filter((l) => l.includes('"event":"MouseOver"')).length;
  assert.ok(overs > 1, `${overs} MouseOver: the hover poll never ticked again`);
  const move = 'OK.MouseMove Button=0 Shift=0 X=30 Y=9';
  assert.deepEqual(await logged(), [move, 'OK.MouseOver', 'OK.MouseOut'], 'by default');
  await click(page, '#filters input[name=polls]');
  assert.deepEqual(await logged(), [move, ...Array(overs).fill('OK.MouseOver'), 'OK.MouseOut'], 'with the polls');
  await click(page, '#filters input[name=MouseMove]');
  assert.deepEqual(await logged(), [...Array(overs).fill('OK.MouseOver'), 'OK.MouseOut'], 'without MouseMove');
  assert.deepEqual(page.problems(), [], 'the playground reported problems');
  await page.close();
});

test('?property=NAME selects that property of the first button', async () => {
  const page = await playground('?property=CornerRounded');
  assert.equal(await page.evaluate(`document.querySelector('#properties tr.selected').id`), 'property-CornerRounded');
  const names = await page.evaluate(`[...document.querySelectorAll('#properties tbody tr')].map((r) => r.id.slice(9))`);
  const typelib = JSON.parse(fs.readFileSync(path.join(site, 'typelib.json'), 'utf8'));
  assert.deepEqual(names, typelib.properties.map((p) => p.name), 'the properties in the interface order');
  assert.deepEqual(page.problems(), [], 'the playground reported problems');
  await page.close();
});

test('the example page opens its dialog, and its buttons answer', async () => {
  const page = await session.page({ url: '/examples/web/index.html' });
  await waitFor(page, 'document.querySelector("#dialog canvas")');
  const canvas = await page.evaluate(`(() => { const r = document.querySelectorAll('#dialog canvas')[1].getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
  await page.mouse.move(...canvas);
  await page.mouse.down();
  await page.mouse.up();
  await waitFor(page, `document.getElementById('said').textContent === 'Cancel was clicked.'`);
  await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
  await waitFor(page, `document.getElementById('said').textContent === 'OK was clicked.'`);
  assert.deepEqual(page.problems(), [], 'the example page reported problems');
  await page.close();
});

test('the property reference links each property to the playground with it selected', async () => {
  const page = await session.page({ width: 1280, height: 900, url: '/reference.html' });
  const links = await page.evaluate(`[...document.querySelectorAll('section.property')].map((s) =>
    [s.querySelector('h2').id, s.querySelector('p.try a')?.getAttribute('href')])`);
  const typelib = JSON.parse(fs.readFileSync(path.join(site, 'typelib.json'), 'utf8'));
  assert.deepEqual(links, typelib.properties.map((p) => [p.name, `playground.html?property=${p.name}`]));
  await page.evaluate(`document.getElementById('BorderWidth').scrollIntoView()`);
  const loaded = page.connection.waitFor('Page.loadEventFired', page.sessionId);
  await click(page, '#BorderWidth ~ p.try a');
  await loaded;
  await waitFor(page, 'window.playgroundReady');
  assert.equal(await page.evaluate(`document.querySelector('#properties tr.selected').id`), 'property-BorderWidth');
  assert.deepEqual(page.problems(), [], 'the reference page or the playground reported problems');
  await page.close();
});
