// The notebook's table as a grid of the lines in sight. The module keeps
// the list of lines (a section's heading, then its experiments), which only
// grows at its end; the page asks for the few lines the box shows, so the
// table costs the same at 10 experiments as at 10 000.
//
// Keys as in the desktop's table: the arrows, Page Up/Down, Home and End
// walk the lines; Tab leaves the table in one step. The line walked to is
// the grid's active row for screen readers, and picks its section.
import { el } from './dom.js';

// Lines drawn above and below those in sight, so a scroll shows no gap.
const SPARE = 4;
// Every line as high (notebook.css says the same), so the table never
// measures one.
const LINE = 22;
const HEAD = 24;
// The columns' widths, in parts of the whole: n., livello, ingranaggi,
// ingresso, then each output and its prediction.
const WIDTHS = [2.6, 5.5, 6.5, 4, 6.4, 8, 6.4, 8];

export function makeNotebookTable({ id, label, titles, columns, fetch, count, onPick }) {
  const box = el('div', { className: 'nb-table-box' });
  const grid = el('table', { id, className: 'nb-table', tabIndex: 0 });
  grid.setAttribute('role', 'grid');
  grid.setAttribute('aria-readonly', 'true');
  grid.setAttribute('aria-label', label);
  grid.setAttribute('aria-colcount', String(columns.length));
  // Each column as wide as its widest cell or its title: a number, a
  // level's or gears' word, "impossibile" with its mark, "ingresso".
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

  let shown = { first: 0, last: 0, total: -1 };
  let seenHeight = -1;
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
  // `height` and `top`: the box's, when known, so that the table reads
  // nothing of the page's layout in between its changes.
  function draw(fresh = false, height = box.clientHeight, top = box.scrollTop) {
    total = count();
    grid.setAttribute('aria-rowcount', String(total + 1));
    const sight = Math.ceil(height / LINE) + 1;
    const first = Math.max(0, Math.floor(top / LINE) - SPARE);
    const last = Math.min(total, first + sight + 2 * SPARE);
    const touchesEnd = last >= total - 1 || shown.last >= shown.total - 1;
    if (first === shown.first && last === shown.last && total === shown.total && !(fresh && touchesEnd)) return;
    const lines = fetch(first, last - first);
    const rows = lines.map((line, i) => lineOf(line, first + i));
    while (gapAbove.nextSibling !== gapBelow) gapAbove.nextSibling.remove();
    gapAbove.after(...rows);
    gapAbove.style.height = `${first * LINE}px`;
    gapAbove.hidden = first === 0;
    gapBelow.style.height = `${(total - last) * LINE}px`;
    gapBelow.hidden = total === last;
    shown = { first, last, total };
    // The active row is named only while it is drawn.
    if (current >= first && current < last) grid.setAttribute('aria-activedescendant', `${id}-line${current}`);
    else grid.removeAttribute('aria-activedescendant');
  }

  // After the notebook changed: the new lines at the end, and the box kept
  // to the newest while the pupil leaves it there.
  // The box's height as last seen, or as laid out when first shown.
  const knownHeight = () => (seenHeight > 0 ? seenHeight : box.clientHeight);
  function grow() {
    if (atNewest) toNewest(knownHeight(), false);
    else draw(true, knownHeight(), box.scrollTop);
  }
  // The window of the last lines is drawn where the box will stand once
  // scrolled to its end, then the box is scrolled there: at once, or (`now`
  // false) in the next frame, before its paint, so the scroll adds no
  // layout of the page to the one the frame makes anyway.
  let scrollQueued = false;
  const scrollToEnd = () => {
    scrollQueued = false;
    if (!atNewest) return;
    box.scrollTop = box.scrollHeight;
    ownTop = box.scrollTop;
  };
  function toNewest(height = box.clientHeight, now = true) {
    const end = Math.max(0, HEAD + count() * LINE - height);
    draw(true, height, end);
    atNewest = true;
    if (now) scrollToEnd();
    else if (!scrollQueued) {
      scrollQueued = true;
      requestAnimationFrame(scrollToEnd);
    }
  }
  box.addEventListener('scroll', () => {
    if (box.scrollTop !== ownTop) atNewest = box.scrollTop + box.clientHeight >= box.scrollHeight - 2;
    draw();
  }, { passive: true });
  // The parts of the panel above the table grow and shrink: the box keeps
  // to its newest line through them.
  new ResizeObserver(([entry]) => {
    const height = box.clientHeight;
    if (height === seenHeight || !entry) return;
    seenHeight = height;
    if (atNewest) toNewest(height);
    else draw(false, height);
  }).observe(box);

  function setCurrent(index) {
    if (total === 0) return;
    current = Math.max(0, Math.min(total - 1, index));
    const top = current * LINE;
    if (top < box.scrollTop) box.scrollTop = top;
    else if (top + LINE + HEAD > box.scrollTop + box.clientHeight) box.scrollTop = top + LINE + HEAD - box.clientHeight;
    shown.total = -1;
    draw();
    const [line] = fetch(current, 1);
    if (line) onPick?.(line.s);
  }
  grid.addEventListener('keydown', (e) => {
    const page = Math.max(1, Math.floor(box.clientHeight / LINE) - 1);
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
