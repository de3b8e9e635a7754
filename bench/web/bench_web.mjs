// The browser edition in Debian's Chromium, headless, at 1366x768, against
// a bare page of the same static layout, interleaved round by round (which
// goes first alternates):
//   - start: from launching Chromium to the output display's colour on the
//     screen (the frame after it is set), and the memory (PSS) of all the
//     browser's processes once the page has settled;
//   - a click on "esperimento" after 2000 experiments, against a bare button
//     that sets a caption: the click comes at a random moment of a frame, as
//     a pupil's does, and is timed to the end of the frame that shows the
//     outputs; beside it the page's own work (the handler, and that frame's
//     style, layout and paint), which must fit in one frame for the outputs
//     to be in the first frame after the click. The game is timed with the
//     notebook shut and open (its 2000 rows beside the machine);
//   - the module's replies to the reference script, in node and in Chromium,
//     against the golden file.
// Each figure is a median of its round; the report gives its min, median and
// max over the rounds, and the same for the ratio to the bare page.
//   node bench/web/bench_web.mjs [ROUNDS]      (RZ47_PAGE: the page)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  PAGE, ROUNDS, SIZE, childPids, gamePage, launchChromium, level3Blue, median, pct, pssSince, root,
} from './bench_browser.mjs';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rz47-bench-'));


// The same wait on both pages: the output display's text colour, then the
// frame that draws it.
const PROBE = `
window.__shown = new Promise((resolve) => {
  const look = () => {
    const out = document.getElementById('out1');
    if (out && getComputedStyle(out).color === 'rgb(255, 0, 0)' && out.getClientRects().length)
      requestAnimationFrame(() => setTimeout(() => resolve(performance.timeOrigin + performance.now()), 0));
    else requestAnimationFrame(look);
  };
  look();
});`;

// The bare page: the drawing exactly as rz47.html lays it out, frozen as
// markup and style, with nothing behind it.
async function makeBare(browser) {
  const page = await gamePage(browser);
  const { style, body } = await page.evaluate(() => {
    const machine = document.getElementById('desk').outerHTML;
    return { style: document.querySelector('style').textContent, body: document.getElementById('bar').outerHTML + machine };
  });
  await page.close();
  const bare = path.join(work, 'bare.html');
  fs.writeFileSync(bare, `<!doctype html><html lang="it"><head><meta charset="utf-8"><title>RZ47</title>
<style>${style}</style></head><body>${body}
<button id="bare-exp" style="position:fixed;left:10px;bottom:10px">esperimento</button>
<script>document.getElementById('bare-exp').onclick = () => {
  const o = document.getElementById('out1'); o.textContent = String(Number(o.textContent) + 1 || 1); };</script>
</body></html>`);
  return bare;
}

async function startRound(file) {
  const before = childPids();
  const t0 = Date.now();
  const browser = await launchChromium();
  const page = await browser.newPage({ viewport: SIZE });
  await page.addInitScript(PROBE);
  await page.goto(pathToFileURL(file).href);
  const shown = await page.evaluate(() => window.__shown);
  await page.waitForTimeout(1500);
  // The browser this round launched: the one new child of this process.
  const pss = pssSince(before).kb;
  await browser.close();
  return { ms: shown - t0, pss };
}

// The last `measured` of 2000 clicks, each at a random moment of a frame,
// on the game with the notebook shut or open, or on the bare page `bare`.
async function clickRound(browser, kind, bare) {
  const isGame = kind !== 'bare';
  let page;
  if (isGame) {
    page = await level3Blue(browser);
    await page.focus('#Slider1');
    for (let i = 0; i < 9; ++i) await page.keyboard.press('ArrowRight');
    if (kind === 'notebook') await page.click('#menu-quaderno');
  } else {
    page = await browser.newPage({ viewport: SIZE });
    await page.goto(pathToFileURL(bare).href);
  }
  const result = await page.evaluate(async ({ id, count, measured }) => {
    const button = document.getElementById(id);
    const frameStart = () => new Promise((r) => requestAnimationFrame(r));
    const task = (ms = 0) => new Promise((r) => setTimeout(r, ms));
    const onScreen = [];
    const work = [];
    const after = [];
    for (let i = 0; i < count; ++i) {
      if (i < count - measured) { button.click(); continue; }
      await frameStart();
      await task();
      await task(Math.random() * 16);
      // Asked before the click, the frame's callback and the task after it
      // come before any the page asks for while handling the click.
      const frame = frameStart();
      const t = performance.now();
      button.click();
      const handled = performance.now();
      const drawing = await frame;
      await task();
      const drawn = performance.now();
      onScreen.push(drawn - t);
      work.push(handled - t + (drawn - Math.max(drawing, handled)));
      // What the page does after that frame: the notebook's new row.
      await task();
      after.push(performance.now() - drawn);
    }
    return { onScreen, work, after, rows: Number(document.querySelector('#notebook [aria-rowcount]')?.getAttribute('aria-rowcount') || 0) - 1 };
  }, { id: isGame ? 'exp' : 'bare-exp', count: 2000, measured: 60 });
  await page.close();
  return result;
}

