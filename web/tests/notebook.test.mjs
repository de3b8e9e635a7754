// The quaderno of rz47.html in Debian's Chromium, headless: the panel as the
// pupil works with it (predictions, model, table, plot, CSV), the notebook
// kept across a closed tab, and hand-ins made by the page opened by the
// desktop's code (rz47-drive --quaderno) and the other way round.
//   node --test notebook.test.mjs   (RZ47_PAGE: the page, RZ47_DRIVE: rz47-drive, RZ47_SHOTS: screenshots)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { axe, done, launch, openPage } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.join(here, '..', '..');
const PAGE = process.env.RZ47_PAGE || path.join(root, 'build-web', 'rz47.html');
const DRIVE = process.env.RZ47_DRIVE || path.join(root, 'build', 'bin', 'rz47-drive');
const SHOTS = process.env.RZ47_SHOTS || path.join(root, 'build-web', 'screens');
const SIZES = [{ width: 1024, height: 768 }, { width: 1366, height: 768 }, { width: 1920, height: 1080 }];
fs.mkdirSync(SHOTS, { recursive: true });
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rz47-notebook-'));

let browser;
before(async () => { browser = await launch(); });
after(async () => {
  await browser?.close();
  fs.rmSync(work, { recursive: true, force: true });
});

async function choose(page, combo, entry) {
  await page.click(`[data-control="${combo}"] .combo-open`);
  await page.click(`[data-control="${combo}"] li:has-text("${entry}")`);
}
// The experiments at `inputs` on level `level`, red gears, by the page's own
// events; the outputs shown after each.
async function runAt(page, level, inputs) {
  await choose(page, 'Combo2', level);
  await choose(page, 'Combo1', 'rosso');
  return page.evaluate((inputs) => inputs.map((value) => {
    window.rz47.play({ event: 'Slider1.Change', value });
    window.rz47.play({ event: 'Slider1.Click' });
    document.getElementById('exp').click();
    return [value, document.getElementById('out1').textContent, document.getElementById('out2').textContent];
  }), inputs);
}
const shownRows = (page) => page.$$eval('#experiments tbody tr[aria-rowindex]:not(.nb-heading)',
  (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
// Waits until the table holds at least `atLeast` experiments under their
// section's heading and its newest line is drawn and scrolled into sight: the
// panel catches up after the outputs are on the screen, not within the click.
const notebookShown = (page, atLeast = 1) => page.waitForFunction((atLeast) => {
  const lines = Number(document.getElementById('experiments').getAttribute('aria-rowcount')) - 1;
  const newest = document.querySelector(`#experiments tr[aria-rowindex="${lines + 1}"]`);
  return lines >= atLeast + 1 && newest && newest.getBoundingClientRect().bottom <= innerHeight;
}, atLeast);

// The folder the page keeps in the browser's storage: each file's text by its name.
const storedFolder = (page) => page.evaluate(() => new Promise((resolve) => {
  indexedDB.open('rz47').onsuccess = (e) => {
    const db = e.target.result;
    const all = {};
    db.transaction('quaderno').objectStore('quaderno').openCursor().onsuccess = (c) => {
      const cursor = c.target.result;
      if (!cursor) {
        db.close();
        resolve(all);
        return;
      }
      all[cursor.key] = new TextDecoder().decode(cursor.value);
      cursor.continue();
    };
  };
}));
// The stored folder once its "quaderno.json" holds `count` experiments. The
// save of an experiment is made after its outputs are painted, and saves
// before it (a notebook put aside, a level or gear picked) land first: the
// store is read again until the save of the experiments is in it.
async function storedWith(page, count) {
  const until = Date.now() + 15000;
  for (;;) {
    const folder = await storedFolder(page);
    const kept = folder['quaderno.json'] === undefined ? null : JSON.parse(folder['quaderno.json']);
    const rows = kept && kept.sezioni.reduce((n, s) => n + s.esperimenti.length, 0);
    if (rows === count) return folder;
    assert.ok(Date.now() < until, `the stored quaderno.json holds ${rows ?? 'nothing'}, not ${count} experiments; stored: ${Object.keys(folder)}`);
    await page.waitForTimeout(50);
  }
}

test('the panel: predictions judged, Enter runs the experiment, the model fills the next ones, its faults marked', async () => {
  const opened = await openPage(browser.context, PAGE, SIZES[1]);
  const { page } = opened;
  await page.click('#menu-quaderno');
  await runAt(page, 'livello1', [4]);
  const out1 = await page.textContent('#out1');
  // A prediction typed and Enter: the experiment runs at the same input and
  // the table marks both predictions.
  await page.fill('#predict1', out1);
  await page.fill('#predict2', 'impossibile');
  await page.press('#predict2', 'Enter');
  await notebookShown(page, 2);
  const out2 = await page.textContent('#out2');
  let rows = await shownRows(page);
  assert.equal(rows.length, 2);
  assert.deepEqual(rows[1].slice(0, 2), ['2', '4']);
  assert.equal(rows[1][3], `${out1} ✓`);
  assert.equal(rows[1][5], out2 === 'impossibile' ? 'impossibile ✓' : 'impossibile ✗');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'predict1');
  assert.equal(await page.inputValue('#predict1'), '', 'the predictions are cleared after the run');
  assert.match(await page.textContent('#facts'), /4/);

  // The model: a faulty formula is marked under its character, in Italian,
  // and leaves the model as it was; a good one fills the predictions.
  await page.click('#modelToggle');
  assert.equal(await page.getAttribute('#modelToggle', 'aria-expanded'), 'true');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'formula1');
  await page.fill('#formula1', 'x + (3');
  const error = await page.textContent('#formulaError1');
  assert.match(error, /^▲ carattere 7: /);
  const indent = await page.$eval('#formulaError1', (e) => parseFloat(e.style.textIndent));
  const at = await page.$eval('#formula1', (input) => {
    const c = document.createElement('canvas').getContext('2d');
    c.font = getComputedStyle(input).font;
    return c.measureText('x + (').width;
  });
  assert.ok(Math.abs(indent + 4 - (at + 5)) < 8, `the mark stands under the fault (${indent} for ${at})`);
  await page.press('#formula1', 'Enter');
  assert.equal(await page.textContent('#modelStatus'), 'Correggi la formula segnata in rosso: il modello di prima resta in uso.');
  await page.fill('#formula1', 'x + 3');
  assert.equal(await page.isVisible('#formulaError1'), false);
  await page.fill('#formula2', 'uscita 1 × 2');
  await page.press('#formula2', 'Enter');
  assert.equal(await page.textContent('#modelStatus'), 'In uso la versione 1 del modello.');
  await page.evaluate(() => {
    window.rz47.play({ event: 'Slider1.Change', value: 9 });
    window.rz47.play({ event: 'Slider1.Click' });
  });
  await page.evaluate(() => document.getElementById('exp').click());
  await page.waitForFunction(() => document.getElementById('versions').textContent.includes('1 esperimento previsto'));
  assert.match(await page.textContent('#versions'), /^versione 1: uscita 1 = x \+ 3; uscita 2 = uscita 1 × 2 — 1 esperimento previsto/);
  rows = await shownRows(page);
  assert.equal(rows[2][3].split(' ')[0], '12', 'the model wrote the prediction of the run');
  await done(opened);
});

