// Larkspur in a web page: forms of buttons drawn by the C++ control, compiled to WebAssembly,
// into canvases, answering the real pointer, keyboard and screen readers.
//
//   import { openForm } from './larkspur.mjs';
//   const form = await openForm(document.getElementById('dialog'), formFileText,
//                               { baseURL: 'forms/dialog.json' });
//   const ok = form.button('OK');
//   ok.addEventListener('Click', () => form.close());
//   ok.addEventListener('MouseDown', (e) => { e.args.Shift = 0; });  // by-reference arguments
//   await ok.set('Appearance', 'XP Standard');
//   ok.get('BackColor');                                              // 2147483663
//   const text = form.save();
//
// This file is the page's side of the browser host (hosts/web): it turns the page's events into
// the host's calls and does to the page what the host asks (hosts/web/dom.h lists those calls).
// Everything a button does is decided in the C++ host, as on every other host.
//
// [SECTION] The WebAssembly module and its files
// [SECTION] Events
// [SECTION] The page's input
// [SECTION] What the host does to the page
// [SECTION] Forms and buttons
import createLarkspurCore from './larkspur-core.mjs';

// =============================================================================================
// [SECTION] The WebAssembly module and its files
// =============================================================================================
const here = new URL('.', import.meta.url);
let core = null;      // the module, once loaded
let loading = null;   // the promise of it
const fontsLoaded = new Map();  // bundled font file -> promise of it being in /fonts

// The WebAssembly module, loaded once for the page.
export function load() {
  loading ??= createLarkspurCore({ host: pageHost }).then((module) => {
    core = module;
    core.FS.mkdirTree('/fonts');
    core.FS.mkdirTree('/forms');
    listenToThePage();
    return module;
  });
  return loading;
}

// Calls a function of the host with texts as UTF-8 in the module's memory; a text answer is
// read back before anything else can overwrite it.
function call(name, returns, ...args) {
  const held = [];
  const values = args.map((a) => {
    if (typeof a !== 'string') return a;
    const size = core.lengthBytesUTF8(a) + 1;
    const at = core._malloc(size);
    core.stringToUTF8(a, at, size);
    held.push(at);
    return at;
  });
  try {
    const result = core[`_larkspur_${name}`](...values);
    return returns === 'string' ? core.UTF8ToString(result) : result;
  } finally {
    for (const at of held) core._free(at);
  }
}

// An answer {"value": ...} or {"error": ...}: the value, or the error thrown.
function answer(text) {
  if (text === '') return undefined;
  const a = JSON.parse(text);
  if ('error' in a) throw new Error(a.error);
  return a.value;
}

