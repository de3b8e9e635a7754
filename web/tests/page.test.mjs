// rz47.html in Debian's Chromium, headless: the module's replies, whole
// games by mouse and by keyboard at three window sizes, WCAG A/AA by
// axe-core, record files good, damaged and huge, and never a request to
// the network.
//   node --test page.test.mjs      (RZ47_PAGE: the page, RZ47_SHOTS: where screenshots go)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { axe, done, launch, openPage } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.join(here, '..', '..');
const PAGE = process.env.RZ47_PAGE || path.join(root, 'build-web', 'rz47.html');
const SHOTS = process.env.RZ47_SHOTS || path.join(root, 'build-web', 'screens');
const SIZES = [{ width: 1024, height: 768 }, { width: 1366, height: 768 }, { width: 1920, height: 1080 }];
fs.mkdirSync(SHOTS, { recursive: true });

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

async function open(size = SIZES[1], init) {
  if (init) await browser.context.addInitScript(init);
  const opened = await openPage(browser.context, PAGE, size);
  return opened;
}
const text = (page, id) => page.locator(`#${id}`).textContent();
const isResult = (s) => /^(-?\d+|impossibile)$/.test(s);

// What Bix and his balloon stand over of what the pupil works with and
// reads: the machine's controls, the lines under it, the notebook, the menu bar.
const bixCovers = (page) => page.evaluate(() => {
  const hit = [];
  for (const bix of [document.getElementById('bix'), document.getElementById('balloon')]) {
    if (bix.hidden) continue;
    const b = bix.getBoundingClientRect();
    for (const c of document.querySelectorAll('#machine .control, #hint, #voice-note, #riprendi, #notebook, #bar')) {
      if (c.closest('[hidden]')) continue;
      const r = c.getBoundingClientRect();
      if (r.left < b.right && b.left < r.right && r.top < b.bottom && b.top < r.bottom) hit.push(`${bix.id} over ${c.dataset.control || c.id}`);
    }
  }
  return hit;
});

// Bix, once he rests, covers none of it.
async function bixClearOfControls(page) {
  await page.waitForFunction(() => window.rz47.tutor.update().idle, null, { timeout: 20000 });
  assert.deepEqual(await bixCovers(page), [], 'Bix rests over what the pupil needs');
}

for (const size of SIZES) {
  const name = `${size.width}x${size.height}`;
  test(`Bix and his balloon stand over nothing the pupil needs at ${name}, in his introduction and at rest, the notebook opened meanwhile`, async () => {
    const opened = await open(size);
    const { page } = opened;
    // Wherever he stands still a moment (a glide passes by), he and his
    // balloon cover nothing.
    const still = async () => {
      const at = () => page.evaluate(() => { const r = document.getElementById('bix').getBoundingClientRect(); return `${r.left},${r.top}`; });
      const before = await at();
      await page.waitForTimeout(150);
      return before === await at() ? bixCovers(page) : [];
    };
    assert.deepEqual(await still(), [], 'Bix stands over something as he begins');
    await page.click('#menu-quaderno');
    await page.waitForSelector('#notebook:not([hidden])');
    while (!(await page.evaluate(() => window.rz47.tutor.update().idle)))
      assert.deepEqual(await still(), [], 'Bix stands over something in his introduction');
    // The voice note (if any) is up a second and a half after the start.
    await page.waitForFunction(() => document.getElementById('voice-note').textContent || performance.now() > 2000);
    await bixClearOfControls(page);
    await page.screenshot({ path: path.join(SHOTS, `bix-rest-notebook-${name}.png`) });
    // His word on the level picked, beside the boxes.
    await page.click('[data-control="Combo2"] .combo-open');
    await page.click('[data-control="Combo2"] li:has-text("livello1")');
    await page.waitForSelector('#balloon:not([hidden])');
    assert.deepEqual(await bixCovers(page), [], 'Bix\'s balloon covers what the pupil needs');
    await page.screenshot({ path: path.join(SHOTS, `bix-says-notebook-${name}.png`) });
    await page.click('#menu-quaderno');
    await page.waitForSelector('#notebook[hidden]', { state: 'attached' });
    await bixClearOfControls(page);
    await page.screenshot({ path: path.join(SHOTS, `bix-rest-${name}.png`) });
    // The drawing zoomed past the window: Bix beside it on the page.
    for (let i = 0; i < 2; ++i) {
      await page.click('#menu-vista');
      await page.click('#menu-ingrandisci');
    }
    await bixClearOfControls(page);
    await done(opened);
  });
}

