#!/usr/bin/env bash
# A class file as a school shares it: the teacher's record file in a class
# folder, pupils of the class saving into it as users of their own, through
# the real rz47-drive. Every save must keep the file's owner, group, mode,
# ACL, extended attributes, inode and links; a file the pupil may not write
# is refused with its own message; every save the file system allows as an
# append goes through. Needs root, to act as the teacher and the pupils; a
# row whose tool or file system feature is missing is skipped with a word.
#   record_rights.sh DRIVE RECORD_STRESS
set -uo pipefail
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to act as the teacher and the pupils"; exit 77; }
command -v setpriv >/dev/null || { echo "skipped: setpriv (util-linux) is missing"; exit 77; }

teacher=4701 pupil=4702 classmate=4703 stranger=4704 class=4710
work=$(mktemp -d)
mounts=()
cleanup() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  chattr -R -a "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
# The programs where every user may run them.
mkdir "$work/bin" && cp "$1" "$work/bin/rz47-drive" && cp "$2" "$work/bin/record_stress" || exit 1
chmod 755 "$work/bin" "$work/bin/"*

failed=0
ok() { echo "ok    $1"; }
fail() { echo "FAIL  $1: $2"; failed=1; }
skip() { echo "skip  $1: $2"; }

# as USER FILE: the reply to a save of the worked example into FILE, made by
# USER of the class.
as() {
  local user=$1 file=$2
  printf '%s\n' \
    '{"state":{"level":"livello3","gear":"blu","row2":2,"col2":1,"row1":3,"col1":4,"mechanism":7,"paramTable":[[11,12,13,14],[9,22,23,24],[31,32,33,5],[41,42,43,44]]}}' \
    "{\"event\":\"salva\",\"file\":\"$file\"}" |
    setpriv --reuid="$user" --regid="$user" --groups="$class" -- "$work/bin/rz47-drive" | tail -n 1
}
saved_as() { case "$1" in *"è il record numero $2."*) return 0 ;; esac; return 1; }
told() { case "$1" in *"\"message\":\"$2"*) return 0 ;; esac; return 1; }
line='"livello3*blu*2*1*3*4*7*5*9"'

# Everything of a file that a save must keep, and the folder's names.
facts() {
  stat -c '%u %g %a %i %h' "$1"
  if command -v getfacl >/dev/null; then getfacl -n --absolute-names "$1" 2>/dev/null; fi
  if command -v getfattr >/dev/null; then getfattr -d --absolute-names "$1" 2>/dev/null; fi
  ls -A "$(dirname "$1")"
}
records() { printf '%s\r\n' "$@"; }

# --- The teacher's file, 0660 of the class, in her folder 0775 of the class;
# an ACL lets one more user write, an attribute marks it, a hard link names
# it twice. Two pupils save in turn; the teacher still reads her file.
row="teacher's 0660 file of the class, with ACL, attribute and a hard link"
d=$work/classe && mkdir "$d" && chown $teacher:$class "$d" && chmod 2775 "$d"
f=$d/esperimenti.txt
records "$line" >"$f" && chown $teacher:$class "$f" && chmod 0660 "$f"
ln "$f" "$d/copia-della-maestra.txt"
extras=()
if command -v setfacl >/dev/null && setfacl -m u:$stranger:rw "$f" 2>/dev/null; then extras+=(ACL); else skip "$row" "no ACL (acl's setfacl missing or not supported here)"; fi
if command -v setfattr >/dev/null && setfattr -n user.classe -v 3A "$f" 2>/dev/null; then extras+=(xattr); else skip "$row" "no extended attribute (attr's setfattr missing or not supported here)"; fi
before=$(facts "$f")
r1=$(as $pupil "$f")
r2=$(as $classmate "$f")
after=$(facts "$f")
if ! saved_as "$r1" 2 || ! saved_as "$r2" 3; then fail "$row" "saves: $r1 / $r2"
elif [ "$before" != "$after" ]; then fail "$row" "the file changed: $(diff <(echo "$before") <(echo "$after") | tr '\n' ' ')"
elif ! cmp -s "$f" <(records "$line" "$line" "$line") || ! cmp -s "$f" "$d/copia-della-maestra.txt"; then fail "$row" "content"
elif ! setpriv --reuid=$teacher --regid=$teacher --groups=$class -- cat "$f" >/dev/null; then fail "$row" "the teacher cannot read it"
else ok "$row (owner, group, mode, inode, links${extras[*]:+, ${extras[*]}} kept)"; fi

# --- Refused, each with its own message, nothing changed.
row="the teacher's read-only 0444 file in a folder the pupils may write"
f=$d/sola-lettura.txt && records "$line" >"$f" && chown $teacher:$class "$f" && chmod 0444 "$f"
before=$(facts "$f"); r=$(as $pupil "$f")
if told "$r" "Non è stato possibile salvare: non hai il permesso di scrivere nel file scelto" && [ "$before" = "$(facts "$f")" ]; then ok "$row: refused"; else fail "$row" "$r"; fi

