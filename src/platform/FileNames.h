#pragma once

#include <QString>

// Projects copied from Windows keep their file names in any letter case
// ("IMOTI.DBF" for "imoti.dbf"): a fixed name is looked up without regard to case.
// Answers the existing path, or dir/name when no file matches.
QString findFileNoCase(const QString &dir, const QString &name);

// The same for a full path: only the last component is matched without case.
QString findPathNoCase(const QString &path);
