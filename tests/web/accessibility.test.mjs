// Assistive technology sees each button as the browser's accessibility tree shows it (DevTools'
// Accessibility domain): the role button, the caption without access-key marks as its name, the
// access key as a shortcut, the pressed state of a toggle button, disabled and focusable; and it
// sees every change at once: a toggle by a real click, a disable, a caption set by the program.
//
//   node --test tests/web/accessibility.test.mjs  (tests/web/browser.mjs: what it needs)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { FORM_LEFT, FORM_TOP, root, startSession } from './browser.mjs';

let session, page;
before(async () => {
  session = await startSession();
  page = await session.page();
  await page.send('Accessibility.enable');
});
after(async () => {
  if (page) assert.deepEqual(page.problems(), [], 'the page reported problems');
  await session?.close();
});

// The buttons of the tree by name: role, and the states a button has.
async function buttons() {
  const { nodes } = await page.send('Accessibility.getFullAXTree');
  const found = {};
  for (const node of nodes) {
    if (node.ignored || node.role?.value !== 'button') continue;
    const props = Object.fromEntries((node.properties ?? []).map((p) => [p.name, p.value.value]));
    found[node.name?.value ?? ''] = {
      pressed: props.pressed, disabled: props.disabled ?? false, focusable: props.focusable ?? false,
      keyshortcuts: props.keyshortcuts,
    };
  }
  return found;
}

// The tree catches up with the page between two of its updates: asks until it shows `expected`.
async function expectButtons(expected, what) {
  let last;
  for (let i = 0; i < 50; ++i) {
    last = await buttons();
    try {
      assert.deepEqual(last, expected);
      return;
    } catch {}
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.deepEqual(last, expected, what);
}

const open = (name) => page.openForm(fs.readFileSync(path.join(root, 'examples', name), 'utf8'), `/examples/${name}`);

test('a dialog\'s buttons: names without access-key marks, the access key as a shortcut', async () => {
  await open('dialog.json');
  await expectButtons({
    OK: { pressed: undefined, disabled: false, focusable: true, keyshortcuts: undefined },
    Cancel: { pressed: undefined, disabled: false, focusable: true, keyshortcuts: 'Alt+C' },
  });
});

test('toggle buttons show their pressed state, and a click toggles it', async () => {
  await open('toggles.json');
  const states = (bold, italic) => ({
    Bold: { pressed: bold, disabled: false, focusable: true, keyshortcuts: 'Alt+B' },
    Italic: { pressed: italic, disabled: false, focusable: true, keyshortcuts: 'Alt+I' },
    Underline: { pressed: 'false', disabled: false, focusable: true, keyshortcuts: 'Alt+U' },
  });
  await expectButtons(states('true', 'false'), 'as loaded');
  const italic = JSON.parse(fs.readFileSync(path.join(root, 'examples/toggles.json'), 'utf8')).controls[1];
  await page.mouse.move(FORM_LEFT + italic.left + 10, FORM_TOP + italic.top + 10);
  await page.mouse.down();
  await page.mouse.up();
  await expectButtons(states('true', 'true'), 'after a click on Italic');
});

test('a disabled button is disabled and out of the tab order; a new caption is a new name', async () => {
  await open('dialog.json');
  await page.evaluate(`form.button('OK').set('Enabled', false)`);
  await expectButtons({
    OK: { pressed: undefined, disabled: true, focusable: false, keyshortcuts: undefined },
    Cancel: { pressed: undefined, disabled: false, focusable: true, keyshortcuts: 'Alt+C' },
  }, 'after disabling OK');
  await page.evaluate(`form.button('Cancel').set('Caption', 'Close && &quit')`);
  await expectButtons({
    OK: { pressed: undefined, disabled: true, focusable: false, keyshortcuts: undefined },
    'Close & quit': { pressed: undefined, disabled: false, focusable: true, keyshortcuts: 'Alt+Q' },
  }, 'after a new caption');
});

test('a button that shows only a picture goes by its own name', async () => {
  await open('toolbar.json');
  const names = Object.keys(await buttons()).sort();
  assert.deepEqual(names, ['Copy', 'Cut', 'New', 'Open', 'Paste', 'Save']);
});
