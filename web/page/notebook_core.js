// The notebook's entries into the module, as the panel calls them.
export function notebookCore(rz) {
  const str = (name, ...types) => rz.cwrap(name, 'string', types);
  const json = (name, ...types) => {
    const call = str(name, ...types);
    return (...args) => JSON.parse(call(...args));
  };
  const handInPath = '/consegna/aperta.rz47q';
  const writeCsv = str('rz47_nb_csv', 'string', 'number');
  const openHandIn = json('rz47_nb_open_hand_in', 'string', 'string');
  return {
    state: json('rz47_nb_state'),
    lines: json('rz47_nb_lines', 'number', 'number'),
    plot: json('rz47_nb_plot', 'number'),
    check: json('rz47_nb_check', 'number', 'string'),
    model: json('rz47_nb_model', 'string', 'string'),
    predict: str('rz47_notebook_predict', 'number', 'string'),
    // The CSV's bytes as the module wrote them: a text passed back would
    // lose its byte-order mark on the way.
    csv: (history = false) => {
      const path = '/consegna/tabella.csv';
      if (writeCsv(path, history ? 1 : 0)) return null;
      try { return rz.FS.readFile(path); } finally { rz.FS.unlink(path); }
    },
    keep: json('rz47_nb_keep', 'number'),
    besideName: str('rz47_nb_beside_name', 'number'),
    besideNumber: rz.cwrap('rz47_nb_beside_number', 'number', ['string']),
    besideMost: rz.cwrap('rz47_nb_beside_most', 'number', []),
    continueStored: json('rz47_nb_continue'),
    startNew: str('rz47_nb_start_new'),
    save: json('rz47_nb_save'),
    recordLoaded: rz.cwrap('rz47_nb_record_loaded', null, ['string', 'number']),
    pupil: str('rz47_nb_pupil'),
    handIn: json('rz47_nb_hand_in', 'string'),
    handInTexts: json('rz47_nb_hand_in_texts'),
    // A hand-in's bytes go through the module's file system: a file of any
    // size, never through its stack.
    openHandIn(bytes, name) {
      try { rz.FS.mkdir('/consegna'); } catch (e) { /* already there */ }
      rz.FS.writeFile(handInPath, bytes);
      try { return openHandIn(handInPath, name); } finally { rz.FS.unlink(handInPath); }
    },
    handInLines: json('rz47_nb_hand_in_lines', 'number', 'number'),
    FS: rz.FS,
  };
}
