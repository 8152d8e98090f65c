// The WebAssembly build draws what the native build draws. Both run the larkspur program with the
// same arguments: every example form as it is, at 192 dpi, annotated, and with each control
// hovered, pressed, focused and on its own; the gallery of every style in every state; a script
// played to its events, frames and saved form; the type library. The pictures must be equal
// pixel for pixel, the texts byte for byte; a difference names the case and the first pixel (in
// the gallery, its style and state) or line that differs.
//
//   node --no-experimental-fetch --test tests/web/render.test.mjs
//
// LARKSPUR_WEB_BUILD names the web build's CMake folder (build/web/cmake), LARKSPUR_NATIVE the
// native program (build/release/tools/larkspur).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { firstDifference, readPng } from './png.mjs';
import { loadProgram } from './wasm_program.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const build = path.resolve(process.env.LARKSPUR_WEB_BUILD ?? path.join(root, 'build/web/cmake'));
const native = path.resolve(process.env.LARKSPUR_NATIVE ?? path.join(root, 'build/release/tools/larkspur'));
const out = path.join(build, 'test-out');

let wasm;
before(async () => {
  if (!fs.existsSync(native)) throw new Error(`the native program ${native} is missing: build it first`);
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });
  wasm = await loadProgram(build, [...new Set([root, out])]);
});

function runNative(args) {
  try {
    return { status: 0, stdout: execFileSync(native, args, { cwd: root, encoding: 'utf8' }) };
  } catch (e) {
    return { status: e.status, stdout: e.stdout, stderr: e.stderr };
  }
}

// Runs both programs; `output(side)` makes the arguments that name where `side` writes.
function runBoth(args, output = () => []) {
  const n = runNative([...args, ...output('native')]);
  assert.equal(n.status, 0, `the native program failed: ${n.stderr}`);
  const w = wasm.run([...args, ...output('wasm')]);
  assert.equal(w.status, 0, `the WebAssembly program failed: ${w.stderr}`);
  return { native: n.stdout, wasm: w.stdout };
}

const slug = (name) => name.replace(/[^A-Za-z0-9]+/g, '-');

// Both pictures equal, or a failure naming the first difference; `where` names a pixel's part.
function assertSamePicture(name, nativeFile, wasmFile, where = () => '') {
  const difference = firstDifference(readPng(fs.readFileSync(nativeFile)), readPng(fs.readFileSync(wasmFile)));
  if (difference) {
    const part = difference.size ? '' : where(difference.x, difference.y);
    assert.fail(`${name}${part ? ` (${part})` : ''}: ${difference.text} (${wasmFile} against ${nativeFile})`);
  }
}

function renderCase(name, args) {
  const file = (side) => path.join(out, `${side}-${slug(name)}.png`);
  runBoth(['render', ...args], (side) => ['-o', file(side)]);
  assertSamePicture(name, file('native'), file('wasm'));
  // A new file gets the usual permissions (0666 less a umask of 022), not the runtime's none.
  assert.equal((fs.statSync(file('wasm')).mode & 0o777).toString(8), '644', `${name}: the file's permissions`);
}

function firstDifferentLine(expected, actual) {
  const a = expected.split('\n'), b = actual.split('\n');
  for (let i = 0; i < Math.max(a.length, b.length); ++i)
    if (a[i] !== b[i]) return `line ${i + 1} is ${JSON.stringify(b[i])}, expected ${JSON.stringify(a[i])}`;
  return null;
}

function assertSameText(name, expected, actual) {
  const difference = firstDifferentLine(expected, actual);
  if (difference) assert.fail(`${name}: ${difference}`);
}

const examples = fs.readdirSync(path.join(root, 'examples')).filter((f) => f.endsWith('.json')).sort();
assert.ok(examples.length > 0, 'no example forms found');

for (const file of examples) {
  const form = path.join(root, 'examples', file);
  const base = path.basename(file, '.json');
  const controls = JSON.parse(fs.readFileSync(form, 'utf8')).controls.map((c) => c.name);
  describe(`${base}.json`, () => {
    const cases = [
      [base, []],
      [`${base} at 192 dpi`, ['--dpi', '192']],
      [`${base} annotated`, ['--annotate']],
    ];
    for (const control of controls) {
      cases.push([`${base}, ${control} hovered`, ['--hover', control, '--advance', '300']]);
      cases.push([`${base}, ${control} pressed`, ['--press', control]]);
      cases.push([`${base}, ${control} focused`, ['--focus', control]]);
      cases.push([`${base}, ${control}'s own surface`, ['--control', control]]);
    }
    for (const [name, args] of cases) test(name, () => renderCase(name, [form, ...args]));
  });
}

test('the gallery: every style in every state', () => {
  const file = (side) => path.join(out, `${side}-gallery.png`);
  runBoth(['gallery'], (side) => ['-o', file(side)]);
  assertSamePicture('the gallery', file('native'), file('wasm'), (x, y) => wasm.galleryCaseAt(x, y) || 'the labels');
});

test('a script plays to the same events, frames and saved form', () => {
  const form = path.join(root, 'examples/fading.json');
  const script = path.join(root, 'examples/fading.play');
  const frames = (side) => path.join(out, `${side}-frames`);
  const saved = (side) => path.join(out, `${side}-saved.json`);
  const printed = runBoth(['play', form, script], (side) => ['--frames', frames(side), '--save', saved(side)]);
  assert.ok(printed.native.length > 0, 'the script raised no events');
  assertSameText('the events', printed.native, printed.wasm);
  assertSameText('the saved form', fs.readFileSync(saved('native'), 'utf8'), fs.readFileSync(saved('wasm'), 'utf8'));
  const names = fs.readdirSync(frames('native')).sort();
  assert.ok(names.length > 0, 'the script wrote no frames');
  assert.deepEqual(fs.readdirSync(frames('wasm')).sort(), names);
  for (const name of names)
    assertSamePicture(`frame ${name}`, path.join(frames('native'), name), path.join(frames('wasm'), name));
});

test('the type library is described alike', () => {
  const printed = runBoth(['describe', '--json']);
  assertSameText('describe --json', printed.native, printed.wasm);
});
