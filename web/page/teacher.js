// The teacher's page inside rz47.html: the solution sheet of a record and
// the class report of the pupils' hand-ins, laid out for printing. The
// papers come whole from the module (the desktop tools' own code): this
// file only gives each part of a paper its element and the print button.
import { READ_LIMIT } from './records.js';
import { download, el } from './dom.js';

const $ = (id) => document.getElementById(id);
// The browser's own title at the end of the bar: on the desktop the
// teacher has rz47-soluzione and rz47-classe instead.
export const TEACHER_MENU = { name: 'insegnante', caption: 'insegnante', entries: [] };
const FOLDER = '/teacher';
const CSV = `${FOLDER}/resoconto-classe.csv`;
const CSV_NAME = 'resoconto-classe.csv';
// The name of the folder that holds files picked one by one.
const LOOSE = 'consegne';

const ELEMENT = {
  title: 'h3', byline: 'p', summary: 'p', body: 'p', explanation: 'p', heading: 'h4', when: 'p', formula: 'p',
  aside: 'p',
};

// A table's rows cut into `runs` runs of equal length, side by side.
function tables(block) {
  const runs = Math.max(1, block.runs);
  const per = Math.ceil(block.rows.length / runs);
  const box = el('div', { className: `paper-runs runs-${runs}` });
  for (let r = 0; r < runs; ++r) {
    const rows = block.rows.slice(r * per, (r + 1) * per);
    if (!rows.length) break;
    const head = el('tr', {}, ...block.titles.map((t) => el('th', { scope: 'col', textContent: t })));
    const body = rows.map((cells) => el('tr', {}, ...cells.map((c, i) => (i === 0 && block.rowTitles
      ? el('th', { scope: 'row', textContent: c })
      : el('td', { textContent: c })))));
    box.append(el('table', { className: 'paper-table' }, el('thead', {}, head), el('tbody', {}, ...body)));
  }
  return box;
}

export function renderPaper(article, paper) {
  article.className = `paper${paper.landscape ? ' landscape' : ''}`;
  let page = el('div', { className: 'paper-page' });
  const pages = [page];
  let list = null;
  for (const block of paper.blocks) {
    if (block.part !== 'item') list = null;
    if (block.part === 'newPage') {
      page = el('div', { className: 'paper-page' });
      pages.push(page);
    } else if (block.part === 'rule') {
      page.append(el('hr'));
    } else if (block.part === 'table') {
      page.append(tables(block));
    } else if (block.part === 'item') {
      if (!list) page.append((list = el('ul', { className: 'paper-items' })));
      list.append(el('li', { textContent: block.text }));
    } else {
      page.append(el(ELEMENT[block.part] || 'p', {
        className: `part-${block.part} depth-${block.depth}`, textContent: block.text,
      }));
    }
  }
  article.replaceChildren(...pages);
}

// Reads a dropped folder's own files (not those of its sub-folders, as the
// desktop's rz47-classe reads one folder).
function folderFiles(entry) {
  return new Promise((resolve) => {
    const reader = entry.createReader();
    const files = [];
    const next = () => reader.readEntries(async (entries) => {
      if (!entries.length) {
        resolve(await Promise.all(files));
        return;
      }
      for (const e of entries)
        if (e.isFile) files.push(new Promise((ok, fail) => e.file(ok, fail)));
      next();
    }, () => resolve(Promise.all(files)));
    next();
  });
}