async function repliesInChromium(browser) {
  const drive = path.join(root, 'tests', 'drive');
  const files = Object.fromEntries(fs.readdirSync(path.join(drive, 'files')).map((n) => [n, [...fs.readFileSync(path.join(drive, 'files', n))]]));
  const script = fs.readFileSync(path.join(drive, 'script.jsonl'), 'utf8').trimEnd().split('\n');
  const golden = fs.readFileSync(path.join(drive, 'golden.jsonl'), 'utf8').trimEnd().split('\n');
  const page = await browser.newPage();
  await page.goto(pathToFileURL(PAGE).href);
  await page.waitForSelector('html[data-ready="true"]');
  const { replies, ms } = await page.evaluate(({ files, script }) => {
    const FS = window.rz47.module.FS;
    FS.mkdir('/drive');
    for (const [n, b] of Object.entries(files)) FS.writeFile(`/drive/${n}`, new Uint8Array(b));
    FS.chdir('/drive');
    const t = performance.now();
    const replies = script.map((l) => window.rz47.drive(l));
    return { replies, ms: performance.now() - t };
  }, { files, script });
  await page.close();
  return { same: replies.filter((r, i) => r === golden[i]).length, of: golden.length, usPerLine: (ms * 1000) / script.length };
}

const browser = await launchChromium();
const bare = await makeBare(browser);
const kinds = ['game', 'notebook', 'bare'];
const rounds = [];
for (let r = 0; r < ROUNDS; ++r) {
  const order = r % 2 ? ['bare', 'game'] : ['game', 'bare'];
  const round = { start: {}, click: {} };
  for (const which of order) round.start[which] = await startRound(which === 'game' ? PAGE : bare);
  for (const which of r % 2 ? [...kinds].reverse() : kinds)
    round.click[which] = await clickRound(browser, which, bare);
  if (round.click.notebook.rows < 10) throw new Error(`the notebook shows ${round.click.notebook.rows} rows`);
  rounds.push(round);
  process.stderr.write(`round ${r + 1}/${ROUNDS}\n`);
}
const replies = await repliesInChromium(browser);
await browser.close();

const spread = (xs, digits) => {
  const s = [...xs].sort((a, b) => a - b);
  return `${s[0].toFixed(digits)} / ${median(s).toFixed(digits)} / ${s[s.length - 1].toFixed(digits)}`;
};
const row = (label, page, base, unit, digits = 1) => {
  console.log(`${label.padEnd(46)} page  ${spread(page, digits)} ${unit}`);
  if (!base) return;
  console.log(`${''.padEnd(46)} bare  ${spread(base, digits)} ${unit}`);
  console.log(`${''.padEnd(46)} ratio ${spread(page.map((p, i) => p / base[i]), 2)}`);
};
const per = (f) => rounds.map(f);
console.log(`rounds: ${ROUNDS}, Chromium headless ${SIZE.width}x${SIZE.height}, ${path.basename(PAGE)} ${(fs.statSync(PAGE).size / 1048576).toFixed(2)} MB`);
console.log('each figure: min / median / max over the rounds');
row('start -> output colour on screen', per((r) => r.start.game.ms), per((r) => r.start.bare.ms), 'ms', 0);
row('memory, PSS of all processes', per((r) => r.start.game.pss / 1024), per((r) => r.start.bare.pss / 1024), 'MB');
const clicks = (kind, f) => per((r) => f(r.click[kind]));
for (const [kind, label] of [['game', 'notebook shut'], ['notebook', 'notebook open']]) {
  row(`click -> outputs on screen, ${label}, median`, clicks(kind, (c) => median(c.onScreen)), clicks('bare', (c) => median(c.onScreen)), 'ms');
  row(`click -> outputs on screen, ${label}, p95`, clicks(kind, (c) => pct(c.onScreen, 0.95)), clicks('bare', (c) => pct(c.onScreen, 0.95)), 'ms');
  row(`page's work for a click, ${label}, median`, clicks(kind, (c) => median(c.work)), clicks('bare', (c) => median(c.work)), 'ms', 2);
  row(`page's work for a click, ${label}, max`, clicks(kind, (c) => Math.max(...c.work)), null, 'ms', 2);
  row(`work after the outputs' frame, ${label}, max`, clicks(kind, (c) => Math.max(...c.after)), null, 'ms', 2);
}
console.log(`replies in Chromium as the golden file: ${replies.same}/${replies.of} (${replies.usPerLine.toFixed(1)} us a line)`);
fs.rmSync(work, { recursive: true, force: true });
