// What the browser tests share: the web build served over HTTP, headless Chromium, a page that
// has loaded larkspur.mjs, a clock of the test's own for the page's timers, the headless host's
// pictures and scripts (build/release's programs), and reading a form back from its canvases.
//
//   const session = await startSession();
//   const page = await session.page({ clock: true });
//   await page.openForm(text, 'examples/dialog.json');   // window.form in the page
//   await page.advance(10);                               // the page's timers, 10 ms on
//   const picture = await page.formPicture();              // {width, height, rgba}
//   await session.close();
//
// LARKSPUR_WEB_SITE names the web build's folder (build/web), LARKSPUR_NATIVE the native program
// (build/release/tools/larkspur), LARKSPUR_WEB_FIXTURES the headless host's fixtures
// (larkspur_web_fixtures' output).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchChromium } from './chromium.mjs';
import { readPng } from './png.mjs';
import { serve } from './serve.mjs';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = path.resolve(process.env.LARKSPUR_WEB_SITE ?? path.join(root, 'build/web'));
export const native = path.resolve(process.env.LARKSPUR_NATIVE ?? path.join(root, 'build/release/tools/larkspur'));

// Where the form stands in the test page, in CSS pixels.
export const FORM_LEFT = 20;
export const FORM_TOP = 20;

const testPage = `<!doctype html>
<meta charset="utf-8">
<title>larkspur test</title>
<link rel="icon" href="data:,">
<style>html, body { margin: 0; background: #fff }</style>
<div id="host" style="position: absolute; left: ${FORM_LEFT}px; top: ${FORM_TOP}px"></div>
<script type="module">
  import * as larkspur from '/larkspur.mjs';
  window.larkspur = larkspur;
  window.events = [];
  larkspur.load().then(() => { window.ready = true; }, (e) => { window.failed = String(e); });
</script>`;

// The page's timers and clock (setTimeout, clearTimeout, performance.now) on the test's own
// clock, which stands still until the test moves it on: window.larkspurClock.advance(ms) runs
// every timeout due by then in time order (ties in the order they were set).
const clockScript = `(() => {
  let now = 0, next = 1;
  const timers = new Map();
  performance.now = () => now;
  window.setTimeout = (f, ms = 0, ...args) => {
    const id = next++;
    timers.set(id, { at: now + Math.max(0, Math.trunc(Number(ms) || 0)), f, args });
    return id;
  };
  window.clearTimeout = (id) => { timers.delete(id); };
  window.larkspurClock = {
    advance(ms) {
      const end = now + ms;
      for (;;) {
        let first = null;
        for (const entry of timers) if (entry[1].at <= end && (!first || entry[1].at < first[1].at)) first = entry;
        if (!first) break;
        timers.delete(first[0]);
        now = Math.max(now, first[1].at);
        first[1].f(...first[1].args);
      }
      now = end;
    },
  };
})();`;

export async function startSession() {
  for (const file of ['larkspur.mjs', 'larkspur-core.mjs', 'larkspur-core.wasm'])
    if (!fs.existsSync(path.join(site, file)))
      throw new Error(`${path.join(site, file)} is missing: build the web build with scripts/web.sh`);
  const server = await serve(site, { extra: { '/test.html': { type: 'text/html; charset=utf-8', body: testPage } } });
  let browser;
  try {
    browser = await launchChromium();
  } catch (e) {
    await server.close();
    throw e;
  }
  return {
    server,
    browser,
    async page({ width = 800, height = 600, deviceScaleFactor = 1, clock = false, url = '/test.html' } = {}) {
      const page = await browser.newPage({ width, height, deviceScaleFactor });
      // Focus and blur as in a focused window, whatever else the browser has open.
      await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
      if (clock) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: clockScript });
      await page.navigate(`${server.url}${url}`);
      if (url === '/test.html') await waitFor(page, 'window.ready || window.failed');
      const failed = await page.evaluate('window.failed ?? null');
      if (failed) throw new Error(`the page could not load larkspur.mjs: ${failed}`);
      return decorate(page);
    },
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

