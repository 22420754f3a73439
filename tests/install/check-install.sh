#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed QTAView on a
# fresh project: it must find its program files and open the project, which stamps the
# access time into project.ini. A start that ends at a message never stamps it.
# Usage: check-install.sh <build dir> [cmake]
set -euo pipefail
build=${1:?build dir}
cmake=${2:-cmake}
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
pid=
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log"
for f in bin/QTAView bin/yrdViewer share/qtaview/names.dbf share/qtaview/sort.dbf share/qtaview/help \
         share/applications/qtaview.desktop share/mime/packages/qtaview.xml; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

project=$work/project
mkdir -p "$project"
# [Информация] with вид=ГСП, име=Проба, година=2026, in Windows-1251.
printf '[\xc8\xed\xf4\xee\xf0\xec\xe0\xf6\xe8\xff]\r\n\xe2\xe8\xe4=\xc3\xd1\xcf\r\n\xe8\xec\xe5=\xcf\xf0\xee\xe1\xe0\r\n\xe3\xee\xe4\xe8\xed\xe0=2026\r\n' \
  >"$project/project.ini"
: >"$project/project.qta"

# The access-time key "достъп=" in Windows-1251.
stamp=$'\xe4\xee\xf1\xf2\xfa\xef='
HOME=$work QT_QPA_PLATFORM=offscreen "$prefix/bin/QTAView" "$project/project.qta" \
  >"$work/out.log" 2>&1 &
pid=$!
for _ in $(seq 1 120); do
  if LC_ALL=C grep -q "$stamp" "$project/project.ini"; then
    echo "the installed QTAView started and opened a project"
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
echo "the installed QTAView did not open the project"
cat "$work/out.log"
exit 1
