#pragma once

#include <QString>
#include <QtGlobal>

class DbfTable;

// The four numbers of the program's version; the outputs stay untouched when the
// build carries no version.
void GetFileVersion(quint16 &major, quint16 &minor, quint16 &release, quint16 &build);
// "1.2.3.4"; "0.0.0.0" without a version.
QString GetVersionText();

// Cyrillic to Latin for file names: every character that is neither a transliterated
// letter, a Latin letter of the table, a digit nor "-" becomes "_".
QString TransliterateChar(QChar c);
QString TransliterateText(const QString &text);

// ";" when the line holds one, else "," when it holds one, else empty.
QString DetectCsvDelimiter(const QString &line);

// Writes every live row of the table as a ";"-separated line (CR LF ends), optionally
// after a line of "F_" field names and an extra line, replacing the file; then tells
// the user how many rows went where. A value holding ";", a double quote or a line
// break is quoted so that SplitCsvLine reads it back unchanged. A file that cannot
// be written is reported and answers false.
bool ExportTableToCsv(const DbfTable &table, const QString &fileName, const QString &extraLine,
                      bool withHeader);
