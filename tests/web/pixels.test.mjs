// The browser host draws what the headless host draws. Every example form, as it is and with each
// control hovered, pressed and focused, brought about by real input (DevTools mouse events, the
// page's timers on the test's clock), read back from its canvases and from a screenshot, equals
// `larkspur render` of the same; at two device pixels to the CSS pixel it equals the render at
// 192 dpi. Every style in every state of the gallery equals the gallery's cell. A difference
// names the case and the first pixel.
//
//   node --test tests/web/pixels.test.mjs        (tests/web/browser.mjs: what it needs)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { FORM_LEFT, FORM_TOP, fixtures, root, runNative, startSession } from './browser.mjs';
import { firstDifference, readPng } from './png.mjs';

let session, out;
before(async () => {
  session = await startSession();
  out = fs.mkdtempSync(path.join(os.tmpdir(), 'larkspur-pixels-'));
});
after(async () => {
  await session?.close();
  if (out) fs.rmSync(out, { recursive: true, force: true });
});

// A state brought about as `larkspur render` does (formfile::ApplyState): the focus; the pointer
// to the control's centre, the clock on until a hover tick has seen it; the primary button down;
// without hover, the pointer off the form with the button held, until a tick has seen it leave.
// The clock moves on only for a control that polls (it heard the pointer move), and the primary
// button, once down, stays down for the states that follow, as a user's would.
async function applyState(page, name, state, ratio) {
  const b = await page.evaluate(`(() => {
    const b = form.button(${JSON.stringify(name)});
    const style = b.element.style;
    return { visible: b.visible, enabled: b.get('Enabled'), left: parseFloat(style.left),
             top: parseFloat(style.top), width: parseFloat(style.width), height: parseFloat(style.height) };
  })()`);
  if (!b.visible || !b.enabled) return;
  if (state.focus) await page.evaluate(`form.button(${JSON.stringify(name)}).focus()`);
  if (!state.hover && !state.pressed) return;
  // The centre as the headless host finds it, in device pixels.
  const px = (v) => Math.round(v * ratio);
  const x = (px(b.left) + Math.trunc(px(b.width) / 2)) / ratio + FORM_LEFT;
  const y = (px(b.top) + Math.trunc(px(b.height) / 2)) / ratio + FORM_TOP;
  await page.takeEvents();
  await page.mouse.move(x, y);
  const movedHere = (await page.takeEvents()).some((e) => e.startsWith(`${name}.MouseMove `));
  if (state.hover && movedHere) await page.advance(10);
  if (!state.pressed) return;
  await page.mouse.down('left');
  if (state.hover) return;
  await page.mouse.move(FORM_LEFT - 1 / ratio, FORM_TOP - 1 / ratio);
  if (movedHere) await page.advance(10);
}

function assertSame(name, expected, actual, how) {
  const difference = firstDifference(expected, actual);
  if (difference) assert.fail(`${name}, ${how}: ${difference.text}`);
}

const examples = fs.readdirSync(path.join(root, 'examples')).filter((f) => f.endsWith('.json')).sort();
assert.ok(examples.length > 0, 'no example forms found');

for (const ratio of [1, 2]) {
  describe(`the example forms at device-pixel ratio ${ratio}`, () => {
    let page;
    before(async () => {
      page = await session.page({ clock: true, deviceScaleFactor: ratio });
    });
    after(async () => {
      assert.deepEqual(page.problems(), [], 'the page reported problems');
      await page.close();
    });

    for (const file of examples) {
      const base = path.basename(file, '.json');
      const form = path.join(root, 'examples', file);
      const text = fs.readFileSync(form, 'utf8');
      const controls = JSON.parse(text).controls;
      const cases = [[base, {}, []]];
      // The per-control states once, at the ratio of the screen the examples are made for.
      if (ratio === 1) {
        for (const c of controls) {
          cases.push([`${base}, ${c.name} hovered`, { [c.name]: { hover: true } }, ['--hover', c.name, '--advance', '300'], 300]);
          cases.push([`${base}, ${c.name} pressed`, { [c.name]: { pressed: true } }, ['--press', c.name]]);
          cases.push([`${base}, ${c.name} focused`, { [c.name]: { focus: true } }, ['--focus', c.name]]);
        }
      }
      for (const [name, overrides, flags, advance = 0] of cases) {
        test(name, async () => {
          const png = path.join(out, `${name.replace(/[^A-Za-z0-9]+/g, '-')}-${ratio}.png`);
          runNative(['render', form, '-o', png, '--dpi', String(96 * ratio), ...flags]);
          const expected = readPng(fs.readFileSync(png));
          await page.restPointer();
          await page.openForm(text, `/examples/${file}`);
          for (const c of controls)
            await applyState(page, c.name, { ...(c.state ?? {}), ...(overrides[c.name] ?? {}) }, ratio);
          if (advance) await page.advance(advance);
          assertSame(name, expected, await page.formPicture(), 'read back from the canvases');
          assertSame(name, expected, await page.formScreenshot(), 'on screen');
        });
      }
    }
  });
}

describe('the gallery: every style in every state', () => {
  const { gallery } = fixtures();
  let page;
  before(async () => {
    page = await session.page({ clock: true });
  });
  after(async () => {
    assert.deepEqual(page.problems(), [], 'the page reported problems');
    await page.close();
  });
  for (const c of gallery.cases) {
    test(c.name, async () => {
      await page.restPointer();
      await page.openForm(c.form);
      // The cell's checkerboard behind the form, as the gallery draws it.
      await page.evaluate(`form.element.style.background =
        'url(data:image/png;base64,${gallery.checkerboard}) no-repeat 0 0'`);
      await applyState(page, 'Command1', c.state, 1);
      const expected = readPng(Buffer.from(c.expected, 'base64'));
      // The canvases hold the button alone: composed over the checkerboard as the page shows it.
      assertSame(c.name, expected, await page.formScreenshot(), 'on screen');
    });
  }
});
