// The property playground: a live form of Larkspur buttons, the selected button's properties
// from the type library (in its order, with their help strings) to edit, each edit shown on the
// button at once, and a log of the events the buttons raise.
//
//   playground.html?form=URL        opens the form file at URL (else the first example)
//   playground.html?property=NAME   selects a property (the reference page links to these)
//   playground.html?button=NAME     selects a button of the form
//
// Whatever the form, every event is also appended, one JSON line as `larkspur play` prints it,
// to the element #events and to the array window.larkspurEvents; #form is a canvas that holds
// the form as the user sees it, and window.larkspurForm the open Form of larkspur.mjs.
import { colorOf, load, openForm, openFormURL } from './larkspur.mjs';

const $ = (selector) => document.querySelector(selector);
const params = new URLSearchParams(location.search);
const eventNames = ['Click', 'DblClick', 'KeyDown', 'KeyPress', 'KeyUp', 'MouseDown', 'MouseMove',
                    'MouseUp', 'FadeCycleEnd', 'MouseOver', 'MouseOut'];

window.larkspurEvents = [];

let typelib;        // `larkspur describe --json`
let form = null;    // the open form
let selected = null;  // the button whose properties are listed
let rows = new Map();  // property name -> { row, show(value) }

// The system colours a user picks by name (OLE_COLOR 0x800000nn).
const systemColors = [
  [15, 'Button Face'], [18, 'Button Text'], [20, 'Button Highlight'], [16, 'Button Shadow'],
  [21, '3D Dark Shadow'], [22, '3D Light'], [13, 'Highlight'], [14, 'Highlight Text'],
  [26, 'Hot-Tracked Item'], [17, 'Grey Text'], [5, 'Window Background'], [8, 'Window Text'],
  [6, 'Window Frame'], [4, 'Menu Bar'], [7, 'Menu Text'], [29, 'Menu Highlight'],
  [30, 'Menu Bar (flat)'], [2, 'Active Title Bar'], [27, 'Active Title Bar Gradient'],
  [9, 'Active Title Bar Text'], [3, 'Inactive Title Bar'], [28, 'Inactive Title Bar Gradient'],
  [19, 'Inactive Title Bar Text'], [10, 'Active Border'], [11, 'Inactive Border'],
  [12, 'Application Workspace'], [1, 'Desktop'], [0, 'Scroll Bars'], [24, 'ToolTip'],
  [23, 'ToolTip Text'],
];

// The pointers MousePointer chooses, as the platform names them.
const pointers = [
  [0, 'Default'], [1, 'Arrow'], [2, 'Cross'], [3, 'I-Beam'], [4, 'Icon'], [5, 'Size'],
  [6, 'Size NE SW'], [7, 'Size N S'], [8, 'Size NW SE'], [9, 'Size W E'], [10, 'Up Arrow'],
  [11, 'Hourglass'], [12, 'No Drop'], [13, 'Arrow and Hourglass'], [14, 'Arrow and Question'],
  [15, 'Size All'], [99, 'Custom (MouseIcon)'],
];

// Face names a form may use: the bundled families and the names that stand for them.
const faces = ['MS Sans Serif', 'Tahoma', 'Arial', 'Verdana', 'Times New Roman', 'Courier New',
               'Liberation Sans', 'Liberation Serif', 'Liberation Mono', 'DejaVu Sans'];

function status(text, error = false) {
  const s = $('#status');
  s.textContent = text;
  s.classList.toggle('error', error);
}

function element(tag, props = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (k === 'class') e.className = v;
    else if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
    else if (k in e) e[k] = v;
    else e.setAttribute(k, v);
  }
  e.append(...children);
  return e;
}

const hex8 = (v) => `0x${(v >>> 0).toString(16).toUpperCase().padStart(8, '0')}`;
const css = (rgb) => `#${rgb.toString(16).padStart(6, '0')}`;

