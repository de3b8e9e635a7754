// What the browser benchmarks share: the page and the round count from the
// command line, Chromium as the page's tests launch it, the figures' median
// and percentile, the memory of a launched browser's processes, and the
// game put on level 3 with blue gears.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.join(here, '..', '..');
// The page's own npm packages, in web/node_modules.
const require = createRequire(path.join(root, 'web', 'package.json'));
const { chromium } = require('playwright-core');
const { findChromium, FLAGS } = await import(pathToFileURL(path.join(root, 'web', 'tests', 'browser.mjs')).href);

export const PAGE = process.env.RZ47_PAGE || path.join(root, 'build-web', 'rz47.html');
export const ROUNDS = Number(process.argv[2] || 10);
export const SIZE = { width: 1366, height: 768 };

// Chromium headless with the tests' flags, and any of the caller's.
export const launchChromium = (args = []) =>
  chromium.launch({ executablePath: findChromium(), headless: true, args: [...FLAGS, ...args] });

export const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
export const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; };

// Every process's children, by the parent's pid.
export function processTree() {
  const children = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(d));
    } catch { /* gone */ }
  }
  return children;
}

// The PSS of every process under `roots`, in all and by Chromium's process
// type (browser, renderer, utility, ...).
export function pssOfTree(roots) {
  const children = processTree();
  const byType = {};
  let kb = 0;
  const visit = (pid) => {
    try {
      const m = /^Pss:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      const type = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'))?.[1] || 'browser';
      if (m) {
        kb += Number(m[1]);
        byType[type] = (byType[type] || 0) + Number(m[1]);
      }
    } catch { /* gone */ }
    for (const c of children.get(pid) || []) visit(c);
  };
  roots.forEach(visit);
  return { kb, byType };
}

// This process's children, to tell a browser launched after from those
// before it.
export const childPids = () => new Set(processTree().get(process.pid) || []);

// The PSS of the processes started since `before` (childPids()) and theirs.
export const pssSince = (before) => pssOfTree([...childPids()].filter((p) => !before.has(p)));

// A new tab of the game at SIZE, ready.
export async function gamePage(browser) {
  const page = await browser.newPage({ viewport: SIZE });
  await page.goto(pathToFileURL(PAGE).href);
  await page.waitForSelector('html[data-ready="true"]');
  return page;
}

// A new tab of the game, ready, on level 3 with blue gears.
export async function level3Blue(browser) {
  const page = await gamePage(browser);
  await page.click('[data-control="Combo2"] .combo-open');
  await page.click('[data-control="Combo2"] li:has-text("livello3")');
  await page.click('[data-control="Combo1"] .combo-open');
  await page.click('[data-control="Combo1"] li:has-text("blu")');
  return page;
}
