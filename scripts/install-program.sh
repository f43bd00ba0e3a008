#!/usr/bin/env bash
# Puts the built program into its own folder, as the installer does: scripts/install-program.sh
# BUILD_DIR [FOLDER]. The folder is FOLDER, else DQ_PROGRAM_DIR, else ~/Dorvalquintex; it must lie
# outside the build folder, since the program keeps a studio's files (database, backups, weekly
# files, web pages, settings) beside itself. The program and its help are replaced only when the
# build changed them, without disturbing a copy running from the folder; a document template is copied only when
# the folder has none of that name (a studio's own, perhaps edited, is kept). Prints the folder.
set -euo pipefail
build="${1:?usage: install-program.sh BUILD_DIR [FOLDER]}"
folder="${2:-${DQ_PROGRAM_DIR:-${HOME:?HOME is not set}/Dorvalquintex}}"
program="$build/app/Dorvalquintex"
if [ ! -x "$program" ]; then
  echo "install-program.sh: $program has not been built" >&2
  exit 1
fi
mkdir -p "$folder"
build_real=$(cd "$build" && pwd -P)
folder_real=$(cd "$folder" && pwd -P)
case "$folder_real/" in
  "$build_real"/*)
    echo "install-program.sh: the program's folder $folder lies inside the build folder $build;" \
         "a clean build would delete the studio's files there. Choose another (DQ_PROGRAM_DIR)." >&2
    exit 1 ;;
esac
if ! cmp -s "$program" "$folder/Dorvalquintex"; then
  # A new file moved over the old one: a copy running from the folder keeps its own.
  tmp=$(mktemp "$folder/.Dorvalquintex.XXXXXX")
  cp -p "$program" "$tmp"
  chmod 755 "$tmp"
  mv -f "$tmp" "$folder/Dorvalquintex"
fi
# The help is the program's own: replaced whenever the build changed it.
for help in "$build"/app/Dorvalquintex.htm "$build"/app/Dorvalquintex.cnt; do
  [ -e "$help" ] || continue
  cmp -s "$help" "$folder/$(basename "$help")" || cp -p "$help" "$folder/$(basename "$help")"
done
for template in "$build"/app/*.rtf; do
  [ -e "$template" ] || continue
  name=$(basename "$template")
  [ -e "$folder/$name" ] || cp -p "$template" "$folder/$name"
done
echo "$folder"
