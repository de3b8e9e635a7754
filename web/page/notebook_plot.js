// The plot of a section, in SVG: each output against the input, one mark
// per different observation, as the module's plotSection lays them out; the
// "impossibile" marks on a band of their own at the bottom; and, at the
// level where output 2 is computed from output 1, a second plot of the two.
const NS = 'http://www.w3.org/2000/svg';
const svgEl = (tag, attrs = {}, text) => {
  const node = document.createElementNS(NS, tag);
  for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, String(v));
  if (text !== undefined) node.textContent = text;
  return node;
};
// Output 1 in blue circles, output 2 in orange squares; their "impossibile"
// marks in the same colours as triangles, so a glance tells them apart.
const OUTPUTS = [
  { name: 'uscita 1', colour: '#1f5fbf', edge: '#16448a', shape: 'circle' },
  { name: 'uscita 2', colour: '#e07b00', edge: '#a05800', shape: 'square' },
];
const CASCADE = { name: 'uscita 2 rispetto a uscita 1', colour: '#2e8b57', edge: '#21643e', shape: 'circle' };
const M = { left: 70, right: 12, top: 28, bottom: 62 };
// A little room past both ends keeps a mark on an end whole.
const END_ROOM = 0.04;

function mark(shape, x, y, style, impossible) {
  const common = { fill: style.colour, stroke: style.edge, 'stroke-width': 1 };
  if (impossible) return svgEl('path', { d: `M${x} ${y - 6}L${x + 6} ${y + 5}L${x - 6} ${y + 5}Z`, ...common });
  if (shape === 'square') return svgEl('rect', { x: x - 4.5, y: y - 4.5, width: 9, height: 9, ...common });
  return svgEl('circle', { cx: x, cy: y, r: 5, ...common });
}

const label = (v) => String(Math.round(v));

// One chart: `series` is a list of {style, points, impossible}.
// Drawn at the box's own size in pixels, so its words keep their size.
function chart(W, H, title, xTitle, yTitle, xAxis, yAxis, impossibleLevel, series) {
  const svg = svgEl('svg', { viewBox: `0 0 ${W} ${H}`, class: 'nb-plot' });
  svg.setAttribute('role', 'img');
  svg.setAttribute('width', W);
  svg.setAttribute('height', H);
  const count = series.reduce((n, s) => n + s.points.length, 0);
  svg.setAttribute('aria-label', `${title}: ${count} ${count === 1 ? 'punto' : 'punti'}`);
  const pw = Math.max(20, W - M.left - M.right);
  const ph = Math.max(20, H - M.top - M.bottom);
  const span = (a) => [a[0] - (a[1] - a[0]) * END_ROOM, a[1] + (a[1] - a[0]) * END_ROOM];
  const [x0, x1] = span(xAxis);
  const [y0, y1] = span(yAxis);
  const px = (x) => M.left + ((x - x0) / (x1 - x0 || 1)) * pw;
  const py = (y) => M.top + ph - ((y - y0) / (y1 - y0 || 1)) * ph;
  svg.append(svgEl('rect', { x: 0.5, y: 0.5, width: W - 1, height: H - 1, rx: 4, fill: '#fff', stroke: '#ccc' }));
  svg.append(svgEl('text', { x: W / 2, y: 18, 'text-anchor': 'middle', class: 'nb-plot-title' }, title));
  const grid = svgEl('g', { stroke: '#ddd', 'stroke-width': 1 });
  const labels = svgEl('g', { class: 'nb-plot-label' });
  // The input's labels: as many as the width holds, each some 40 pixels.
  let step = xAxis[2];
  const room = Math.max(2, Math.floor(pw / 40) - 2);
  while ((xAxis[1] - xAxis[0]) / step > room) step *= 2;
  for (let v = xAxis[0]; v <= xAxis[1] + step / 2; v += step) {
    grid.append(svgEl('line', { x1: px(v), x2: px(v), y1: M.top, y2: M.top + ph }));
    labels.append(svgEl('text', { x: px(v), y: M.top + ph + 14, 'text-anchor': 'middle' }, label(v)));
  }
  // The value's labels on their round values; "impossibile" stands at the
  // level of the marks it names.
  let v = yAxis[0];
  const yLabel = (value, text) => {
    grid.append(svgEl('line', { x1: M.left, x2: M.left + pw, y1: py(value), y2: py(value) }));
    labels.append(svgEl('text', { x: M.left - 5, y: py(value) + 4, 'text-anchor': 'end' }, text));
  };
  if (impossibleLevel !== null) {
    yLabel(impossibleLevel, 'impossibile');
    v += yAxis[2];
  }
  // As many as the height holds, each some 16 pixels apart.
  let yStep = yAxis[2];
  while (((yAxis[1] - v) / yStep) * 16 > ph && yStep < yAxis[1] - yAxis[0]) yStep *= 2;
  for (; v <= yAxis[1] + yAxis[2] / 2; v += yStep) yLabel(v, label(v));
  svg.append(grid, svgEl('rect', { x: M.left, y: M.top, width: pw, height: ph, fill: 'none', stroke: '#888' }), labels);
  svg.append(svgEl('text', { x: M.left + pw / 2, y: M.top + ph + 27, 'text-anchor': 'middle', class: 'nb-plot-axis' }, xTitle));
  svg.append(svgEl('text', { x: 12, y: M.top + ph / 2, 'text-anchor': 'middle', class: 'nb-plot-axis',
    transform: `rotate(-90 12 ${M.top + ph / 2})` }, yTitle));
  const marks = svgEl('g');
  for (const s of series) for (const [x, y] of s.points) marks.append(mark(s.style.shape, px(x), py(y), s.style, s.impossible));
  svg.append(marks);
  // The legend under the plot: every series that has marks, and both outputs.
  const legend = svgEl('g', { class: 'nb-plot-label' });
  // A name that would pass the right edge goes on the next line.
  let lx = 8;
  let ly = H - 24;
  for (const s of series) {
    if (s.impossible && !s.points.length) continue;
    const name = s.impossible ? `${s.style.name} impossibile` : s.style.name;
    const width = 22 + name.length * 5.5;
    if (lx > 8 && lx + width > W) {
      lx = 8;
      ly += 13;
    }
    legend.append(mark(s.style.shape, lx + 6, ly - 4, s.style, s.impossible));
    legend.append(svgEl('text', { x: lx + 15, y: ly }, name));
    lx += width;
  }
  svg.append(legend);
  return svg;
}

