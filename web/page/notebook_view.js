// The quaderno beside the machine, as the desktop's panel: the pupil's model
// (a fold-out), the predictions for the next experiment, the facts of the
// last one, the hand-in buttons, the table over the plot, the file buttons.
// Every judgement and every text of the notebook's own comes from the
// module; the page only lays them out.
import { makeNotebookTable } from './notebook_table.js';
import { makeNotebookPlot } from './notebook_plot.js';
import { attrs, download, el } from './dom.js';

export const COLUMN_TITLES = ['n.', 'livello', 'ingranaggi', 'ingresso', 'uscita 1', 'previsione 1', 'uscita 2', 'previsione 2'];
// The panel is narrow: level and gears, the same all through a section, are
// in its heading, and the input's title is short.
const NARROW_TITLES = COLUMN_TITLES.map((t, i) => (i === 3 ? 'ingr.' : t));
const NARROW_COLUMNS = [0, 3, 4, 5, 6, 7];

const FIELD_TIP = 'Il valore che ti aspetti: un numero intero oppure «impossibile». Puoi anche lasciarlo vuoto. Invio fa l\'esperimento.';
const INVALID_TIP = 'Scrivi un numero intero oppure «impossibile»: così com\'è questa previsione non viene contata.';
const MODEL_HELP = 'Scrivi le formule con x (l\'ingresso), numeri interi, + − × : e le parentesi; nell\'uscita 2 puoi ' +
  'usare anche «uscita 1». Premi Invio o «usa il modello»: il quaderno scriverà da solo le previsioni.';
const MEND = 'Correggi la formula segnata in rosso: il modello di prima resta in uso.';
const MENDED = 'Formule corrette: premi Invio o «usa il modello» per usarle.';

// Where the character at `column` (from 1) of an input's text begins, in
// the input's own pixels.
let measurer = null;
function characterX(input, column) {
  measurer = measurer || document.createElement('canvas').getContext('2d');
  const style = getComputedStyle(input);
  measurer.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
  const before = input.value.slice(0, Math.max(0, column - 1));
  return parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft) + measurer.measureText(before).width - input.scrollLeft;
}

