// What else of the browser host a page and its user touch, in Chromium: the see-through pixels of
// a shaped button pass the pointer to what lies below; MousePointer chooses the CSS cursor
// (pictures for the icon, the up arrow and MouseIcon, no larger than a browser takes); listeners
// change by-reference arguments and the button acts on them; properties are read and set in the
// form file's spellings, faults said in sentences; a saved form loads to the same text; the form
// follows a change of the screen's resolution; the form's keys work with nothing focused.
//
//   node --test tests/web/host.test.mjs          (tests/web/browser.mjs: what it needs)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { FORM_LEFT, FORM_TOP, root, runNative, startSession } from './browser.mjs';
import { firstDifference, readPng } from './png.mjs';

let session, page, out;
before(async () => {
  session = await startSession();
  page = await session.page({ clock: true });
  out = fs.mkdtempSync(path.join(os.tmpdir(), 'larkspur-host-'));
});
after(async () => {
  // The one fetch that fails on purpose (a picture that is not there) aside.
  const problems = page?.problems().filter((p) => !p.text.includes('/examples/pictures/nothing.png'));
  if (page) assert.deepEqual(problems, [], 'the page reported problems');
  await session?.close();
  if (out) fs.rmSync(out, { recursive: true, force: true });
});

const example = (name) => fs.readFileSync(path.join(root, 'examples', name), 'utf8');
const button = (name) => `form.button(${JSON.stringify(name)})`;

// A form of `controls` ({name, left, top, width, height, properties}) on 200 x 100 pixels.
const formOf = (...controls) => JSON.stringify({
  form: { width: 200, height: 100 },
  controls: controls.map((c) => ({ type: 'Larkspur.Button', width: 120, height: 32, ...c })),
});

async function fresh(text, baseURL) {
  await page.restPointer();
  await page.evaluate('document.activeElement?.blur()');
  await page.openForm(text, baseURL);
  await page.takeEvents();
}

test('the see-through corner of a rounded button passes the pointer to the button below it', async () => {
  await fresh(formOf({ name: 'Below', left: 0, top: 0, width: 40, height: 40 },
                     { name: 'Rounded', left: 10, top: 10, properties: { CornerRounded: 12, BeTransparent: true } }));
  const corner = [FORM_LEFT + 11, FORM_TOP + 11];
  assert.equal(await page.evaluate(`document.elementFromPoint(${corner}).dataset.larkspurSite === ${button('Below')}.element.dataset.larkspurSite`), true);
  await page.mouse.move(...corner);
  await page.mouse.move(FORM_LEFT + 70, FORM_TOP + 26);
  assert.deepEqual(await page.takeEvents(), ['Below.MouseMove 0 0 11 11', 'Rounded.MouseMove 0 0 60 16']);
  // And the picture shows the button below through the corner.
  const picture = await page.formPicture();
  const at = (x, y) => [...picture.rgba.subarray((y * picture.width + x) * 4, (y * picture.width + x) * 4 + 4)];
  const shot = await page.formScreenshot();
  assert.deepEqual(at(11, 11), [...shot.rgba.subarray((11 * shot.width + 11) * 4, (11 * shot.width + 11) * 4 + 4)]);
});

describe('MousePointer chooses the CSS cursor', () => {
  const cursor = () => page.evaluate(`getComputedStyle(${button('OK')}.element).cursor`);
  before(() => fresh(example('dialog.json'), '/examples/dialog.json'));
  const named = [[0, 'auto'], [1, 'default'], [2, 'crosshair'], [3, 'text'], [5, 'move'], [6, 'nesw-resize'],
                 [7, 'ns-resize'], [8, 'nwse-resize'], [9, 'ew-resize'], [11, 'wait'], [12, 'no-drop'],
                 [13, 'progress'], [14, 'help'], [15, 'move'], [16, 'auto'], [99, 'auto']];
  for (const [value, css] of named) {
    test(`${value}: ${css}`, async () => {
      await page.evaluate(`${button('OK')}.set('MousePointer', ${value})`);
      assert.equal(await cursor(), css);
    });
  }
  // The picture's size, read back from its data URL, and the hot spot.
  const pictureCursor = async () => {
    const value = await cursor();
    const match = /^url\("(data:image\/png;base64,[^"]+)"\) (\d+) (\d+), default$/.exec(value);
    assert.ok(match, `a picture cursor, not ${value}`);
    const size = await page.evaluate(`new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve([image.naturalWidth, image.naturalHeight]);
      image.src = ${JSON.stringify(match[1])};
    })`);
    return { size, hot: [Number(match[2]), Number(match[3])] };
  };
  test('4: the icon square, 10: the up arrow, as pictures', async () => {
    await page.evaluate(`${button('OK')}.set('MousePointer', 4)`);
    assert.deepEqual(await pictureCursor(), { size: [16, 16], hot: [8, 8] });
    await page.evaluate(`${button('OK')}.set('MousePointer', 10)`);
    assert.deepEqual(await pictureCursor(), { size: [16, 16], hot: [7, 0] });
  });
  test('99: the MouseIcon picture, a large one scaled to 128 pixels', async () => {
    await page.evaluate(`${button('OK')}.set('MousePointer', 99)`);
    await page.evaluate(`${button('OK')}.set('MouseIcon', 'pictures/open.png')`);
    assert.deepEqual(await pictureCursor(), { size: [16, 16], hot: [0, 0] });
    const large = await page.evaluate(`(() => {
      const c = document.createElement('canvas');
      c.width = 300;
      c.height = 150;
      const g = c.getContext('2d');
      g.fillStyle = '#3070c0';
      g.fillRect(0, 0, 300, 150);
      return c.toDataURL('image/png').split(',')[1];
    })()`);
    await page.evaluate(`${button('OK')}.set('MouseIcon', { base64: ${JSON.stringify(large)} })`);
    assert.deepEqual(await pictureCursor(), { size: [128, 64], hot: [0, 0] });
  });
});

