// The page's side of the WebAssembly module: every call into the machine,
// its records, the notebook and Bix's queue goes through here.
/* global createRz47 */

export async function loadCore() {
  if (typeof createRz47 === 'undefined') {
    const script = document.createElement('script');
    script.textContent = document.getElementById('rz47-core').textContent;
    document.head.append(script);
  }
  const rz = await createRz47();
  const play = rz.cwrap('rz47_play', 'string', ['string', 'number', 'number']);
  const str = (name, ...types) => rz.cwrap(name, 'string', types);
  const num = (name, ...types) => rz.cwrap(name, 'number', types);
  const tutorLoad = (bytes) => rz.ccall('rz47_tutor_load', 'number', ['array', 'number'], [bytes, bytes.length]);
  const tutorFrame = str('rz47_tutor_frame', 'number');
  const core = {
    module: rz,
    // One line of the driver's protocol for the game on the page (`byPupil`:
    // an event of the pupil's, which ends a notice); the reply carries the
    // whole screen, its hint the line as it stands.
    play: (line, byPupil = false) => JSON.parse(play(JSON.stringify(line), performance.now(), byPupil ? 1 : 0)),
    // A notice on the hint line; the line's text now.
    notice: (text) => rz.ccall('rz47_notice', 'string', ['string', 'number'], [text, performance.now()]),
    drive: str('rz47_drive', 'string'),
    savePath: str('rz47_save_path', 'string'),
    setContrast: (high) => JSON.parse(rz.ccall('rz47_set_contrast', 'string', ['number', 'number'],
      [high ? 1 : 0, performance.now()])),
    tutor: {
      load(text) {
        const ok = tutorLoad(new TextEncoder().encode(text)) === 1;
        if (!ok) return null;
        const frames = [];
        const count = num('rz47_tutor_frames')();
        for (let i = 0; i < count; ++i) frames.push(tutorFrame(i));
        return { frames, width: num('rz47_tutor_width')(), height: num('rz47_tutor_height')() };
      },
      // The window's size, which his introduction measures.
      screen: rz.cwrap('rz47_tutor_screen', null, ['number', 'number']),
      // Every line he may say, and the box that holds his balloon for any of
      // them: room is kept for it beside him.
      balloonLines: () => JSON.parse(rz.ccall('rz47_tutor_balloon_lines', 'string', [], [])),
      balloonRoom: rz.cwrap('rz47_tutor_balloon_room', null, ['number', 'number']),
      // What he keeps clear of: the page's bounds, then each area taken,
      // as { left, top, width, height } in whole pixels.
      keepClear: (bounds, taken) => rz.ccall('rz47_tutor_keep_clear', null, ['string'],
        [[bounds, ...taken].map((a) => `${a.left} ${a.top} ${a.width} ${a.height}`).join(' ')]),
      // Where his balloon of that size opens, as he stands now: { x, y, side }.
      balloon: (width, height) => JSON.parse(rz.ccall('rz47_tutor_balloon', 'string', ['number', 'number'], [width, height])),
      command: (what) => rz.ccall('rz47_tutor_command', null, ['string', 'number'], [what, performance.now()]),
      update: () => JSON.parse(rz.ccall('rz47_tutor_update', 'string', ['number'], [performance.now()])),
    },
    notebook: {
      read: () => JSON.parse(str('rz47_notebook')()),
      predict: str('rz47_notebook_predict', 'number', 'string'),
      model: (a, b) => JSON.parse(rz.ccall('rz47_notebook_model', 'string', ['string', 'string'], [a, b])),
    },
    // Record files live in the module's memory while a command reads or
    // writes them.
    // The folder that is to hold `path`, made if it is not there yet.
    makeFolderFor(path) {
      const dir = path.slice(0, path.lastIndexOf('/'));
      try { rz.FS.mkdirTree ? rz.FS.mkdirTree(dir) : rz.FS.mkdir(dir); } catch (e) { /* already there */ }
    },
    putFile(path, bytes) {
      core.makeFolderFor(path);
      rz.FS.writeFile(path, bytes);
    },
    getFile(path) {
      try { return rz.FS.readFile(path); } catch (e) { return null; }
    },
    removeFile(path) {
      try { rz.FS.unlink(path); } catch (e) { /* not there */ }
    },
  };
  return core;
}
