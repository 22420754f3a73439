#!/usr/bin/env bash
# The shared MIME database, built from QTAView's definition into a private folder, types
# the demo's "project.qta" as a project, so that a file manager opens it with QTAView:
# by its name, and by its signature when the name says nothing.
# Usage: check-mime-type.sh <qta-demo> <qtaview-mime.xml>
set -euo pipefail
demo=${1:?qta-demo}
definition=${2:?mime definition}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/share/mime/packages" "$work/home"
cp "$definition" "$work/share/mime/packages/qtaview.xml"
XDG_DATA_DIRS="$work/share:/usr/share" update-mime-database "$work/share/mime"
"$demo" --out "$work/demo" >"$work/demo.log" 2>&1 || { cat "$work/demo.log"; exit 1; }
cp "$work/demo/project.qta" "$work/copied-project"

# The type GIO gives a file with only the private database beside the system's.
type_of() {
  env -i PATH="$PATH" HOME="$work/home" XDG_DATA_HOME="$work/home" XDG_DATA_DIRS="$work/share:/usr/share" \
    gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}
failed=0
for file in "$work/demo/project.qta" "$work/copied-project"; do
  type=$(type_of "$file")
  if [ "$type" != application/x-qtaview-project ]; then
    echo "$(basename "$file") is typed as $type, not as a QTA View project"
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "the demo's project.qta is typed as a QTA View project"
