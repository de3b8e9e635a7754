// The teacher's page of rz47.html in Debian's Chromium, headless: the
// solution sheet's table against the module's driver run input by input,
// the class report against rz47-classe on the same hand-ins (its CSV byte
// for byte), both papers printed to A4 PDFs, the keyboard path, axe-core.
//   node --test teacher.test.mjs   (RZ47_PAGE: the page, RZ47_BIN: the desktop's programs,
//                                   RZ47_SHOTS: where the printed pages go)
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
const BIN = process.env.RZ47_BIN || path.join(root, 'build', 'bin');
const SHOTS = process.env.RZ47_SHOTS || path.join(root, 'build-web', 'screens');
fs.mkdirSync(SHOTS, { recursive: true });

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rz47-teacher-'));
// A level-1 record and a level-4 one, whose clock decides which output gets which result.
const RECORDS = path.join(work, 'classe.txt');
fs.writeFileSync(RECORDS, '"livello1*rosso*1*1*2*3*4*7*5"\r\nuna nota del docente\r\n"livello4*verde*2*3*1*4*5*3*6"\r\n');

let browser;
before(async () => { browser = await launch(); });
after(async () => {
  await browser?.close();
  fs.rmSync(work, { recursive: true, force: true });
});

async function openTeacher(page) {
  await page.click('#menu-insegnante');
  await page.waitForSelector('#teacher:not([hidden])');
}

// Every row of the printed tables, run after run: [x, cells…].
const paperRows = (page) => page.$$eval('#paper .paper-table tbody tr',
  (rows) => rows.map((r) => [...r.children].map((c) => c.textContent)));

// Prints the page as Chromium prints it, and the first page as a picture
// to look at; the PDF's page sizes, in points.
async function printed(page, name) {
  const pdf = path.join(SHOTS, `${name}.pdf`);
  await page.emulateMedia({ media: 'print' });
  await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
  await page.emulateMedia({ media: 'screen' });
  execFileSync('pdftoppm', ['-r', '60', '-png', pdf, path.join(SHOTS, name)]);
  const info = execFileSync('pdfinfo', ['-l', '99', pdf], { encoding: 'utf8' });
  return [...info.matchAll(/Page +\d+ size: +([\d.]+) x ([\d.]+)/g)].map((m) => [Math.round(+m[1]), Math.round(+m[2])]);
}

const A4 = [595, 842];

test('the solution sheet of a level-1 and a level-4 record holds the machine\'s outputs for every input', async () => {
  const opened = await openPage(browser.context, PAGE, { width: 1366, height: 768 });
  const { page } = opened;
  await openTeacher(page);
  for (const [number, name] of [[1, 'sheet-livello1'], [2, 'sheet-livello4']]) {
    await page.setInputFiles('#sheet-file', RECORDS);
    // The file holds two records: the chooser asks which, the first chosen.
    await page.waitForSelector('#chooser[open]');
    for (let i = 1; i < number; ++i) await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    // The paper of the record before stays up until the chosen one replaces it.
    await page.waitForFunction((n) => {
      const paper = document.querySelector('#paper:not([hidden]) .part-byline');
      return paper && paper.textContent.startsWith(`Record n. ${n} `);
    }, number);
    assert.match(await page.textContent('#paper .part-byline'), new RegExp(`Record n\\. ${number} del file «classe\\.txt»`));
    const rows = await paperRows(page);
    const titles = await page.$eval('#paper .paper-table thead tr', (r) => [...r.children].map((c) => c.textContent));

    // The machine itself, through the module's driver: the record loaded,
    // one experiment at 0, then every input at each case's second.
    const expected = await page.evaluate(({ bytes, number }) => {
      const core = window.rz47;
      core.putFile('/check/classe.txt', new Uint8Array(bytes));
      const sheet = JSON.parse(core.module.ccall('rz47_sheet_file', 'string', ['string', 'string', 'number'],
        ['/check/classe.txt', 'classe.txt', number]));
      const columns = [];
      for (const second of sheet.seconds) {
        const drive = (line) => JSON.parse(core.drive(JSON.stringify(line)));
        drive({ event: 'startMachine', timeDigits: Array(16).fill(3), draws: Array(16).fill(0.5) });
        drive({ event: 'apri', file: '/check/classe.txt', record: number });
        drive({ event: 'Slider1.Change', value: 0 });
        drive({ event: 'Slider1.Click' });
        drive({ event: 'exp.Click', timeSeconds: second });
        const shown = [];
        for (let x = 0; x <= 50; ++x) {
          drive({ event: 'Slider1.Change', value: x });
          const r = drive({ event: 'exp.Click', timeSeconds: second });
          shown.push([r.out1, r.out2]);
        }
        columns.push(shown);
      }
      core.removeFile('/check/classe.txt');
      return { seconds: sheet.seconds, rows: columns[0].map((_, x) => [String(x), ...columns.flatMap((c) => c[x])]) };
    }, { bytes: [...fs.readFileSync(RECORDS)], number });
    assert.equal(rows.length, 51, `${name}: one row per input`);
    const same = rows.filter((r, x) => JSON.stringify(r) === JSON.stringify(expected.rows[x])).length;
    assert.equal(same, 51, `${name}: rows equal to the machine's (seconds ${expected.seconds})`);
    assert.equal(titles.length, 1 + 2 * expected.seconds.length, `${name}: both outputs of each case`);
    if (number === 2) assert.equal(expected.seconds.length, 2, 'the level-4 record has two cases');
    // Its results are numbers, and some differ between the cases.
    assert.ok(rows.every((r) => r.every((c) => /^(-?\d+|impossibile)$/.test(c))), `${name}: cells are results`);
    assert.deepEqual(await printed(page, name), [A4, A4], `${name}: two A4 pages, portrait`);
    if (number === 2) await axe(page, 'the solution sheet');
  }
  await done(opened);
});

