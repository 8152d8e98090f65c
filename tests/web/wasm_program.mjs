// The WebAssembly build of the larkspur program, loaded into Node.js as the web tests use it: the
// bundled fonts in /fonts of its file system (where the browser build finds them too), and the
// host's folders mounted at their own paths, so that a path means to it what it means to the
// native program.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

export async function loadProgram(build, folders) {
  const file = path.join(build, 'node', 'larkspur.cjs');
  if (!fs.existsSync(file)) throw new Error(`${file} is missing: build it with scripts/web.sh`);
  const create = createRequire(import.meta.url)(file);
  let stdout = [], stderr = [];
  const module = await create({ print: (line) => stdout.push(line), printErr: (line) => stderr.push(line) });
  const FS = module.FS;

  FS.mkdirTree('/fonts');
  const fonts = path.join(build, 'fonts');
  for (const name of fs.readdirSync(fonts).filter((f) => f.endsWith('.ttf')))
    FS.writeFile(`/fonts/${name}`, fs.readFileSync(path.join(fonts, name)));
  for (const folder of folders) {
    FS.mkdirTree(folder);
    FS.mount(FS.filesystems.NODEFS, { root: folder }, folder);
  }

  return {
    // Runs the program's main with these arguments; its exit status and what it printed.
    run(args) {
      stdout = [];
      stderr = [];
      const exitCode = process.exitCode;
      const status = module.callMain(args);
      process.exitCode = exitCode;  // the runtime reports each run's status as the process's own
      return { status, stdout: stdout.map((line) => line + '\n').join(''), stderr: stderr.join('\n') };
    },
    galleryCaseAt(x, y) {
      return module.ccall('larkspur_gallery_case_at', 'string', ['number', 'number'], [x, y]);
    },
  };
}
