// The notebook's table as a grid of the lines in sight. The module keeps
// the list of lines (a section's heading, then its experiments), which only
// grows at its end; the page asks for the few lines the box shows, so the
// table costs the same at 10 experiments as at 10 000.
//
// Keys as in the desktop's table: the arrows, Page Up/Down, Home and End
// walk the lines; Tab leaves the table in one step. The line walked to is
// the grid's active row for screen readers, and picks its section.
const el = (tag, props = {}, ...children) => {
  const node = Object.assign(document.createElement(tag), props);
  node.append(...children);
  return node;
};
// Lines drawn above and below those in sight, so a scroll shows no gap.
const SPARE = 6;
// The columns' widths, in parts of the whole: n., livello, ingranaggi,
// ingresso, then each output and its prediction.
const WIDTHS = [3, 6, 7, 3.5, 7, 7.5, 7, 7.5];

export function makeNotebookTable({ id, label, titles, columns, fetch, count, onPick }) {
  const box = el('div', { className: 'nb-table-box' });
  const grid = el('table', { id, className: 'nb-table', tabIndex: 0 });
  grid.setAttribute('role', 'grid');
  grid.setAttribute('aria-readonly', 'true');
  grid.setAttribute('aria-label', label);
  grid.setAttribute('aria-colcount', String(columns.length));
  // Each column as wide as its widest cell: a number, a level's or gears'
  // word, "impossibile" with its mark.
  const units = columns.map((c) => WIDTHS[c]);
  const sum = units.reduce((a, b) => a + b, 0);
  const headRow = el('tr', {}, ...columns.map((c, i) => {
    const th = el('th', { scope: 'col', textContent: titles[c], title: titles[c] });
    th.style.width = `${(100 * units[i]) / sum}%`;
    return th;
  }));
  headRow.setAttribute('aria-rowindex', '1');
  const gapAbove = el('tr', { className: 'nb-gap' }, el('td', { colSpan: columns.length }));
  const gapBelow = el('tr', { className: 'nb-gap' }, el('td', { colSpan: columns.length }));
  for (const gap of [gapAbove, gapBelow]) gap.setAttribute('aria-hidden', 'true');
  const body = el('tbody', {}, gapAbove, gapBelow);
  grid.append(el('thead', {}, headRow), body);
  box.append(grid);

  let lineHeight = 0;
  let shown = { first: 0, last: 0, total: -1 };
  let total = 0;
  let current = -1;
  let atNewest = true;
  // Where the table last scrolled itself: a scroll event that finds the box
  // there is its own, not the pupil's.
  let ownTop = -1;

  const lineOf = (line, index) => {
    const tr = el('tr', { id: `${id}-line${index}` });
    tr.setAttribute('aria-rowindex', String(index + 2));
    if (index === current) tr.setAttribute('aria-selected', 'true');
    if (line.h !== undefined) {
      tr.className = 'nb-heading';
      tr.append(el('td', { colSpan: columns.length, textContent: line.h }));
      return tr;
    }
    for (const c of columns) {
      const td = el('td', { textContent: line.c[c] });
      // Output k's display and its prediction: columns 4, 5 and 6, 7.
      if (c === 4 || c === 6) { if (line.i[(c - 4) / 2]) td.className = 'nb-impossible'; }
      else if (c === 5 || c === 7) { const v = line.v[(c - 5) / 2]; if (v) td.className = `nb-${v}`; }
      tr.append(td);
    }
    return tr;
  };

  // Draws the lines in sight; `fresh` when the lines near the end may
  // have changed (a heading waits for its section's first experiment).
  function draw(fresh = false) {
    total = count();
    grid.setAttribute('aria-rowcount', String(total + 1));
    const h = lineHeight || 22;
    const sight = Math.ceil(box.clientHeight / h) + 1;
    const first = Math.max(0, Math.floor(box.scrollTop / h) - SPARE);
    const last = Math.min(total, first + sight + 2 * SPARE);
    const touchesEnd = last >= total - 1 || shown.last >= shown.total - 1;
    if (first === shown.first && last === shown.last && total === shown.total && !(fresh && touchesEnd)) return;
    const lines = fetch(first, last - first);
    const rows = lines.map((line, i) => lineOf(line, first + i));
    while (gapAbove.nextSibling !== gapBelow) gapAbove.nextSibling.remove();
    gapAbove.after(...rows);
    if (!lineHeight && rows.length) lineHeight = rows[rows.length - 1].getBoundingClientRect().height || 22;
    const lh = lineHeight || 22;
    gapAbove.style.height = `${first * lh}px`;
    gapAbove.hidden = first === 0;
    gapBelow.style.height = `${(total - last) * lh}px`;
    gapBelow.hidden = total === last;
    shown = { first, last, total };
    // The active row is named only while it is drawn.
    if (current >= first && current < last) grid.setAttribute('aria-activedescendant', `${id}-line${current}`);
    else grid.removeAttribute('aria-activedescendant');
  }

  // After the notebook changed: the new lines at the end, and the box kept
  // to the newest while the pupil leaves it there.
  function grow() {
    const keep = atNewest;
    draw(true);
    if (keep) toNewest();
  }
  function toNewest() {
    box.scrollTop = box.scrollHeight;
    draw();
    box.scrollTop = box.scrollHeight;
    ownTop = box.scrollTop;
    atNewest = true;
  }
  box.addEventListener('scroll', () => {
    if (box.scrollTop !== ownTop) atNewest = box.scrollTop + box.clientHeight >= box.scrollHeight - 2;
    draw();
  }, { passive: true });
  // The parts of the panel above the table grow and shrink: the box keeps
  // to its newest line through them.
  new ResizeObserver(() => (atNewest ? toNewest() : draw())).observe(box);

  function setCurrent(index) {
    if (total === 0) return;
    current = Math.max(0, Math.min(total - 1, index));
    const h = lineHeight || 22;
    const headHeight = headRow.getBoundingClientRect().height;
    const top = current * h;
    if (top < box.scrollTop) box.scrollTop = top;
    else if (top + h + headHeight > box.scrollTop + box.clientHeight) box.scrollTop = top + h + headHeight - box.clientHeight;
    shown.total = -1;
    draw();
    const [line] = fetch(current, 1);
    if (line) onPick?.(line.s);
  }
  grid.addEventListener('keydown', (e) => {
    const page = Math.max(1, Math.floor(box.clientHeight / (lineHeight || 22)) - 1);
    const step = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page }[e.key];
    if (step !== undefined) setCurrent(current < 0 ? (step > 0 ? 0 : total - 1) : current + step);
    else if (e.key === 'Home') setCurrent(0);
    else if (e.key === 'End') setCurrent(total - 1);
    else return;
    e.preventDefault();
  });
  grid.addEventListener('click', (e) => {
    const tr = e.target.closest('tr[aria-rowindex]');
    if (tr && tr !== headRow) setCurrent(Number(tr.getAttribute('aria-rowindex')) - 2);
  });

  function reset() {
    current = -1;
    grid.removeAttribute('aria-activedescendant');
    shown = { first: 0, last: 0, total: -1 };
    atNewest = true;
    box.scrollTop = 0;
    ownTop = -1;
  }
  return { element: box, grid, grow, draw, reset, toNewest };
}
