#pragma once

#include <QString>
#include <QtGlobal>

// The four numbers of the program's version; the outputs stay untouched when the
// build carries no version.
void GetFileVersion(quint16 &major, quint16 &minor, quint16 &release, quint16 &build);
// "1.2.3.4"; "0.0.0.0" without a version.
QString GetVersionText();