async function fetchBytes(url, what) {
  let response;
  try {
    response = await fetch(url);
  } catch (e) {
    throw new Error(`cannot fetch ${what} (${url}): ${e.message}`);
  }
  if (!response.ok) throw new Error(`cannot fetch ${what} (${url}): ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

// The font files and pictures `needs` names, put where the host reads them: fonts in /fonts
// (once for the page), pictures in the form's folder.
async function provide(needs, { fontsURL, baseURL, folder, pictures: given }) {
  const fonts = needs.fonts.map((file) => {
    if (!fontsLoaded.has(file)) {
      const url = new URL(file, fontsURL);
      fontsLoaded.set(file, fetchBytes(url, `the font ${file}`).then((bytes) => {
        core.FS.writeFile(`/fonts/${file}`, bytes);
      }).catch((e) => {
        fontsLoaded.delete(file);
        throw e;
      }));
    }
    return fontsLoaded.get(file);
  });
  const pictures = needs.pictures.map(async (path) => {
    const file = `${folder}/${path}`;
    if (core.FS.analyzePath(file).exists) return;
    let bytes = given?.get(path);
    if (bytes instanceof Blob) bytes = await bytes.arrayBuffer();
    if (bytes) bytes = bytes instanceof ArrayBuffer ? new Uint8Array(bytes)
                                                    : new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    if (!bytes && !baseURL)
      throw new Error(`the picture "${path}" cannot be fetched: the form was opened without a baseURL`);
    bytes ??= await fetchBytes(new URL(path, baseURL), `the picture "${path}"`);
    core.FS.mkdirTree(file.slice(0, file.lastIndexOf('/')));
    core.FS.writeFile(file, bytes);
  });
  await Promise.all([...fonts, ...pictures]);
}

// =============================================================================================
// [SECTION] Events
// =============================================================================================
// An event of a button, on the button and then on its form, named as the event interface names
// it. `args` holds the arguments by their names there (Button, Shift, X, Y, KeyCode, KeyAscii);
// a listener may change them, and the button then acts on the changed values. `line` is the
// event as one JSON line, as `larkspur play` prints it.
export class ButtonEvent extends Event {
  constructor(type, button, time, args, line) {
    super(type);
    this.button = button;
    this.time = time;
    this.args = args;
    this.line = line;
  }
}

// A property the button reported changed ("PropertyChanged"), or a notification that failed
// ("HostFailure": unless a listener prevents the default, the page's console hears of it).
export class ButtonReport extends Event {
  constructor(type, button, detail) {
    super(type, { cancelable: type === 'HostFailure' });
    this.button = button;
    this.detail = detail;
  }
}

// The names of the by-reference arguments and where the host keeps them.
const argumentSlots = { Button: 'code', KeyCode: 'code', KeyAscii: 'code', Shift: 'shift', X: 'x', Y: 'y' };

// =============================================================================================
// [SECTION] The page's input
// =============================================================================================
const forms = new Map();    // form number -> Form
const buttons = new Map();  // site number -> Button
const pointer = { x: 0, y: 0, inside: false };  // where the pointer was last seen (viewport)
// The page's device-pixel ratio, and the query that changes with it (held here, or it would be
// collected with its listener).
let ratio = 1;
let resolution = null;

// The platform's buttons: primary 1, secondary 2, middle 4; the bits of PointerEvent.buttons are
// the same. Other buttons (a pen's eraser, back and forward) are none of the control's.
const buttonOf = { 0: 1, 1: 4, 2: 2 };
const shiftOf = (e) => (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
// How far apart (CSS pixels) the presses of a double click may be: the platform's for a mouse,
// more for a pen, more still for a finger.
const slopOf = { mouse: 2, pen: 4, touch: 12 };

function siteOf(element) {
  const canvas = element?.closest?.('canvas[data-larkspur-site]');
  return canvas ? Number(canvas.dataset.larkspurSite) : 0;
}

// The pointer's position for GetCursorPos, whatever is under it; a mouse or a pen that leaves
// the page is nowhere the page can see. A finger lifted leaves the pointer where it was.
function listenToThePage() {
  const track = (e) => {
    pointer.x = e.clientX;
    pointer.y = e.clientY;
    pointer.inside = true;
    // A change of resolution whose media-query event has not come (or never comes, as when
    // DevTools emulates one) is found by the pointer that comes over the form.
    if ((window.devicePixelRatio || 1) !== ratio) followRatio();
  };
  for (const type of ['pointermove', 'pointerdown', 'pointerup'])
    window.addEventListener(type, track, { capture: true, passive: true });
  document.addEventListener('pointerout', (e) => {
    if (!e.relatedTarget && e.pointerType !== 'touch') pointer.inside = false;
  }, { capture: true });
  // A press anywhere but on a button breaks a double click; on a form's background the form
  // holds the pointer until it is released, as the window under a press does.
  document.addEventListener('pointerdown', (e) => {
    if (siteOf(e.target)) return;
    call('pointer_elsewhere');
    if (e.target?.dataset?.larkspurForm) {
      try {
        e.target.setPointerCapture(e.pointerId);
      } catch {}
    }
  }, { capture: true });
  // Keys while no form has the focus: access keys, and Enter and Escape for the default and
  // cancel buttons, go to the forms of the page in the order they opened.
  document.addEventListener('keydown', (e) => {
    if (e.defaultPrevented || e.target?.closest?.('[data-larkspur-form]')) return;
    const typed = accessCharacter(e);
    for (const form of forms.values()) {
      const taken = typed ? !e.repeat && form.altKey(typed)
                          : (e.keyCode === 13 || e.keyCode === 27) && form.keyDown(e) === 2;
      if (taken) {
        e.preventDefault();
        return;
      }
    }
  });
  followRatio();
}

// The screen's resolution: each form follows the page's device-pixel ratio.
function followRatio() {
  ratio = window.devicePixelRatio || 1;
  for (const form of forms.values()) {
    form.ratio = ratio;
    call('form_ratio', 'number', form.id, ratio);
  }
  resolution?.removeEventListener('change', followRatio);
  resolution = matchMedia(`(resolution: ${ratio}dppx)`);
  resolution.addEventListener('change', followRatio, { once: true });
}

// The character of Alt + a key, or nothing (AltGr, which types a character, is Ctrl + Alt).
function accessCharacter(e) {
  if (!e.altKey || e.ctrlKey || e.metaKey || [...e.key].length !== 1) return '';
  return e.key;
}

// What becomes of a key-down the host was given: the form's router took it (2: the page does
// nothing more with it, and no character follows), a button got it (1), or nobody (0). A key a
// button got keeps its use in the page, except the keys that would scroll the page under it;
// one that types must not be stopped at all, or its character would never come.
const scrollingKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown',
                               'Home', 'End']);
function stopsPageUse(taken, e) {
  return taken === 2 || (taken === 1 && scrollingKeys.has(e.key) && !e.ctrlKey && !e.metaKey);
}

function listenToForm(form, element) {
  element.addEventListener('keydown', (e) => {
    const typed = accessCharacter(e);
    if (typed) {
      // Alt + a character is an access key or the browser's: never a key of the focused button.
      if (!e.repeat && form.altKey(typed)) e.preventDefault();
      return;
    }
    if (stopsPageUse(form.keyDown(e), e)) e.preventDefault();
  });
  element.addEventListener('keypress', (e) => {
    // With Ctrl or Alt the key typed no character: the host typed the control characters at
    // the key-down, as it did Escape and Backspace, which have no key press here.
    if (e.ctrlKey !== e.altKey || e.metaKey || (e.charCode < 32 && e.charCode !== 13)) return;
    e.preventDefault();
    const c = e.charCode;
    if (c > 0xFFFF) {
      call('key_press', 'number', form.id, 0xD800 + ((c - 0x10000) >> 10));
      call('key_press', 'number', form.id, 0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      call('key_press', 'number', form.id, c);
    }
  });
  element.addEventListener('keyup', (e) => call('key_up', 'number', form.id, e.keyCode, shiftOf(e)));
}

function listenToCanvas(site, canvas) {
  const at = (e) => {
    const r = canvas.getBoundingClientRect();
    return [e.clientX - r.left, e.clientY - r.top];
  };
  const send = (kind, e, button, held) => {
    const [x, y] = at(e);
    call('pointer', 'number', site, kind, button, held, shiftOf(e), x, y, e.timeStamp, slopOf[e.pointerType] ?? 2);
  };
  const press = (e, button) => {
    const held = e.buttons & ~button & 7;  // the buttons down before this one
    // The first button down holds the pointer for this window until every button is up (a
    // pointer the browser no longer counts as active cannot be held, and is not).
    if (held === 0) {
      try {
        canvas.setPointerCapture(e.pointerId);
      } catch {}
    }
    send(1, e, button, held);
  };
  canvas.addEventListener('pointerdown', (e) => {
    const button = buttonOf[e.button];
    if (e.isPrimary && button) press(e, button);
  });
  canvas.addEventListener('pointermove', (e) => {
    if (!e.isPrimary) return;
    // A button pressed or released while another is down comes as a move with its button.
    const button = e.button >= 0 ? buttonOf[e.button] : 0;
    if (button) {
      if (e.buttons & button) press(e, button);
      else send(2, e, button, 0);
    } else if (e.button < 0) {
      send(0, e, 0, e.buttons & 7);
    }
  });
  canvas.addEventListener('pointerup', (e) => {
    const button = buttonOf[e.button];
    if (e.isPrimary && button) send(2, e, button, 0);
  });
  canvas.addEventListener('pointercancel', (e) => e.isPrimary && send(3, e, 0, 0));
  canvas.addEventListener('pointerenter', (e) => e.isPrimary && send(4, e, 0, e.buttons & 7));
  // A finger lifted leaves the pointer where it was, as the platform's pointer stays after a tap.
  canvas.addEventListener('pointerleave', (e) => e.isPrimary && e.pointerType !== 'touch' && send(5, e, 0, 0));
  // The focus is the control's to take (on a press of the primary button), and a drag over a
  // button selects nothing.
  canvas.addEventListener('mousedown', (e) => e.preventDefault());
  canvas.addEventListener('focus', () => call('focus', 'number', site, 1));
  canvas.addEventListener('blur', () => call('focus', 'number', site, 0));
  // A click with no press before it is assistive technology's Press action (or a program's
  // click()): the platform's click emulation.
  canvas.addEventListener('click', (e) => {
    if (e.detail === 0) call('accessible_press', 'number', site);
  });
}

// =============================================================================================
// [SECTION] What the host does to the page
// =============================================================================================
let building = null;  // the Form being opened, until the host gave it its number
let scratch = null;   // a canvas for cursor pictures

const css = (rgb) => `#${rgb.toString(16).padStart(6, '0')}`;

const pageHost = {
  form(id, width, height, backColor) {
    const element = building.element;
    building.id = id;
    building.size = { width, height, back: css(backColor) };
    element.dataset.larkspurForm = String(id);
    Object.assign(element.style, {
      position: 'relative', width: `${width}px`, height: `${height}px`, overflow: 'hidden',
      background: css(backColor), userSelect: 'none',
    });
  },
  site(formId, site, name, left, top, width, height, z) {
    const canvas = document.createElement('canvas');
    canvas.dataset.larkspurSite = String(site);
    canvas.setAttribute('role', 'button');
    // The button draws its own focus; a finger on it is the button's (a press, a drag off it),
    // not the page's to scroll.
    Object.assign(canvas.style, {
      position: 'absolute', left: `${left}px`, top: `${top}px`, width: `${width}px`,
      height: `${height}px`, zIndex: String(z), display: 'none', outline: 'none',
      touchAction: 'none', WebkitTapHighlightColor: 'transparent',
    });
    building.element.append(canvas);
    const button = new Button(building, site, name, canvas);
    buttons.set(site, button);
    building.adopt(button);
    listenToCanvas(site, canvas);
  },
  tabOrder(formId, sites) {
    // The document's order is the order the browser's Tab follows; the z-order stays the z-index.
    for (const site of sites) buttons.get(site).element.parentElement.append(buttons.get(site).element);
  },
  state(site, visible, enabled, tabStop) {
    const canvas = buttons.get(site)?.element;
    if (!canvas) return;
    canvas.style.display = visible ? 'block' : 'none';
    canvas.style.pointerEvents = enabled ? '' : 'none';
    if (visible && enabled && tabStop) canvas.tabIndex = 0;
    else canvas.removeAttribute('tabindex');
  },
  removeForm(id) {
    const form = forms.get(id) ?? (building?.id === id ? building : null);
    if (!form) return;
    for (const button of form.buttons) buttons.delete(button.site);
    form.element.remove();
    forms.delete(id);
  },
  paint(site, width, height, memory, at, x, y, w, h) {
    const button = buttons.get(site);
    if (!button) return;
    const canvas = button.element;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      button.context = null;
    }
    button.context ??= canvas.getContext('2d');
    // One ImageData over the host's copy of the surface, made again only when that moved (or
    // the memory grew, which replaces the buffer).
    let image = button.image;
    if (!image || image.data.buffer !== memory || image.data.byteOffset !== at || image.width !== width ||
        image.height !== height) {
      image = button.image = new ImageData(new Uint8ClampedArray(memory, at, width * height * 4), width, height);
    }
    button.context.putImageData(image, 0, 0, x, y, w, h);
    button.form.painted();
  },
  shape(site, clipPath) {
    const canvas = buttons.get(site)?.element;
    if (canvas) canvas.style.clipPath = clipPath;
  },
  cursor(site, name, argb, width, height, hotX, hotY) {
    const canvas = buttons.get(site)?.element;
    if (!canvas) return;
    if (!argb) {
      canvas.style.cursor = name;
      return;
    }
    scratch ??= document.createElement('canvas');
    scratch.width = width;
    scratch.height = height;
    const image = new ImageData(width, height);
    for (let i = 0; i < argb.length; ++i) {
      const p = argb[i];
      image.data.set([(p >>> 16) & 255, (p >>> 8) & 255, p & 255, p >>> 24], i * 4);
    }
    scratch.getContext('2d').putImageData(image, 0, 0);
    canvas.style.cursor = `url(${scratch.toDataURL('image/png')}) ${hotX} ${hotY}, ${name}`;
  },
  accessible(site, name, shortcut, pressed, disabled) {
    const canvas = buttons.get(site)?.element;
    if (!canvas) return;
    const set = (attribute, value) => {
      if (value === null) canvas.removeAttribute(attribute);
      else canvas.setAttribute(attribute, value);
    };
    set('aria-label', name);
    set('aria-keyshortcuts', shortcut || null);
    set('aria-pressed', pressed < 0 ? null : String(pressed === 1));
    set('aria-disabled', disabled ? 'true' : null);
  },
  focus(site, focused) {
    const canvas = buttons.get(site)?.element;
    if (!canvas) return;
    if (focused) canvas.focus({ preventScroll: true });
    else canvas.blur();
  },
  releasePointer(site) {
    const canvas = buttons.get(site)?.element;
    for (const id of buttons.get(site)?.captures() ?? [])
      if (canvas.hasPointerCapture(id)) canvas.releasePointerCapture(id);
  },
  pointer() {
    return pointer.inside ? pointer : null;
  },
  elementAt(x, y) {
    const element = document.elementFromPoint(x, y);
    return element ? siteOf(element) : -1;
  },
  event(site, name, line, values) {
    const button = buttons.get(site);
    if (!button) return;
    const { time, args } = JSON.parse(line);
    button.dispatchEvent(new ButtonEvent(name, button, time, args, line));
    button.form.dispatchEvent(new ButtonEvent(name, button, time, args, line));
    for (const [arg, slot] of Object.entries(argumentSlots))
      if (arg in args) values[slot] = Number(args[arg]);
  },
  report(site, what, detail) {
    const button = buttons.get(site);
    if (!button) return;
    const report = new ButtonReport(what, button, detail);
    button.dispatchEvent(report);
    if (what === 'HostFailure' && !report.defaultPrevented)
      console.error(`larkspur: ${button.name}: ${detail}`);
  },
};

// =============================================================================================
// [SECTION] Forms and buttons
// =============================================================================================
let folders = 0;

// Opens a form file's text into `container`: the form's element replaces what it held.
// Options: `baseURL`, the form file's address, which its picture paths are relative to;
// `pictures`, a Map of picture paths (as the form names them) to their bytes (a Blob or an
// ArrayBuffer), for pictures that are not at baseURL; `fontsURL`, where the bundled fonts are
// (the module's fonts/ by default); `fileName`, the name messages give. Fetches the fonts and
// pictures the form names first; rejects with the form file's fault. A control's "state" in the
// file is for `larkspur render` and `play` to bring about; a page's user brings it about here.
export async function openForm(container, text, { baseURL, fontsURL, fileName, pictures } = {}) {
  await load();
  const folder = `/forms/${++folders}`;
  core.FS.mkdirTree(folder);
  const base = baseURL ? new URL(baseURL, document.baseURI) : null;
  const fonts = new URL(fontsURL ?? 'fonts/', fontsURL ? document.baseURI : here);
  await provide(JSON.parse(call('form_needs', 'string', text)), { fontsURL: fonts, baseURL: base, folder, pictures });
  const name = fileName ?? (base ? decodeURIComponent(base.pathname.split('/').pop()) : 'form');
  const element = document.createElement('div');
  const form = new Form(element, base, fonts, folder, name);
  building = form;
  let id;
  try {
    container.replaceChildren(element);
    form.ratio = ratio;
    id = call('form_open', 'number', text, folder, name, form.ratio);
  } finally {
    building = null;
  }
  if (!id) {
    element.remove();
    answer(call('error', 'string'));
  }
  listenToForm(form, element);
  forms.set(id, form);
  return form;
}

// Fetches a form file and opens it into `container`; its pictures are relative to `url`.
export async function openFormURL(container, url, options = {}) {
  const address = new URL(url, document.baseURI);
  const text = new TextDecoder().decode(await fetchBytes(address, 'the form file'));
  return openForm(container, text, { baseURL: address, ...options });
}

// A form in the page: its element, its buttons in z-order (the file's order), its default and
// cancel buttons. Every button's events reach the form's listeners too.
export class Form extends EventTarget {
  #buttons = [];

  constructor(element, baseURL, fontsURL, folder, fileName) {
    super();
    this.element = element;
    this.baseURL = baseURL;
    this.fontsURL = fontsURL;
    this.folder = folder;
    this.fileName = fileName;
    this.id = 0;
    this.size = null;  // CSS pixels and back colour, as the host gave them
    this.ratio = 1;    // device pixels to the CSS pixel
  }

  adopt(button) {
    this.#buttons.push(button);
  }

  // A "paint" event follows the canvases' changes, once for all a task made.
  painted() {
    if (this.#paintDue) return;
    this.#paintDue = true;
    queueMicrotask(() => {
      this.#paintDue = false;
      if (forms.has(this.id)) this.dispatchEvent(new Event('paint'));
    });
  }
  #paintDue = false;

  get buttons() {
    return [...this.#buttons];
  }

  // The button of that name, or null.
  button(name) {
    return this.#buttons.find((b) => b.name === name) ?? null;
  }

  get default() {
    return buttons.get(call('form_button', 'number', this.#open(), 0)) ?? null;
  }
  set default(button) {
    call('form_set_button', 'number', this.#open(), 0, this.#site(button));
  }
  get cancel() {
    return buttons.get(call('form_button', 'number', this.#open(), 1)) ?? null;
  }
  set cancel(button) {
    call('form_set_button', 'number', this.#open(), 1, this.#site(button));
  }

  // Milliseconds since the form opened, as its events' `time` counts them.
  get time() {
    return call('form_time', 'number', this.#open());
  }

  // The form file's text of the form as it stands: pictures from the form's files by their
  // paths, others embedded.
  save() {
    return answer(call('form_save', 'string', this.#open()));
  }

  // Draws the form as the user sees it into a canvas, at the form's device pixels: the back
  // colour, then each shown button in z-order, see-through outside its shape.
  draw(canvas) {
    this.#open();
    const { width, height, back } = this.size;
    canvas.width = Math.round(width * this.ratio);
    canvas.height = Math.round(height * this.ratio);
    const context = canvas.getContext('2d');
    context.fillStyle = back;
    context.fillRect(0, 0, canvas.width, canvas.height);
    for (const button of this.#buttons) {
      const element = button.element;
      if (!button.visible || element.width === 0) continue;
      context.drawImage(element, Math.round(parseFloat(element.style.left) * this.ratio),
                        Math.round(parseFloat(element.style.top) * this.ratio));
    }
  }

  // Ends every button and takes the form's element out of the page.
  close() {
    if (!this.id || !forms.has(this.id)) return;
    // Gone from the page at once, though the host ends its buttons only once the event that
    // closed the form (if one did) has returned.
    forms.delete(this.id);
    for (const button of this.#buttons) buttons.delete(button.site);
    this.element.remove();
    call('form_close', 'number', this.id);
  }

  keyDown(e) {
    return call('key_down', 'number', this.id, e.keyCode, shiftOf(e));
  }
  altKey(character) {
    return call('alt_key', 'number', this.id, character.charCodeAt(0)) !== 0;
  }

  #open() {
    if (!this.id || !forms.has(this.id)) throw new Error('the form is closed');
    return this.id;
  }
  #site(button) {
    if (button === null || button === undefined) return 0;
    const b = typeof button === 'string' ? this.button(button) : button;
    if (!b || b.form !== this) throw new Error(`the form has no button ${typeof button === 'string' ? `"${button}"` : 'like that'}`);
    return b.site;
  }
}

// A button of a form. Properties and methods by their type-library names; values as a form
// file spells them: numbers, texts, true and false, a colour as a number or "0x8000000F", a
// choice as a number or its display text ("XP Standard"), a font as {"name", "size", "bold",
// ...}, a picture as a path relative to the form, "" (empty), null (none) or {"base64": ...}
// (a Blob or bytes are taken too).
export class Button extends EventTarget {
  #form;
  #site;
  #pointers = new Set();

  constructor(form, site, name, canvas) {
    super();
    this.#form = form;
    this.#site = site;
    this.name = name;
    this.element = canvas;
    this.context = null;  // the canvas's 2D context
    this.image = null;    // the ImageData over the host's copy of the surface
    canvas.addEventListener('gotpointercapture', (e) => this.#pointers.add(e.pointerId));
    canvas.addEventListener('lostpointercapture', (e) => this.#pointers.delete(e.pointerId));
  }

  get form() {
    return this.#form;
  }
  get site() {
    return this.#site;
  }
  captures() {
    return [...this.#pointers];
  }

  // A property's value.
  get(property) {
    return answer(call('get', 'string', this.#live(), String(property)));
  }

  // Sets a property. The value is in place at once, unless it names a font or a picture not yet
  // fetched: then it is set once that has arrived. The promise settles when the value is set,
  // and rejects with what the button or the form file's rules refused.
  async set(property, value) {
    if (value instanceof Blob) value = await value.arrayBuffer();
    if (value instanceof ArrayBuffer || ArrayBuffer.isView(value)) value = { base64: base64Of(value) };
    if (value === undefined) throw new Error(`${property}: no value given`);
    const json = JSON.stringify(value);
    const needs = JSON.parse(call('value_needs', 'string', this.#live(), String(property), json));
    const fetched = needs.fonts.some((f) => !fontsLoaded.has(f)) ||
                    needs.pictures.some((p) => !core.FS.analyzePath(`${this.#form.folder}/${p}`).exists);
    if (fetched) {
      await provide(needs, { fontsURL: this.#form.fontsURL, baseURL: this.#form.baseURL, folder: this.#form.folder });
    } else {
      await Promise.all(needs.fonts.map((f) => fontsLoaded.get(f)));
    }
    answer(call('set', 'string', this.#live(), String(property), json));
  }

  // Calls a method (Refresh, StartFading, StopFading, ShowAboutBox).
  call(method) {
    answer(call('call', 'string', this.#live(), String(method)));
  }

  // The keyboard focus, as a user's press would give it.
  focus() {
    this.element.focus({ preventScroll: true });
  }

  // Shown (the default) or hidden: a hidden button is neither drawn nor reachable.
  get visible() {
    return this.element.style.display !== 'none';
  }
  set visible(visible) {
    call('site_visible', 'number', this.#live(), visible ? 1 : 0);
  }

  // Whether Tab stops at the button (the default).
  get tabStop() {
    return this.#tabStop;
  }
  set tabStop(tabStop) {
    this.#tabStop = Boolean(tabStop);
    call('site_tab_stop', 'number', this.#live(), this.#tabStop ? 1 : 0);
  }
  #tabStop = true;

  #live() {
    if (!buttons.has(this.#site)) throw new Error(`the button ${this.name} is gone (its form was closed)`);
    return this.#site;
  }
}

function base64Of(bytes) {
  const view = bytes instanceof ArrayBuffer ? new Uint8Array(bytes)
                                            : new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let text = '';
  for (let i = 0; i < view.length; i += 0x8000) text += String.fromCharCode(...view.subarray(i, i + 0x8000));
  return btoa(text);
}

// 0xRRGGBB of a colour value (a system colour as the desktop scheme shows it), or -1 when the
// value is no colour. Needs the module loaded (await load()).
export function colorOf(value) {
  if (!core) throw new Error('the module is not loaded yet: await load() first');
  return call('color', 'number', Number(value));
}