export function makeNotebookView(panel, { nb, runExperiment, handInButtons }) {
  // The model's fold-out.
  const toggle = attrs(el('button', { type: 'button', id: 'modelToggle', className: 'nb-toggle',
    title: 'Apri o chiudi le formule del tuo modello' }), { 'aria-expanded': 'false', 'aria-controls': 'nb-model-body' });
  const arrow = el('span', { textContent: '▸', className: 'nb-arrow' });
  attrs(arrow, { 'aria-hidden': 'true' });
  toggle.append(arrow, ' Il mio modello');
  const placeholders = ['per esempio: x + 3', 'per esempio: uscita 1 × 2'];
  const formulas = [0, 1].map((i) => el('input', { type: 'text', id: `formula${i + 1}`, autocomplete: 'off', maxLength: 200,
    placeholder: placeholders[i], spellcheck: false }));
  const formulaErrors = [0, 1].map((i) => el('p', { id: `formulaError${i + 1}`, className: 'nb-formula-error', hidden: true }));
  formulas.forEach((f, i) => attrs(f, { 'aria-label': `formula dell'uscita ${i + 1}`, 'aria-describedby': formulaErrors[i].id }));
  const modelStatus = attrs(el('p', { id: 'modelStatus', className: 'nb-status' }), { role: 'status' });
  const apply = el('button', { type: 'button', id: 'applyModel', textContent: 'usa il modello' });
  const exportHistory = el('button', { type: 'button', id: 'exportHistory', textContent: 'esporta storia' });
  const versions = attrs(el('ul', { id: 'versions', className: 'nb-versions' }), { 'aria-label': 'versioni del modello' });
  const formulaRow = (i) => el('div', { className: 'nb-formula' },
    el('label', { htmlFor: formulas[i].id, textContent: `uscita ${i + 1} =` }), el('div', {}, formulas[i], formulaErrors[i]));
  const modelBody = el('div', { id: 'nb-model-body', hidden: true },
    formulaRow(0), formulaRow(1), el('p', { className: 'nb-help', textContent: MODEL_HELP }),
    el('div', { className: 'nb-row' }, modelStatus, apply, exportHistory),
    el('p', { id: 'versions-title', className: 'nb-versions-title', textContent: 'Versioni del modello in questa sezione' }),
    versions);
  attrs(versions, { 'aria-labelledby': 'versions-title' });

  // The predictions.
  const predict = [0, 1].map((i) => el('input', { type: 'text', id: `predict${i + 1}`, autocomplete: 'off', maxLength: 24,
    placeholder: 'numero o impossibile', title: FIELD_TIP }));
  const invalidNote = el('span', { id: 'nb-invalid-note', className: 'sr-only', textContent: INVALID_TIP });
  predict.forEach((input, i) => attrs(input, { 'aria-label': `previsione ${i + 1}` }));
  const predictRow = (i) => el('div', { className: 'nb-field' },
    el('label', { htmlFor: predict[i].id, textContent: `uscita ${i + 1}:` }), predict[i]);
  const hint = el('p', { className: 'nb-help', textContent: 'Scrivile prima del prossimo esperimento, poi premi ' +
    '«esperimento» o Invio qui: il quaderno segna ✓ o ✗ accanto a ogni uscita.' });
  const predictions = el('fieldset', { className: 'nb-predictions' }, el('legend', { textContent: 'Previsioni' }),
    predictRow(0), predictRow(1), hint, invalidNote);

  const streak = el('p', { id: 'streak', className: 'nb-streak' });
  const facts = attrs(el('p', { id: 'facts', className: 'nb-facts', hidden: true }), { role: 'status' });

  let plotted = -1;
  let followNewest = true;
  const plot = makeNotebookPlot();
  const table = makeNotebookTable({
    id: 'experiments', label: 'esperimenti del quaderno', titles: NARROW_TITLES, columns: NARROW_COLUMNS,
    fetch: (from, count) => nb.lines(from, count), count: () => lineCount,
    onPick: (section) => plotSection(section),
  });
  const status = attrs(el('p', { id: 'status', className: 'nb-status' }), { role: 'status' });
  const exportCsv = el('button', { type: 'button', id: 'exportCsv', textContent: 'esporta CSV' });
  const savePlot = el('button', { type: 'button', id: 'savePlot', textContent: 'salva grafico' });

  panel.append(
    el('h2', { id: 'notebook-title', className: 'sr-only', textContent: 'quaderno' }),
    el('div', { className: 'nb-model' }, toggle, modelBody),
    predictions, streak, facts, handInButtons,
    el('div', { className: 'nb-views' }, table.element, plot.element),
    el('div', { className: 'nb-row' }, status, exportCsv, savePlot));

  // --- the model
  const showError = (i, error) => {
    const field = formulas[i];
    const note = formulaErrors[i];
    field.setAttribute('aria-invalid', error ? 'true' : 'false');
    field.classList.toggle('nb-invalid', Boolean(error));
    note.hidden = !error;
    note.textContent = error ? error.text : '';
    // The mark stands under the character at fault.
    if (error) note.style.textIndent = `${Math.max(0, characterX(field, error.column) - 4)}px`;
  };
  formulas.forEach((field, i) => {
    field.addEventListener('input', () => {
      showError(i, nb.check(i, field.value));
      if (modelStatus.textContent === MEND && formulaErrors.every((n) => n.hidden)) modelStatus.textContent = MENDED;
    });
    field.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      applyModel();
    });
  });
  function applyModel() {
    const edit = nb.model(formulas[0].value, formulas[1].value);
    edit.errors.forEach((error, i) => showError(i, error));
    if (!edit.accepted) modelStatus.textContent = MEND;
    else if (edit.version !== null) modelStatus.textContent = `In uso la versione ${edit.version} del modello.`;
    else modelStatus.textContent = 'Nessun modello: le previsioni le scrivi tu.';
    refresh();
    changed();
    return edit.accepted;
  }
  apply.addEventListener('click', applyModel);
  const setOpen = (open) => {
    toggle.setAttribute('aria-expanded', String(open));
    arrow.textContent = open ? '▾' : '▸';
    modelBody.hidden = !open;
    if (open) formulas[0].focus();
  };
  toggle.addEventListener('click', () => setOpen(modelBody.hidden));
  exportHistory.addEventListener('click', () => {
    download('modello.csv', nb.csv(true), 'text/csv');
    modelStatus.textContent = 'Salvato: modello.csv';
  });

  // --- the predictions
  predict.forEach((input, i) => {
    input.addEventListener('input', () => {
      const invalid = nb.predict(i, input.value) === 'invalid';
      input.classList.toggle('nb-invalid', invalid);
      input.title = invalid ? INVALID_TIP : FIELD_TIP;
      input.setAttribute('aria-invalid', String(invalid));
      if (invalid) input.setAttribute('aria-describedby', invalidNote.id);
      else input.removeAttribute('aria-describedby');
    });
    input.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      runExperiment();
      // The next predictions start from the first output.
      predict[0].focus();
    });
  });
  const setPrediction = (input, text) => {
    input.value = text;
    input.classList.remove('nb-invalid');
    input.title = FIELD_TIP;
    input.setAttribute('aria-invalid', 'false');
    input.removeAttribute('aria-describedby');
  };

  // --- the files
  exportCsv.addEventListener('click', () => {
    download('quaderno.csv', nb.csv(false), 'text/csv');
    status.textContent = 'Salvato: quaderno.csv';
  });
  savePlot.addEventListener('click', () => {
    const svg = plot.element.querySelector('svg');
    if (!svg) return;
    const text = new XMLSerializer().serializeToString(svg);
    download('grafico.svg', text, 'image/svg+xml');
    status.textContent = 'Salvato: grafico.svg';
  });

  // --- catching up with the notebook
  let lineCount = 0;
  let rowsSeen = -1;
  let fillsSeen = 0;
  let sectionsSeen = 0;
  function plotSection(index) {
    followNewest = index === sectionsSeen - 1;
    if (index === plotted) return;
    plotted = index;
    plot.show(nb.plot(index));
  }
  // After the outputs are on the screen: the lines the table lacks, the
  // facts, the predictions, the versions and the plot.
  function refresh() {
    const state = nb.state();
    lineCount = state.lines;
    if (state.rows !== rowsSeen) {
      // The predictions were for the run just made: start afresh.
      if (rowsSeen >= 0) predict.forEach((input) => setPrediction(input, ''));
      rowsSeen = state.rows;
    }
    if (state.fills !== fillsSeen) {
      fillsSeen = state.fills;
      state.pending.forEach((p, i) => { if (p !== null) setPrediction(predict[i], p); });
    }
    table.grow();
    if (streak.textContent !== state.streak) streak.textContent = state.streak;
    if (facts.textContent !== state.facts) facts.textContent = state.facts;
    facts.hidden = !state.facts;
    facts.classList.toggle('nb-missed', state.refuted);
    const versionTexts = state.versions.map((v) => (v.current ? `*${v.text}` : v.text)).join('\n');
    if (versions.dataset.shown !== versionTexts) {
      versions.dataset.shown = versionTexts;
      versions.replaceChildren(...state.versions.map((v) => el('li', { textContent: v.text, className: v.current ? 'nb-current' : '' })));
    }
    exportHistory.disabled = !state.history;
    // The newest section's plot follows each experiment, unless the pupil
    // picked another section.
    const newSection = state.sections !== sectionsSeen;
    sectionsSeen = state.sections;
    if (followNewest || newSection) {
      plotted = state.sections - 1;
      followNewest = true;
      // As on the desktop, the plot joins on the first show, after the
      // table is on the screen.
      if (plotShown) plot.show(nb.plot(plotted));
      else if (!panel.hidden) {
        plotShown = true;
        requestAnimationFrame(() => setTimeout(() => plot.show(nb.plot(plotted)), 0));
      }
    }
  }
  let plotShown = false;
  // The notebook was put back whole (a kept notebook continued): the panel
  // starts again from it.
  function rebuild() {
    table.reset();
    rowsSeen = -1;
    sectionsSeen = 0;
    refresh();
    table.toNewest();
    // The fields show the model in use, as the pupil last wrote it.
    const current = nb.state().versions.find((v) => v.current);
    formulas.forEach((field, i) => {
      field.value = current ? current.formulas[i] : '';
      showError(i, null);
    });
    modelStatus.textContent = current ? `In uso la versione ${current.number} del modello.` : '';
  }
  let changed = () => {};

  return {
    refresh,
    rebuild,
    focus: () => predict[0].focus({ preventScroll: true }),
    onChange(callback) { changed = callback; },
    shownLines: () => lineCount,
  };
}
