#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts both installed programs. QTAView
# on a fresh project must find its program files and open the project, which stamps the
# access time into project.ini; yrdViewer, as the ".yrd" association starts it, must find
# them too and open the data file it was given. A start that ends at a message does
# neither.
# Usage: check-install.sh <build dir> [cmake]
set -euo pipefail
build=${1:?build dir}
cmake=${2:-cmake}
work=$(mktemp -d)
trap 'kill "$pid" "$viewer" 2>/dev/null || true; rm -rf "$work"' EXIT
pid=
viewer=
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
opened=
for _ in $(seq 1 120); do
  if LC_ALL=C grep -q "$stamp" "$project/project.ini"; then
    opened=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
if [ -z "$opened" ]; then
  echo "the installed QTAView did not open the project"
  cat "$work/out.log"
  exit 1
fi
echo "the installed QTAView started and opened a project"

# Without an argument the viewer loads its nomenclatures and ends at once, silently; a
# missing "names.dbf" would hold it at a message box instead.
if ! HOME=$work QT_QPA_PLATFORM=offscreen timeout 60 "$prefix/bin/yrdViewer" >"$work/viewer.log" 2>&1; then
  echo "the installed yrdViewer did not start"
  cat "$work/viewer.log"
  exit 1
fi

# Given a data file (one blank record) it keeps that file open while it shows it.
data=$project/0/1.yrd
mkdir -p "$project/0"
head -c 700 /dev/zero >"$data"
HOME=$work QT_QPA_PLATFORM=offscreen "$prefix/bin/yrdViewer" "$data" >"$work/viewer.log" 2>&1 &
viewer=$!
for _ in $(seq 1 120); do
  for fd in /proc/"$viewer"/fd/*; do
    if [ "$(readlink "$fd" 2>/dev/null)" = "$data" ]; then
      echo "the installed yrdViewer started and opened a data file"
      exit 0
    fi
  done
  kill -0 "$viewer" 2>/dev/null || break
  sleep 0.5
done
echo "the installed yrdViewer did not open the data file"
cat "$work/viewer.log"
exit 1