// Every balloon Bix opens from now until he has nothing left to do, each
// speech skipped as soon as it opens.
const balloonsUntilIdle = (page) => page.evaluate(() => new Promise((resolve) => {
  const words = [];
  const step = () => {
    const look = window.rz47.tutor.update();
    if (look.balloonWords && words.at(-1) !== look.balloonWords) words.push(look.balloonWords);
    if (look.idle) return resolve(words);
    window.rz47.tutor.command('skip');
    setTimeout(step, 20);
  };
  step();
}));

for (const { name, formula, invited } of [
  { name: 'with no model', formula: null, invited: true },
  { name: 'with a model in force', formula: 'x + 3', invited: false },
]) {
  test(`Bix's third comment ${name} ${invited ? 'invites' : 'does not invite'} the pupil to write a model`, async () => {
    const opened = await openPage(browser.context, PAGE, SIZES[1]);
    const { page } = opened;
    await page.waitForFunction(() => window.rz47.tutor.update().idle, null, { timeout: 20000 });
    await page.click('#menu-quaderno');
    if (formula) {
      await page.click('#modelToggle');
      await page.fill('#formula1', formula);
      await page.press('#formula1', 'Enter');
      assert.equal(await page.textContent('#modelStatus'), 'In uso la versione 1 del modello.');
    }
    await runAt(page, 'livello1', [4, 9, 13]);
    const said = await balloonsUntilIdle(page);
    assert.ok(said.some((w) => w.includes('il tuo modello è valido se riesci a prevedere più output')),
      `the third comment is said: ${said.join(' | ')}`);
    assert.equal(said.some((w) => w.includes('prova a costruire un modello')), invited, said.join(' | '));
    await done(opened);
  });
}

