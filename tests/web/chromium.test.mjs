// The DevTools client the browser tests build on: Chromium starts, a canvas gives back exactly
// the pixels put into it (through getImageData and through a screenshot, at one and at two
// device pixels to the CSS pixel), what a page says on its console is reported, and the browser
// is gone once closed.
//
//   node --test tests/web/chromium.test.mjs      (LARKSPUR_CHROMIUM names another browser)
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchChromium } from './chromium.mjs';
import { firstDifference, readPng } from './png.mjs';

let browser;
before(async () => {
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
});

// A page with a canvas of `w` x `h` device pixels shown at `w / scale` x `h / scale` CSS pixels,
// filled with opaque pixels of every kind of colour through putImageData.
const canvasPage = (w, h, scale) => `data:text/html,<!doctype html>
<style>html, body { margin: 0; background: %23fff }</style>
<canvas id="c" width="${w}" height="${h}" style="width: ${w / scale}px; height: ${h / scale}px; display: block"></canvas>
<script>
  const c = document.getElementById('c').getContext('2d');
  const image = c.createImageData(${w}, ${h});
  let seed = 12345;
  for (let i = 0; i < image.data.length; i += 4) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    image.data[i] = seed >>> 24; image.data[i + 1] = (seed >>> 16) & 255; image.data[i + 2] = (seed >>> 8) & 255;
    image.data[i + 3] = 255;
  }
  c.putImageData(image, 0, 0);
  window.expected = Array.from(image.data);
  console.log('drawn');
</script>`;

for (const scale of [1, 2]) {
  test(`a canvas reads back what was put into it at device-pixel ratio ${scale}`, async () => {
    const [w, h] = [64 * scale, 40 * scale];
    const page = await browser.newPage({ width: 200, height: 120, deviceScaleFactor: scale });
    await page.navigate(canvasPage(w, h, scale));
    const same = await page.evaluate(`(() => {
      const data = document.getElementById('c').getContext('2d').getImageData(0, 0, ${w}, ${h}).data;
      return data.every((v, i) => v === window.expected[i]);
    })()`);
    assert.ok(same, 'getImageData gave other pixels than putImageData put');

    const shot = readPng(await page.screenshot({ x: 0, y: 0, width: w / scale, height: h / scale }));
    const expected = { width: w, height: h, rgba: Buffer.from(await page.evaluate('window.expected')) };
    const difference = firstDifference(expected, shot);
    assert.equal(difference, null, `the screenshot: ${difference?.text}`);
    assert.deepEqual(page.log.map((e) => e.text), ['drawn']);
    assert.deepEqual(page.problems(), []);
    await page.close();
  });
}

test('errors, warnings and exceptions of a page are reported', async () => {
  const page = await browser.newPage();
  await page.navigate(`data:text/html,<script>console.warn('careful'); console.error('broken');
    setTimeout(() => { throw new Error('thrown'); });</script>`);
  await page.evaluate('new Promise((resolve) => setTimeout(resolve, 50))');
  const problems = page.problems().map((e) => `${e.kind}: ${e.text}`);
  assert.ok(problems.includes('console.warning: careful'), problems.join('\n'));
  assert.ok(problems.includes('console.error: broken'), problems.join('\n'));
  assert.ok(problems.some((p) => p.startsWith('exception: Error: thrown')), problems.join('\n'));
  await assert.rejects(page.evaluate('undefinedName'), /undefinedName is not defined/);
  await page.close();
});

test('a browser that cannot start says why', async () => {
  await assert.rejects(launchChromium({ executable: '/bin/false' }), /ended before it answered \(exit 1\)/);
  await assert.rejects(launchChromium({ executable: '/nonexistent/chromium' }), /cannot start .*ENOENT/);
});

test('the browser is ended by its process id', async () => {
  const other = await launchChromium();
  const pid = other.pid;
  assert.doesNotThrow(() => process.kill(pid, 0));
  await other.close();
  assert.throws(() => process.kill(pid, 0), { code: 'ESRCH' });
});