describe('listeners change the by-reference arguments, and the button acts on them', () => {
  before(() => fresh(example('dialog.json'), '/examples/dialog.json'));
  test('a secondary press made primary in MouseDown presses and clicks', async () => {
    await page.evaluate(`${button('OK')}.addEventListener('MouseDown', (e) => { if (e.args.Button === 2) e.args.Button = 1; }, { once: true })`);
    await page.mouse.move(FORM_LEFT + 60, FORM_TOP + 65);
    await page.mouse.down('right');
    await page.mouse.up('right');
    assert.deepEqual(await page.takeEvents(),
                     ['OK.MouseMove 0 0 30 9', 'OK.MouseDown 1 0 30 9', 'OK.MouseUp 2 0 30 9', 'OK.Click']);
  });
  test('a key made Space in KeyDown clicks', async () => {
    await page.evaluate(`${button('OK')}.focus()`);
    await page.evaluate(`${button('OK')}.addEventListener('KeyDown', (e) => { e.args.KeyCode = 32; }, { once: true })`);
    await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'x', code: 'KeyX', windowsVirtualKeyCode: 88 });
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'x', code: 'KeyX', windowsVirtualKeyCode: 88 });
    assert.deepEqual(await page.takeEvents(), ['OK.KeyDown 32 0', 'OK.Click', 'OK.KeyUp 88 0']);
  });
});

test('a pen\'s touch on a button is a click, its barrel button the secondary one', async () => {
  await fresh(example('dialog.json'), '/examples/dialog.json');
  const pen = (type, button, buttons) => page.send('Input.dispatchMouseEvent', {
    type, x: FORM_LEFT + 60, y: FORM_TOP + 65, button, buttons, clickCount: 1, pointerType: 'pen',
  });
  await pen('mouseMoved', 'none', 0);
  await pen('mousePressed', 'left', 1);
  await pen('mouseReleased', 'left', 0);
  await pen('mousePressed', 'right', 2);
  await pen('mouseReleased', 'right', 0);
  assert.deepEqual(await page.takeEvents(), ['OK.MouseMove 0 0 30 9', 'OK.MouseDown 1 0 30 9', 'OK.MouseUp 1 0 30 9',
                                             'OK.Click', 'OK.MouseDown 2 0 30 9', 'OK.MouseUp 2 0 30 9']);
});

describe('properties in the form file\'s spellings', () => {
  before(() => fresh(example('toolbar.json'), '/examples/toolbar.json'));
  const get = (p) => page.evaluate(`${button('Open')}.get(${JSON.stringify(p)})`);
  const set = (p, v) => page.evaluate(`${button('Open')}.set(${JSON.stringify(p)}, ${JSON.stringify(v)})`);
  const cases = [
    ['Appearance', 'XP Office', 3], ['Appearance', 7, 7], ['BackColor', '0x80000012', 0x80000012],
    ['BackColor', '&H000000FF&', 255], ['BackColor', 65280, 65280], ['Caption', 'Op&en', 'Op&en'],
    ['ShowFocus', 'False', false], ['ShowFocus', true, true], ['CornerRounded', 4.5, 4],
    ['Picture', '', ''], ['Picture', null, null], ['Picture', 'pictures/save.png', 'pictures/save.png'],
  ];
  for (const [property, value, read] of cases) {
    test(`${property} set as ${JSON.stringify(value)} reads ${JSON.stringify(read)}`, async () => {
      await set(property, value);
      assert.deepEqual(await get(property), read);
    });
  }
  test('a font keeps the members a value leaves out', async () => {
    await set('Font', { name: 'Tahoma', size: 9 });
    await set('Font', { bold: true });
    const font = await get('Font');
    assert.equal(font.name, 'Tahoma');
    assert.equal(font.size, 9);
    assert.equal(font.bold, true);
  });
  test('an embedded picture reads back embedded', async () => {
    const bytes = fs.readFileSync(path.join(root, 'examples/pictures/cut.png')).toString('base64');
    await set('Picture', { base64: bytes });
    assert.deepEqual(Object.keys(await get('Picture')), ['base64']);
  });
  const faults = [
    [`${button('Open')}.get('Nope')`, /there is no property named "Nope"/],
    [`${button('Open')}.set('hwnd', 1)`, /hwnd is read-only/],
    [`${button('Open')}.set('Appearance', 'Rounded')`, /Appearance: .*Rounded/],
    [`${button('Open')}.set('Picture', 'pictures/nothing.png')`, /cannot fetch the picture "pictures\/nothing.png".*404/],
    [`${button('Open')}.call('Nope')`, /there is no method named "Nope"/],
    [`larkspur.openForm(document.createElement('div'), '{"form": {"width": 0, "height": 10}}')`, /form.width/],
  ];
  for (const [expression, message] of faults) {
    test(`${expression} is refused`, async () => {
      await assert.rejects(page.evaluate(expression), message);
    });
  }
});

