// A small client of Chromium's DevTools protocol for the web tests.
//
// launchChromium() starts headless chromium with the protocol on a pipe of its own (fds 3 and 4:
// JSON messages ended by a NUL byte) rather than a port, so no other process on the machine can
// reach the browser and there is no port to pick. The browser runs with a fresh profile folder,
// without the sandbox only when we run as root (chromium refuses to start as root otherwise),
// and is ended by its process id, whatever state it is in. When it cannot start, the error says
// why, with the end of what it printed.
//
//   const browser = await launchChromium();
//   const page = await browser.newPage({ width: 320, height: 200, deviceScaleFactor: 1 });
//   await page.navigate(url);
//   const value = await page.evaluate('document.title');
//   page.problems();      // console errors and warnings, uncaught exceptions, log entries
//   await browser.close();
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const START_TIMEOUT_MS = 30000;
const COMMAND_TIMEOUT_MS = 30000;

// The browser to run: LARKSPUR_CHROMIUM, else the first of the usual names on PATH.
export function findChromium() {
  if (process.env.LARKSPUR_CHROMIUM) return process.env.LARKSPUR_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable']) {
    for (const folder of (process.env.PATH ?? '').split(path.delimiter)) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error('chromium was not found on PATH (set LARKSPUR_CHROMIUM, or install Debian\'s ' +
                  'chromium: bash scripts/deps.sh web)');
}

class Connection {
  constructor(toBrowser, fromBrowser) {
    this.toBrowser = toBrowser;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Set();
    this.closed = null;
    // A browser that is gone makes its pipes fail; its exit says why.
    toBrowser.on('error', () => {});
    fromBrowser.on('error', () => {});
    let buffered = '';
    fromBrowser.setEncoding('utf8');
    fromBrowser.on('data', (chunk) => {
      buffered += chunk;
      for (let end = buffered.indexOf('\0'); end >= 0; end = buffered.indexOf('\0')) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        this.receive(message);
      }
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      clearTimeout(waiting.timer);
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.closed) return Promise.reject(new Error(`${method}: ${this.closed}`));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no answer from the browser in ${COMMAND_TIMEOUT_MS} ms`));
      }, COMMAND_TIMEOUT_MS);
      this.pending.set(id, { resolve, reject, timer, method });
      this.toBrowser.write(JSON.stringify(message) + '\0');
    });
  }

  // Fails every command still waiting: the browser is gone.
  close(reason) {
    this.closed = reason;
    for (const [, waiting] of this.pending) {
      clearTimeout(waiting.timer);
      waiting.reject(new Error(`${waiting.method}: ${reason}`));
    }
    this.pending.clear();
  }

  // The first event of `method` (in `sessionId`) that `accept` takes, within `timeoutMs`.
  waitFor(method, sessionId, accept = () => true, timeoutMs = COMMAND_TIMEOUT_MS) {
    return new Promise((resolve, reject) => {
      const listener = (message) => {
        if (message.method !== method || message.sessionId !== sessionId || !accept(message.params)) return;
        this.listeners.delete(listener);
        clearTimeout(timer);
        resolve(message.params);
      };
      const timer = setTimeout(() => {
        this.listeners.delete(listener);
        reject(new Error(`no ${method} in ${timeoutMs} ms`));
      }, timeoutMs);
      this.listeners.add(listener);
    });
  }
}

class Page {
  constructor(connection, targetId, sessionId) {
    this.connection = connection;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.log = [];
    connection.listeners.add((message) => {
      if (message.sessionId !== sessionId) return;
      const p = message.params;
      if (message.method === 'Runtime.consoleAPICalled') {
        const text = p.args.map((a) => a.value ?? a.description ?? a.type).join(' ');
        this.log.push({ kind: `console.${p.type}`, text });
      } else if (message.method === 'Runtime.exceptionThrown') {
        const d = p.exceptionDetails;
        this.log.push({ kind: 'exception', text: d.exception?.description ?? d.text });
      } else if (message.method === 'Log.entryAdded') {
        this.log.push({ kind: `log.${p.entry.level}`, text: `${p.entry.text} (${p.entry.url ?? p.entry.source})` });
      }
    });
  }

  send(method, params) {
    return this.connection.send(method, params, this.sessionId);
  }

  // Goes to `url` and waits until the page has loaded.
  async navigate(url) {
    const loaded = this.connection.waitFor('Page.loadEventFired', this.sessionId);
    const result = await this.send('Page.navigate', { url });
    if (result.errorText) throw new Error(`cannot open ${url}: ${result.errorText}`);
    await loaded;
  }

  // The value of a JavaScript expression in the page (a promise is awaited); an exception in
  // the page is thrown here with its description.
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression, awaitPromise: true, returnByValue: true,
    });
    if (exceptionDetails)
      throw new Error(`in the page: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value;
  }