row="a file the pupil may write but not read"
f=$d/cassetta.txt && records "$line" >"$f" && chown $teacher:$teacher "$f" && chmod 0622 "$f"
before=$(facts "$f"); r=$(as $pupil "$f")
if told "$r" "Non è stato possibile salvare: non hai il permesso di leggere il file scelto" && [ "$before" = "$(facts "$f")" ]; then ok "$row: refused"; else fail "$row" "$r"; fi

row="a new file in a folder the pupil may not write"
p=$work/della-maestra && mkdir "$p" && chown $teacher:$teacher "$p" && chmod 0755 "$p"
r=$(as $pupil "$p/nuovo")
if told "$r" "Non è stato possibile salvare: nella cartella scelta non hai il permesso di creare file" && [ -z "$(ls -A "$p")" ]; then ok "$row: refused"; else fail "$row" "$r"; fi

# --- Saved wherever appending works.
row="a writable file in a read-only folder"
p=$work/sola-lettura && mkdir "$p" && f=$p/classe.txt && records "$line" >"$f" && chmod 0666 "$f" &&
  chown $teacher:$teacher "$p" && chmod 0555 "$p"
r=$(as $pupil "$f")
if saved_as "$r" 2 && [ "$(ls -A "$p")" = classe.txt ]; then ok "$row: saved"; else fail "$row" "$r"; fi

row="another user's 0666 file in a sticky folder (protected_regular=$(cat /proc/sys/fs/protected_regular 2>/dev/null))"
p=$work/comune && mkdir "$p" && chmod 1777 "$p" && f=$p/classe.txt && records "$line" >"$f" && chown $stranger:$stranger "$f" && chmod 0666 "$f"
before=$(stat -c '%u %g %a %i' "$f"); r=$(as $pupil "$f")
if saved_as "$r" 2 && [ "$before" = "$(stat -c '%u %g %a %i' "$f")" ]; then ok "$row: saved"; else fail "$row" "$r"; fi

row="an append-only file (chattr +a)"
f=$d/solo-aggiunte.txt && records "$line" >"$f" && chown $teacher:$class "$f" && chmod 0660 "$f"
if command -v chattr >/dev/null && chattr +a "$f" 2>/dev/null; then
  r=$(as $pupil "$f"); chattr -a "$f"
  if saved_as "$r" 2 && cmp -s "$f" <(records "$line" "$line"); then ok "$row: saved"; else fail "$row" "$r"; fi
else skip "$row" "chattr +a is not supported here"; fi

for length in 239 255; do
  row="a name of $length bytes"
  name=$(printf 'n%.0s' $(seq $((length - 4)))).txt
  r=$(as $pupil "$d/$name"); r2=$(as $pupil "$d/$name")
  if saved_as "$r" 1 && saved_as "$r2" 2; then ok "$row: saved twice"; else fail "$row" "$r / $r2"; fi
done

row="a file over 16 MiB"
f=$d/grande.txt
gear=$(printf 'grigio scuro%.0s' $(seq 330))
for i in $(seq 4400); do printf '"livello1*%s*1*1*1*1*1*%d*1"\r\n' "$gear" "$i"; done >"$f"
chown $teacher:$class "$f" && chmod 0660 "$f"
size=$(stat -c %s "$f"); r=$(as $pupil "$f")
if [ "$size" -gt $((16 << 20)) ] && saved_as "$r" 4401; then ok "$row ($size B): saved"; else fail "$row" "$size B: $r"; fi

# --- A small disk of its own: a file larger than the room left, then no room.
row="less free room than the file's size"
small=$work/piccolo && mkdir "$small"
if mount -t tmpfs -o size=8m,mode=0777 tmpfs "$small" 2>/dev/null; then
  mounts+=("$small")
  f=$small/classe.txt
  # A long note, then one record; after the save the file ends on a page
  # boundary, so that the next save needs a page the full disk lacks.
  head -c $(((5 << 20) - 2 - 2 * ${#line} - 4)) /dev/zero | tr '\0' 'x' >"$f" && printf '\r\n' >>"$f" &&
    records "$line" >>"$f" && chmod 0666 "$f"
  free=$(df -B1 --output=avail "$small" | tail -n 1)
  r=$(as $pupil "$f")
  if [ "$free" -lt "$(stat -c %s "$f")" ] && saved_as "$r" 2; then ok "$row ($free B free): saved"; else fail "$row" "$free B free: $r"; fi
  row="a full disk"
  head -c $((8 << 20)) /dev/zero >"$small/riempitivo" 2>/dev/null
  before=$(facts "$f"); r=$(as $pupil "$f")
  if told "$r" "Non è stato possibile salvare: il disco è pieno" && [ "$before" = "$(facts "$f")" ]; then ok "$row: refused"; else fail "$row" "$r"; fi
else skip "$row" "no tmpfs could be mounted"; fi

# --- Two savers, one through the real path and one through a bind mount:
# the lock is the file's, whatever path reached it.
row="two savers through the real path and a bind mount"
bound=$work/ponte && mkdir "$bound"
if mount --bind "$d" "$bound" 2>/dev/null; then
  mounts+=("$bound")
  out=$("$work/bin/record_stress" concurrent 2 300 "$d" "$bound")
  if [ $? -eq 0 ]; then ok "$row: $out"; else fail "$row" "$out"; fi
else skip "$row" "mount --bind is not allowed here"; fi

exit $failed