// Where Bix rests and speaks is the module's one rule, fed the page's boxes:
// in each window, a narrow one too, at each zoom and with the notebook open
// and closed, he and his balloon cover nothing the pupil needs, lie inside
// the page and apart from each other.
const PLACINGS = {
  sizes: [...SIZES, { width: 800, height: 600 }],
  zooms: [{ steps: 0, zoom: 100 }, { steps: 2, zoom: 150 }, { steps: 4, zoom: 200 }],
  notebook: [false, true],
};
const bixAndBalloon = (page) => page.evaluate(() => {
  const box = (id) => { const r = document.getElementById(id).getBoundingClientRect(); return { left: r.left + scrollX, top: r.top + scrollY, right: r.right + scrollX, bottom: r.bottom + scrollY }; };
  return { bix: box('bix'), balloon: box('balloon'),
    page: { width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight } };
});

for (const size of PLACINGS.sizes) {
  const name = `${size.width}x${size.height}`;
  test(`at ${name}, at every zoom, the notebook open or closed, Bix rests and speaks over nothing the pupil needs`, async () => {
    const opened = await open(size);
    const { page } = opened;
    await bixClearOfControls(page);
    let level = 1;
    for (const notebook of PLACINGS.notebook) {
      if (notebook !== await page.isVisible('#notebook')) {
        await page.click('#menu-quaderno');
        await page.waitForSelector(notebook ? '#notebook:not([hidden])' : '#notebook[hidden]', { state: 'attached' });
      }
      for (const { steps, zoom } of PLACINGS.zooms) {
        const what = `${name}, ${zoom} %, notebook ${notebook ? 'open' : 'closed'}`;
        await page.click('#menu-vista');
        await page.click('#menu-dimensione-normale');
        for (let i = 0; i < steps; ++i) {
          await page.click('#menu-vista');
          await page.click('#menu-ingrandisci');
        }
        await bixClearOfControls(page);
        // His word on a level picked: the balloon opens beside him.
        level = 3 - level;
        await page.click('[data-control="Combo2"] .combo-open');
        await page.click(`[data-control="Combo2"] li:has-text("livello${level}")`);
        await page.waitForSelector('#balloon:not([hidden])');
        assert.deepEqual(await bixCovers(page), [], `Bix or his balloon over what the pupil needs at ${what}`);
        const { bix, balloon, page: all } = await bixAndBalloon(page);
        for (const [who, b] of [['Bix', bix], ['his balloon', balloon]])
          assert.ok(b.left >= 0 && b.top >= 0 && b.right <= all.width + 1 && b.bottom <= all.height + 1, `${who} off the page at ${what}: ${JSON.stringify(b)}`);
        assert.ok(balloon.right <= bix.left || bix.right <= balloon.left || balloon.bottom <= bix.top || bix.bottom <= balloon.top,
          `the balloon over Bix at ${what}`);
        await page.screenshot({ path: path.join(SHOTS, `bix-placed-${name}-${zoom}${notebook ? '-notebook' : ''}.png`) });
      }
    }
    await done(opened);
  });
}

for (const size of SIZES) {
  const name = `${size.width}x${size.height}`;
  test(`Bix's balloon open as the notebook opens or closes, or the info panel shows, moves clear of it at ${name}`, async () => {
    const opened = await open(size);
    const { page } = opened;
    await bixClearOfControls(page);
    const says = async (level) => {
      await page.click('[data-control="Combo2"] .combo-open');
      await page.click(`[data-control="Combo2"] li:has-text("${level}")`);
      await page.waitForSelector('#balloon:not([hidden])');
    };
    // Two frames: the page lays itself out again, and Bix with it.
    const settled = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await says('livello1');
    await page.click('#menu-quaderno');
    await page.waitForSelector('#notebook:not([hidden])');
    await settled();
    assert.deepEqual(await bixCovers(page), [], 'Bix\'s balloon stays over the notebook opened');
    await page.screenshot({ path: path.join(SHOTS, `bix-says-notebook-opened-${name}.png`) });
    await page.click('#menu-quaderno');
    await says('livello2');
    await page.click('#menu-Informazioni');
    await settled();
    const overInfo = await page.evaluate(() => {
      const b = document.getElementById('balloon'), f = document.getElementById('Frame1');
      if (b.hidden) return false;
      const r = b.getBoundingClientRect(), p = f.getBoundingClientRect();
      return r.left < p.right && p.left < r.right && r.top < p.bottom && p.top < r.bottom;
    });
    assert.equal(overInfo, false, 'Bix\'s balloon stays over the info panel shown');
    await done(opened);
  });
}

