// The gear movie: the chosen colour's gears, drawn frame by frame from the
// movie's sprite sheet, standing still after a choice and turning while an
// experiment runs. A name it has no movie for leaves an empty screen.
// `movies()` gives the movies by file name once they are needed.
export function makeGearMovie(canvas, movies) {
  const ctx = canvas.getContext('2d');
  const sheets = new Map();
  let movie = null;
  let sheet = null;
  let frame = 0;
  let timer = 0;

  const draw = () => {
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    if (!movie || !sheet || !sheet.complete || !sheet.naturalWidth) return;
    // The whole frame inside the screen, its proportions kept.
    const s = Math.min(canvas.width / movie.width, canvas.height / movie.height);
    const w = movie.width * s, h = movie.height * s;
    ctx.drawImage(sheet, frame * movie.width, 0, movie.width, movie.height,
      (canvas.width - w) / 2, (canvas.height - h) / 2, w, h);
  };
  const stop = () => {
    clearInterval(timer);
    timer = 0;
  };
  const play = () => {
    if (!movie || timer) return;
    timer = setInterval(() => {
      frame = (frame + 1) % movie.frames;
      draw();
    }, movie.delayMs);
  };
  return {
    load(name) {
      stop();
      movie = movies()[name] || null;
      frame = 0;
      sheet = null;
      if (movie) {
        if (!sheets.has(name)) {
          const img = new Image();
          img.src = movie.sheet;
          img.addEventListener('load', () => { if (sheet === img) draw(); });
          sheets.set(name, img);
        }
        sheet = sheets.get(name);
        play();
      }
      draw();
    },
    gotoFrame(n) {
      if (!movie) return;
      frame = Math.min(Math.max(n - 1, 0), movie.frames - 1);
      draw();
    },
    stop,
    play,
    get playing() { return timer !== 0; },
    get frame() { return frame; },
    draw,
  };
}
