#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts both installed programs. The
# file types are offered with the installed programs, whose desktop entries name them by
# their whole path, the prefix's bin not on PATH. QTAView
# on a fresh project must find its program files and open the project, which stamps the
# access time into project.ini; yrdViewer, as the ".yrd" association starts it, must find
# them too and open the data file it was given. A start that ends at a message does
# neither. Run by whoever may write the prefix (root), it writes nothing there; neither a
# file-size limit nor a signal of a broken lease ends it. Then an ordinary user starts
# QTAView twice and keeps his recent projects in his own configuration folder, made from
# the program folder's defaults, not from another user's settings.
# Usage: check-install.sh <build dir> [cmake]
set -euo pipefail
build=${1:?build dir}
cmake=${2:-cmake}
work=$(mktemp -d)
trap 'kill "$pid" "$viewer" 2>/dev/null || true; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
pid=
viewer=
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log"
for f in bin/QTAView bin/yrdViewer share/qtaview/names.dbf share/qtaview/sort.dbf share/qtaview/settings.ini share/qtaview/help \
         share/applications/qtaview.desktop share/mime/packages/qtaview.xml; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

# The install brought the prefix's MIME database up to date: a "project.qta" is typed as
# a project and QTAView is offered for it, with nothing more to run.
[ -e "$prefix/share/mime/mime.cache" ] || { echo "the install did not update $prefix/share/mime"; exit 1; }
mkdir -p "$work/typed"
printf 'QTA View project\r\n' >"$work/typed/project.qta"
# As the README has the user set up his desktop: the prefix among the data folders, its
# bin not on PATH.
in_prefix() {
  env -i PATH="/usr/bin:/bin" HOME="$work/typed" XDG_DATA_HOME="$work/typed" XDG_DATA_DIRS="$prefix/share:/usr/share" "$@"
}
type=$(in_prefix gio info -a standard::content-type "$work/typed/project.qta" | sed -n 's/^ *standard::content-type: //p')
if [ "$type" != application/x-qtaview-project ]; then
  echo "after the install project.qta is typed as $type, not as a QTA View project"
  exit 1
fi
# Read whole before it is searched: grep -q stops at the first match, and gio, cut off
# while it still writes, would fail the pipe (pipefail) with QTAView offered.
# gio offers only an entry whose program it finds.
for typed in "application/x-qtaview-project qtaview.desktop" "application/x-yrdviewer-compartment yrdviewer.desktop"; do
  read -r mime entry <<<"$typed"
  offered=$(in_prefix gio mime "$mime")
  if ! grep -q "$entry" <<<"$offered"; then
    echo "after the install $entry is not offered for $mime"
    printf '%s\n' "$offered"
    exit 1
  fi
done
# Each entry starts the program installed beside it, by its whole path.
for typed in "qtaview.desktop QTAView" "yrdviewer.desktop yrdViewer"; do
  read -r entry program <<<"$typed"
  exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$entry")
  if [ "$exec_line" != "$prefix/bin/$program %f" ] || [ ! -x "${exec_line% %f}" ]; then
    echo "$entry starts \"$exec_line\", not $prefix/bin/$program"
    exit 1
  fi
done
echo "after the install project.qta is a QTA View project, opened with QTAView"

# A prefix holding a blank and a dollar sign: the Exec of each entry quotes the program
# as the desktop entry format wants (the dollar sign escaped for the quoting, that
# backslash again for the string), and a file manager reading it starts the program.
odd=$work/odd\ prefix\ \$HOME
"$cmake" --install "$build" --prefix "$odd" >"$work/install-odd.log"
for typed in "qtaview.desktop QTAView" "yrdviewer.desktop yrdViewer"; do
  read -r entry program <<<"$typed"
  exec_line=$(sed -n 's/^Exec=//p' "$odd/share/applications/$entry")
  want="\"$work/odd prefix \\\\\$HOME/bin/$program\" %f"
  if [ "$exec_line" != "$want" ]; then
    echo "$entry in a prefix with a blank and \$ starts $exec_line, not $want"
    exit 1
  fi