for (const size of SIZES.slice(0, 2)) {
  const name = `${size.width}x${size.height}`;
  test(`the drawing zoomed beside the open notebook at ${name} stays off the notebook, and Bix off both: the page scrolls`, async () => {
    const opened = await open(size);
    const { page } = opened;
    await page.click('#menu-quaderno');
    await page.waitForSelector('#notebook:not([hidden])');
    for (let zoom = 125; zoom <= 200; zoom += 25) {
      await page.click('#menu-vista');
      await page.click('#menu-ingrandisci');
      const over = await page.evaluate(() => {
        const m = document.getElementById('machine-frame').getBoundingClientRect();
        const n = document.getElementById('notebook').getBoundingClientRect();
        return m.right > n.left + 0.5;
      });
      assert.equal(over, false, `the drawing at ${zoom} % lies over the notebook`);
      // Where no place beside or under the drawing is free, Bix stands
      // under all the page shows, where it scrolls.
      await page.waitForFunction(() => window.rz47.tutor.update().idle, null, { timeout: 20000 });
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      assert.deepEqual(await bixCovers(page), [], `Bix at ${zoom} % stands over what the pupil needs`);
    }
    await page.screenshot({ path: path.join(SHOTS, `zoomed-notebook-${name}.png`) });
    await done(opened);
  });
}

// Bix's balloon as painted at each frame while he speaks, until he rests:
// its box and that of its words, his place and the whole line he says.
const balloonFrames = (page) => page.evaluate(() => new Promise((resolve) => {
  const frames = [];
  const balloon = document.getElementById('balloon'), bix = document.getElementById('bix');
  const box = (r) => ({ left: r.left, top: r.top, right: r.right, bottom: r.bottom });
  const step = () => {
    if (!balloon.hidden && balloon.textContent) {
      const words = document.createRange();
      words.selectNodeContents(balloon);
      const style = getComputedStyle(balloon);
      const edge = (side) => parseFloat(style[`padding${side}`]) + parseFloat(style[`border${side}Width`]);
      frames.push({
        text: balloon.textContent, line: document.getElementById('bix-said').textContent,
        at: `${bix.style.left},${bix.style.top}`, balloon: box(balloon.getBoundingClientRect()),
        words: box(words.getBoundingClientRect()),
        edges: { left: edge('Left'), top: edge('Top'), right: edge('Right'), bottom: edge('Bottom') },
      });
    }
    if (window.rz47.tutor.update().idle) resolve(frames);
    else requestAnimationFrame(step);
  };
  step();
}));

for (const size of SIZES) {
  const name = `${size.width}x${size.height}`;
  test(`Bix's balloon at ${name} is as large as the words he has said, and grows from where it stands as he says more`, async () => {
    const opened = await open(size);
    const { page } = opened;
    const frames = await balloonFrames(page);
    await page.click('[data-control="Combo2"] .combo-open');
    await page.click('[data-control="Combo2"] li:has-text("livello1")');
    await page.waitForSelector('#balloon:not([hidden])');
    await page.screenshot({ path: path.join(SHOTS, `bix-first-words-${name}.png`) });
    frames.push(...await balloonFrames(page));
    assert.ok(frames.some((f) => f.line.includes('livello')), 'the balloon was seen');
    for (const f of frames) {
      const room = {
        width: f.balloon.right - f.balloon.left - f.edges.left - f.edges.right - (f.words.right - f.words.left),
        height: f.balloon.bottom - f.balloon.top - f.edges.top - f.edges.bottom - (f.words.bottom - f.words.top),
      };
      assert.ok(room.width < 2 && room.height < 2, `the balloon showing "${f.text}" is larger than its words by ${room.width} x ${room.height}`);
    }
    for (let i = 1; i < frames.length; ++i) {
      const [a, b] = [frames[i - 1], frames[i]];
      if (a.line !== b.line || a.at !== b.at || !b.text.startsWith(a.text)) continue;
      const inside = b.balloon.left <= a.balloon.left + 1 && b.balloon.top <= a.balloon.top + 1
        && b.balloon.right >= a.balloon.right - 1 && b.balloon.bottom >= a.balloon.bottom - 1;
      assert.ok(inside, `the balloon moved from "${a.text}" to "${b.text}": ${JSON.stringify([a.balloon, b.balloon])}`);
    }
    await done(opened);
  });
}

