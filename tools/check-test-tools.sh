#!/usr/bin/env bash
# Run before the tests: every outside program, font and file the tests use must be
# there. A missing one is named with the Debian package that brings it, and that
# package must be listed in tools/packages.txt, so a fresh machine installs it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

# kind  what  package  used for
checks=(
  "program unrtf unrtf the RTF export read back as text"
  "program pdftotext poppler-utils the PDF export read back as text"
  "program wmf2svg libwmf-bin the WMF export read back"
  "file /usr/share/fonts/type1/urw-base35 fonts-urw-base35 the fonts wmf2svg draws text with (formerly gsfonts)"
  "file /usr/share/fonts/truetype/liberation2 fonts-liberation2 the form and page fonts"
  "file /usr/share/fonts/truetype/dejavu fonts-dejavu-core the fall-back font"
  "file /usr/share/qt6/translations/qtbase_bg.qm qt6-translations-l10n Qt's own dialogs in Bulgarian"
  "program cmake cmake the install test"
  "file /usr/lib/python3/dist-packages/xlrd python3-xlrd the XLS exports read back by an independent reader"
  "file /usr/sbin/cupsd cups-daemon the print server the print tests start"
  "file /usr/sbin/lpadmin cups-client the print tests' queues"
  "file /usr/sbin/cupsreject cups-client a print test's queue that refuses jobs"
  "program update-mime-database shared-mime-info the MIME test's private database"
  "program gio libglib2.0-bin the MIME test's look-up of a file's type"
  "program update-desktop-database desktop-file-utils the install's desktop-entry cache"
  "program xvfb-run xvfb the placement tests' X server"
  "program openbox openbox the placement tests' window manager"
  "file /usr/sbin/mkfs.ext2 e2fsprogs the table tests' file system with one-second times"
)

listed=$(grep -vE '^\s*(#|$)' "$here/packages.txt")
failed=0
for line in "${checks[@]}"; do
  read -r kind what package purpose <<<"$line"
  if ! grep -qx "$package" <<<"$listed"; then
    echo "tools/packages.txt does not list $package ($purpose)" >&2
    failed=1
  fi
  if [ "$kind" = program ]; then
    command -v "$what" >/dev/null && continue
    echo "missing program $what ($purpose): install the Debian package $package" >&2
  else
    [ -e "$what" ] && continue
    echo "missing $what ($purpose): install the Debian package $package" >&2
  fi
  failed=1
done
[ "$failed" -eq 0 ] || exit 1
echo "every outside program and font the tests use is installed"