  // A PNG of the viewport (or of `clip`, in CSS pixels), as a Buffer.
  async screenshot(clip = undefined) {
    const params = { format: 'png', captureBeyondViewport: false };
    if (clip) params.clip = { ...clip, scale: 1 };
    const { data } = await this.send('Page.captureScreenshot', params);
    return Buffer.from(data, 'base64');
  }

  // What a page must not say: console errors and warnings, uncaught exceptions, error and warning
  // log entries.
  problems() {
    return this.log.filter((e) =>
      ['console.error', 'console.warning', 'console.assert', 'exception', 'log.error', 'log.warning'].includes(e.kind));
  }

  close() {
    return this.connection.send('Target.closeTarget', { targetId: this.targetId });
  }
}

class Browser {
  constructor(child, connection, profile) {
    this.child = child;
    this.pid = child.pid;
    this.connection = connection;
    this.profile = profile;
    this.exited = new Promise((resolve) => child.once('exit', resolve));
  }

  // A new tab of `width` x `height` CSS pixels at `deviceScaleFactor` device pixels to the CSS
  // pixel, with the console and the log reported.
  async newPage({ width = 800, height = 600, deviceScaleFactor = 1 } = {}) {
    const { targetId } = await this.connection.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.connection.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this.connection, targetId, sessionId);
    await Promise.all([page.send('Page.enable'), page.send('Runtime.enable'), page.send('Log.enable')]);
    await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor, mobile: false });
    return page;
  }

  // Ends the browser by its process id (it gets a moment to close by itself first) and removes
  // its profile.
  async close() {
    const started = this.pid !== undefined;
    if (started && this.child.exitCode === null && this.child.signalCode === null) {
      this.connection.send('Browser.close').catch(() => {});
      let timer;
      const timeout = new Promise((resolve) => { timer = setTimeout(resolve, 5000, 'timeout'); });
      const outcome = await Promise.race([this.exited, timeout]);
      clearTimeout(timer);
      if (outcome === 'timeout') {
        try {
          process.kill(this.pid, 'SIGKILL');
        } catch {}
        await this.exited;
      }
    }
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

export async function launchChromium({ executable = findChromium(), extraArgs = [] } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'larkspur-chromium-'));
  const args = [
    '--headless', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
    '--no-first-run', '--no-default-browser-check', '--disable-gpu', '--disable-quic',
    // This machine has no network but the package archives: nothing may try to phone home.
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-default-apps', '--disable-extensions', '--mute-audio',
    // Pixels read back as they were drawn: no colour management of the screen's.
    '--force-color-profile=srgb',
    ...extraArgs,
  ];
  // The sandbox needs an unprivileged user; as root chromium starts only without it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  args.push('about:blank');

  const child = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let printed = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (text) => { printed = (printed + text).slice(-4000); });
  const connection = new Connection(child.stdio[3], child.stdio[4]);
  const why = () => (printed.trim() ? `; it printed:\n${printed.trim().split('\n').slice(-15).join('\n')}` : '');
  const failed = new Promise((_, reject) => {
    child.once('error', (e) => {
      // A program that never started has no exit to end the commands waiting for it.
      reject(new Error(`cannot start ${executable}: ${e.message}`));
      connection.close(`the browser did not start (${e.message})`);
    });
    child.once('exit', (code, signal) => {
      // First the reason for the start, then for any command still waiting.
      reject(new Error(`${executable} ended before it answered (${signal ?? `exit ${code}`})${why()}`));
      connection.close(`the browser ended (${signal ?? `exit ${code}`})`);
    });
  });
  failed.catch(() => {});
  const browser = new Browser(child, connection, profile);
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${executable} did not answer in ${START_TIMEOUT_MS} ms${why()}`)),
                       START_TIMEOUT_MS);
  });
  try {
    await Promise.race([connection.send('Browser.getVersion'), failed, timeout]);
  } catch (e) {
    await browser.close();
    throw e;
  } finally {
    clearTimeout(timer);
  }
  return browser;
}
