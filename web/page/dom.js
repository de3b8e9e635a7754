// What the page's views share in making their elements and in handing a
// file to the pupil.
export const el = (tag, props = {}, ...children) => {
  const node = Object.assign(document.createElement(tag), props);
  node.append(...children);
  return node;
};
export const attrs = (node, values) => {
  for (const [k, v] of Object.entries(values)) node.setAttribute(k, v);
  return node;
};

// Hands `bytes` to the pupil as a file called `name`.
export function download(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = el('a', { href: url, download: name });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}