export function makeNotebookPlot() {
  const element = document.createElement('div');
  element.className = 'nb-plot-box';
  let last = null;
  // Drawn at the box's size as last seen (the box tells each change of it),
  // so that drawing reads nothing of the page's layout.
  let width = 400;
  let height = 230;
  function show(plot) {
    last = plot;
    const W = Math.max(200, width);
    const H = Math.max(100, height - 2);
    const series = [
      ...OUTPUTS.map((style, i) => ({ style, points: plot.outputs[i], impossible: false })),
      ...OUTPUTS.map((style, i) => ({ style, points: plot.impossible[i], impossible: true })),
    ];
    // Both plots share the box, one over the other where it is tall enough,
    // else side by side; it never scrolls.
    const stacked = H >= 2 * 160;
    element.style.flexDirection = stacked ? 'column' : 'row';
    const h = plot.cascade && stacked ? Math.floor(H / 2) - 2 : H;
    const w = plot.cascade && !stacked ? Math.floor(W / 2) - 2 : W;
    const charts = [chart(w, h, plot.title, 'ingresso', 'uscita', plot.inputAxis, plot.valueAxis, plot.impossibleLevel, series)];
    if (plot.cascade)
      charts.push(chart(w, h, 'uscita 2 rispetto a uscita 1', 'uscita 1', 'uscita 2', plot.firstAxis, plot.secondAxis, null,
        [{ style: CASCADE, points: plot.pairs, impossible: false }]));
    element.replaceChildren(...charts);
  }
  // After the box changed its size.
  new ResizeObserver(([entry]) => {
    const w = Math.round(entry.contentRect.width);
    const h = Math.round(entry.contentRect.height);
    if (!w || (w === width && h === height)) return;
    width = w;
    height = h;
    if (last) show(last);
  }).observe(element);
  return { element, show };
}
