// Debian's Chromium, headless, for the page's tests and benchmarks: the
// chromium found on PATH (or RZ47_CHROMIUM), with no background traffic of
// its own, so that any request the page makes stands out.
import { chromium } from 'playwright-core';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';

export function findChromium() {
  if (process.env.RZ47_CHROMIUM) return process.env.RZ47_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch { /* not here */ }
    }
  }
  throw new Error('chromium not found on PATH (Debian package chromium)');
}

export const FLAGS = [
  '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-default-apps', '--mute-audio',
  '--allow-file-access-from-files',
];

export async function launch() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'rz47-chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: findChromium(), headless: true, args: FLAGS,
    viewport: { width: 1366, height: 768 }, acceptDownloads: true,
  });
  const close = async () => {
    await context.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return { context, close };
}

export const pageUrl = (file) => pathToFileURL(path.resolve(file)).href;

// Whether a request of the page at `url` reaches past it: anything but the
// page itself, the data it holds and the blobs it makes.
export const outsideRequest = (u, url) => u !== url && !u.startsWith('data:') && !u.startsWith('blob:');

// Opens the page at a window size and fails on any request other than the
// page itself, the data it holds, and blobs it makes.
export async function openPage(context, file, size) {
  const page = await context.newPage();
  await page.setViewportSize(size);
  const url = pageUrl(file);
  const requests = [];
  page.on('request', (r) => {
    if (outsideRequest(r.url(), url)) requests.push(r.url());
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url);
  await page.waitForSelector('html[data-ready="true"]', { timeout: 20000 });
  return { page, requests, errors };
}

// Closes a page opened by openPage, failing if it asked the network or
// reported an error while it was open.
export async function done({ page, requests, errors }) {
  await page.close();
  assert.deepEqual(requests, [], 'the page asked the network');
  assert.deepEqual(errors, [], 'the page reported errors');
}

let axeSource;

// Fails on any WCAG 2.2 A or AA rule axe-core finds broken on the page as
// it stands; `what` names the state in the failure.
export async function axe(page, what) {
  axeSource ??= fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
  await page.evaluate(axeSource);
  const result = await page.evaluate(() => window.axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'] },
  }));
  const found = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  assert.deepEqual(found, [], `axe-core on ${what}`);
}
