// The records of a file, as a list the pupil moves through with the arrows
// and the mouse. Only the rows in sight are in the page, so a file of a
// hundred thousand records opens as fast as one of three.
const ROW = 24;
const SHOWN = 12;

export function makeRecordList(box, onChoose) {
  box.setAttribute('role', 'listbox');
  box.tabIndex = 0;
  box.style.height = `${ROW * SHOWN}px`;
  const spacer = document.createElement('div');
  box.replaceChildren(spacer);
  let items = [];
  let active = 0;

  const label = (i) => `${i + 1} · ${items[i][0]} · ${items[i][1]}`;
  const draw = () => {
    const first = Math.max(0, Math.floor(box.scrollTop / ROW) - 2);
    const last = Math.min(items.length, first + SHOWN + 4);
    const rows = [];
    for (let i = first; i < last; ++i) {
      const row = document.createElement('div');
      row.id = `record-${i}`;
      row.className = 'record-row';
      row.setAttribute('role', 'option');
      row.setAttribute('aria-selected', i === active ? 'true' : 'false');
      row.setAttribute('aria-posinset', String(i + 1));
      row.setAttribute('aria-setsize', String(items.length));
      row.style.top = `${i * ROW}px`;
      row.textContent = label(i);
      row.addEventListener('click', () => select(i));
      row.addEventListener('dblclick', () => onChoose(i));
      rows.push(row);
    }
    spacer.replaceChildren(...rows);
    box.setAttribute('aria-activedescendant', `record-${active}`);
  };
  const select = (i) => {
    active = Math.min(Math.max(i, 0), items.length - 1);
    const top = active * ROW;
    if (top < box.scrollTop) box.scrollTop = top;
    else if (top + ROW > box.scrollTop + box.clientHeight) box.scrollTop = top + ROW - box.clientHeight;
    draw();
  };
  box.addEventListener('scroll', draw);
  box.addEventListener('keydown', (e) => {
    const moves = { ArrowDown: 1, ArrowUp: -1, PageDown: SHOWN, PageUp: -SHOWN, Home: -Infinity, End: Infinity };
    if (e.key in moves) {
      e.preventDefault();
      const step = moves[e.key];
      select(step === Infinity ? items.length - 1 : step === -Infinity ? 0 : active + step);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      onChoose(active);
    }
  });
  return {
    show(list) {
      items = list;
      active = 0;
      spacer.style.height = `${items.length * ROW}px`;
      box.scrollTop = 0;
      draw();
    },
    clear() {
      items = [];
      spacer.replaceChildren();
      spacer.style.height = '0';
    },
    get active() { return active; },
    select,
  };
}