test('the module in Chromium answers the reference script as the golden file', async () => {
  const drive = path.join(root, 'tests', 'drive');
  const files = Object.fromEntries(fs.readdirSync(path.join(drive, 'files'))
    .map((n) => [n, [...fs.readFileSync(path.join(drive, 'files', n))]]));
  const script = fs.readFileSync(path.join(drive, 'script.jsonl'), 'utf8').split('\n').filter((l, i, a) => i < a.length - 1 || l);
  const golden = fs.readFileSync(path.join(drive, 'golden.jsonl'), 'utf8').split('\n').filter((l, i, a) => i < a.length - 1 || l);
  const opened = await open();
  const replies = await opened.page.evaluate(({ files, script }) => {
    const FS = window.rz47.module.FS;
    FS.mkdir('/drive');
    for (const [name, bytes] of Object.entries(files)) FS.writeFile(`/drive/${name}`, new Uint8Array(bytes));
    FS.chdir('/drive');
    return script.map((line) => window.rz47.drive(line.endsWith('\r') ? line.slice(0, -1) : line));
  }, { files, script });
  assert.equal(replies.length, golden.length);
  const wrong = replies.map((r, i) => (r === golden[i] ? null : i + 1)).filter(Boolean);
  assert.deepEqual(wrong.slice(0, 5), [], 'lines whose replies differ');
  await done(opened);
});

for (const size of SIZES) {
  const name = `${size.width}x${size.height}`;

  test(`a whole game by mouse at ${name}`, async () => {
    const opened = await open(size);
    const { page } = opened;
    await bixClearOfControls(page);
    await page.click('[data-control="Combo2"] .combo-open');
    await page.click('[data-control="Combo2"] li:has-text("livello2")');
    await page.click('[data-control="Combo1"] .combo-open');
    await page.click('[data-control="Combo1"] li:has-text("verde")');
    assert.equal(await page.inputValue('#Combo1'), 'verde');
    // A click at a third of the slider's track sets about 17 and enters it.
    const box = await page.locator('#Slider1').boundingBox();
    await page.mouse.click(box.x + box.width / 3, box.y + box.height / 2);
    const input = await page.inputValue('#Slider1');
    assert.equal(await text(page, 'in1'), input);
    for (let i = 0; i < 3; ++i) {
      await page.click('#exp');
      assert.ok(isResult(await text(page, 'out1')), 'out1 shows a result');
      assert.ok(isResult(await text(page, 'out2')), 'out2 shows a result');
    }
    await page.waitForFunction(() => document.getElementById('announce').textContent.startsWith('risultato 1:'));
    // The gears turn after an experiment.
    const frames = await page.evaluate(async () => {
      const c = document.querySelector('[data-control="shock2"]');
      const a = c.toDataURL();
      await new Promise((r) => setTimeout(r, 300));
      return a !== c.toDataURL();
    });
    assert.ok(frames, 'the gear movie runs');
    await page.click('#menu-Informazioni');
    assert.equal(await page.isVisible('#Frame1'), true);
    await page.screenshot({ path: path.join(SHOTS, `mouse-${name}-info.png`) });
    await page.click('#Text1');
    assert.equal(await page.isVisible('#Frame1'), false);
    await page.click('#menu-quaderno');
    await page.waitForSelector('#notebook:not([hidden])');
    await page.waitForFunction(() => document.querySelectorAll('#experiments tbody tr[aria-rowindex]:not(.nb-heading)').length === 3);
    await page.screenshot({ path: path.join(SHOTS, `mouse-${name}.png`) });
    await done(opened);
  });

  test(`a whole game by keyboard alone at ${name}`, async () => {
    const opened = await open(size);
    const { page } = opened;
    const focused = () => page.evaluate(() => document.activeElement.id);
    assert.equal(await focused(), 'Slider1', 'the slider has the focus at start');
    // Tab goes as on the desktop: level, gear, input, run.
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(), 'Combo1');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(), 'Combo2');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.equal(await page.inputValue('#Combo2'), 'livello2');
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'Combo1');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.equal(await page.inputValue('#Combo1'), 'blu');
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'Slider1');
    for (let i = 0; i < 7; ++i) await page.keyboard.press('ArrowRight');
    await page.keyboard.press('PageUp');
    assert.equal(await text(page, 'in1'), '12');
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'exp');
    await page.keyboard.press('Enter');
    assert.ok(isResult(await text(page, 'out1')));
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'cmbm');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Space');
    assert.ok(isResult(await text(page, 'out2')));
    // The menus: F10, the arrows, Enter; Escape closes the info panel.
    await page.keyboard.press('F10');
    assert.equal(await focused(), 'menu-file');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    assert.equal(await page.isVisible('#Frame1'), true);
    assert.equal(await focused(), 'Text1');
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#Frame1'), false);
    // The notebook: a prediction typed and Enter runs the experiment.
    await page.keyboard.press('F10');
    for (let i = 0; i < 4; ++i) await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    assert.equal(await focused(), 'predict1');
    await page.keyboard.type('7');
    await page.keyboard.press('Enter');
    // The new mechanism began a section: two experiments in it.
    await page.waitForFunction(() => {
      const headings = document.querySelectorAll('#experiments tr.nb-heading');
      const last = headings[headings.length - 1];
      if (!last || !/^Sezione 2/.test(last.textContent)) return false;
      let rows = 0;
      for (let n = last.nextElementSibling; n && n.hasAttribute('aria-rowindex'); n = n.nextElementSibling) ++rows;
      return rows === 2;
    });
    await page.screenshot({ path: path.join(SHOTS, `keyboard-${name}.png`) });
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#notebook'), false);
    await done(opened);
  });
}