// =============================================================================================
// Opening forms
// =============================================================================================
async function show(opening, what) {
  status(`Opening ${what}…`);
  try {
    const opened = await opening;
    form?.close();
    form = opened;
    window.larkspurForm = form;
  } catch (e) {
    status(`${what}: ${e.message}`, true);
    return;
  }
  over = new Set();
  status(`${form.fileName}: ${form.buttons.length} button${form.buttons.length === 1 ? '' : 's'}`);
  for (const name of eventNames) form.addEventListener(name, logEvent);
  form.addEventListener('paint', drawPicture);
  drawPicture();
  for (const b of form.buttons) {
    b.element.addEventListener('pointerdown', () => select(b));
    b.addEventListener('PropertyChanged', (e) => b === selected && refresh(e.detail));
  }
  const buttons = $('#button');
  buttons.replaceChildren(...form.buttons.map((b) => element('option', { value: b.name, textContent: b.name })));
  const wanted = form.button(params.get('button') ?? '') ?? form.buttons[0] ?? null;
  select(wanted);
}

// The form as the user sees it, under the live form.
function drawPicture() {
  const canvas = $('#form');
  form.draw(canvas);
  canvas.style.width = `${canvas.width / form.ratio}px`;
  canvas.style.height = `${canvas.height / form.ratio}px`;
}

function openURL(url) {
  const live = element('div');
  $('#live').replaceWith(Object.assign(live, { id: 'live' }));
  return show(openFormURL(live, url), url);
}

// A form file chosen or dropped, with the pictures that came with it, matched to the paths the
// form names by their file names.
async function openFiles(files) {
  const list = [...files];
  const file = list.find((f) => f.name.endsWith('.json')) ?? list[0];
  if (!file) return;
  const text = await file.text();
  const pictures = new Map();
  try {
    for (const control of JSON.parse(text).controls ?? [])
      for (const value of Object.values(control.properties ?? {})) {
        if (typeof value !== 'string' || value === '') continue;
        const picture = list.find((f) => f !== file && f.name === value.split('/').pop());
        if (picture) pictures.set(value, picture);
      }
  } catch {
    // Not JSON: opening it says so.
  }
  const live = element('div');
  $('#live').replaceWith(Object.assign(live, { id: 'live' }));
  await show(openForm(live, text, { fileName: file.name, pictures }), file.name);
}

// =============================================================================================
// Events
// =============================================================================================
const shown = Object.fromEntries(eventNames.map((n) => [n, true]));
let showPolls = false;
// What the log holds, filtered or not, so a change of the filter shows what it let through
// before: {time, control, type, args, poll}. A hover poll is a MouseOver of a control the
// pointer is already over, raised every 10 ms while it stays.
const logged = [];
const KEEP = 5000, SHOW = 500;
let over = new Set();  // the controls a MouseOver said the pointer is over

function filters() {
  const box = $('#filters');
  const filter = (name, label, checked, change) => box.append(element('label', {}, element('input', {
    type: 'checkbox', name, checked, onchange: (e) => { change(e.target.checked); showLog(); },
  }), ` ${label}`));
  for (const name of eventNames) filter(name, name, true, (on) => { shown[name] = on; });
  filter('polls', 'hover polls (MouseOver again and again)', false, (on) => { showPolls = on; });
  box.append(element('button', { type: 'button', textContent: 'Clear', onclick: () => {
    logged.length = 0;
    showLog();
  } }));
}

const passes = (entry) => shown[entry.type] && (!entry.poll || showPolls);

function logItem({ time, control, type, args }) {
  const text = Object.entries(args).map(([k, v]) => `${k}=${v}`).join(' ');
  return element('li', {}, element('span', { class: 'time', textContent: `${time}` }), `${control}.`,
                 element('span', { class: 'event', textContent: type }), text ? ` ${text}` : '');
}

// The log's last SHOW entries the filter lets through.
function showLog() {
  const log = $('#log');
  log.replaceChildren(...logged.filter(passes).slice(-SHOW).map(logItem));
  log.scrollTop = log.scrollHeight;
}

function logEvent(e) {
  window.larkspurEvents.push(e.line);
  $('#events').append(`${e.line}\n`);
  const control = e.button.name;
  const poll = e.type === 'MouseOver' && over.has(control);
  if (e.type === 'MouseOver') over.add(control);
  else if (e.type === 'MouseOut') over.delete(control);
  const entry = { time: e.time, control, type: e.type, args: { ...e.args }, poll };
  logged.push(entry);
  if (logged.length > KEEP) logged.splice(0, logged.length - KEEP);
  if (!passes(entry)) return;
  const log = $('#log');
  log.append(logItem(entry));
  while (log.childElementCount > SHOW) log.firstElementChild.remove();
  log.scrollTop = log.scrollHeight;
}

