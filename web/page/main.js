// RZ47 in the browser. The machine is the desktop's, compiled to
// WebAssembly: every event goes to it as one line of the driver's protocol,
// and its reply's screen is drawn as it comes. Nothing here decides a rule.
import { loadCore } from './core.js';
import { buildMachine } from './machine_view.js';
import { beep } from './beeper.js';
import { makeTutorView, makeVoice, sendKeptClear } from './tutor_view.js';
import { makeRecords } from './records.js';
import { makeNotebookView } from './notebook_view.js';
import { notebookCore } from './notebook_core.js';
import { makeNotebookKeeping } from './notebook_keeping.js';
import { buildMenus } from './menus.js';
import { makeRecordList } from './record_list.js';
import { makeTeacher, TEACHER_MENU } from './teacher.js';

const $ = (id) => document.getElementById(id);
const ZOOMS = [100, 125, 150, 175, 200, 225, 250, 275, 300];

// Runs `work` once the next frame has been drawn; several asks before it
// run it once.
const pending = new Set();
function afterPaint(work) {
  if (pending.has(work)) return;
  pending.add(work);
  requestAnimationFrame(() => setTimeout(() => {
    pending.delete(work);
    work();
  }, 0));
}

async function start() {
  // The drawing first, from the control table the build took from the
  // module, while the module gets ready; the movies and Bix are read when
  // first needed.
  const table = JSON.parse($('rz47-table').textContent);
  let late = null;
  const lateMedia = () => (late = late || JSON.parse($('rz47-movies').textContent));
  const media = {
    pictures: JSON.parse($('rz47-pictures').textContent),
    get movies() { return lateMedia().movies; },
    get character() { return lateMedia().character; },
  };
  let core = null;
  let ended = false;
  let zoom = 100;
  let tutorView = null;
  let notebookView = null;
  let keeping = null;
  const refreshNotebook = () => notebookView?.refresh();
  const keepNotebook = () => keeping?.save();

  const announce = (text) => {
    // The same words twice in a row are still heard: the region is emptied first.
    const region = $('announce');
    region.textContent = '';
    requestAnimationFrame(() => { region.textContent = text; });
  };

  let view = null;
  const render = (screen) => {
    view.render(screen);
    // The line as the module has it: a notice over the machine's hint for
    // its time, then the hint; every tick draws it anew.
    if ($('hint').textContent !== screen.hint) $('hint').textContent = screen.hint;
    const title = screen.machineName ? `RZ47 — ${screen.machineName}` : 'RZ47';
    if (document.title !== title) document.title = title;
    // The way back to a record is open once a pick has left its machine.
    menus.setEnabled('torna al record', Boolean(screen.leftRecord));
  };

  // One event to the machine, its effects carried out and its screen drawn.
  const send = (line, byPupil = false) => {
    if (ended || !core) return null;
    const reply = core.play(line, byPupil);
    for (const effect of reply.effects || []) {
      if (effect.beep) beep(effect.beep[0], effect.beep[1]);
      else if (effect.movie === 'load') view.movie.load(effect.file);
      else if (effect.movie === 'gotoFrame') view.movie.gotoFrame(effect.frame);
      else if (effect.movie === 'stop') view.movie.stop();
      else if (effect.movie === 'play') view.movie.play();
    }
    render(reply.screen);
    if (reply.message) showMessage(reply.message);
    tutorView?.wake();
    // The notebook catches up once the outputs are on the screen.
    if (!$('notebook').hidden) afterPaint(refreshNotebook);
    afterPaint(keepNotebook);
    return reply;
  };
  // An event of the pupil's: an earlier notice is old news.
  const raise = (line) => send(line, true);

  const showNotice = (text) => {
    if (!ended && core) $('hint').textContent = core.notice(text);
  };
  const showMessage = (text) => {
    $('message-text').textContent = text;
    const d = $('message');
    if (!d.open) d.showModal();
  };

  const experiment = () => {
    const reply = raise({ event: 'exp.Click' });
    if (reply && reply.screen)
      announce(`${view.accessName('out1')}: ${reply.screen.out1}. ${view.accessName('out2')}: ${reply.screen.out2}.`);
  };

  view = buildMachine($('machine'), {
    table,
    media,
    handlers: {
      comboEdited(name, text) {
        raise({ event: `${name}.Change`, text });
      },
      comboPicked(name, text) {
        raise({ event: `${name}.Click`, text });
      },
      sliderChanged(value, held) {
        raise({ event: 'Slider1.Change', value });
        // A move by the keys sets the input as surely as a click; with the
        // mouse held, the click comes at its release.
        if (!held) raise({ event: 'Slider1.Click' });
      },
      sliderClicked() { raise({ event: 'Slider1.Click' }); },
      // The pointer passing over the slider is no action of the pupil's:
      // a notice stays (a drag moves the slider, which is one).
      sliderMouseMove() { send({ event: 'Slider1.MouseMove' }); },
      buttonClicked(name) {
        if (name === 'exp') experiment();
        else if (name === 'cmbm') raise({ event: 'cmbm.Click' });
        else if (name === 'Text1') hideInfo();
      },
    },
  });

  // The info panel.
  const frame = view.element('Frame1');
  const showInfo = () => {
    frame.hidden = false;
    tutorView?.placeAgain();
    view.element('Text1').focus();
  };
  const hideInfo = () => {
    if (frame.hidden) return;
    frame.hidden = true;
    tutorView?.placeAgain();
    view.element('exp').focus();
  };

  // The drawing fills the window as the desktop's fitted drawing does,
  // leaving Bix a place of his own beside or under it, clear of every control
  // and of the lines under the drawing.
  const [bw, bh] = table.bix;
  const linesUnder = () => {
    // The kept notebook's question stands in the hint's place while asked;
    // the hint has room for two lines, as a long one wraps on a narrow stage.
    const hint = $('hint');
    const hintHeight = hint.hidden ? 0 : Math.max(hint.offsetHeight, 2 * parseFloat(getComputedStyle(hint).lineHeight));
    const asked = $('riprendi')?.offsetHeight || 0;
    return hintHeight + asked + $('voice-note').offsetHeight + 16;
  };
  const layOut = () => {
    const desk = $('desk');
    const notebookWidth = $('notebook').hidden ? 0 : $('notebook').offsetWidth;
    const w = Math.max(200, desk.clientWidth - notebookWidth - 16);
    const lines = linesUnder();
    const h = Math.max(150, innerHeight - $('bar').offsetHeight - lines - 16);
    const { width: cw, height: ch } = view.size;
    const right = Math.min((w - bw - 8) / cw, h / ch);
    const below = Math.min(w / cw, (h - bh) / ch);
    const beside = right >= below;
    const fit = Math.max(0.3, beside ? right : below);
    const scale = fit * zoom / 100;
    $('machine').style.transform = `scale(${scale})`;
    const box = $('machine-frame');
    box.style.width = `${cw * scale}px`;
    box.style.height = `${ch * scale}px`;
    if (core && tutorView) {
      // Where he stands, as things lie now, is the module's answer; a
      // drawing larger than the window scrolls, and Bix with it.
      sendKeptClear(core);
      core.tutor.screen(innerWidth, innerHeight);
      tutorView.placeAgain();
    }
  };
  addEventListener('resize', layOut);
  // A line under the drawing that grows (the voice note, a question, a
  // hint of three lines) moves Bix out of its way.
  let shownLines = 0;
  new ResizeObserver(() => {
    const lines = linesUnder();
    if (lines === shownLines) return;
    shownLines = lines;
    layOut();
  }).observe($('stage'));
  const setZoom = (z) => {
    zoom = z;
    layOut();
  };
  const stepZoom = (step) => {
    const i = ZOOMS.indexOf(zoom) + step;
    if (i >= 0 && i < ZOOMS.length) setZoom(ZOOMS[i]);
  };

  const toggleNotebook = () => {
    const panel = $('notebook');
    panel.hidden = !panel.hidden;
    layOut();
    if (!panel.hidden) {
      notebookView.refresh();
      notebookView.focus();
    } else {
      view.element('exp').focus();
    }
  };

  let highContrast = false;
  const setContrast = (high) => {
    highContrast = high;
    const colours = core.setContrast(high);
    document.body.style.background = colours.windowBack;
    $('hint').style.color = colours.hintText;
    view.paint(colours.fixed);
    render(colours.screen);
    menus.setChecked('contrasto alto', high);
  };

  let records = null;
  let teacher = null;
  let voice = null;
  const end = () => {
    ended = true;
    voice?.stop();
    view.movie.stop();
    window.close();
    document.body.replaceChildren($('ended'));
    $('ended').hidden = false;
  };

  const menus = buildMenus($('menubar'), [...table.menus, TEACHER_MENU], (name) => {
    if (!core || ended) return;
    switch (name) {
      case 'apri': $('open-file').click(); break;
      case 'salva': records.save(); break;
      case 'torna al record': raise({ event: 'torna al record' }); break;
      case 'esci': end(); break;
      case 'Mostra': core.tutor.command('show'); tutorView?.wake(); break;
      case 'Nascondi': core.tutor.command('hide'); tutorView?.wake(); break;
      case 'Informazioni': showInfo(); break;
      case 'ingrandisci': stepZoom(1); break;
      case 'riduci': stepZoom(-1); break;
      case 'dimensione normale': setZoom(100); break;
      case 'contrasto alto': setContrast(!highContrast); break;
      case 'quaderno': toggleNotebook(); break;
      case 'insegnante': teacher.open(); break;
    }
  });
  menus.setEnabled('torna al record', false);

  // The entries' keys from the menu table: a key of its own ("Ctrl+="), and
  // the browser's own zoom keys for the standard ones.
  const STANDARD_KEYS = { zoomIn: ['Ctrl++', 'Ctrl+='], zoomOut: ['Ctrl+-'] };
  const keyed = new Map();
  for (const menu of table.menus)
    for (const entry of menu.entries)
      for (const key of [...(STANDARD_KEYS[entry.standardKey] || []), entry.key].filter(Boolean))
        keyed.set(key.toLowerCase(), entry.name);
  const keyOf = (e) => ((e.ctrlKey || e.metaKey) && e.key.length === 1 ? `ctrl+${e.key.toLowerCase()}` : '');

  addEventListener('keydown', (e) => {
    if (ended || !core) return;
    const ctrl = e.ctrlKey || e.metaKey;
    const entry = keyed.get(keyOf(e));
    if (entry) { e.preventDefault(); menus.act(entry); }
    else if (e.key === 'F10') { e.preventDefault(); menus.focus(); }
    else if (ctrl && e.key === 's' && $('notebook').contains(document.activeElement)) { e.preventDefault(); keeping?.handIn(); }
    else if (e.key === 'Escape' && !e.defaultPrevented) {
      // The nearer first: the info panel lies over the machine.
      if (!frame.hidden) hideInfo();
      else if (!$('notebook').hidden) toggleNotebook();
    }
  });

  // The record chooser: number, level and gears, the first chosen.
  let chooserDone = null;
  const recordList = makeRecordList($('chooser-list'), (i) => chooserDone?.(i));
  function chooseRecord(list, fileName) {
    return new Promise((resolve) => {
      const d = $('chooser');
      $('chooser-label').textContent = `${fileName}: ${list.length} record. Frecce e Invio per aprirne uno, Esc per lasciar perdere.`;
      let result = null;
      chooserDone = (value) => { result = value; d.close(); };
      $('chooser-open').onclick = () => chooserDone(recordList.active);
      $('chooser-cancel').onclick = () => chooserDone(null);
      d.addEventListener('close', () => { chooserDone = null; recordList.clear(); resolve(result); }, { once: true });
      d.showModal();
      recordList.show(list);
      $('chooser-list').focus();
    });
  }

  // Where a save goes when the browser cannot write into a file.
  function askSaveTarget() {
    return new Promise((resolve) => {
      const d = $('saver');
      let result = null;
      $('saver-file').value = '';
      $('saver-save').onclick = () => {
        const file = $('saver-file').files[0] || null;
        const name = $('saver-name').value.trim();
        if (!file && !name) return;
        result = { file, name };
        d.close();
      };
      $('saver-cancel').onclick = () => d.close();
      // Enter in the name saves, as the hand-in's name does.
      $('saver-name').onkeydown = (e) => {
        if (e.key !== 'Enter') return;
        e.preventDefault();
        $('saver-save').onclick();
      };
      d.addEventListener('close', () => resolve(result), { once: true });
      d.showModal();
    });
  }

  layOut();
  view.slider.element.focus();

  // The module's script and the rest of the page follow this one.
  if (document.readyState === 'loading')
    await new Promise((resolve) => document.addEventListener('DOMContentLoaded', resolve, { once: true }));
  core = await loadCore();
  voice = makeVoice();
  core.module.rz47Voice = voice;
  records = makeRecords({
    core,
    send: raise,
    tell: (message, savedNotice) => (message ? showMessage(message) : showNotice(savedNotice)),
    chooseRecord,
    askSaveTarget,
    loaded: (name, number) => nb.recordLoaded(name, number),
  });
  teacher = makeTeacher({ core, chooseRecord, onClose: () => view.element('exp').focus() });
  const nb = notebookCore(core.module);
  keeping = makeNotebookKeeping({
    nb, hint: $('hint'), showNotice, showMessage, rebuild: () => notebookView.rebuild(),
  });
  notebookView = makeNotebookView($('notebook'), { nb, runExperiment: experiment, handInButtons: keeping.buttons });
  notebookView.onChange(keepNotebook);
  $('open-file').addEventListener('change', (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    records.open(file);
  });
  addEventListener('dragover', (e) => e.preventDefault());
  addEventListener('drop', (e) => {
    e.preventDefault();
    if (!ended && !teacher.isOpen() && e.dataTransfer.files.length) records.open(e.dataTransfer.files[0]);
  });

  // The start-up sequence: the displays as the table stacks them, the
  // machine started, then Bix loaded and introduced.
  // The notebook reads the machine from its first event on; the kept one
  // comes back from the browser's storage meanwhile.
  nb.state();
  const kept = keeping.start();
  send({ event: 'startMachine' });
  setInterval(() => send({ event: 'Timer1.Tick' }), 1000);
  const character = core.tutor.load(media.character);
  if (character) {
    tutorView = makeTutorView({
      core, character, figure: $('bix-figure'), bix: $('bix'), balloon: $('balloon'),
      onWords: (words) => { $('bix-said').textContent = `Bix dice: ${words}`; },
    });
    layOut();
    core.tutor.command('introduce');
    tutorView.wake();
  }
  // Without an Italian voice Bix's words are in his balloon only; the page
  // says so once the browser has had time to list its voices.
  setTimeout(() => {
    if (!voice.italian)
      $('voice-note').textContent = 'Questo browser non ha una voce italiana: le parole di Bix si leggono solo nel fumetto.';
  }, 1500);
  await kept;
  document.documentElement.dataset.ready = 'true';
  window.rz47 = core;
}

start().catch((e) => {
  document.body.textContent = `RZ47 non è partito: ${e && e.message ? e.message : e}`;
});
