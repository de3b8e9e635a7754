// The notebook is never lost: the module keeps it as the desktop does (the
// same "quaderno.json", saved after every experiment and model change, a
// notebook put aside under its date when the pupil starts a new one), in a
// folder of its own file system that this page mirrors, file by file, in
// the browser's storage (IndexedDB). The next visit puts the folder back
// and asks, on the hint's line, whether to go on with the kept notebook.
//
// Tabs of the page share the storage, not the module's file system: each
// tab holds the browser's lock (navigator.locks) on the notebook it keeps,
// for as long as it is open. The first tab keeps "quaderno.json"; a tab
// opened meanwhile keeps a notebook of its own beside it, which the next tab
// to keep "quaderno.json" joins to it once its tab is closed. A tab puts
// back and mirrors only the files it keeps, never another open tab's.
//
// Also the hand-in: "consegna" writes the file to give the teacher and
// hands it to the pupil as a download; "apri consegna" shows one, as it
// was handed in.
import { makeNotebookTable } from './notebook_table.js';
import { COLUMN_TITLES } from './notebook_view.js';
import { attrs, download, el } from './dom.js';

const FOLDER = '/quaderno';
const DB_NAME = 'rz47';
const STORE = 'quaderno';

function openStore() {
  return new Promise((resolve) => {
    let request;
    try {
      request = indexedDB.open(DB_NAME, 1);
    } catch (e) {
      resolve(null);
      return;
    }
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => resolve(null);
    request.onblocked = () => resolve(null);
  });
}

function readStore(db) {
  return new Promise((resolve) => {
    const files = [];
    const tx = db.transaction(STORE, 'readonly');
    const cursor = tx.objectStore(STORE).openCursor();
    cursor.onsuccess = () => {
      const c = cursor.result;
      if (!c) return;
      files.push([String(c.key), c.value]);
      c.continue();
    };
    tx.oncomplete = () => resolve(files);
    tx.onerror = () => resolve(files);
  });
}

// Holds the browser's lock on the kept notebook `name` until the tab goes,
// if no other tab holds it; whether it is held. A browser without the locks
// holds every one.
function holdLock(name) {
  if (!navigator.locks) return Promise.resolve(true);
  return new Promise((held) => {
    navigator.locks.request(`rz47/${name}`, { ifAvailable: true }, (lock) => {
      held(lock !== null);
      return lock && new Promise(() => {});
    });
  });
}

