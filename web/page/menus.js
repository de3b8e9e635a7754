// The menu bar: titles left to right, each with its entries or acting
// itself when it has none; arrows, Enter, Escape and F10 as menu bars go.
// Entries in CHECKED are ticked on and off.
const CHECKED = new Set(['contrasto alto']);
export const MENUS = [
  { caption: 'file', entries: ['apri', 'salva', 'esci'] },
  { caption: 'Bix', entries: ['Mostra', 'Nascondi'] },
  { caption: 'Informazioni' },
  { caption: 'vista', entries: ['ingrandisci', 'riduci', 'dimensione normale', 'contrasto alto'] },
  { caption: 'quaderno' },
  { caption: 'insegnante' },
];

export function buildMenus(bar, act) {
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

  MENUS.forEach((menu, i) => {
    const li = document.createElement('li');
    li.setAttribute('role', 'none');
    const title = document.createElement('button');
    title.type = 'button';
    title.id = `menu-${menu.caption}`;
    title.setAttribute('role', 'menuitem');
    title.textContent = menu.caption;
    title.tabIndex = i === 0 ? 0 : -1;
    li.append(title);
    const t = { title, list: null, items: [] };
    if (menu.entries) {
      title.setAttribute('aria-haspopup', 'menu');
      title.setAttribute('aria-expanded', 'false');
      const list = document.createElement('ul');
      list.setAttribute('role', 'menu');
      list.setAttribute('aria-label', menu.caption);
      list.hidden = true;
      t.list = list;
      menu.entries.forEach((caption, k) => {
        const item = document.createElement('li');
        item.setAttribute('role', 'none');
        const b = document.createElement('button');
        b.type = 'button';
        b.setAttribute('role', CHECKED.has(caption) ? 'menuitemcheckbox' : 'menuitem');
        if (CHECKED.has(caption)) b.setAttribute('aria-checked', 'false');
        b.tabIndex = -1;
        b.id = `menu-${caption.replace(/ /g, '-')}`;
        b.textContent = caption;
        b.addEventListener('click', () => { close(false); act(caption); });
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
      title.addEventListener('click', () => { close(false); act(menu.caption); });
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
    focus: () => titles[0].title.focus(),
    close: () => close(false),
    setChecked(caption, on) {
      document.getElementById(`menu-${caption.replace(/ /g, '-')}`)?.setAttribute('aria-checked', on ? 'true' : 'false');
    },
  };
}
