// The file menu's apri and salva in the browser. The record commands are
// the desktop's own, in the module: the page only puts the chosen file's
// bytes where the command reads them and hands the written bytes back to
// the pupil, through the File System Access API where the browser has it,
// else as a download of the whole file with the new record.
const FOLDER = '/records';
// A load looks through far less than this; a larger file is read no further.
export const READ_LIMIT = 16 << 20;

const pathFor = (name) => `${FOLDER}/${name.replace(/[/\\]/g, '_') || 'record.txt'}`;
const baseName = (path) => path.slice(path.lastIndexOf('/') + 1);

export function makeRecords({ core, send, tell, chooseRecord, askSaveTarget, loaded }) {
  async function open(file) {
    if (!file) return;
    const path = pathFor(file.name);
    const bytes = new Uint8Array(await file.slice(0, READ_LIMIT).arrayBuffer());
    core.putFile(path, bytes);
    try {
      // A file of one record loads at once; for several, the pupil picks.
      // The notebook learns which record of which file the machine is.
      const took = (reply, number) => { if (reply && !reply.error && !reply.message) loaded?.(file.name, number); };
      const listed = send({ event: 'apri', file: path, list: true });
      if (listed && listed.records) {
        const picked = await chooseRecord(listed.records, file.name);
        if (picked !== null) took(send({ event: 'apri', file: path, record: picked + 1 }), picked + 1);
      } else {
        took(listed, 1);
      }
    } finally {
      core.removeFile(path);
    }
  }

  // Runs the save on `name`, holding `old` (the file's bytes before, or
  // none for a new file); the whole new file's bytes and its name, or null.
  function saveInto(name, old) {
    const chosen = pathFor(name);
    const target = core.savePath(chosen);
    // A new file is made by the save itself, in a folder that must be
    // there: the first save of the page comes before any file was put in it.
    if (old) core.putFile(target, old);
    else {
      core.makeFolderFor(target);
      core.removeFile(target);
    }
    try {
      const reply = send({ event: 'salva', file: chosen });
      if (!reply || !reply.notice) return null;
      return { bytes: core.getFile(target), name: baseName(target), notice: reply.notice };
    } finally {
      core.removeFile(target);
    }
  }

  async function save() {
    if (window.showSaveFilePicker) {
      let handle;
      try {
        handle = await window.showSaveFilePicker({
          suggestedName: 'esperimenti.txt',
          types: [{ description: 'Documenti(*.txt)', accept: { 'text/plain': ['.txt'] } }],
        });
      } catch (e) {
        return; // the pupil closed the dialog
      }
      const file = await handle.getFile();
      const old = file.size ? new Uint8Array(await file.arrayBuffer()) : null;
      const saved = saveInto(handle.name, old);
      if (!saved) return;
      try {
        const writable = await handle.createWritable();
        await writable.write(saved.bytes);
        await writable.close();
      } catch (e) {
        tell('Non è stato possibile salvare nel file scelto. Controlla di poter scrivere nella cartella ' +
          'e che il disco non sia pieno. Il file non è stato modificato.');
        return;
      }
      tell(null, saved.notice);
      return;
    }
    const target = await askSaveTarget();
    if (!target) return;
    const old = target.file ? new Uint8Array(await target.file.arrayBuffer()) : null;
    const saved = saveInto(target.file ? target.file.name : target.name, old);
    if (!saved) return;
    const url = URL.createObjectURL(new Blob([saved.bytes], { type: 'text/plain' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = saved.name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    tell(null, `${saved.notice} Il file ${saved.name} è stato scaricato.`);
  }

  return { open, save };
}