export function makeNotebookKeeping({ nb, rebuild, hint, showNotice, showMessage }) {
  const FS = nb.FS;
  let db = null;
  let kept = false;
  let failureTold = false;
  let ask = null;

  let keptFile = 'quaderno.json';
  const tellFailure = (why) => {
    if (!failureTold) showNotice(why);
    failureTold = true;
  };

  // Writes `names` of the folder into the store and drops `gone`. The
  // transaction is opened at once, not after the one before: the store runs
  // its read-write transactions in the order they were opened, so it never
  // goes back in time, and a save made as the tab closes is already on its
  // way when the page goes.
  function mirror(names, gone = []) {
    if (!db) return Promise.resolve();
    const files = names.map((name) => [name, FS.readFile(`${FOLDER}/${name}`)]);
    return new Promise((resolve) => {
      let tx;
      try {
        tx = db.transaction(STORE, 'readwrite', { durability: 'strict' });
      } catch (e) {
        tellFailure('Il quaderno non è stato salvato: il browser non lo conserva.');
        resolve();
        return;
      }
      const store = tx.objectStore(STORE);
      for (const [name, bytes] of files) store.put(bytes, name);
      for (const name of gone) store.delete(name);
      tx.oncomplete = () => resolve();
      tx.onerror = tx.onabort = () => {
        tellFailure('Il quaderno non è stato salvato: il browser non ha più spazio per conservarlo.');
        resolve();
      };
      tx.commit?.();
    });
  }
  const folderFiles = () => FS.readdir(FOLDER).filter((n) => n !== '.' && n !== '..');
  let mirrored = [];
  function mirrorAll() {
    const now = folderFiles();
    const gone = mirrored.filter((n) => !now.includes(n));
    mirrored = now;
    return mirror(now, gone);
  }

  // The line over the hint: the kept notebook, to go on with or not.
  // The machine's drawing is fitted again around the line.
  const refit = () => dispatchEvent(new Event('resize'));
  function closeAsk() {
    ask?.remove();
    ask = null;
    hint.hidden = false;
    refit();
  }
  // `asked`: the module's line, its answers each a button.
  function showAsk(asked) {
    const acts = { continua: continueStored, nuovo: startNew, ok: closeAsk };
    ask = attrs(el('div', { id: 'riprendi' }), { role: 'group', 'aria-label': asked.name });
    ask.append(el('span', { textContent: `${asked.text} ` }));
    asked.answers.forEach(({ answer, caption }, i) => {
      if (i > 0) ask.append(asked.between);
      const button = el('button', { type: 'button', className: 'nb-link', textContent: caption });
      button.addEventListener('click', acts[answer]);
      ask.append(button);
    });
    // While the question stands, it has the line to itself.
    hint.hidden = true;
    hint.after(ask);
    refit();
  }

  function continueStored() {
    closeAsk();
    const saved = nb.continueStored();
    // The panel shows what the notebook held when it was built: built anew.
    rebuild();
    if (saved.why) tellFailure(saved.why);
    mirrorAll();
  }
  function startNew() {
    closeAsk();
    const notice = nb.startNew();
    if (notice) showNotice(notice);
    mirrorAll();
  }

  // After every change, once the outputs are on the screen.
  function save() {
    if (!kept) return;
    const result = nb.save();
    if (result.why) tellFailure(result.why);
    else failureTold = false;
    if (result.closeAsk && ask) {
      // Work began before the answer: it is a new notebook.
      closeAsk();
      if (result.notice) showNotice(result.notice);
      mirrorAll();
    } else if (result.saved) {
      mirror([keptFile]);
    }
  }

  async function start() {
    db = 'indexedDB' in window ? await openStore() : null;
    try { FS.mkdir(FOLDER); } catch (e) { /* already there */ }
    const stored = db ? await readStore(db) : [];
    // The notebook this tab keeps: "quaderno.json", or while another tab
    // holds it the first one beside it that no tab holds and none left.
    // Without the browser's locks the tab cannot tell, and keeps
    // "quaderno.json" as a lone tab does.
    let beside = 0;
    if (!(await holdLock('quaderno.json'))) {
      beside = -1;
      const left = new Set(stored.map(([name]) => name));
      for (let n = 1; n <= nb.besideMost() && beside < 0; ++n) {
        if (!left.has(nb.besideName(n)) && await holdLock(nb.besideName(n))) beside = n;
      }
    }
    if (db) {
      for (const [name, bytes] of stored) {
        // Only plain names: the store holds the folder's files and nothing else.
        if (!/^[^/]+$/.test(name) || !(bytes instanceof Uint8Array)) continue;
        // A tab beside keeps its own notebook and the pupil's name only; the
        // tab keeping "quaderno.json" every file but the notebooks of tabs
        // still open, which it must never write over.
        if (beside !== 0 ? name !== 'alunno.txt' : nb.besideNumber(name) > 0 && !(await holdLock(name))) continue;
        FS.writeFile(`${FOLDER}/${name}`, bytes);
      }
      mirrored = folderFiles();
    } else {
      tellFailure('Il quaderno non viene conservato: questo browser non lo permette.');
    }
    const asked = nb.keep(beside);
    keptFile = asked.file;
    kept = true;
    // The notebooks beside that were joined are gone from the folder: the
    // store drops them with the joined notebook written, in one step.
    if (asked.joined) mirrorAll();
    if (asked.ask) showAsk(asked);
    // The notebook that could not be read was renamed aside.
    if (asked.ask === 'illeggibile') mirrorAll();
    // Anything done before the store was read is saved now.
    save();
    // A tab closed before the save after the last paint still saves.
    addEventListener('pagehide', save);
    document.addEventListener('visibilitychange', () => { if (document.hidden) save(); });
  }

  // --- the hand-in
  const words = nb.handInTexts();
  const pupilField = el('input', { type: 'text', id: 'alunno', autocomplete: 'name', maxLength: 120 });
  const pupilOk = el('button', { type: 'button', textContent: words.handIn });
  const pupilCancel = el('button', { type: 'button', textContent: 'annulla' });
  const pupilDialog = attrs(el('dialog', { id: 'nome-alunno' }), { 'aria-labelledby': 'nome-alunno-title' });
  pupilDialog.append(el('h2', { id: 'nome-alunno-title', textContent: words.handIn }),
    el('p', {}, el('label', { htmlFor: 'alunno', textContent: words.askPupil }),
      el('br'), pupilField),
    el('div', { className: 'buttons' }, pupilOk, pupilCancel));
  document.body.append(pupilDialog);
  function askPupil(known) {
    return new Promise((resolve) => {
      let result = '';
      pupilField.value = known;
      pupilOk.onclick = () => { result = pupilField.value.trim(); if (result) pupilDialog.close(); };
      pupilField.onkeydown = (e) => { if (e.key === 'Enter') { e.preventDefault(); pupilOk.onclick(); } };
      pupilCancel.onclick = () => { result = ''; pupilDialog.close(); };
      pupilDialog.addEventListener('close', () => resolve(result), { once: true });
      pupilDialog.showModal();
      pupilField.focus();
    });
  }

  async function handIn() {
    let pupil = nb.pupil();
    if (!pupil) {
      pupil = await askPupil(pupil);
      if (!pupil) return false;
    }
    const result = nb.handIn(pupil);
    if (result.why) {
      showMessage(result.why);
      return false;
    }
    const bytes = FS.readFile(result.path);
    FS.unlink(result.path);
    download(result.file, bytes, 'application/json');
    save();
    // The pupil's name is kept beside the notebook.
    mirrorAll();
    showNotice(result.notice);
    return true;
  }

  const shownDialog = el('dialog', { id: 'consegna-aperta', className: 'nb-handin-view' });
  attrs(shownDialog, { 'aria-labelledby': 'consegna-title' });
  document.body.append(shownDialog);
  let shownLines = 0;
  async function openHandIn(file) {
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const shown = nb.openHandIn(bytes, file.name);
    if (shown.why) {
      showMessage(shown.why);
      return;
    }
    shownLines = shown.lines;
    const table = makeNotebookTable({
      id: 'consegna-table', label: 'esperimenti della consegna', titles: COLUMN_TITLES, columns: [0, 1, 2, 3, 4, 5, 6, 7],
      fetch: (from, count) => nb.handInLines(from, count), count: () => shownLines,
    });
    const close = el('button', { type: 'button', textContent: 'chiudi' });
    close.addEventListener('click', () => shownDialog.close());
    const head = el('div', { id: 'intestazione', className: 'nb-handin-head' },
      el('p', {}, el('strong', { textContent: shown.pupil })),
      el('p', { textContent: shown.machine }), el('p', { textContent: shown.when }),
      ...shown.versions.map((v) => el('p', { textContent: v })));
    shownDialog.replaceChildren(el('h2', { id: 'consegna-title', textContent: shown.title }), head,
      table.element, el('div', { className: 'buttons' }, close));
    shownDialog.showModal();
    table.draw();
  }

  // The buttons in the panel, and the file chooser of "apri consegna".
  const picker = el('input', { type: 'file', accept: '.rz47q', id: 'open-handin', hidden: true });
  picker.addEventListener('change', () => {
    const file = picker.files[0];
    picker.value = '';
    openHandIn(file);
  });
  const handInButton = el('button', { type: 'button', id: 'consegna', textContent: words.handIn,
    title: words.handInTip });
  attrs(handInButton, { 'aria-keyshortcuts': 'Control+S' });
  handInButton.addEventListener('click', handIn);
  const openButton = el('button', { type: 'button', id: 'apri-consegna', textContent: words.open });
  openButton.addEventListener('click', () => picker.click());
  const buttons = el('div', { className: 'nb-row nb-handin' }, handInButton, openButton, picker);

  return { buttons, start, save, handIn, openHandIn };
}
