// The browser edition's quaderno in Debian's Chromium, headless, at
// 1366x768, each figure against a baseline measured in the same round, the
// two alternating which goes first:
//   - a click on "esperimento" to the outputs on the screen (the frame after
//     it) at 2000 experiments, the notebook shown, against the same page
//     with the notebook hidden;
//   - the first show of the notebook (a click on "quaderno" to the frame
//     after it) at 1000 experiments, against its first show at none;
//   - the memory the notebook takes per 1000 experiments, the notebook
//     shown, at 2000 experiments against 1000 (and none, for the start):
//     the module's heap in use and the page's JavaScript heap, the DOM's
//     nodes, the PSS of the page's renderer and of all the browser's
//     processes.
//   node bench/web/bench_notebook.mjs [ROUNDS]      (RZ47_PAGE: the page)
import os from 'node:os';
import { ROUNDS, SIZE, childPids, launchChromium, level3Blue, median, pct, pssSince } from './bench_browser.mjs';

// A fresh tab of the game on level 3, blue gears, with `count` experiments
// run (inputs walking the whole range).
async function gameWith(browser, count) {
  const page = await level3Blue(browser);
  await page.evaluate((count) => {
    for (let i = 0; i < count; ++i) {
      window.rz47.play({ event: 'Slider1.Change', value: (i * 7) % 51 });
      window.rz47.play({ event: 'Slider1.Click' });
      document.getElementById('exp').click();
    }
  }, count);
  // The saves and catch-ups those clicks asked for are done.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50))));
  return page;
}

async function clicks(browser, shown) {
  const page = await gameWith(browser, 2000 - 40);
  if (shown) await page.click('#menu-quaderno');
  const times = await page.evaluate(async () => {
    const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const button = document.getElementById('exp');
    const out = [];
    const handler = [];
    for (let i = 0; i < 40; ++i) {
      await frame();
      await frame();
      // The frame after the click, asked for before it: the first task
      // after that frame's paint, ahead of the work the page leaves for
      // after the paint (the table's catch-up, the save).
      const t = performance.now();
      const painted = new Promise((r) => requestAnimationFrame(() => setTimeout(() => r(performance.now()), 0)));
      button.click();
      handler.push(performance.now() - t);
      out.push((await painted) - t);
    }
    return { out, handler };
  });
  await page.close();
  return times;
}

async function firstShow(browser, count) {
  const page = await gameWith(browser, count);
  const ms = await page.evaluate(async () => {
    const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    await frame();
    const t = performance.now();
    document.getElementById('menu-quaderno').click();
    await frame();
    return performance.now() - t;
  });
  await page.close();
  return ms;
}

async function memory(count) {
  const before = childPids();
  const browser = await launchChromium(['--js-flags=--expose-gc']);
  const page = await gameWith(browser, count);
  await page.click('#menu-quaderno');
  await page.evaluate(() => { window.gc?.(); });
  await page.waitForTimeout(1000);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = await cdp.send('Runtime.getHeapUsage');
  const dom = await cdp.send('Memory.getDOMCounters');
  const module = await page.evaluate(() => window.rz47.module.ccall('rz47_nb_heap_in_use', 'number', [], []));
  const pss = pssSince(before);
  await browser.close();
  return { pss: pss.kb, renderer: pss.byType.renderer || 0, heap: heap.usedSize, nodes: dom.nodes, module };
}

const browser = await launchChromium();
const click = { shown: [], hidden: [], handlerShown: [], handlerHidden: [] };
const show = { at1000: [], at0: [] };
const mem = { at2000: [], at1000: [], at0: [] };
for (let r = 0; r < ROUNDS; ++r) {
  const first = r % 2 === 0;
  for (const shown of first ? [true, false] : [false, true]) {
    const { out, handler } = await clicks(browser, shown);
    click[shown ? 'shown' : 'hidden'].push(...out);
    click[shown ? 'handlerShown' : 'handlerHidden'].push(...handler);
  }
  for (const n of first ? [1000, 0] : [0, 1000]) show[n ? 'at1000' : 'at0'].push(await firstShow(browser, n));
  for (const n of first ? [2000, 1000, 0] : [0, 1000, 2000]) mem[`at${n}`].push(await memory(n));
  process.stderr.write(`round ${r + 1}/${ROUNDS}\n`);
}
await browser.close();

const line = (label, game, base, unit) =>
  console.log(`${label.padEnd(50)} ${game.toFixed(2)} ${unit}  baseline ${base.toFixed(2)} ${unit}  ratio ${(game / base).toFixed(2)}`);
console.log(`rounds: ${ROUNDS}, Chromium headless ${SIZE.width}x${SIZE.height}, ${os.cpus().length} cores seen`);
line('click -> outputs at 2000, shown vs hidden (median)', median(click.shown), median(click.hidden), 'ms');
line('click -> outputs at 2000, shown vs hidden (p95)', pct(click.shown, 0.95), pct(click.hidden, 0.95), 'ms');
console.log(`click -> outputs at 2000, notebook shown: max ${Math.max(...click.shown).toFixed(2)} ms`);
line('click handler at 2000, shown vs hidden (median)', median(click.handlerShown), median(click.handlerHidden), 'ms');
line('first show at 1000 vs at 0 (median)', median(show.at1000), median(show.at0), 'ms');
console.log(`first show at 1000: max ${Math.max(...show.at1000).toFixed(2)} ms`);
const per1000 = (key) => median(mem.at2000.map((m) => m[key])) - median(mem.at1000.map((m) => m[key]));
const mib = (bytes) => (bytes / 1048576).toFixed(3);
console.log(`memory per 1000 experiments: module heap ${mib(per1000('module'))} MiB + JS heap ${mib(per1000('heap'))} MiB = ` +
  `${mib(per1000('module') + per1000('heap'))} MiB, DOM nodes ${per1000('nodes').toFixed(0)}`);
console.log(`memory per 1000 experiments, PSS: all processes ${(per1000('pss') / 1024).toFixed(2)} MiB, the page's renderer ${(per1000('renderer') / 1024).toFixed(2)} MiB`);
const pssAt = (n) => (median(mem[`at${n}`].map((m) => m.pss)) / 1024).toFixed(1);
console.log(`memory, PSS of all processes (median) at 0, 1000, 2000 experiments: ${pssAt(0)}, ${pssAt(1000)}, ${pssAt(2000)} MiB`);
