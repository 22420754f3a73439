#pragma once

#include <QString>
#include <QStringList>

// The question before files the user names are replaced, asked by every save dialog and
// the file printer: true when none of them exists or the user answered "Да". It names
// the existing ones with their whole path.
// A name that is no file (a folder) is refused at once, unasked, with its reason: false.
bool mayReplaceFiles(const QStringList &files, const QString &caption);
