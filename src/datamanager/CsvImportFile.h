#pragma once

#include "core/util/CsvText.h"
#include "core/util/ImportFile.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// A CSV file of one of the data manager's imports, read whole before anything is
// changed: the delimiter of its header line, the column of each name the layout looks
// for (names compared without regard to letter case, header fields untrimmed) and the
// data records, one per line: a double quote never carries a record over a line break.
class CsvImportFile {
public:
    enum class Status { Ok, Missing, CannotOpen, Refused, TooShort, NoDelimiter, Encoding, MissingNames };

    // Quoted: double quotes group a field's text as SplitCsvLine reads it. Lines: double
    // quotes are ordinary characters, but a field that begins with one and has none to
    // close it is what a quoting writer would have run over into the next field.
    enum class Records { Quoted, Lines };

    Status read(const QString &path, const QStringList &names, const QStringList &required,
                Records records = Records::Quoted);

    QChar delimiter() const { return delimiter_; }
    const QStringList &records() const { return records_; }
    // The data record at the index (from 0) is a bad line: a double quote opens a text
    // that does not close by the end of its line.
    bool unclosedQuote(int record) const { return unclosed_.contains(record); }
    // The data records that are not blank: the lines a table loaded from the file could
    // hold at most.
    int dataLineCount() const;
    // The required names without a column, in the layout's order.
    const QStringList &missingNames() const { return missing_; }
    // The field of a split record under the name; empty when the name has no column.
    QString field(const QStringList &fields, const QString &name) const;
    bool hasColumn(const QString &name) const { return columns_.contains(name); }
    // The layout's name whose column is at the position; empty for none.
    QString nameAt(int position) const { return columns_.key(position); }

    // Why the file of the last read cannot be used, in the imports' words; empty for Ok,
    // Missing and TooShort. noDelimiterText ("%1" the path) is the import's own text for
    // a first line without a delimiter.
    QString statusMessage(Status status, const QString &path, const QString &noDelimiterText) const;

private:
    QChar delimiter_;
    QString refusal_;
    QHash<QString, int> columns_;
    QStringList records_;
    QStringList missing_;
    QSet<int> unclosed_;
};

// The lines of a text: a CR LF, LF or CR ends one, whatever quotes they hold; the end of
// the text ends a line that is not empty.
QStringList splitCsvLines(const QString &text);

// The lines of a text file a user hands an import, read whole: UTF-8 (with or without
// a byte-order mark) as files saved on Linux are, else Windows-1251 as the old programs
// wrote them. False when the file cannot be read; with the refusal's text when it is
// refused (see importFileRefusal, importTextRefusal).
bool readCsvTextLines(const QString &path, QStringList &lines, QString *refusal = nullptr);