export async function waitFor(page, expression, timeoutMs = 20000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    if (await page.evaluate(`Boolean(${expression})`)) return;
    if (Date.now() > until) throw new Error(`the page never came to ${expression}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

function decorate(page) {
  // Opens a form's text into the page's host element as window.form; `baseURL` is where its
  // pictures are. Every event of the form goes to window.events as "B1.MouseMove 0 0 60 16".
  page.openForm = (text, baseURL = '/examples/form.json') => page.evaluate(`(async () => {
    window.form?.close();
    window.form = await larkspur.openForm(document.getElementById('host'), ${JSON.stringify(text)},
                                          { baseURL: ${JSON.stringify(baseURL)} });
    const names = ['Click', 'DblClick', 'KeyDown', 'KeyPress', 'KeyUp', 'MouseDown', 'MouseMove',
                   'MouseUp', 'FadeCycleEnd', 'MouseOver', 'MouseOut'];
    for (const name of names) form.addEventListener(name, (e) => {
      const args = Object.values(e.args).map(String).join(' ');
      window.events.push(e.button.name + '.' + name + (args ? ' ' + args : ''));
    });
    return true;
  })()`);
  page.advance = (ms) => page.evaluate(`larkspurClock.advance(${ms})`);
  page.mouse = new Mouse(page);
  // The mouse's buttons up and the pointer at the page's top-left corner, off any form, where
  // the headless host's pointer starts.
  page.restPointer = async () => {
    await page.mouse.move(0, 0);
    for (const button of ['left', 'right', 'middle']) if (page.mouse.holds(button)) await page.mouse.up(button);
  };
  // The form as its canvases show it, composed (Form.draw), and as the browser shows it on
  // screen (a screenshot of the form's element).
  page.formPicture = () => canvasPixels(page, `(() => {
    const canvas = document.createElement('canvas');
    form.draw(canvas);
    return canvas;
  })()`);
  page.formScreenshot = async () => {
    const box = await page.evaluate(`(() => {
      const r = form.element.getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height };
    })()`);
    return readPng(await page.screenshot(box));
  };
  page.takeEvents = async () => page.evaluate('window.events.splice(0)');
  return page;
}

// The mouse as DevTools input events: the buttons it holds go with every move (Chrome takes a
// move without them for one with every button up, which ends a pointer capture), and each event
// carries the time stamp of the test's choosing, in seconds since 1970, from which the page's
// event times are made (a time before the page opened reads as 0 there).
const buttonBits = { left: 1, right: 2, middle: 4 };
class Mouse {
  constructor(page) {
    this.page = page;
    this.x = 0;
    this.y = 0;
    this.buttons = 0;
    this.time = Date.now() / 1000;
  }
  holds(button) {
    return (this.buttons & buttonBits[button]) !== 0;
  }
  held() {
    return Object.keys(buttonBits).find((b) => this.holds(b)) ?? 'none';
  }
  send(type, button, clickCount = 0) {
    return this.page.send('Input.dispatchMouseEvent', {
      type, x: this.x, y: this.y, button, buttons: this.buttons, clickCount, timestamp: this.time,
    });
  }
  move(x, y) {
    this.x = x;
    this.y = y;
    return this.send('mouseMoved', this.held());
  }
  down(button = 'left', clickCount = 1) {
    this.buttons |= buttonBits[button];
    return this.send('mousePressed', button, clickCount);
  }
  up(button = 'left', clickCount = 1) {
    this.buttons &= ~buttonBits[button];
    return this.send('mouseReleased', button, clickCount);
  }
}

// The pixels of the opaque canvas an expression of the page gives, as {width, height, rgba}. They
// are read from a copy, made for reading: reading the page's own canvas again and again would
// have the browser warn the page that it should have made it for reading.
export async function canvasPixels(page, canvas) {
  const { width, height, data } = await page.evaluate(`(() => {
    const source = ${canvas};
    const c = document.createElement('canvas');
    c.width = source.width;
    c.height = source.height;
    const context = c.getContext('2d', { willReadFrequently: true });
    context.drawImage(source, 0, 0);
    const pixels = context.getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 0x8000) text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, data: btoa(text) };
  })()`);
  return { width, height, rgba: Buffer.from(data, 'base64') };
}

// Runs the native program; its output.
export function runNative(args) {
  if (!fs.existsSync(native)) throw new Error(`the native program ${native} is missing: build it first`);
  return execFileSync(native, args, { cwd: root, encoding: 'utf8' });
}

// The headless host's fixtures: scripts with their events, the gallery's cases.
export function fixtures() {
  const file = process.env.LARKSPUR_WEB_FIXTURES;
  if (file) return JSON.parse(fs.readFileSync(file, 'utf8'));
  const program = path.join(root, 'build/release/tests/larkspur_web_fixtures');
  if (!fs.existsSync(program)) throw new Error(`${program} is missing: build the native tests first`);
  return JSON.parse(execFileSync(program, { encoding: 'utf8', maxBuffer: 64 << 20 }));
}