// =============================================================================================
// Properties
// =============================================================================================
function select(button) {
  selected = button;
  $('#button').value = button?.name ?? '';
  const body = $('#properties tbody');
  rows = new Map();
  body.replaceChildren();
  if (!button) return;
  for (const p of typelib.properties) {
    const editor = editorFor(p);
    const row = element('tr', { id: `property-${p.name}` },
      element('td', { class: 'name' }, element('strong', { textContent: p.name }),
              element('span', { class: 'help', textContent: p.helpString || p.type })),
      element('td', {}, editor.element));
    rows.set(p.name, { row, show: editor.show, element: editor.element });
    body.append(row);
    refresh(p.name);
  }
  const wanted = params.get('property');
  const row = wanted && rows.get(typelib.properties.find((p) => p.name.toLowerCase() === wanted.toLowerCase())?.name);
  if (row) {
    row.row.classList.add('selected');
    row.row.scrollIntoView({ block: 'center' });
  }
}

function refresh(name) {
  const r = rows.get(name);
  if (!r || !selected) return;
  if (r.element.contains(document.activeElement) && document.activeElement.dataset.editing) return;  // the user's own edit
  try {
    r.show(selected.get(name));
  } catch (e) {
    r.show(undefined, e.message);
  }
}

// Sets the selected button's property; what it refused is shown beside the editor.
function put(name, value, error) {
  const button = selected;
  error.textContent = '';
  button.set(name, value).then(() => refresh(name)).catch((e) => { error.textContent = e.message; });
}

function editorFor(p) {
  const error = element('span', { class: 'error' });
  const wrap = (...children) => element('div', { class: 'editor' }, ...children, error);
  const enumeration = typelib.enumerations.find((e) => e.name === p.type);
  if (p.access === 'read only') {
    const text = element('span', { class: 'text' });
    return { element: wrap(text), show: (v) => { text.textContent = String(v); } };
  }
  if (enumeration || p.name === 'MousePointer') {
    const members = enumeration ? enumeration.members.map((m) => [m.value, m.name]) : pointers;
    const choice = element('select', { 'aria-label': p.name, onchange: () => put(p.name, Number(choice.value), error) },
      ...members.map(([value, text]) => element('option', { value, textContent: `${value} - ${text}` })));
    return {
      element: wrap(choice),
      show: (v) => {
        if (![...choice.options].some((o) => Number(o.value) === v))
          choice.append(element('option', { value: v, textContent: String(v) }));
        choice.value = String(v);
      },
    };
  }
  switch (p.type) {
    case 'OLE_COLOR': return colourEditor(p, wrap, error);
    case 'Boolean': {
      const box = element('input', { type: 'checkbox', 'aria-label': p.name, onchange: () => put(p.name, box.checked, error) });
      return { element: wrap(box), show: (v) => { box.checked = Boolean(v); } };
    }
    case 'Integer':
    case 'Long': {
      const number = element('input', { type: 'number', step: 1, 'aria-label': p.name,
                                        oninput: () => number.value !== '' && put(p.name, Number(number.value), error) });
      return { element: wrap(number), show: (v) => { number.value = String(v); } };
    }
    case 'String': {
      const text = element('input', { type: 'text', 'aria-label': p.name, oninput: () => put(p.name, text.value, error) });
      text.dataset.editing = 'yes';
      return { element: wrap(text), show: (v) => { text.value = v; } };
    }
    case 'IFontDisp': return fontEditor(p, wrap, error);
    case 'IPictureDisp': return pictureEditor(p, wrap, error);
    default: {
      const text = element('span', { class: 'text' });
      return { element: wrap(text), show: (v) => { text.textContent = JSON.stringify(v); } };
    }
  }
}

function colourEditor(p, wrap, error) {
  const picker = element('input', { type: 'color', 'aria-label': `${p.name} colour`,
                                    oninput: () => put(p.name, swap(picker.value), error) });
  const system = element('select', { 'aria-label': `${p.name} system colour`,
                                     onchange: () => system.value !== '' && put(p.name, Number(system.value), error) },
    element('option', { value: '', textContent: '(a colour of its own)' }),
    ...systemColors.map(([n, name]) => element('option', { value: 0x80000000 + n, textContent: name })));
  const text = element('span', { class: 'text' });
  return {
    element: wrap(picker, system, text),
    show: (v) => {
      text.textContent = hex8(v);
      system.value = v >= 0x80000000 && systemColors.some(([n]) => 0x80000000 + n === v) ? String(v) : '';
      const rgb = colorOf(v);
      if (rgb >= 0) picker.value = css(rgb);
    },
  };
}

