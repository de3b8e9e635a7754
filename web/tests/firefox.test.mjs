// rz47.html in Debian's Firefox ESR, headless, driven over WebDriver BiDi by
// puppeteer-core: a short game by mouse and keys, and never a request to the
// network.
//   node --test firefox.test.mjs      (RZ47_PAGE: the page, RZ47_FIREFOX: the browser)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { outsideRequest, pageUrl } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const PAGE = process.env.RZ47_PAGE || path.join(here, '..', '..', 'build-web', 'rz47.html');
const SHOTS = process.env.RZ47_SHOTS || path.join(here, '..', '..', 'build-web', 'screens');
const FIREFOX = process.env.RZ47_FIREFOX || '/usr/bin/firefox-esr';

test('a short game in Firefox, with no request to the network', { skip: !fs.existsSync(FIREFOX) && `${FIREFOX} is not installed` }, async () => {
  const browser = await puppeteer.launch({ browser: 'firefox', executablePath: FIREFOX, headless: true, protocol: 'webDriverBiDi' });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1366, height: 768 });
    const url = pageUrl(PAGE);
    const requests = [];
    page.on('request', (r) => {
      if (outsideRequest(r.url(), url)) requests.push(r.url());
    });
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(url);
    await page.waitForSelector('html[data-ready="true"]', { timeout: 30000 });
    const pick = async (combo, entry) => {
      await page.click(`[data-control="${combo}"] .combo-open`);
      await page.$$eval(`[data-control="${combo}"] li`, (items, entry) => items.find((li) => li.textContent === entry).click(), entry);
    };
    await pick('Combo2', 'livello2');
    await pick('Combo1', 'verde');
    assert.equal(await page.$eval('#Combo1', (n) => n.value), 'verde');
    await page.focus('#Slider1');
    for (let i = 0; i < 5; ++i) await page.keyboard.press('ArrowRight');
    await page.keyboard.press('PageUp');
    const text = (id) => page.$eval(`#${id}`, (n) => n.textContent);
    assert.equal(await text('in1'), '10');
    const results = [];
    for (let i = 0; i < 3; ++i) {
      await page.click('#exp');
      results.push(await text('out1'), await text('out2'));
    }
    for (const r of results) assert.match(r, /^(-?\d+|impossibile)$/);
    await page.click('#menu-Informazioni');
    assert.equal(await page.$eval('#Frame1', (n) => !n.hidden), true);
    await page.keyboard.press('Escape');
    assert.equal(await page.$eval('#Frame1', (n) => n.hidden), true);
    fs.mkdirSync(SHOTS, { recursive: true });
    await page.screenshot({ path: path.join(SHOTS, 'firefox-1366x768.png') });
    assert.deepEqual(requests, [], 'the page asked the network');
    assert.deepEqual(errors, [], 'the page reported errors');
  } finally {
    await browser.close();
  }
});