done
odd_project=$work/odd-project
mkdir -p "$odd_project"
printf '[\xc8\xed\xf4\xee\xf0\xec\xe0\xf6\xe8\xff]\r\n\xe8\xec\xe5=\xcf\xf0\xee\xe1\xe0\r\n' >"$odd_project/project.ini"
: >"$odd_project/project.qta"
env -i PATH="/usr/bin:/bin" HOME="$work" QT_QPA_PLATFORM=offscreen XDG_DATA_DIRS="$odd/share:/usr/share" \
  gio launch "$odd/share/applications/qtaview.desktop" "$odd_project/project.qta" >"$work/odd.log" 2>&1 || true
launched=
for _ in $(seq 1 120); do
  if LC_ALL=C grep -q $'\xe4\xee\xf1\xf2\xfa\xef=' "$odd_project/project.ini"; then
    launched=1
    break
  fi
  sleep 0.5
done
# The file manager's start leaves no process id: the program is found by its file.
for proc in /proc/[0-9]*; do
  [ "$(readlink "$proc/exe" 2>/dev/null)" = "$odd/bin/QTAView" ] && kill "${proc#/proc/}" 2>/dev/null
done
if [ -z "$launched" ]; then
  echo "the desktop entry of a prefix with a blank and \$ did not start QTAView on the project"
  cat "$work/odd.log"
  exit 1
fi
echo "a prefix with a blank and \$ gives desktop entries that start its programs"

project=$work/project
mkdir -p "$project"
# [Информация] with вид=ГСП, име=Проба, година=2026, in Windows-1251.
printf '[\xc8\xed\xf4\xee\xf0\xec\xe0\xf6\xe8\xff]\r\n\xe2\xe8\xe4=\xc3\xd1\xcf\r\n\xe8\xec\xe5=\xcf\xf0\xee\xe1\xe0\r\n\xe3\xee\xe4\xe8\xed\xe0=2026\r\n' \
  >"$project/project.ini"
: >"$project/project.qta"

program_files() { (cd "$prefix/share/qtaview" && find . -type f -exec md5sum {} + | sort); }
installed=$(program_files)

# The access-time key "достъп=" in Windows-1251.
stamp=$'\xe4\xee\xf1\xf2\xfa\xef='

HOME=$work QT_QPA_PLATFORM=offscreen "$prefix/bin/QTAView" "$project/project.qta" \
  >"$work/out.log" 2>&1 &
pid=$!
opened=
started=$SECONDS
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
open_time=$((SECONDS - started))
echo "the installed QTAView started and opened a project"

# Another process opening a file under the writer's lease breaks it with SIGIO; neither
# that nor SIGXFSZ nor SIGPIPE ends the program.
kill -IO "$pid"
kill -XFSZ "$pid"
kill -PIPE "$pid"
sleep 1
if ! kill -0 "$pid" 2>/dev/null; then
  echo "the installed QTAView was ended by SIGIO, SIGXFSZ or SIGPIPE"
  exit 1
fi
echo "the installed QTAView survives SIGIO, SIGXFSZ and SIGPIPE"

# Run by root (or whoever may write the prefix) it keeps its settings, the project just
# opened among them, in the user's own folder: the prefix stays as installed.
roots=$work/.config/QTA\ View/settings.ini
for _ in $(seq 1 40); do
  [ -f "$roots" ] && LC_ALL=C grep -aq "^p1=.*;$project" "$roots" && break
  sleep 0.25
done
if [ "$(program_files)" != "$installed" ]; then
  echo "the installed QTAView wrote into its prefix"
  (cd "$prefix/share/qtaview" && find . -newer "$work/install.log" -type f)
  exit 1
fi
if ! LC_ALL=C grep -aq "^p1=.*;$project" "$roots"; then
  echo "the installed QTAView did not keep its recent list in the user's folder"
  [ -f "$roots" ] && cat -v "$roots"
  exit 1
fi
echo "the installed QTAView run by $(id -un) leaves its prefix as installed"
# His first start found the shipped defaults (no missing-settings box): his file begins
# with them, the project's keys added after.
shipped=$prefix/share/qtaview/settings.ini
if ! cmp -s -n "$(stat -c %s "$shipped")" "$shipped" "$roots"; then
  echo "the new user's settings were not made from the shipped settings.ini"
  cat -v "$roots"
  exit 1
fi
echo "a new user's first start takes the shipped settings.ini"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

