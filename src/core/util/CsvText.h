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

// One CSV line into its fields: double quotes group text in a field that begins with one
// (two of them inside quotes stand for one) and are ordinary characters inside any other
// field, the delimiter outside quotes ends a field, only the last field is trimmed and a
// trailing delimiter adds no empty field. unclosed tells whether a quote was still open
// at the end of the line: a line never runs on into the next one.
QStringList SplitCsvLine(const QString &line, QChar delimiter, bool *unclosed = nullptr);

// The message window's line for a bad line of unclosed quotes (row from 1).
QString unclosedQuoteLine(int row, const QString &path);

// A text taken from a line of a file as a message quotes it: cut to
// kQuotedLineTextLength characters and marked with "…" where it was cut, so that a line
// of megabytes (a file without line breaks, a binary file) leaves the message readable.
inline constexpr int kQuotedLineTextLength = 60;
QString quotedLineText(const QString &text);

// The value in double quotes, inner double quotes doubled: what SplitCsvLine reads
// back as the value itself.
QString quoteCsvField(const QString &value);

// ";" when the line holds one that is not its last character, else "," by the same
// rule, else empty.
QString DetectCsvDelimiter(const QString &line);
