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

  // The section's rows, newest on top. Only the rows in sight (and a few
  // either side) are in the table, between two empty rows that keep the
  // scroll bar true: a table of thousands of rows takes far longer than a
  // frame to lay out again for each new one.
  const OVERSCAN = 8;
  let shownSection = -1;
  let rows = [];
  let rowHeight = 22;
  const tbody = el('tbody');
  const spacer = () => {
    const tr = el('tr', { className: 'spacer' }, el('td', { colSpan: 6 }));
    tr.setAttribute('aria-hidden', 'true');
    return tr;
  };
  const above = spacer();
  const below = spacer();
  const mark = (p, v) => (p === null ? '' : `${p} ${v === 'right' ? '✓ giusta' : v === 'wrong' ? '✗ sbagliata' : ''}`);
  const rowOf = (r, place) => {
    const tr = el('tr', {},
      el('td', { textContent: String(r.number) }), el('td', { textContent: String(r.input) }),
      el('td', { textContent: r.out1 }), el('td', { textContent: mark(r.predictions[0], r.verdicts[0]) }),
      el('td', { textContent: r.out2 }), el('td', { textContent: mark(r.predictions[1], r.verdicts[1]) }));
    tr.setAttribute('aria-rowindex', String(place + 2));
    return tr;
  };
  const head = el('tr', {}, ...['n.', 'ingresso', 'uscita 1', 'previsione 1', 'uscita 2', 'previsione 2']
    .map((t) => el('th', { scope: 'col', textContent: t })));
  head.setAttribute('aria-rowindex', '1');
  table.append(el('caption', { textContent: 'Esperimenti di questa sezione, l\'ultimo in alto' }),
    el('thead', {}, head), tbody);

  // Where the panel is scrolled to, read on scrolling and resizing only, so
  // that drawing a new row asks no layout of the page.
  let sight = null;
  const look = () => {
    sight = { top: panel.scrollTop - (tbody.offsetTop - panel.offsetTop), height: panel.clientHeight };
  };
  const draw = () => {
    if (!sight || !sight.height) look();
    const count = rows.length;
    table.setAttribute('aria-rowcount', String(count + 1));
    const first = Math.min(count, Math.max(0, Math.floor(sight.top / rowHeight) - OVERSCAN));
    const last = Math.min(count, Math.max(first, Math.ceil((sight.top + sight.height) / rowHeight) + OVERSCAN));
    const shown = [];
    for (let place = first; place < last; ++place) shown.push(rowOf(rows[count - 1 - place], place));
    above.style.height = `${first * rowHeight}px`;
    below.style.height = `${(count - last) * rowHeight}px`;
    tbody.replaceChildren(...(first > 0 ? [above] : []), ...shown, ...(last < count ? [below] : []));
    if (!measured && shown.length) {
      rowHeight = shown[0].getBoundingClientRect().height || rowHeight;
      measured = true;
    }
  };
  let measured = false;
  let drawAsked = false;
  const redraw = () => {
    if (drawAsked) return;
    drawAsked = true;
    requestAnimationFrame(() => { drawAsked = false; look(); draw(); });
  };
  panel.addEventListener('scroll', redraw, { passive: true });
  addEventListener('resize', redraw);

  function refresh() {
    let nb = core.notebook.read(rows.length);
    if (nb.section !== shownSection || nb.rowCount < rows.length) {
      shownSection = nb.section;
      rows = [];
      nb = core.notebook.read(0);
    }
    heading.textContent = nb.heading;
    streak.textContent = nb.streak;
    facts.textContent = nb.facts;
    nb.pending.forEach((p, i) => {
      if (document.activeElement !== predict[i]) predict[i].value = p ?? '';
    });
    rows.push(...nb.rows);
    draw();
  }
  return { refresh, focus: () => predict[0].focus() };
}