# Under a file-size limit no file can grow: the first write of the start (the project's
# access time) fails, which the program says; the limit's signal does not end it. It is
# given thrice the time the start above took to get there.
cp "$project/project.ini" "$work/project.ini.before"
(ulimit -f 0; exec env HOME=$work QT_QPA_PLATFORM=offscreen "$prefix/bin/QTAView" "$project/project.qta") \
  >"$work/limited.log" 2>&1 &
pid=$!
sleep $((3 * (open_time + 1)))
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid" && status=0 || status=$?
  echo "the installed QTAView ended under a file-size limit (status $status)"
  cat "$work/limited.log"
  exit 1
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
if ! cmp -s "$project/project.ini" "$work/project.ini.before"; then
  echo "a write under the file-size limit changed project.ini"
  exit 1
fi
echo "the installed QTAView survives a write past the file-size limit"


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
opened=
for _ in $(seq 1 120); do
  for fd in /proc/"$viewer"/fd/*; do
    if [ "$(readlink "$fd" 2>/dev/null)" = "$data" ]; then
      opened=1
      break 2
    fi
  done
  kill -0 "$viewer" 2>/dev/null || break
  sleep 0.5
done
if [ -z "$opened" ]; then
  echo "the installed yrdViewer did not open the data file"
  cat "$work/viewer.log"
  exit 1
fi
kill "$viewer" 2>/dev/null || true
echo "the installed yrdViewer started and opened a data file"

# A system-wide install as an ordinary user meets it: the program folder, with the
# administrator's "settings.ini", cannot be written. The user's settings go to his own
# configuration folder, copied from those defaults, without a word; the recent list
# made by one start is there at the next. As root (CI) the program runs as "nobody".
kill "$pid" 2>/dev/null || true
wait "$pid" "$viewer" 2>/dev/null || true
as_user=()
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || { echo "setpriv (util-linux) is needed to test as an ordinary user"; exit 1; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
defaults=$prefix/share/qtaview/settings.ini
# [Настройки] клони=1, in Windows-1251.
printf '[\xcd\xe0\xf1\xf2\xf0\xee\xe9\xea\xe8]\r\n\xea\xeb\xee\xed\xe8=1\r\n' >"$defaults"
before=$(program_files)
chmod -R a-w "$prefix/share/qtaview"
chmod 755 "$work"
home=$work/home
mkdir -p "$home" "$work/user/alpha" "$work/user/beta"
for folder in alpha beta; do
  cp "$project/project.ini" "$work/user/$folder/"
  : >"$work/user/$folder/project.qta"
done
[ "$(id -u)" = 0 ] && chown -R 65534:65534 "$home" "$work/user"
mine=$home/.config/QTA\ View/settings.ini

# Starts the installed QTAView as the user on a project and waits until the recent
# list's first entry names it (a box on the way would hold it before that).
start_as_user() {
  env -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen "${as_user[@]}" "$prefix/bin/QTAView" \
    "$1/project.qta" >"$work/user.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 120); do
    if [ -f "$mine" ] && LC_ALL=C grep -aq "^p1=.*;$1" "$mine"; then
      kill "$pid"
      wait "$pid" 2>/dev/null || true
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  echo "the installed QTAView did not keep $1 in the user's recent list"
  cat "$work/user.log"
  [ -f "$mine" ] && cat -v "$mine"
  exit 1
}
start_as_user "$work/user/alpha"
start_as_user "$work/user/beta"
if ! LC_ALL=C grep -aq "^p2=.*;$work/user/alpha" "$mine"; then
  echo "the recent project of the first start was lost at the second"
  cat -v "$mine"
  exit 1
fi
if ! LC_ALL=C grep -aq $'^\xea\xeb\xee\xed\xe8=1' "$mine"; then
  echo "the user's settings were not made from the program folder's"
  cat -v "$mine"
  exit 1
fi
if [ "$(program_files)" != "$before" ]; then
  echo "the program folder changed"
  exit 1
fi
# Nothing of the first user's (the project he opened) reached the other's settings.
if LC_ALL=C grep -aq "$project" "$mine"; then
  echo "the user's settings were copied from another user's"
  cat -v "$mine"
  exit 1
fi
echo "an ordinary user of the installed QTAView keeps his settings in his own folder"
