// Debian's Chromium, headless, for the page's tests and benchmarks: the
// chromium found on PATH (or RZ47_CHROMIUM), with no background traffic of
// its own, so that any request the page makes stands out.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { pathToFileURL } from 'node:url';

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

// Opens the page at a window size and fails on any request other than the
// page itself, the data it holds, and blobs it makes.
export async function openPage(context, file, size) {
  const page = await context.newPage();
  await page.setViewportSize(size);
  const url = pageUrl(file);
  const requests = [];
  page.on('request', (r) => {
    const u = r.url();
    if (u !== url && !u.startsWith('data:') && !u.startsWith('blob:')) requests.push(u);
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url);
  await page.waitForSelector('html[data-ready="true"]', { timeout: 20000 });
  return { page, requests, errors };
}
