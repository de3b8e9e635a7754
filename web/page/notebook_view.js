// The quaderno beside the machine: the experiments of the current section
// with the pupil's predictions, the model, and what the last experiment
// showed. Every text and judgement comes from the module's notebook.
const el = (tag, props = {}, ...children) => {
  const node = Object.assign(document.createElement(tag), props);
  node.append(...children);
  return node;
};

export function makeNotebookView(panel, { core, runExperiment }) {
  const title = el('h2', { id: 'notebook-title', textContent: 'quaderno' });
  const heading = el('h3');
  const caption = 'Previsioni per il prossimo esperimento (Invio fa l\'esperimento)';
  const predict = [0, 1].map((i) => el('input', { type: 'text', id: `predict${i + 1}`, autocomplete: 'off' }));
  const predictState = [0, 1].map(() => el('span', { className: 'field-note' }));
  const model = [0, 1].map((i) => el('input', { type: 'text', id: `model${i + 1}`, autocomplete: 'off' }));
  const modelNote = el('p', { className: 'field-note', role: 'status' });
  const table = el('table');
  const facts = el('p', { role: 'status' });
  const streak = el('p');
  const fieldset = (legend, ...rows) => el('fieldset', {}, el('legend', { textContent: legend }), ...rows);
  const row = (label, input, note) => el('div', { className: 'field' },
    el('label', { htmlFor: input.id, textContent: label }), input, note || '');
  panel.append(title,
    fieldset(caption, row('uscita 1', predict[0], predictState[0]), row('uscita 2', predict[1], predictState[1])),
    fieldset('Il mio modello (Invio lo prova)', row('uscita 1 =', model[0]), row('uscita 2 =', model[1]), modelNote),
    heading, streak, facts, table);

  predict.forEach((input, i) => {
    input.addEventListener('input', () => {
      const status = core.notebook.predict(i, input.value);
      predictState[i].textContent = status === 'invalid' ? 'scrivi un numero o «impossibile»' : '';
      input.setAttribute('aria-invalid', status === 'invalid' ? 'true' : 'false');
    });
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') {
        e.preventDefault();
        runExperiment();
      }
    });
  });
  model.forEach((input) => input.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    const edit = core.notebook.model(model[0].value, model[1].value);
    const errors = edit.errors.map((err, i) => (err ? `uscita ${i + 1}: ${err}` : '')).filter(Boolean);
    modelNote.textContent = edit.accepted ? 'Modello preso: prevede le uscite dei prossimi esperimenti.' : errors.join(' · ');
    refresh();
  }));

  // The table grows by the rows it lacks, newest on top; another section
  // starts it afresh.
  let shownSection = -1;
  let shownRows = 0;
  const tbody = el('tbody');
  const mark = (p, v) => (p === null ? '' : `${p} ${v === 'right' ? '✓ giusta' : v === 'wrong' ? '✗ sbagliata' : ''}`);
  const rowOf = (r) => el('tr', {},
    el('td', { textContent: String(r.number) }), el('td', { textContent: String(r.input) }),
    el('td', { textContent: r.out1 }), el('td', { textContent: mark(r.predictions[0], r.verdicts[0]) }),
    el('td', { textContent: r.out2 }), el('td', { textContent: mark(r.predictions[1], r.verdicts[1]) }));
  table.append(el('caption', { textContent: 'Esperimenti di questa sezione, l\'ultimo in alto' }),
    el('thead', {}, el('tr', {}, ...['n.', 'ingresso', 'uscita 1', 'previsione 1', 'uscita 2', 'previsione 2']
      .map((t) => el('th', { scope: 'col', textContent: t })))), tbody);

  function refresh() {
    const nb = core.notebook.read();
    const index = nb.sections.length - 1;
    const section = nb.sections[index];
    heading.textContent = section.heading;
    streak.textContent = section.streak;
    facts.textContent = section.facts;
    nb.pending.forEach((p, i) => {
      if (document.activeElement !== predict[i]) predict[i].value = p ?? '';
    });
    if (index !== shownSection) {
      tbody.replaceChildren();
      shownSection = index;
      shownRows = 0;
    }
    const fresh = section.rows.slice(shownRows).reverse().map(rowOf);
    tbody.prepend(...fresh);
    shownRows = section.rows.length;
  }
  return { refresh, focus: () => predict[0].focus() };
}
