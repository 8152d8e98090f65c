// Prints `larkspur describe --json` of the WebAssembly program named on the command line (whose
// module only runs when called): the type library the playground lists the properties from.
const create = require(process.argv[2]);
create({ print: (line) => process.stdout.write(`${line}\n`) }).then((program) => {
  process.exitCode = program.callMain(['describe', '--json']);
});
