#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The system's decimal separator, as number texts from CSV files are read with it.
QChar systemDecimalSeparator();

// Makes a number text readable with the given decimal separator: when the text does
// not hold it, the first "," (or, for a "," separator, the first ".") becomes it.
QString NormalizeDecimalSeparator(const QString &text, QChar decimalSeparator);
QString NormalizeDecimalSeparator(const QString &text);

// Guesses from the byte pairs whether a text file is UTF-8 rather than Windows-1251;
// a missing file, an empty one and pure ASCII answer true.
bool IsUtf8TextFile(const QString &path);

// One CSV line into its fields: double quotes group text (two of them inside quotes
// stand for one), the delimiter outside quotes ends a field, only the last field is
// trimmed and a trailing delimiter adds no empty field.
QStringList SplitCsvLine(const QString &line, QChar delimiter);

// The value in double quotes, inner double quotes doubled: what SplitCsvLine reads
// back as the value itself.
QString quoteCsvField(const QString &value);

// ";" when the line holds one that is not its last character, else "," by the same
// rule, else empty.
QString DetectCsvDelimiter(const QString &line);
