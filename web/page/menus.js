// The menu bar, built from the menu table the module hands over: titles
// left to right, each with its entries or acting itself when it has none;
// arrows, Enter, Escape and F10 as menu bars go. `act` gets the entry's
// object name; checkable entries are ticked on and off by the page.
export function buildMenus(bar, table, act) {
  const titles = [];
  let openMenu = null;

  const close = (focusTitle) => {
    if (!openMenu) return;
    openMenu.list.hidden = true;
    openMenu.title.setAttribute('aria-expanded', 'false');
    if (focusTitle) openMenu.title.focus();
    openMenu = null;
  };
  const open = (t, focusIndex = 0) => {
    if (openMenu && openMenu !== t) close(false);
    openMenu = t;
    t.list.hidden = false;
    t.title.setAttribute('aria-expanded', 'true');
    t.items[focusIndex]?.focus();
  };
  const moveTitle = (i, step) => {
    const next = titles[(i + step + titles.length) % titles.length];
    const wasOpen = openMenu !== null;
    close(false);
    titles.forEach((t) => { t.title.tabIndex = -1; });
    next.title.tabIndex = 0;
    if (wasOpen && next.items.length) open(next);
    else next.title.focus();
  };

  const idOf = (name) => `menu-${name.replace(/ /g, '-')}`;
  table.forEach((menu, i) => {
    const li = document.createElement('li');
    li.setAttribute('role', 'none');
    const title = document.createElement('button');
    title.type = 'button';
    title.id = idOf(menu.name);
    title.setAttribute('role', 'menuitem');
    title.textContent = menu.caption;
    title.tabIndex = i === 0 ? 0 : -1;
    li.append(title);
    const t = { title, list: null, items: [] };
    if (menu.entries.length) {
      title.setAttribute('aria-haspopup', 'menu');
      title.setAttribute('aria-expanded', 'false');
      const list = document.createElement('ul');
      list.setAttribute('role', 'menu');
      list.setAttribute('aria-label', menu.caption);
      list.hidden = true;
      t.list = list;
      menu.entries.forEach((entry, k) => {
        const item = document.createElement('li');
        item.setAttribute('role', 'none');
        const b = document.createElement('button');
        b.type = 'button';
        b.setAttribute('role', entry.checkable ? 'menuitemcheckbox' : 'menuitem');
        if (entry.checkable) b.setAttribute('aria-checked', 'false');
        b.tabIndex = -1;
        b.id = idOf(entry.name);
        b.textContent = entry.caption;
        b.addEventListener('click', () => {
          if (b.getAttribute('aria-disabled') === 'true') return;
          close(false);
          act(entry.name);
        });
        b.addEventListener('keydown', (e) => {
          if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
            e.preventDefault();
            const step = e.key === 'ArrowDown' ? 1 : -1;
            t.items[(k + step + t.items.length) % t.items.length].focus();
          } else if (e.key === 'Escape') {
            e.preventDefault();
            e.stopPropagation();
            close(true);
          } else if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
            e.preventDefault();
            moveTitle(i, e.key === 'ArrowRight' ? 1 : -1);
          } else if (e.key === 'Tab') {
            close(false);
          }
        });
        item.append(b);
        list.append(item);
        t.items.push(b);
      });
      li.append(list);
      title.addEventListener('click', () => (openMenu === t ? close(false) : open(t)));
    } else {
      title.addEventListener('click', () => { close(false); act(menu.name); });
    }
    title.addEventListener('keydown', (e) => {
      if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
        e.preventDefault();
        moveTitle(i, e.key === 'ArrowRight' ? 1 : -1);
      } else if ((e.key === 'ArrowDown' || e.key === 'Enter' || e.key === ' ') && t.items.length) {
        e.preventDefault();
        open(t);
      } else if (e.key === 'Escape') {
        close(true);
      }
    });
    titles.push(t);
    bar.append(li);
  });
  document.addEventListener('pointerdown', (e) => {
    if (openMenu && !bar.contains(e.target)) close(false);
  });
  return {
    act,
    focus: () => titles[0].title.focus(),
    close: () => close(false),
    setChecked(name, on) {
      document.getElementById(idOf(name))?.setAttribute('aria-checked', on ? 'true' : 'false');
    },
    // A disabled entry stays in the keyboard's round, as menus' entries do,
    // and does nothing.
    setEnabled(name, on) {
      document.getElementById(idOf(name))?.setAttribute('aria-disabled', on ? 'false' : 'true');
    },
  };
}
