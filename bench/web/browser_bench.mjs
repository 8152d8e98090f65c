// Figures of the browser host, measured in headless Chromium on this machine, beside the native
// headless host in the same run: the size of what a page loads, the time from navigation to the
// first frame of the dialog example, and a repaint of a 120 x 32 XP Standard button.
//
//   taskset -c 2,3 node bench/web/browser_bench.mjs   (after scripts/web.sh and the Release build)
//
// Pinned to two processors, as on a shared machine it should be. Times are medians. The repaint is Refresh called from the page, which redraws the button and
// puts the new pixels into its canvas; the native figure is larkspur_bench's
// Redraw/XPStandard/120x32/released, the same button, picture and caption, measured in turns with
// the browser in the same run.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

import { launchChromium } from '../../tests/web/chromium.mjs';
import { root, site } from '../../tests/web/browser.mjs';
import { serve } from '../../tests/web/serve.mjs';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const firstFrame = `<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,">
<div id="dialog"></div>
<script type="module">
  import { openFormURL } from '/larkspur.mjs';
  await openFormURL(document.getElementById('dialog'), '/examples/dialog.json');
  requestAnimationFrame(() => { window.firstFrame = performance.now(); });
</script>`;

const repaint = `<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,">
<div id="host"></div>
<script type="module">
  import { openForm } from '/larkspur.mjs';
  const form = await openForm(document.getElementById('host'), JSON.stringify({
    form: { width: 120, height: 32 },
    controls: [{ type: 'Larkspur.Button', name: 'Command1', width: 120, height: 32,
                 properties: { Appearance: 'XP Standard', Caption: '&Open' } }],
  }));
  // The benchmark's picture: green with every 17th pixel in the mask colour.
  const c = document.createElement('canvas');
  c.width = c.height = 16;
  const g = c.getContext('2d');
  const image = g.createImageData(16, 16);
  for (let i = 0; i < 256; ++i) image.data.set(i % 17 === 0 ? [0, 255, 255, 255] : [60, 180, 90, 255], i * 4);
  g.putImageData(image, 0, 0);
  const png = await new Promise((resolve) => c.toBlob(resolve, 'image/png'));
  const button = form.button('Command1');
  for (const p of ['Picture', 'PictureOver', 'PictureFocus']) await button.set(p, png);
  window.measure = (batches, calls) => {
    for (let i = 0; i < 500; ++i) button.call('Refresh');
    const times = [];
    for (let b = 0; b < batches; ++b) {
      const start = performance.now();
      for (let i = 0; i < calls; ++i) button.call('Refresh');
      times.push((performance.now() - start) * 1e6 / calls);
    }
    return times;
  };
  window.ready = true;
</script>`;

async function waitFor(page, expression) {
  for (let i = 0; i < 1000; ++i) {
    if (await page.evaluate(`Boolean(${expression})`)) return;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  throw new Error(`the page never came to ${expression}`);
}

const size = (files) => files.reduce((sum, f) => {
  const bytes = fs.readFileSync(path.join(site, f));
  return { raw: sum.raw + bytes.length, gzip: sum.gzip + gzipSync(bytes, { level: 9 }).length };
}, { raw: 0, gzip: 0 });

const loaded = size(['larkspur-core.wasm', 'larkspur-core.mjs', 'larkspur.mjs']);
console.log(`what a page loads: larkspur-core.wasm, larkspur-core.mjs and larkspur.mjs, ` +
            `${loaded.raw} bytes, ${loaded.gzip} gzipped (goal: at most 1.5 MB gzipped)`);
const font = size(['fonts/LiberationSans-Regular.ttf']);
console.log(`and the dialog's one font, LiberationSans-Regular.ttf: ${font.raw} bytes, ${font.gzip} gzipped`);

const server = await serve(site, { extra: {
  '/first-frame.html': { type: 'text/html; charset=utf-8', body: firstFrame },
  '/repaint.html': { type: 'text/html; charset=utf-8', body: repaint },
} });
try {
  // The first frame: each run in a browser of its own, as a first visit; then again in one
  // browser, as a page opened again.
  const cold = [], warm = [];
  for (let run = 0; run < 7; ++run) {
    const browser = await launchChromium();
    try {
      for (const into of [cold, warm, warm]) {
        const page = await browser.newPage({ width: 400, height: 300 });
        await page.navigate(`${server.url}/first-frame.html`);
        await waitFor(page, 'window.firstFrame');
        into.push(await page.evaluate('window.firstFrame'));
        await page.close();
      }
    } finally {
      await browser.close();
    }
  }
  console.log(`navigation to the first frame of the dialog example: median ${median(cold).toFixed(1)} ms ` +
              `in a new browser, ${median(warm).toFixed(1)} ms opened again (goal: at most 300 ms)`);

  // The repaint, in turns with the native figure, so both see the same machine: each round a
  // median of the browser's batches, then of larkspur_bench's repetitions, and their ratio.
  const bench = path.join(root, 'build/release/bench/larkspur_bench');
  const nativeRepaint = () => {
    const json = JSON.parse(execFileSync(bench, [
      '--benchmark_filter=^Redraw/XPStandard/120x32/released$', '--benchmark_repetitions=5',
      '--benchmark_report_aggregates_only=true', '--benchmark_format=json'], { encoding: 'utf8' }));
    return json.benchmarks.find((b) => b.aggregate_name === 'median').real_time;
  };
  const browser = await launchChromium();
  const rounds = [];
  try {
    const page = await browser.newPage({ width: 400, height: 300 });
    await page.navigate(`${server.url}/repaint.html`);
    await waitFor(page, 'window.ready');
    for (let round = 0; round < 7; ++round) {
      const browserNs = median(await page.evaluate('window.measure(9, 2000)'));
      const nativeNs = nativeRepaint();
      rounds.push({ browserNs, nativeNs, ratio: browserNs / nativeNs });
    }
  } finally {
    await browser.close();
  }
  const of = (key) => median(rounds.map((r) => r[key]));
  const ratios = rounds.map((r) => r.ratio).sort((a, b) => a - b);
  console.log(`a 120 x 32 XP Standard repaint, median of ${rounds.length} rounds in turns: ` +
              `${of('browserNs').toFixed(0)} ns in the browser (Refresh, canvas included), ` +
              `${of('nativeNs').toFixed(0)} ns native headless: ${of('ratio').toFixed(2)}x ` +
              `(rounds ${ratios[0].toFixed(2)}x to ${ratios[ratios.length - 1].toFixed(2)}x; goal: at most 3x)`);
} finally {
  await server.close();
}
