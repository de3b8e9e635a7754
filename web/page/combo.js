// An editable drop-down box: a text field with its list, as the machine's
// level and gear boxes are. Typing raises onEdit, picking from the list
// onPick; the program's own setText raises nothing.
let serial = 0;

export function makeCombo({ name, entries, description, onEdit, onPick }) {
  const id = `combo-${++serial}`;
  const box = document.createElement('div');
  box.className = 'combo';
  const input = document.createElement('input');
  input.type = 'text';
  input.id = id;
  input.autocomplete = 'off';
  input.spellcheck = false;
  input.setAttribute('role', 'combobox');
  input.setAttribute('aria-autocomplete', 'none');
  input.setAttribute('aria-expanded', 'false');
  input.setAttribute('aria-controls', `${id}-list`);
  input.setAttribute('aria-label', name);
  if (description) input.setAttribute('aria-description', description);
  const button = document.createElement('button');
  button.type = 'button';
  button.tabIndex = -1;
  button.className = 'combo-open';
  button.setAttribute('aria-label', `elenco: ${name}`);
  button.textContent = '\u25be';
  const list = document.createElement('ul');
  list.id = `${id}-list`;
  list.setAttribute('role', 'listbox');
  list.setAttribute('aria-label', name);
  list.hidden = true;
  const options = entries.map((text, i) => {
    const li = document.createElement('li');
    li.id = `${id}-opt${i}`;
    li.setAttribute('role', 'option');
    li.setAttribute('aria-selected', 'false');
    li.textContent = text;
    li.addEventListener('mousedown', (e) => e.preventDefault());
    li.addEventListener('click', () => pick(i));
    list.append(li);
    return li;
  });
  box.append(input, button, list);

  let active = -1;
  const highlight = (i) => {
    active = i;
    options.forEach((li, k) => li.setAttribute('aria-selected', k === i ? 'true' : 'false'));
    if (i >= 0) input.setAttribute('aria-activedescendant', options[i].id);
    else input.removeAttribute('aria-activedescendant');
  };
  const open = () => {
    list.hidden = false;
    input.setAttribute('aria-expanded', 'true');
    const current = entries.indexOf(input.value);
    highlight(current >= 0 ? current : 0);
  };
  const close = () => {
    list.hidden = true;
    input.setAttribute('aria-expanded', 'false');
    highlight(-1);
  };
  function pick(i) {
    close();
    input.value = entries[i];
    onPick(entries[i]);
  }

  input.addEventListener('input', () => onEdit(input.value));
  input.addEventListener('blur', close);
  input.addEventListener('keydown', (e) => {
    const shown = !list.hidden;
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (!shown) { open(); return; }
      if (e.altKey) { close(); return; }
      const step = e.key === 'ArrowDown' ? 1 : -1;
      highlight((active + step + entries.length) % entries.length);
    } else if (e.key === 'Enter' && shown && active >= 0) {
      e.preventDefault();
      pick(active);
    } else if (e.key === 'Escape' && shown) {
      e.preventDefault();
      e.stopPropagation();
      close();
    } else if (e.key === 'F4') {
      e.preventDefault();
      shown ? close() : open();
    }
  });
  button.addEventListener('mousedown', (e) => e.preventDefault());
  button.addEventListener('click', () => {
    input.focus();
    list.hidden ? open() : close();
  });

  return {
    element: box,
    input,
    setText(text) { if (input.value !== text) input.value = text; },
    setColours(back, text) {
      input.style.backgroundColor = back;
      input.style.color = text;
    },
  };
}
