// The browser host raises the events the headless host raises. Every action script of the
// interaction tests (tests/scripts) is replayed in Chromium as real DevTools input, mouse and
// keys, the page's timers on the test's clock, and each step must raise exactly the events the
// headless host raised during it; a few scripts of our own replay their clicks and presses with
// a finger. A mismatch names the step and the first event that differs.
//
//   node --test tests/web/events.test.mjs        (tests/web/browser.mjs: what it needs)
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { FORM_LEFT, FORM_TOP, fixtures, startSession } from './browser.mjs';

let session, page;
before(async () => {
  session = await startSession();
  page = await session.page({ clock: true });
});
after(async () => {
  if (page) assert.deepEqual(page.problems(), [], 'the page reported problems');
  await session?.close();
});

// The two buttons of the stage, in form pixels.
const sites = { B1: { left: 10, top: 10, width: 120, height: 32 }, B2: { left: 10, top: 50, width: 120, height: 32 } };
const centre = (name) => [FORM_LEFT + sites[name].left + sites[name].width / 2,
                          FORM_TOP + sites[name].top + sites[name].height / 2];

// The platform's key codes as the keyboard the DevTools protocol emulates names the keys.
const namedKeys = {
  8: ['Backspace', 'Backspace'], 9: ['Tab', 'Tab'], 13: ['Enter', 'Enter'], 27: ['Escape', 'Escape'],
  32: [' ', 'Space'], 33: ['PageUp', 'PageUp'], 34: ['PageDown', 'PageDown'], 35: ['End', 'End'],
  36: ['Home', 'Home'], 37: ['ArrowLeft', 'ArrowLeft'], 38: ['ArrowUp', 'ArrowUp'],
  39: ['ArrowRight', 'ArrowRight'], 40: ['ArrowDown', 'ArrowDown'], 45: ['Insert', 'Insert'],
  46: ['Delete', 'Delete'],
};
function keyOf(code, character) {
  if (namedKeys[code]) return { key: namedKeys[code][0], code: namedKeys[code][1] };
  if (code >= 65 && code <= 90) return { key: character ? String.fromCharCode(character) : String.fromCharCode(code + 32), code: `Key${String.fromCharCode(code)}` };
  if (code >= 48 && code <= 57) return { key: String.fromCharCode(code), code: `Digit${code - 48}` };
  if (code >= 112 && code <= 123) return { key: `F${code - 111}`, code: `F${code - 111}` };
  throw new Error(`no key for the key code ${code}`);
}

// One step of a script, as the user does it. `clock` is the headless clock at the step (ms),
// from which the input's time stamps are made; `touch` replays the mouse's primary button as a
// finger.
class Player {
  constructor(page, touch) {
    this.page = page;
    this.touch = touch;
    this.finger = false;   // a finger is down
    this.covers = 0;
    this.base = Date.now() / 1000;  // seconds; a click moves it far on, so no press pairs with it
  }

  key(type, code, character = 0, modifiers = 0) {
    const { key, code: name } = keyOf(code, character);
    const params = { type, key, code: name, windowsVirtualKeyCode: code, modifiers, timestamp: this.page.mouse.time };
    if (character && type === 'keyDown') params.text = String.fromCharCode(character);
    return this.page.send('Input.dispatchKeyEvent', params);
  }