for (const { name, then, heard } of [
  { name: 'left alone', then: null, heard: true },
  { name: 'after another level is picked', then: 'livello2', heard: false },
]) {
  test(`Bix's comment on a run still waiting ${name} is ${heard ? 'said' : 'said no more'}`, async () => {
    const opened = await openPage(browser.context, PAGE, SIZES[1]);
    const { page } = opened;
    await page.waitForFunction(() => window.rz47.tutor.update().idle, null, { timeout: 20000 });
    await runAt(page, 'livello1', [4]);
    if (then) await choose(page, 'Combo2', then);
    const said = await balloonsUntilIdle(page);
    assert.equal(said.some((w) => w.includes('Devi scoprire i tipi di calcolo')), heard, said.join(' | '));
    if (then) assert.ok(said.some((w) => w.includes('Adesso scegli un colore')), said.join(' | '));
    await done(opened);
  });
}

test('the panel at 2000 experiments: the table grows by its new lines, the plot has one mark per observation, the CSV is the notebook', async () => {
  const opened = await openPage(browser.context, PAGE, SIZES[1]);
  const { page } = opened;
  await page.click('#menu-quaderno');
  const inputs = Array.from({ length: 2000 }, (_, i) => (i * 7) % 51);
  const outs = await runAt(page, 'livello2', inputs);
  await notebookShown(page, 2000);
  // The table holds a line per experiment and the section's heading, draws
  // only the lines in sight and shows the newest.
  assert.equal(await page.getAttribute('#experiments', 'aria-rowcount'), String(2000 + 2));
  const drawn = await page.$$eval('#experiments tbody tr[aria-rowindex]', (r) => r.length);
  assert.ok(drawn < 60, `${drawn} lines drawn`);
  const rows = await shownRows(page);
  const last = rows[rows.length - 1];
  assert.deepEqual([last[0], last[1], last[2], last[4]], ['2000', String(outs[1999][0]), outs[1999][1], outs[1999][2]]);
  // One mark per distinct (input, output) pair of each output.
  const distinct = [1, 2].map((k) => new Set(outs.map((o) => `${o[0]} ${o[k]}`)).size);
  await page.waitForSelector('.nb-plot');
  const marks = await page.$$eval('.nb-plot', (svgs) => svgs[0].lastElementChild.previousElementSibling.children.length);
  assert.equal(marks, distinct[0] + distinct[1]);
  // The arrows walk the lines; End and Home reach both ends.
  await page.focus('#experiments');
  await page.keyboard.press('Home');
  assert.equal(await page.getAttribute('#experiments', 'aria-activedescendant'), 'experiments-line0');
  await page.keyboard.press('ArrowDown');
  assert.deepEqual((await page.$eval('#experiments-line1', (r) => [...r.cells].map((c) => c.textContent))).slice(0, 2), ['1', '0']);
  await page.keyboard.press('End');
  assert.equal(await page.getAttribute('#experiments', 'aria-activedescendant'), 'experiments-line2000');
  // esporta CSV: the module's bytes as they are, a line per experiment.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#exportCsv')]);
  assert.equal(download.suggestedFilename(), 'quaderno.csv');
  const csv = fs.readFileSync(await download.path());
  assert.deepEqual([...csv.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  const lines = csv.toString('utf8').slice(1).split('\r\n');
  assert.equal(lines.length, 2000 + 2, 'a header, 2000 rows and the last line end');
  const fields = lines[2000].split(';');
  assert.deepEqual([fields[1], fields[4], fields[5], fields[8]], ['2000', ...outs[1999].map(String)]);
  await done(opened);
});

test('nothing lost: a tab closed right after an experiment comes back with every one of them, or begins anew', async () => {
  const { context, close } = await launch();
  try {
    let opened = await openPage(context, PAGE, SIZES[0]);
    await opened.page.click('#menu-quaderno');
    const outs = await runAt(opened.page, 'livello3', [1, 2, 3, 5, 8, 13, 21]);
    await opened.page.click('#modelToggle');
    await opened.page.fill('#formula1', 'x × 2');
    await opened.page.press('#formula1', 'Enter');
    // Closed as soon as the last experiment's outputs are on the screen.
    await opened.page.evaluate(() => new Promise((shown) => {
      document.getElementById('exp').click();
      requestAnimationFrame(shown);
    }));
    await opened.page.close({ runBeforeUnload: true });

    opened = await openPage(context, PAGE, SIZES[0]);
    let { page } = opened;
    assert.match(await page.textContent('#riprendi'), /^Il quaderno del \d\d\/\d\d\/\d{4} \d\d:\d\d \(8 esperimenti\): continualo oppure comincia un quaderno nuovo$/);
    assert.equal(await page.isVisible('#hint'), false, 'the question has the line to itself');
    const inSight = await page.$eval('#riprendi', (e) => e.getBoundingClientRect().bottom <= innerHeight);
    assert.ok(inSight, 'the question is in sight under the machine');
    await page.click('#riprendi button:has-text("continualo")');
    assert.equal(await page.$('#riprendi'), null);
    await page.click('#menu-quaderno');
    await notebookShown(page, 8);
    const rows = await shownRows(page);
    assert.deepEqual(rows.slice(0, 7).map((r) => [r[1], r[2], r[4]]), outs.map((o) => [String(o[0]), o[1], o[2]]));
    assert.equal(rows.length, 8);
    await page.click('#modelToggle');
    assert.match(await page.textContent('#versions'), /^versione 1: uscita 1 = x × 2 — 1 esperimento previsto/);
    // The fields show the model the notebook goes on with, not empty ones.
    assert.deepEqual([await page.inputValue('#formula1'), await page.inputValue('#formula2')], ['x × 2', '']);
    assert.equal(await page.textContent('#modelStatus'), 'In uso la versione 1 del modello.');
    await done(opened);

    // Once more, and a new notebook: the old one stays beside under its date.
    opened = await openPage(context, PAGE, SIZES[0]);
    page = opened.page;
    // The notice is on the hint's line until the machine's next hint.
    const said = await page.evaluate(() => {
      [...document.querySelectorAll('#riprendi button')].find((b) => b.textContent === 'comincia un quaderno nuovo').click();
      return document.getElementById('hint').textContent;
    });
    assert.match(said, /^Il quaderno di prima resta in «quaderno-\d{4}-\d\d-\d\d-\d{4}\.json»\.$/);
    await page.click('#menu-quaderno');
    assert.equal(await page.getAttribute('#experiments', 'aria-rowcount'), '2');
    await runAt(page, 'livello1', [6]);
    const kept = Object.keys(await storedWith(page, 1)).sort();
    assert.equal(kept.length, 2);
    assert.match(kept[0], /^quaderno-\d{4}-\d\d-\d\d-\d{4}\.json$/);
    assert.equal(kept[1], 'quaderno.json');
    await done(opened);
  } finally {
    await close();
  }
});

test('nothing lost: a kept notebook that cannot be read is put aside, said so, and never written over', async () => {
  const { context, close } = await launch();
  try {
    let opened = await openPage(context, PAGE, SIZES[1]);
    await opened.page.evaluate(() => new Promise((resolve) => {
      indexedDB.open('rz47').onsuccess = (e) => {
        const tx = e.target.result.transaction('quaderno', 'readwrite');
        tx.objectStore('quaderno').put(new TextEncoder().encode('{"formato":"rz47-quaderno","versione":1,"sez'), 'quaderno.json');
        tx.oncomplete = resolve;
      };
    }));
    await opened.page.close();
    opened = await openPage(context, PAGE, SIZES[1]);
    const { page } = opened;
    assert.match(await page.textContent('#riprendi'),
      /^Il quaderno di prima non si può leggere \(.+\): è stato messo da parte in «(quaderno-illeggibile-[^»]+\.json)»\. va bene$/);
    const aside = /«([^»]+)»/.exec(await page.textContent('#riprendi'))[1];
    await page.click('#riprendi button:has-text("va bene")');
    await runAt(page, 'livello1', [5]);
    const stored = await storedWith(page, 1);
    assert.deepEqual(Object.keys(stored).sort(), [aside, 'quaderno.json']);
    assert.equal(stored[aside], '{"formato":"rz47-quaderno","versione":1,"sez', 'the damaged notebook is kept as it was');
    assert.equal(JSON.parse(stored['quaderno.json']).sezioni[0].esperimenti.length, 1);
    await done(opened);
  } finally {
    await close();
  }
});

// The inputs of the experiments each named file of the stored folder holds,
// once they are `inputs` (the saves land after the outputs are painted).
async function storedInputs(page, inputs) {
  const until = Date.now() + 15000;
  for (;;) {
    const folder = await storedFolder(page);
    const held = Object.fromEntries(Object.keys(inputs).map((name) => [name, folder[name] === undefined ? null
      : JSON.parse(folder[name]).sezioni.flatMap((s) => s.esperimenti.map((e) => e.ingresso))]));
    if (JSON.stringify(held) === JSON.stringify(inputs)) return folder;
    assert.ok(Date.now() < until, `stored: ${JSON.stringify(held)}, not ${JSON.stringify(inputs)}`);
    await page.waitForTimeout(50);
  }
}

// Two tabs of the page open at once share the browser's storage: the first
// keeps "quaderno.json", the second a notebook beside it, and a tab opened
// once the second is closed goes on with both. `early`: the first tab is
// closed while the second runs on, and the tab opened then keeps
// "quaderno.json" without touching the second's.
const BESIDE = 'quaderno-altra-finestra-1.json';
for (const early of [false, true]) {
  test(`nothing lost across tabs: ${early ? 'the first closed while the second runs on' : 'both open, then closed'}`, async () => {
    const { context, close } = await launch();
    try {
      const first = await openPage(context, PAGE, SIZES[0]);
      await runAt(first.page, 'livello1', [1, 2, 3]);
      await storedInputs(first.page, { 'quaderno.json': [1, 2, 3] });
      const second = await openPage(context, PAGE, SIZES[0]);
      assert.equal(await second.page.textContent('#riprendi'), "Il gioco è già aperto in un'altra scheda: gli esperimenti " +
        'che fai qui si salvano a parte e la prossima volta li ritrovi nel tuo quaderno. va bene');
      await runAt(second.page, 'livello1', [11]);
      // The line goes with the first experiment's save, after its paint.
      await second.page.waitForSelector('#riprendi', { state: 'detached', timeout: 5000 });
      await storedInputs(second.page, { 'quaderno.json': [1, 2, 3], [BESIDE]: [11] });
      await done(first);
      let expected = [1, 2, 3, 11, 12];
      if (early) {
        const third = await openPage(context, PAGE, SIZES[0]);
        assert.match(await third.page.textContent('#riprendi'), /\(3 esperimenti\): continualo/);
        await third.page.click('#riprendi button:has-text("continualo")');
        await runAt(third.page, 'livello1', [21]);
        await runAt(second.page, 'livello1', [12]);
        await storedInputs(third.page, { 'quaderno.json': [1, 2, 3, 21], [BESIDE]: [11, 12] });
        await done(third);
        expected = [1, 2, 3, 21, 11, 12];
      } else {
        await runAt(second.page, 'livello1', [12]);
        await storedInputs(second.page, { 'quaderno.json': [1, 2, 3], [BESIDE]: [11, 12] });
      }
      await done(second);

      const next = await openPage(context, PAGE, SIZES[0]);
      assert.match(await next.page.textContent('#riprendi'),
        new RegExp(`\\(${expected.length} esperimenti, compresi quelli dell'altra scheda\\): continualo`));
      const stored = await storedInputs(next.page, { 'quaderno.json': expected, [BESIDE]: null });
      assert.deepEqual(Object.keys(stored).sort(), ['quaderno.json']);
      await next.page.click('#riprendi button:has-text("continualo")');
      await next.page.click('#menu-quaderno');
      await notebookShown(next.page, expected.length);
      await done(next);
    } finally {
      await close();
    }
  });
}

// The desktop's side: rz47-drive keeping the notebook in `kept`, its lines
// run in order.
const drive = (kept, lines) => execFileSync(DRIVE, ['--quaderno', kept], { input: lines.map((l) => JSON.stringify(l)).join('\n') + '\n' })
  .toString().trimEnd().split('\n').map((l) => JSON.parse(l));
// A notebook file but for the time it was handed in and the machine (a
// notebook taken up again names its machine once it runs again).
const withoutHandIn = (text) => {
  const file = JSON.parse(text);
  delete file.consegnato;
  delete file.macchina;
  return JSON.stringify(file);
};

// The titles and cells of a table whose text does not fit them.
const cutCells = (page, table) => page.$$eval(`${table} th, ${table} tr:not(.nb-heading) td`,
  (cells) => cells.filter((c) => c.scrollWidth > c.clientWidth).map((c) => c.textContent));

test('hand-ins: one made by the desktop opens in the page, one made by the page opens on the desktop as it was', async () => {
  const opened = await openPage(browser.context, PAGE, SIZES[1]);
  const { page } = opened;

  // The desktop's hand-in, opened by "apri consegna".
  const desktopFile = path.join(work, 'bianchi-luca.rz47q');
  const lines = [{ event: 'Combo2.Click', text: 'livello1' }, { event: 'Combo1.Click', text: 'verde', timeDigits: [1, 1], draws: [0.3, 0.5] }];
  for (const value of [3, 7, 11]) lines.push({ event: 'Slider1.Change', value }, { event: 'Slider1.Click' }, { event: 'exp.Click', timeSeconds: 5 });
  lines.push({ event: 'modello', uscita1: 'x + 1', uscita2: '' }, { event: 'consegna', file: desktopFile, alunno: 'Bianchi Luca' });
  fs.mkdirSync(path.join(work, 'desktop'));
  const replies = drive(path.join(work, 'desktop', 'quaderno.json'), lines);
  assert.equal(replies.filter((r) => r.error).length, 0);
  const outs = replies.filter((_, i) => lines[i].event === 'exp.Click').map((r) => [r.state?.out1 ?? r.out1, r.state?.out2 ?? r.out2]);
  await page.click('#menu-quaderno');
  await page.setInputFiles('#open-handin', desktopFile);
  await page.waitForSelector('#consegna-aperta[open]');
  assert.equal(await page.textContent('#consegna-title'), 'consegna: bianchi-luca.rz47q');
  assert.equal(await page.textContent('#intestazione strong'), 'Bianchi Luca');
  assert.match(await page.textContent('#intestazione'), /Sezione 1, versione 1 \(.*\): uscita 1 = x \+ 1; uscita 2 = $/);
  const shown = await page.$$eval('#consegna-table tbody tr[aria-rowindex]:not(.nb-heading)', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
  assert.deepEqual(shown.map((r) => [r[1], r[2], r[3]]), [['livello1', 'verde', '3'], ['livello1', 'verde', '7'], ['livello1', 'verde', '11']]);
  if (outs[0][0] !== undefined) assert.deepEqual(shown.map((r) => [r[4], r[6]]), outs);
  assert.deepEqual(await cutCells(page, '#consegna-table'), [], 'titles or cells of the hand-in cut short');
  await axe(page, 'a hand-in opened');
  await page.click('#consegna-aperta button:has-text("chiudi")');
  // A file cut short is told, and nothing is shown.
  const cut = fs.readFileSync(desktopFile).subarray(0, 200);
  await page.setInputFiles('#open-handin', { name: 'rotto.rz47q', mimeType: 'application/json', buffer: cut });
  await page.waitForSelector('#message[open]');
  assert.match(await page.textContent('#message-text'), /^«rotto\.rz47q» non si può aprire: .+\.$/);
  await page.click('#message button');
  assert.equal(await page.isVisible('#consegna-aperta'), false);

  // The page's own hand-in: the pupil's name asked once, the file named after it.
  await runAt(page, 'livello4', [10, 20, 30]);
  await page.click('#modelToggle');
  await page.fill('#formula1', 'x : 2');
  await page.press('#formula1', 'Enter');
  // Ctrl+S in the panel, as on the desktop.
  await page.focus('#predict1');
  await page.keyboard.press('Control+s');
  await page.waitForSelector('#nome-alunno[open]');
  assert.equal(await page.textContent('label[for="alunno"]'), 'Il tuo nome, cognome e poi nome (Rossi Anna):');
  await page.fill('#alunno', 'Rossi Anna');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#nome-alunno button:has-text("consegna")')]);
  assert.equal(download.suggestedFilename(), 'rossi-anna.rz47q');
  await page.waitForFunction(() => document.getElementById('hint').textContent === 'Quaderno consegnato: rossi-anna.rz47q');
  const pageFile = fs.readFileSync(await download.path(), 'utf8');
  // The desktop goes on with it and hands it in again: the same notebook.
  fs.mkdirSync(path.join(work, 'page'));
  const kept = path.join(work, 'page', 'quaderno.json');
  fs.writeFileSync(kept, pageFile);
  const again = path.join(work, 'again.rz47q');
  assert.equal(drive(kept, [{ event: 'consegna', file: again }]).filter((r) => r.error).length, 0);
  const desktopText = fs.readFileSync(again, 'utf8');
  // Field by field and in the same order.
  assert.equal(withoutHandIn(desktopText), withoutHandIn(pageFile));
  const handedIn = JSON.parse(pageFile);
  assert.equal(handedIn.alunno, 'Rossi Anna');
  assert.equal(handedIn.sezioni.at(-1).esperimenti.length, 3);
  assert.equal(handedIn.macchina.configurazione.livello, 'livello4');
  assert.ok(pageFile.endsWith('}\n'));
  await done(opened);
});

for (const size of SIZES) {
  const name = `${size.width}x${size.height}`;
  test(`the panel at ${name}: it fits beside the machine, by keyboard alone, and axe-core finds nothing`, async () => {
    const opened = await openPage(browser.context, PAGE, size);
    const { page } = opened;
    await runAt(page, 'livello3', Array.from({ length: 40 }, (_, i) => i));
    // quaderno from the menu by keys: the first prediction takes the focus.
    await page.keyboard.press('F10');
    for (let i = 0; i < 4; ++i) await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'predict1');
    await notebookShown(page, 40);
    const fits = await page.evaluate(() => {
      const panel = document.getElementById('notebook');
      const machine = document.getElementById('machine-frame').getBoundingClientRect();
      const p = panel.getBoundingClientRect();
      const outside = [...panel.querySelectorAll('button, input, table')].filter((e) => {
        const r = e.getBoundingClientRect();
        return r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5;
      }).map((e) => e.id || e.textContent);
      return { scrolls: panel.scrollHeight > panel.clientHeight + 1, overlap: machine.right > p.left + 0.5, outside };
    });
    assert.deepEqual(fits, { scrolls: false, overlap: false, outside: [] });
    assert.deepEqual(await cutCells(page, '#experiments'), [], `titles or cells of the table cut short at ${name}`);
    await page.screenshot({ path: path.join(SHOTS, `notebook-${name}.png`) });
    // Tab walks the panel: the predictions, the hand-in, the table, the files.
    const order = [];
    for (let i = 0; i < 8; ++i) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(order, ['predict2', 'consegna', 'apri-consegna', 'experiments', 'exportCsv', 'savePlot', order[6], order[7]]);
    await axe(page, `the notebook at ${name}`);
    await page.click('#modelToggle');
    await page.fill('#formula2', 'uscita 1 ×');
    await page.screenshot({ path: path.join(SHOTS, `notebook-model-${name}.png`) });
    await axe(page, `the model with a faulty formula at ${name}`);
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#notebook'), false);
    await done(opened);
  });
}