test('a saved form loads to the same text', async () => {
  for (const name of fs.readdirSync(path.join(root, 'examples')).filter((f) => f.endsWith('.json'))) {
    await fresh(example(name), `/examples/${name}`);
    const saved = await page.evaluate('form.save()');
    await fresh(saved, `/examples/${name}`);
    assert.equal(await page.evaluate('form.save()'), saved, name);
  }
});

test('a closed form\'s buttons say they are gone', async () => {
  await fresh(example('dialog.json'), '/examples/dialog.json');
  await page.evaluate(`window.ok = ${button('OK')}; form.close()`);
  await assert.rejects(page.evaluate(`ok.get('Caption')`), /the button OK is gone/);
  assert.equal(await page.evaluate(`document.querySelectorAll('#host canvas').length`), 0);
});

test('a form closed by its own button\'s Click goes once the click is through', async () => {
  await fresh(example('dialog.json'), '/examples/dialog.json');
  await page.evaluate(`${button('OK')}.addEventListener('Click', () => form.close())`);
  await page.mouse.move(FORM_LEFT + 60, FORM_TOP + 65);
  await page.mouse.down();
  await page.mouse.up();
  assert.deepEqual(await page.takeEvents(), ['OK.MouseMove 0 0 30 9', 'OK.MouseDown 1 0 30 9', 'OK.MouseUp 1 0 30 9', 'OK.Click']);
  assert.equal(await page.evaluate(`document.querySelectorAll('#host canvas').length`), 0);
  await page.advance(100);  // the host ends the buttons, and no timer of theirs ticks
  await page.mouse.move(FORM_LEFT + 61, FORM_TOP + 65);
  assert.deepEqual(await page.takeEvents(), []);
});

test('the form follows the screen to twice the resolution', async () => {
  const other = await session.page({ clock: true });
  await other.openForm(example('toggles.json'), '/examples/toggles.json');
  await other.send('Emulation.setDeviceMetricsOverride', { width: 800, height: 600, deviceScaleFactor: 2, mobile: false });
  // Headless Chromium gives no media-query event for a ratio DevTools emulates: the pointer
  // coming over the form finds it.
  await other.mouse.move(FORM_LEFT + 5, FORM_TOP + 5);
  assert.equal(await other.evaluate('form.ratio'), 2);
  const png = path.join(out, 'toggles-192.png');
  const stateless = path.join(out, 'toggles.json');
  const toggles = JSON.parse(example('toggles.json'));
  fs.writeFileSync(stateless, JSON.stringify({ ...toggles, controls: toggles.controls.map(({ state, ...c }) => c) }));
  runNative(['render', stateless, '-o', png, '--dpi', '192']);
  const difference = firstDifference(readPng(fs.readFileSync(png)), await other.formPicture());
  assert.equal(difference, null, difference?.text);
  assert.deepEqual(other.problems(), []);
  await other.close();
});

test('with nothing focused, Enter reaches the default button and Alt+C the access key', async () => {
  await fresh(example('dialog.json'), '/examples/dialog.json');
  await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
  // The default button hears Enter as its access key: a key-down, then the click.
  assert.deepEqual(await page.takeEvents(), ['OK.KeyDown 13 0', 'OK.Click']);
  await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'c', code: 'KeyC', windowsVirtualKeyCode: 67, modifiers: 1 });
  assert.deepEqual(await page.takeEvents(), ['Cancel.Click']);
  assert.equal(await page.evaluate(`document.activeElement === ${button('Cancel')}.element`), true);
});