// "#rrggbb" as the platform's RGB value: red in the low byte.
function swap(value) {
  const n = parseInt(value.slice(1), 16);
  return ((n & 0xFF) << 16) | (n & 0xFF00) | (n >> 16);
}

function fontEditor(p, wrap, error) {
  const list = element('datalist', { id: `faces-${p.name}` }, ...faces.map((f) => element('option', { value: f })));
  // A typed name or size is set when the field is left or Enter is pressed (a list of faces may
  // be open, which takes the Enter without a change).
  let current = {};
  const committed = (input, member, value) => {
    const commit = () => {
      if (input.value !== '' && value() !== current[member]) put(p.name, { [member]: value() }, error);
    };
    input.addEventListener('change', commit);
    input.addEventListener('keydown', (e) => e.key === 'Enter' && commit());
    return input;
  };
  const name = committed(element('input', { type: 'text', 'aria-label': `${p.name} name` }), 'name', () => name.value);
  name.setAttribute('list', list.id);
  const size = committed(element('input', { type: 'number', step: 0.25, min: 1, 'aria-label': `${p.name} size` }),
                         'size', () => Number(size.value));
  const styles = ['bold', 'italic', 'underline', 'strikethrough'].map((s) => {
    const box = element('input', { type: 'checkbox', 'aria-label': `${p.name} ${s}`,
                                   onchange: () => put(p.name, { [s]: box.checked }, error) });
    return [s, box, element('label', {}, box, ` ${s}`)];
  });
  return {
    element: wrap(name, list, size, ...styles.map(([, , label]) => label)),
    show: (v) => {
      if (!v) return;
      current = v;
      name.value = v.name ?? '';
      size.value = String(v.size ?? '');
      for (const [s, box] of styles) box.checked = Boolean(v[s]);
    },
  };
}

function pictureEditor(p, wrap, error) {
  const text = element('span', { class: 'text' });
  const file = element('input', { type: 'file', accept: 'image/*,.ico,.bmp', 'aria-label': `${p.name} file`,
                                  onchange: () => file.files[0] && put(p.name, file.files[0], error) });
  const none = element('button', { type: 'button', textContent: 'None', onclick: () => put(p.name, null, error) });
  const empty = element('button', { type: 'button', textContent: 'Empty', onclick: () => put(p.name, '', error) });
  return {
    element: wrap(file, none, empty, text),
    show: (v) => {
      text.textContent = v === null ? '(no picture)' : v === '' ? '(empty picture)'
                       : typeof v === 'string' ? v : '(embedded picture)';
    },
  };
}

// =============================================================================================
// The page
// =============================================================================================
function download() {
  if (!form) return;
  let text;
  try {
    text = form.save();
  } catch (e) {
    status(`Cannot save: ${e.message}`, true);
    return;
  }
  const url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
  const link = element('a', { href: url, download: form.fileName.endsWith('.json') ? form.fileName : `${form.fileName}.json` });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

async function start() {
  filters();
  const [, library, examples] = await Promise.all([
    load(), fetch('typelib.json').then((r) => r.json()), fetch('examples/index.json').then((r) => r.json()),
  ]);
  typelib = library;
  const choice = $('#example');
  choice.replaceChildren(...examples.map((name) => element('option', { value: `examples/${name}`, textContent: name })));
  choice.addEventListener('change', () => openURL(choice.value));
  $('#button').addEventListener('change', (e) => select(form?.button(e.target.value) ?? null));
  $('#download').addEventListener('click', download);
  $('#open').addEventListener('change', (e) => openFiles(e.target.files));
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dropping');
    openFiles(e.dataTransfer.files);
  });
  const url = params.get('form') ?? choice.value;
  if (params.get('form')) choice.append(element('option', { value: url, textContent: url, selected: true }));
  choice.value = url;
  await openURL(url);
  window.playgroundReady = true;
}

start().catch((e) => status(e.message, true));
