// Makes rz47.html: one self-contained file with the module, the page's code
// and style, and every picture inside, which opens from a USB stick
// (file://) as well as from a web server.
//
//   node build_page.mjs BUILD_WEB MEDIA_DIR
//
// BUILD_WEB holds rz47_core.js (the module) and the gear movies as sprite
// sheets (BUILD_WEB/movies/<colour>.webp with <colour>.json beside each,
// listed in BUILD_WEB/movies/index.json);
// MEDIA_DIR is the desktop's program folder, with the lamp pictures and
// Bix's character file the media generators drew.
import { build } from 'esbuild';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const here = path.dirname(fileURLToPath(import.meta.url));
const [buildWeb, mediaDir] = process.argv.slice(2);
if (!buildWeb || !mediaDir) {
  console.error('usage: node build_page.mjs BUILD_WEB MEDIA_DIR');
  process.exit(2);
}

const dataUri = (type, bytes) => `data:${type};base64,${Buffer.from(bytes).toString('base64')}`;

const pictures = {};
for (const name of ['lucir.gif', 'luciv.gif', 'lucib.gif', 'lucig.gif', 'lr.gif', 'lv.gif', 'lb.gif', 'lg.gif',
                    'stelle.gif', 'image9.gif'])
  pictures[name] = dataUri('image/gif', fs.readFileSync(path.join(mediaDir, name)));

const movies = {};
for (const colour of JSON.parse(fs.readFileSync(path.join(buildWeb, 'movies', 'index.json'), 'utf8'))) {
  const info = JSON.parse(fs.readFileSync(path.join(buildWeb, 'movies', `${colour}.json`), 'utf8'));
  movies[`${colour}.swf`] = { ...info, sheet: dataUri('image/webp', fs.readFileSync(path.join(buildWeb, 'movies', `${colour}.webp`))) };
}

const media = {
  pictures,
  movies,
  character: fs.readFileSync(path.join(mediaDir, 'genie.acs')).toString('latin1'),
  icon: dataUri('image/png', fs.readFileSync(path.join(mediaDir, 'rz47.png'))),
};

// The control table as the module gives it, so that the page draws the
// machine at once, before the module is ready.
const createRz47 = createRequire(import.meta.url)(path.resolve(buildWeb, 'rz47_core.js'));
const module = await createRz47();
const table = JSON.parse(module.ccall('rz47_control_table', 'string', [], []));
// Bix's size, so the page keeps his place free from the first frame.
const characterBytes = fs.readFileSync(path.join(mediaDir, 'genie.acs'));
if (module.ccall('rz47_tutor_load', 'number', ['array', 'number'], [characterBytes, characterBytes.length]) !== 1)
  throw new Error('genie.acs is no character file');
table.bix = [module.ccall('rz47_tutor_width', 'number', [], []), module.ccall('rz47_tutor_height', 'number', [], [])];

// Text inside a script element must not close it.
const scriptText = (text) => {
  if (/<\/script/i.test(text)) throw new Error('a script holds "</script"');
  return text;
};
const jsonText = (value) => JSON.stringify(value).replace(/</g, '\\u003c');

const app = await build({
  entryPoints: [path.join(here, 'page', 'main.js')],
  bundle: true, format: 'iife', write: false, minify: true, target: ['chrome100', 'firefox100', 'safari15'],
  legalComments: 'none',
});
const core = fs.readFileSync(path.join(buildWeb, 'rz47_core.js'), 'utf8');
const style = ['style.css', 'notebook.css', 'teacher.css'].map((name) => fs.readFileSync(path.join(here, 'page', name), 'utf8')).join('\n');
let html = fs.readFileSync(path.join(here, 'page', 'index.html'), 'utf8');
const parts = {
  '<!--ICON-->': media.icon,
  '/*STYLE*/': style,
  '<!--TABLE-->': jsonText(table),
  '<!--PICTURES-->': jsonText(pictures),
  '<!--MOVIES-->': jsonText({ movies, character: media.character }),
  '<!--CORE-->': scriptText(core),
  '<!--APP-->': scriptText(app.outputFiles[0].text),
};
for (const [mark, text] of Object.entries(parts)) {
  if (!html.includes(mark)) throw new Error(`index.html lacks ${mark}`);
  html = html.split(mark).join(text);
}
const out = path.join(buildWeb, 'rz47.html');
fs.writeFileSync(out, html);
console.log(`${out}: ${(fs.statSync(out).size / 1048576).toFixed(2)} MB`);