test('axe-core finds no WCAG A or AA violation at start, with the info panel, the notebook and a record dialog', async () => {
  const opened = await open();
  const { page } = opened;
  await axe(page, 'the start');
  await page.click('#menu-Informazioni');
  await axe(page, 'the info panel');
  await page.click('#Text1');
  await page.click('#menu-quaderno');
  await page.click('#exp');
  await axe(page, 'the notebook');
  // Every gear colour recolours the displays and the boxes; in the normal
  // palette the blue boxes hold black text (below 4.5:1), which vista ›
  // contrasto alto is for.
  await page.click('#menu-vista');
  await page.click('#menu-contrasto-alto');
  assert.equal(await page.getAttribute('#menu-contrasto-alto', 'aria-checked'), 'true');
  await page.click('[data-control="Combo2"] .combo-open');
  await page.click('[data-control="Combo2"] li:has-text("livello1")');
  for (const gear of ['rosso', 'verde', 'blu', 'grigio']) {
    await page.click('[data-control="Combo1"] .combo-open');
    await page.click(`[data-control="Combo1"] li:has-text("${gear}")`);
    await page.click('#exp');
    await axe(page, `the machine with the ${gear} gears in high contrast`);
  }
  await page.click('#menu-Informazioni');
  await axe(page, 'the info panel in high contrast');
  await page.screenshot({ path: path.join(SHOTS, 'high-contrast-1366x768.png') });
  await page.click('#Text1');
  await page.click('#menu-file');
  await axe(page, 'the file menu');
  await page.keyboard.press('Escape');
  await page.setInputFiles('#open-file', { name: 'rotto.txt', mimeType: 'text/plain', buffer: Buffer.from('niente\r\n') });
  await page.waitForSelector('#message[open]');
  await axe(page, 'a message');
  await done(opened);
});

const recordLine = (level, gear, n) => `"${level}*${gear}*1*2*3*4*${n % 9 + 1}*5*6"\r\n`;

test('records: a damaged file and a missing record are told in Italian, and the machine is unchanged', async () => {
  const opened = await open();
  const { page } = opened;
  for (const bytes of [Buffer.from('"livello1*rosso*9*9*9*9*9*9*9"\r\n'), Buffer.from([0xff, 0xfe, 0, 1, 2, 3]), Buffer.alloc(0)]) {
    await page.setInputFiles('#open-file', { name: 'rotto.txt', mimeType: 'text/plain', buffer: bytes });
    await page.waitForSelector('#message[open]');
    assert.equal(await text(page, 'message-text'),
      'Il file scelto non contiene un record valido. La macchina non è stata cambiata.');
    await page.click('#message button');
    assert.equal(await page.inputValue('#Combo2'), '   Livello');
  }
  await page.setInputFiles('#open-file', { name: 'uno.txt', mimeType: 'text/plain', buffer: Buffer.from(recordLine('livello3', 'blu', 6)) });
  await page.waitForFunction(() => document.getElementById('Combo1').value === 'blu');
  assert.equal(await page.inputValue('#Combo2'), 'livello3');
  assert.equal(await page.isVisible('#chooser'), false, 'one record loads without a chooser');
  await done(opened);
});