  touchEvent(type, x, y) {
    return this.page.send('Input.dispatchTouchEvent', {
      type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }], timestamp: this.page.mouse.time,
    });
  }

  async press(button) {
    if (this.touch && button === 'left') {
      this.finger = true;
      return this.touchEvent('touchStart', this.page.mouse.x, this.page.mouse.y);
    }
    return this.page.mouse.down(button);
  }

  async release(button) {
    if (this.touch && button === 'left' && this.finger) {
      this.finger = false;
      return this.touchEvent('touchEnd');
    }
    return this.page.mouse.up(button);
  }

  async move(x, y) {
    if (this.finger) {
      this.page.mouse.x = x;
      this.page.mouse.y = y;
      return this.touchEvent('touchMove', x, y);
    }
    return this.page.mouse.move(x, y);
  }

  async do(step, clock) {
    const mouse = this.page.mouse;
    mouse.time = this.base + clock / 1000;
    const [verb, ...args] = step.split(' ');
    const number = (i, fallback) => (args[i] === undefined ? fallback : Number(args[i]));
    const button = (b) => ({ 1: 'left', 2: 'right', 4: 'middle' })[b];
    const named = (name) => `form.button(${JSON.stringify(name)})`;
    switch (verb) {
      case 'move':
        return this.move(FORM_LEFT + number(0), FORM_TOP + number(1));
      case 'press':
        return this.press(button(number(0, 1)));
      case 'release':
        return this.release(button(number(0, 1)));
      case 'click':
      case 'rclick':
      case 'dbl': {
        const b = verb === 'rclick' ? 'right' : 'left';
        const [x, y] = centre(args[0]);
        if (!this.touch || b !== 'left') await mouse.move(x, y);
        else {
          mouse.x = x;
          mouse.y = y;
        }
        this.base += 100;
        mouse.time = this.base + clock / 1000;
        for (let i = verb === 'dbl' ? 2 : 1; i > 0; --i) {
          await this.press(b);
          await this.release(b);
        }
        return undefined;
      }
      case 'key':
        await this.key('keyDown', number(0), number(1, 0));
        return this.key('keyUp', number(0));
      case 'keydown':
        return this.key('rawKeyDown', number(0));
      case 'keyup':
        return this.key('keyUp', number(0));
      case 'char':
        return this.page.send('Input.dispatchKeyEvent', { type: 'char', text: String.fromCharCode(number(0)), timestamp: mouse.time });
      // The script's Tab is a key going down, as the headless form takes it.
      case 'tab':
        return this.key('keyDown', 9);
      case 'backtab':
        return this.key('keyDown', 9, 0, 8);
      // Alt + a character as the form's access key: the key going down with Alt.
      case 'alt': {
        const c = args[0];
        return this.page.send('Input.dispatchKeyEvent', {
          type: 'rawKeyDown', key: c, code: `Key${c.toUpperCase()}`, windowsVirtualKeyCode: c.toUpperCase().charCodeAt(0),
          modifiers: 1, timestamp: mouse.time,
        });
      }
      case 'wait':
        return this.page.advance(number(0));
      case 'cover':
        ++this.covers;
        return this.page.evaluate(`(() => {
          const cover = document.createElement('div');
          cover.className = 'cover';
          Object.assign(cover.style, { position: 'absolute', left: '${number(0)}px', top: '${number(1)}px',
            width: '${number(2)}px', height: '${number(3)}px', zIndex: '100000', background: '#ffffe1' });
          form.element.append(cover);
        })()`);
      case 'uncover':
        --this.covers;
        return this.page.evaluate(`[...form.element.querySelectorAll('.cover')].pop().remove()`);
      case 'focus':
        return this.page.evaluate(`${named(args[0])}.focus()`);
      case 'hide':
      case 'show':
        return this.page.evaluate(`${named(args[0])}.visible = ${verb === 'show'}`);
      case 'disable':
      case 'enable':
        return this.page.evaluate(`${named(args[0])}.set('Enabled', ${verb === 'enable'})`);
      case 'startfading':
        return this.page.evaluate(`${named(args[0])}.call('StartFading')`);
      case 'stopfading':
        return this.page.evaluate(`${named(args[0])}.call('StopFading')`);
      case 'refresh':
        return this.page.evaluate(`${named(args[0])}.call('Refresh')`);
      case 'default':
        return this.page.evaluate(`form.default = ${JSON.stringify(args[0])}`);
      case 'cancel':
        return this.page.evaluate(`form.cancel = ${JSON.stringify(args[0])}`);
      default:
        throw new Error(`unknown script step: ${step}`);
    }
  }
}

// Where two lists of events first part, or nothing.
function firstDifference(browser, headless) {
  for (let i = 0; i < Math.max(browser.length, headless.length); ++i) {
    const a = browser[i] ?? '(nothing)', b = headless[i] ?? '(nothing)';
    if (a !== b) return `event ${i + 1}: the browser raised ${a}, the headless host ${b}`;
  }
  return null;
}

const { scripts } = fixtures();
assert.ok(scripts.length > 0, 'no scripts');

async function replay(script, touch) {
  await page.restPointer();
  await page.evaluate('document.activeElement?.blur()');
  await page.openForm(script.form);
  const player = new Player(page, touch);
  let clock = 0;
  for (const step of script.prelude) await player.do(step, clock);
  await page.takeEvents();
  for (const [i, { step, events, at }] of script.steps.entries()) {
    await player.do(step, clock);
    clock = at;
    const raised = await page.takeEvents();
    const difference = firstDifference(raised, events);
    if (difference) assert.fail(`${script.name}${touch ? ' by touch' : ''}, step ${i + 1} "${step}": ${difference}`);
  }
  await page.restPointer();
  if (player.finger) await player.release('left');
}

describe('the action scripts, with the mouse and the keyboard', () => {
  for (const script of scripts.filter((s) => !s.touch))
    test(script.name, () => replay(script, false));
});

describe('the action scripts of a finger', () => {
  for (const script of scripts.filter((s) => s.touch))
    test(script.name, () => replay(script, true));
});