export function makeTeacher({ core, chooseRecord, onClose }) {
  const rules = JSON.parse(core.module.ccall('rz47_hand_in_rules', 'string', [], []));
  const article = $('paper');
  const status = $('teacher-status');
  let csv = null;
  let opener = null;

  const tell = (text) => { status.textContent = text; };
  const show = (reply) => {
    if (reply.error) {
      article.hidden = true;
      $('paper-print').hidden = true;
      $('paper-csv').hidden = true;
      tell(reply.error);
      return false;
    }
    renderPaper(article, reply.paper);
    article.hidden = false;
    $('paper-print').hidden = false;
    tell(`${reply.paper.title}: pronta da stampare.`);
    $('paper-print').focus();
    return true;
  };

  const open = () => {
    opener = document.activeElement;
    document.body.classList.add('teacher-open');
    $('teacher').hidden = false;
    $('teacher-title').tabIndex = -1;
    $('teacher-title').focus();
  };
  const close = () => {
    if ($('teacher').hidden) return;
    $('teacher').hidden = true;
    document.body.classList.remove('teacher-open');
    onClose?.(opener);
  };

  async function sheetOf(file) {
    if (!file) return;
    csv = null;
    $('paper-csv').hidden = true;
    const path = `${FOLDER}/records/${file.name.replace(/[/\\]/g, '_') || 'record.txt'}`;
    core.putFile(path, new Uint8Array(await file.slice(0, READ_LIMIT).arrayBuffer()));
    try {
      const records = JSON.parse(core.module.ccall('rz47_sheet_records', 'string', ['string'], [path]));
      let number = 1;
      if (records.length > 1) {
        const picked = await chooseRecord(records, file.name);
        if (picked === null) return;
        number = picked + 1;
      }
      show(JSON.parse(core.module.ccall('rz47_sheet_file', 'string', ['string', 'string', 'number'],
        [path, file.name, number])));
    } finally {
      core.removeFile(path);
    }
  }

  const sheetOfMachine = () => {
    csv = null;
    $('paper-csv').hidden = true;
    show(JSON.parse(core.module.ccall('rz47_sheet_machine', 'string', [], [])));
  };

  // `name`: the folder the teacher picked, or none for files picked one by one.
  async function reportOf(files, name) {
    const handIns = files.filter((f) => f.name.endsWith(rules.suffix));
    const folder = name || LOOSE;
    const dir = `${FOLDER}/${folder}`;
    const written = [];
    // There even when no file is a hand-in, so that the report says so.
    for (const d of [FOLDER, dir]) try { core.module.FS.mkdir(d); } catch (e) { /* already there */ }
    try {
      // Files of one name, dropped or picked from two folders, are read
      // both: the later as "name (2).rz47q", as a browser names a second
      // download, so that the report counts or names each of them.
      const taken = new Set();
      for (const f of handIns) {
        let name = f.name;
        for (let n = 2; taken.has(name); ++n) name = `${f.name.slice(0, -rules.suffix.length)} (${n})${rules.suffix}`;
        taken.add(name);
        const path = `${dir}/${name}`;
        // Past the core's limit by a byte, so that it names the file too large.
        core.putFile(path, new Uint8Array(await f.slice(0, rules.limit + 1).arrayBuffer()));
        written.push(path);
      }
      const reply = JSON.parse(core.module.ccall('rz47_class_report', 'string',
        ['string', 'string', 'number', 'string'], [FOLDER, folder, name ? 0 : 1, CSV]));
      csv = reply.error ? null : core.getFile(CSV);
      if (show(reply)) $('paper-csv').hidden = !csv;
    } finally {
      for (const path of written) core.removeFile(path);
      core.removeFile(CSV);
    }
  }

  const pick = (input, act) => {
    input.addEventListener('change', () => {
      const files = [...input.files];
      input.value = '';
      act(files, input);
    });
  };
  pick($('sheet-file'), (files) => sheetOf(files[0]));
  pick($('class-files'), (files) => files.length && reportOf(files, null));
  pick($('class-folder'), (files) => {
    if (!files.length) return;
    // The picked folder's own files: each path is "folder/name".
    const top = files[0].webkitRelativePath.split('/')[0];
    reportOf(files.filter((f) => f.webkitRelativePath === `${top}/${f.name}`), top);
  });
  $('sheet-from-file').addEventListener('click', () => $('sheet-file').click());
  $('sheet-from-machine').addEventListener('click', sheetOfMachine);
  $('class-from-files').addEventListener('click', () => $('class-files').click());
  $('class-from-folder').addEventListener('click', () => $('class-folder').click());
  $('paper-print').addEventListener('click', () => window.print());
  $('paper-csv').addEventListener('click', () => csv && download(CSV_NAME, csv, 'text/csv'));
  $('teacher-close').addEventListener('click', close);
  $('teacher').addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && !e.defaultPrevented) {
      e.preventDefault();
      close();
    }
  });

  const dropZone = (zone, act) => {
    zone.addEventListener('dragover', (e) => {
      e.preventDefault();
      e.stopPropagation();
      zone.classList.add('dragging');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
    zone.addEventListener('drop', (e) => {
      e.preventDefault();
      e.stopPropagation();
      zone.classList.remove('dragging');
      act(e.dataTransfer);
    });
  };
  dropZone($('sheet-drop'), (data) => sheetOf(data.files[0]));
  dropZone($('class-drop'), async (data) => {
    const entries = [...data.items].map((i) => i.webkitGetAsEntry?.()).filter(Boolean);
    const folder = entries.length === 1 && entries[0].isDirectory ? entries[0] : null;
    if (folder) reportOf(await folderFiles(folder), folder.name);
    else reportOf([...data.files], null);
  });

  return { open, close, isOpen: () => !$('teacher').hidden, sheetOf, reportOf, sheetOfMachine };
}