test('records: file › torna al record brings back the machine a pick has left, as the hint says', async () => {
  const opened = await open();
  const { page } = opened;
  const torna = '#menu-torna-al-record';
  await page.click('#menu-file');
  assert.equal(await page.getAttribute(torna, 'aria-disabled'), 'true');
  await page.keyboard.press('Escape');
  await page.setInputFiles('#open-file', { name: 'due.txt', mimeType: 'text/plain',
    buffer: Buffer.from(recordLine('livello2', 'verde', 3) + recordLine('livello3', 'blu', 6)) });
  await page.waitForSelector('#chooser[open]');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('Combo1').value === 'blu');
  assert.equal(await page.title(), 'RZ47 — record 2 di due.txt');
  await page.click('[data-control="Combo1"] .combo-open');
  await page.click('[data-control="Combo1"] li:has-text("rosso")');
  assert.equal(await text(page, 'hint'),
    'La macchina non è più quella del record 2 di due.txt: ora calcola in un modo nuovo. Per tornarci: menù file › torna al record.');
  assert.equal(await page.title(), 'RZ47');
  await page.click('#menu-file');
  assert.equal(await page.getAttribute(torna, 'aria-disabled'), 'false');
  await page.click(torna);
  assert.equal(await page.inputValue('#Combo1'), 'blu');
  assert.equal(await page.inputValue('#Combo2'), 'livello3');
  assert.equal(await page.title(), 'RZ47 — record 2 di due.txt');
  await page.click('#menu-file');
  assert.equal(await page.getAttribute(torna, 'aria-disabled'), 'true');
  await page.keyboard.press('Escape');
  await done(opened);
});

test('a character file that claims huge frames, or is cut short, is refused and the game goes on with Bix as he was', async () => {
  const opened = await open();
  const { page } = opened;
  await bixClearOfControls(page);
  const refused = await page.evaluate(() => {
    const good = JSON.parse(document.getElementById('rz47-movies').textContent).character;
    const huge = good.replace(/^size \d+ \d+$/m, 'size 60000 60000');
    return [huge !== good, window.rz47.tutor.load(huge), window.rz47.tutor.load(good.slice(0, 200))];
  });
  assert.deepEqual(refused, [true, null, null]);
  await page.click('[data-control="Combo2"] .combo-open');
  await page.click('[data-control="Combo2"] li:has-text("livello1")');
  await page.click('[data-control="Combo1"] .combo-open');
  await page.click('[data-control="Combo1"] li:has-text("rosso")');
  await page.focus('#Slider1');
  await page.keyboard.press('ArrowRight');
  await page.click('#exp');
  assert.ok(isResult(await text(page, 'out1')));
  assert.equal(await page.isVisible('#bix'), true, 'Bix is still there');
  await done(opened);
});

test('records: a file of 100 000 records lists them all; the one picked is loaded', async () => {
  const opened = await open();
  const { page } = opened;
  const gears = ['rosso', 'verde', 'blu', 'grigio'];
  const lines = [];
  for (let i = 0; i < 100000; ++i) lines.push(recordLine(`livello${i % 4 + 1}`, gears[(i >> 2) % 4], i));
  const t0 = Date.now();
  await page.setInputFiles('#open-file', { name: 'classe.txt', mimeType: 'text/plain', buffer: Buffer.from(lines.join('')) });
  await page.waitForSelector('#chooser[open]');
  const listed = Date.now() - t0;
  assert.match(await text(page, 'chooser-label'), /100000 record/);
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.locator('[role="option"][aria-selected="true"]').textContent(), `99999 · livello3 · ${gears[(99998 >> 2) % 4]}`);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('Combo2').value === 'livello3');
  assert.equal(await page.inputValue('#Combo1'), gears[(99998 >> 2) % 4]);
  console.log(`# 100 000 records listed in ${listed} ms`);
  await done(opened);
});