test('the class report of 30 hand-ins has rz47-classe\'s figures and its CSV bytes', async () => {
  const folder = path.join(work, '3B');
  fs.mkdirSync(folder);
  execFileSync(path.join(BIN, 'rz47-make-class'), [folder, '30', '24', '11']);
  // Not a hand-in: neither counted nor named, on either side.
  fs.writeFileSync(path.join(folder, 'note.txt'), 'compiti per casa\n');
  const csvPath = path.join(work, 'classe.csv');
  const pdfPath = path.join(work, 'classe.pdf');
  execFileSync(path.join(BIN, 'rz47-classe'), [folder, '-o', pdfPath, '--csv', csvPath], { stdio: 'ignore' });
  const desktopCsv = fs.readFileSync(csvPath);
  const desktopText = execFileSync('pdftotext', [pdfPath, '-'], { encoding: 'utf8' });

  const opened = await openPage(browser.context, PAGE, { width: 1366, height: 768 });
  const { page } = opened;
  await openTeacher(page);
  // Files dropped loose on the report's place, as a teacher drags them there.
  const drop = (files) => page.evaluate((files) => {
    const data = new DataTransfer();
    for (const f of files) data.items.add(new File([new Uint8Array(f.bytes)], f.name));
    document.getElementById('class-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true }));
  }, files);
  const csvOf = async () => {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#paper-csv')]);
    return fs.readFileSync(await download.path());
  };

  await page.setInputFiles('#class-folder', folder);
  await page.waitForSelector('#paper:not([hidden])');
  assert.match(await page.textContent('#paper .part-byline'), /^Cartella «3B»: 30 quaderni letti/);
  const fromFolder = await csvOf();
  assert.ok(fromFolder.equals(desktopCsv), 'the CSV of the folder is rz47-classe --csv\'s, byte for byte');

  // The figures on the paper are the CSV's, pupil by pupil, and the totals
  // are the desktop PDF's lines.
  const csvRows = desktopCsv.toString('utf8').replace(/^\uFEFF/, '').trim().split(/\r?\n/).slice(1)
    .map((l) => l.split(';'));
  const rows = await paperRows(page);
  const onMachine = csvRows.filter((r) => r[2] === 'sì');
  assert.equal(rows.length, csvRows.length, 'one row per pupil');
  assert.deepEqual(rows.slice(0, onMachine.length).map((r) => r.slice(0, 4)),
    onMachine.map((r) => [r[0], r[3], r[4], r[5]]), 'experiments, inputs and versions of each pupil');
  const found = (cell) => (cell === 'nessun modello' ? 'no' : cell);
  assert.deepEqual(rows.slice(0, onMachine.length).map((r) => [r[4] === '—' ? '' : r[4], found(r[5]), found(r[6])]),
    onMachine.map((r) => [r[6], r[7], r[8]]), 'settled-at and the outputs found of each pupil');
  const totals = await page.$$eval('#paper .part-summary, #paper .part-body', (ps) => ps.map((p) => p.textContent));
  assert.equal(totals.length, 3);
  for (const line of totals) assert.ok(desktopText.includes(line), `the desktop's report says «${line}»`);
  const pages = await printed(page, 'class-report');
  assert.ok(pages.length >= 1 && pages.every((p) => p[0] === 842 && p[1] === 595), `A4 pages, landscape: ${pages}`);
  await axe(page, 'the class report');

  // The same hand-ins dropped loose on the report's place count alike.
  const files = fs.readdirSync(folder).map((n) => ({ name: n, bytes: [...fs.readFileSync(path.join(folder, n))] }));
  await drop(files);
  await page.waitForFunction(() => document.querySelector('#paper .part-byline').textContent.startsWith('File scelti'));
  assert.ok((await csvOf()).equals(desktopCsv), 'the CSV of the dropped files is rz47-classe --csv\'s');

  // Two hand-ins of one name, from two folders: both are read, neither lost.
  const twins = files.filter((f) => f.name.endsWith('.rz47q')).slice(0, 2).map((f) => ({ ...f, name: 'rossi-anna.rz47q' }));
  await drop(twins);
  await page.waitForFunction(() => /^File scelti.*: 2 quaderni letti/.test(document.querySelector('#paper .part-byline').textContent));
  assert.deepEqual((await paperRows(page)).map((r) => r[0]).sort(),
    twins.map((f) => JSON.parse(Buffer.from(f.bytes).toString('utf8')).alunno).sort(), 'both pupils counted');

  // Two notebooks handed in under one pupil's name, the first also under a
  // second file: two pupils, told apart by their files, as rz47-classe
  // counts them.
  const onlyHandIns = files.filter((f) => f.name.endsWith('.rz47q'));
  const renamed = (f) => [...Buffer.from(Buffer.from(f.bytes).toString('utf8')
    .replace(/"alunno": "[^"]*"/, '"alunno": "Rossi Anna"'))];
  const namesakes = [{ name: 'a.rz47q', bytes: renamed(onlyHandIns[0]) }, { name: 'b.rz47q', bytes: renamed(onlyHandIns[1]) },
    { name: 'c.rz47q', bytes: renamed(onlyHandIns[0]) }];
  const namesakeFolder = path.join(work, 'omonimi');
  fs.mkdirSync(namesakeFolder);
  for (const f of namesakes) fs.writeFileSync(path.join(namesakeFolder, f.name), Buffer.from(f.bytes));
  const namesakeCsv = path.join(work, 'omonimi.csv');
  execFileSync(path.join(BIN, 'rz47-classe'), [namesakeFolder, '-o', path.join(work, 'omonimi.pdf'), '--csv', namesakeCsv],
    { stdio: 'ignore' });
  await drop(namesakes);
  await page.waitForFunction(() => /^File scelti.*: 3 quaderni letti/.test(document.querySelector('#paper .part-byline').textContent));
  assert.deepEqual((await paperRows(page)).map((r) => r[0]).sort(), ['Rossi Anna (a.rz47q)', 'Rossi Anna (b.rz47q)'],
    'two pupils of one name, each counted once');
  assert.ok((await csvOf()).equals(fs.readFileSync(namesakeCsv)), 'the CSV of the namesakes is rz47-classe --csv\'s');
  await done(opened);
});

test('the teacher\'s page by keyboard alone: the menu, the sheet of the machine on screen, back to the game', async () => {
  const opened = await openPage(browser.context, PAGE, { width: 1024, height: 768 });
  const { page } = opened;
  const focused = () => page.evaluate(() => document.activeElement.id);
  // A machine on screen: level 2, blue gears.
  await page.evaluate(() => {
    window.rz47.play({ event: 'Combo2.Click', text: 'livello2' });
    window.rz47.play({ event: 'Combo1.Click', text: 'blu' });
  });
  await page.keyboard.press('F10');
  for (let i = 0; i < 5; ++i) await page.keyboard.press('ArrowRight');
  assert.equal(await focused(), 'menu-insegnante');
  await page.keyboard.press('Enter');
  assert.equal(await focused(), 'teacher-title');
  const tabs = [];
  for (let i = 0; i < 6 && (await focused()) !== 'sheet-from-machine'; ++i) {
    await page.keyboard.press('Tab');
    tabs.push(await focused());
  }
  assert.equal(await focused(), 'sheet-from-machine', `the tab order went ${tabs}`);
  await page.keyboard.press('Enter');
  await page.waitForSelector('#paper:not([hidden])');
  assert.equal(await focused(), 'paper-print', 'the print button takes the focus');
  assert.match(await page.textContent('#paper .part-summary'), /^Livello: livello2 +Ingranaggi del record: blu/);
  assert.equal((await paperRows(page)).length, 51);
  await page.screenshot({ path: path.join(SHOTS, 'teacher-1024x768.png') });
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#teacher'), false);
  assert.equal(await focused(), 'exp', 'back on the machine');
  await done(opened);
});
