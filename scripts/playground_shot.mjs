// A screenshot of the playground in headless Chromium, for the README: the toolbar example, the
// pointer resting on its Save button (hovered), Save's properties listed with Appearance picked
// out, and the events the pointer raised in the log.
//   node scripts/playground_shot.mjs OUT.png      (after scripts/web.sh)
import fs from 'node:fs';

import { startSession, waitFor } from '../tests/web/browser.mjs';

const out = process.argv[2] ?? 'docs/playground.png';
const session = await startSession();
try {
  const page = await session.page({ width: 1180, height: 720, url: '/playground.html?form=examples/toolbar.json&button=Save&property=Appearance' });
  await waitFor(page, 'window.playgroundReady');
  await page.evaluate(`document.getElementById('properties-pane').scrollTop = 0`);
  const [x, y] = await page.evaluate(`(() => {
    const r = larkspurForm.button('Save').element.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  })()`);
  await page.mouse.move(x - 60, y + 80);
  await page.mouse.move(x, y);
  await new Promise((resolve) => setTimeout(resolve, 400));
  fs.writeFileSync(out, await page.screenshot());
  if (page.problems().length) throw new Error(`the playground reported problems: ${JSON.stringify(page.problems())}`);
} finally {
  await session.close();
}