test('records: salva without the File System Access API downloads the whole file with the new record', async () => {
  const opened = await open(SIZES[1], () => { delete window.showSaveFilePicker; });
  const { page } = opened;
  assert.equal(await page.evaluate(() => 'showSaveFilePicker' in window), false);
  await page.click('[data-control="Combo2"] .combo-open');
  await page.click('[data-control="Combo2"] li:has-text("livello1")');
  await page.click('[data-control="Combo1"] .combo-open');
  await page.click('[data-control="Combo1"] li:has-text("grigio")');
  await page.click('#menu-file');
  await page.click('#menu-salva');
  await page.waitForSelector('#saver[open]');
  const old = recordLine('livello2', 'rosso', 1) + recordLine('livello4', 'verde', 2);
  await page.setInputFiles('#saver-file', { name: 'classe.txt', mimeType: 'text/plain', buffer: Buffer.from(old) });
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#saver-save')]);
  assert.equal(download.suggestedFilename(), 'classe.txt');
  const bytes = fs.readFileSync(await download.path()).toString('latin1');
  assert.ok(bytes.startsWith(old), 'the old records stay as they were');
  assert.match(bytes.slice(old.length), /^"livello1\*grigio\*[1-4]\*[1-4]\*[1-4]\*[1-4]\*[1-9]\*\d+\*\d+"\r\n$/);
  assert.match(await text(page, 'hint'), /^Configurazione salvata nel file classe\.txt: è il record numero 3\./);
  // The saved file opens again as the third record of three.
  await page.setInputFiles('#open-file', { name: 'classe.txt', mimeType: 'text/plain', buffer: Buffer.from(bytes, 'latin1') });
  await page.waitForSelector('#chooser[open]');
  assert.match(await text(page, 'chooser-label'), /: 3 record\./);
  await page.keyboard.press('Escape');
  await done(opened);
});

test('records: the first salva of a page, into a new file named and Enter, downloads that file with its one record', async () => {
  const opened = await open(SIZES[1], () => { delete window.showSaveFilePicker; });
  const { page } = opened;
  await page.click('[data-control="Combo2"] .combo-open');
  await page.click('[data-control="Combo2"] li:has-text("livello2")');
  await page.click('[data-control="Combo1"] .combo-open');
  await page.click('[data-control="Combo1"] li:has-text("rosso")');
  await page.click('#menu-file');
  await page.click('#menu-salva');
  await page.waitForSelector('#saver[open]');
  // The name typed, Enter saves, as in any file dialog.
  await page.fill('#saver-name', 'prova.txt');
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 5000 }), page.press('#saver-name', 'Enter')]);
  assert.equal(download.suggestedFilename(), 'prova.txt');
  const bytes = fs.readFileSync(await download.path()).toString('latin1');
  assert.match(bytes, /^"livello2\*rosso\*[1-4]\*[1-4]\*[1-4]\*[1-4]\*[1-9]\*\d+\*\d+"\r\n$/);
  assert.match(await text(page, 'hint'), /^Configurazione salvata nel file prova\.txt: è il record numero 1\./);
  await done(opened);
});

test('a notice stays readable over the machine\'s hint through the ticks, until the pupil acts on the machine', async () => {
  const opened = await open(SIZES[0], () => { delete window.showSaveFilePicker; });
  const { page } = opened;
  await page.setInputFiles('#open-file', { name: 'due.txt', mimeType: 'text/plain',
    buffer: Buffer.from(recordLine('livello2', 'verde', 3) + recordLine('livello3', 'blu', 6)) });
  await page.waitForSelector('#chooser[open]');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('Combo1').value === 'verde');
  const recordOn = await text(page, 'hint');
  assert.match(recordOn, /record 1 di due\.txt/);
  await page.click('#menu-file');
  await page.click('#menu-salva');
  await page.waitForSelector('#saver[open]');
  await Promise.all([page.waitForEvent('download'), page.click('#saver-save')]);
  const notice = await text(page, 'hint');
  assert.match(notice, /^Configurazione salvata nel file esperimenti\.txt/);
  // Two ticks of the machine's clock, and the pointer over the slider.
  await page.waitForTimeout(2500);
  await page.hover('#Slider1');
  assert.equal(await text(page, 'hint'), notice);
  await page.click('#exp');
  assert.notEqual(await text(page, 'hint'), notice);
  await done(opened);
});

test('rz47.html is one file of at most 2 MB', () => {
  assert.ok(fs.statSync(PAGE).size <= 2 * 1024 * 1024);
});
