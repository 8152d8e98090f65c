// Runs the WebAssembly larkspur program named first on the command line (whose module only runs
// when called), the bundled fonts of the folder named second in its /fonts, with the arguments
// after them: for the web build's own files, the type library the playground lists the
// properties from and the property reference that links to it.
const fs = require('node:fs');
const path = require('node:path');

const [program, fonts, ...args] = process.argv.slice(2);
require(program)({ print: (line) => process.stdout.write(`${line}\n`) }).then((larkspur) => {
  larkspur.FS.mkdirTree('/fonts');
  for (const name of fs.readdirSync(fonts).filter((f) => f.endsWith('.ttf')))
    larkspur.FS.writeFile(`/fonts/${name}`, fs.readFileSync(path.join(fonts, name)));
  process.exitCode = larkspur.callMain(args);
});
