// The machine drawing, built from the control table the module hands over:
// every control at its twip rectangle, in its colours and font, stacked as
// the start-up leaves them. render() draws a reply's screen and nothing else.
import { makeCombo } from './combo.js';
import { makeGearMovie } from './gear_movie.js';

const px = (twips, table) => twips / table.twipsPerPixel;

// Drawn items lie under the windowed controls; in each group the start-up
// brings the raised controls to the front, one after the other.
function stackingOrder(table, parent) {
  const rows = table.rows.filter((r) => r.parent === parent);
  const order = (drawn) => {
    const group = rows.filter((r) => r.drawn === drawn);
    for (const name of table.raised) {
      const i = group.findIndex((r) => r.name === name);
      if (i >= 0) group.push(...group.splice(i, 1));
    }
    return group;
  };
  return [...order(true), ...order(false)];
}

export function buildMachine(root, { table, media, handlers }) {
  const access = new Map(table.access.map((a) => [a.control, a]));
  const font = `"${table.fontFamily}", "Liberation Sans", Arial, Helvetica, sans-serif`;
  const el = new Map();
  let combo1, combo2, movie;
  const slider = { element: null, held: false };

  const place = (node, row, sized = true) => {
    const [l, t, w, h] = row.rect;
    node.style.left = `${px(l, table)}px`;
    node.style.top = `${px(t, table)}px`;
    if (sized) {
      node.style.width = `${px(w, table)}px`;
      node.style.height = `${px(h, table)}px`;
    }
    node.dataset.control = row.name;
    if (row.kind !== 'combo') node.id = row.name;
    node.classList.add('control', `kind-${row.kind}`);
    if (row.pointSize) {
      node.style.fontFamily = font;
      node.style.fontSize = `${row.pointSize / 100}pt`;
      node.style.fontWeight = row.bold ? 'bold' : 'normal';
    }
  };
  const name = (node, control) => {
    const a = access.get(control);
    if (!a) return;
    node.setAttribute('aria-label', a.name);
    if (a.description) node.setAttribute('aria-description', a.description);
  };

  const make = (row) => {
    let node;
    switch (row.kind) {
      case 'shape':
        node = document.createElement('div');
        place(node, row);
        if (row.filled && row.back) node.style.background = row.back;
        if (row.border) node.style.border = `${row.border}px solid ${row.fore || '#000'}`;
        break;
      case 'label':
        node = document.createElement('div');
        place(node, row, false);
        node.textContent = row.text;
        if (row.fore) node.style.color = row.fore;
        break;
      case 'picture':
        node = document.createElement('img');
        place(node, row);
        node.src = media.pictures[row.text] || '';
        node.alt = access.get(row.name)?.name || '';
        node.draggable = false;
        break;
      case 'line':
        node = document.createElement('div');
        place(node, row);
        node.style.height = '0';
        node.style.borderTop = `${row.border || 1}px solid ${row.fore || '#000'}`;
        node.setAttribute('aria-hidden', 'true');
        break;
      case 'movie': {
        node = document.createElement('canvas');
        place(node, row);
        node.width = Math.round(px(row.rect[2], table));
        node.height = Math.round(px(row.rect[3], table));
        node.setAttribute('role', 'img');
        name(node, row.name);
        movie = makeGearMovie(node, () => media.movies);
        movie.draw();
        break;
      }
      case 'combo': {
        const a = access.get(row.name) || { name: row.name };
        const c = makeCombo({
          name: a.name, description: a.description, entries: row.entries,
          onEdit: (text) => handlers.comboEdited(row.name, text),
          onPick: (text) => handlers.comboPicked(row.name, text),
        });
        node = c.element;
        place(node, row);
        c.input.style.font = 'inherit';
        c.input.id = row.name;
        c.setText(row.text);
        if (row.back) c.setColours(row.back, '#000');
        if (row.name === 'Combo1') combo1 = c; else combo2 = c;
        break;
      }
      case 'slider': {
        node = document.createElement('input');
        node.type = 'range';
        node.min = String(table.inputRange[0]);
        node.max = String(table.inputRange[1]);
        node.step = String(table.sliderSteps.single);
        node.value = '0';
        node.id = row.name;
        place(node, row);
        name(node, row.name);
        slider.element = node;
        node.addEventListener('pointerdown', () => { slider.held = true; });
        node.addEventListener('input', () => handlers.sliderChanged(Number(node.value), slider.held));
        const release = () => {
          if (!slider.held) return;
          slider.held = false;
          handlers.sliderClicked();
        };
        node.addEventListener('pointerup', release);
        node.addEventListener('pointercancel', release);
        node.addEventListener('pointermove', () => handlers.sliderMouseMove());
        node.addEventListener('keydown', (e) => {
          if (e.key === ' ' || e.key === 'Enter') {
            e.preventDefault();
            handlers.sliderClicked();
          } else if (e.key === 'PageUp' || e.key === 'PageDown') {
            e.preventDefault();
            const step = table.sliderSteps.page;
            const v = Math.min(Number(node.max), Math.max(Number(node.min), Number(node.value) + (e.key === 'PageUp' ? step : -step)));
            if (v !== Number(node.value)) {
              node.value = String(v);
              handlers.sliderChanged(v, false);
            }
          }
        });
        break;
      }
      case 'button':
        node = document.createElement('button');
        node.type = 'button';
        node.id = row.name;
        place(node, row);
        node.textContent = row.text;
        if (row.back) node.style.background = row.back;
        node.addEventListener('click', () => handlers.buttonClicked(row.name));
        break;
      case 'frame':
        node = document.createElement('div');
        node.id = row.name;
        place(node, row);
        node.setAttribute('role', 'dialog');
        node.setAttribute('aria-modal', 'false');
        name(node, row.name);
        if (row.back) node.style.background = row.back;
        node.hidden = true;
        break;
      case 'textBox':
        // Read-only and borderless; a click on it closes the info panel, so
        // it is a button to the keyboard and to screen readers.
        node = document.createElement('div');
        node.id = row.name;
        place(node, row);
        node.textContent = row.text;
        node.tabIndex = 0;
        node.setAttribute('role', 'button');
        name(node, row.name);
        if (row.back) node.style.background = row.back;
        if (row.fore) node.style.color = row.fore;
        node.addEventListener('click', () => handlers.buttonClicked(row.name));
        node.addEventListener('keydown', (e) => {
          if (e.key === 'Enter' || e.key === ' ') {
            e.preventDefault();
            handlers.buttonClicked(row.name);
          }
        });
        break;
      default:
        node = document.createElement('div');
        place(node, row);
    }
    if (row.centred && row.kind !== 'label') node.style.textAlign = 'center';
    el.set(row.name, node);
    return node;
  };

  const [cw, ch] = table.canvas.map((t) => px(t, table));
  root.style.width = `${cw}px`;
  root.style.height = `${ch}px`;
  const a = access.get('canvas');
  if (a) {
    root.setAttribute('aria-label', a.name);
    root.setAttribute('aria-description', a.description);
  }
  const drawn = document.createElement('div');
  drawn.className = 'layer drawn';
  const windowed = document.createElement('div');
  windowed.className = 'layer windowed';
  root.append(drawn, windowed);
  for (const row of stackingOrder(table, '')) (row.drawn ? drawn : windowed).append(make(row));
  const frame = el.get('Frame1');
  for (const row of stackingOrder(table, 'Frame1')) frame.append(make(row));
  for (const display of ['out1', 'out2', 'in1']) {
    const node = el.get(display);
    node.setAttribute('role', 'img');
  }
  // Lamps read as pictures in a group; the plain shapes are decoration.
  for (const row of table.rows)
    if (row.kind === 'shape') el.get(row.name).setAttribute('aria-hidden', 'true');
  // The keyboard goes through the controls in the machine's Tab order, so
  // they stand in that order at the end of their layer; none of them
  // overlaps another. The info panel's close box, last of the order, comes
  // with its panel, over the movie, at the very end.
  for (const n of table.tabOrder) if (el.get(n).parentElement === windowed) windowed.append(el.get(n));
  windowed.append(frame);

  const accessName = (control) => access.get(control)?.name || control;
  const displayReading = (control, caption) => `${accessName(control)}: ${caption}`;
  let lampsShown = [];

  return {
    size: { width: cw, height: ch },
    element: (n) => el.get(n),
    combo: (n) => (n === 'Combo1' ? combo1 : combo2),
    slider: slider,
    movie,
    accessName,
    // The colours a palette gives the drawing's fixed controls.
    paint(fixed) {
      for (const { control, back, fore } of fixed) {
        const node = el.get(control);
        if (!node) continue;
        const row = table.rows.find((r) => r.name === control);
        if (back && (row.kind !== 'shape' || row.filled)) node.style.background = back;
        if (fore) node.style.color = fore;
      }
    },
    render(screen) {
      for (const d of ['out1', 'out2', 'in1']) {
        const node = el.get(d);
        if (node.textContent !== screen[d]) node.textContent = screen[d];
        node.style.color = screen[`${d}Colour`];
        node.setAttribute('aria-label', displayReading(d, screen[d]));
      }
      combo2.setText(screen.level);
      combo1.setText(screen.gear);
      combo1.setColours(screen.combo1Back, screen.combo1Text);
      combo2.setColours(screen.combo2Back, screen.combo2Text);
      if (Number(slider.element.value) !== screen.slider) slider.element.value = String(screen.slider);
      screen.lamps.forEach((lamp, i) => {
        if (lampsShown[i] === lamp) return;
        const node = el.get(`Image${i + 1}`);
        node.src = media.pictures[lamp || 'stelle.gif'] || media.pictures['stelle.gif'];
      });
      lampsShown = screen.lamps.slice();
    },
  };
}
