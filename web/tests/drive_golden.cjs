// The module's driver against the reference script: every reply must be
// byte for byte the line rz47-drive gave and tests/drive/golden.jsonl keeps.
//   node drive_golden.cjs BUILD-WEB/rz47_core.js
'use strict';
const fs = require('fs');
const path = require('path');

const tests = path.join(__dirname, '..', '..', 'tests', 'drive');

async function main() {
  const createRz47 = require(path.resolve(process.argv[2]));
  const rz = await createRz47();
  // The script's record files, in a folder of their own as the driver's
  // test gives them.
  rz.FS.mkdir('/drive');
  for (const name of fs.readdirSync(path.join(tests, 'files')))
    rz.FS.writeFile('/drive/' + name, fs.readFileSync(path.join(tests, 'files', name)));
  rz.FS.chdir('/drive');
  const drive = rz.cwrap('rz47_drive', 'string', ['string']);

  const script = fs.readFileSync(path.join(tests, 'script.jsonl'), 'utf8').split('\n');
  if (script[script.length - 1] === '') script.pop();
  const golden = fs.readFileSync(path.join(tests, 'golden.jsonl'), 'utf8').split('\n');
  if (golden[golden.length - 1] === '') golden.pop();
  let failures = 0;
  for (let i = 0; i < script.length; ++i) {
    const line = script[i].endsWith('\r') ? script[i].slice(0, -1) : script[i];
    const got = drive(line);
    if (got !== golden[i] && failures++ < 5)
      console.error(`line ${i + 1}\n got:  ${got}\n want: ${golden[i]}`);
  }
  if (script.length !== golden.length) {
    console.error(`${script.length} lines in, ${golden.length} golden lines`);
    failures++;
  }
  console.log(`${script.length - failures}/${script.length} replies as in the golden file`);
  process.exit(failures ? 1 : 0);
}
main().catch((e) => { console.error(e); process.exit(1); });
