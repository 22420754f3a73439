#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// A CSV file of one of the data manager's imports, read whole before anything is
// changed: the delimiter of its header line, the column of each name the layout looks
// for (names compared without regard to letter case, header fields untrimmed) and the
// data records. A record ends at a line break outside double quotes, so quoted texts
// keep their line breaks.
class CsvImportFile {
public:
    enum class Status { Ok, Missing, CannotOpen, Refused, TooShort, NoDelimiter, Encoding, MissingNames };

    // Quoted: a record ends at a line break outside double quotes. Lines: every line is
    // a record and double quotes are ordinary characters.
    enum class Records { Quoted, Lines };

    // quotedWidth: the most characters a quoted text of a Quoted file may run over line
    // breaks before its quote counts as one that does not close (the widest field).
    Status read(const QString &path, const QStringList &names, const QStringList &required,
                Records records = Records::Quoted, int quotedWidth = kDefaultQuotedWidth);
    static constexpr int kDefaultQuotedWidth = 254;

    QChar delimiter() const { return delimiter_; }
    const QStringList &records() const { return records_; }
    // The data record at the index (from 0) is a bad line: a double quote opens a text
    // that does not close within its limits. The record holds that line only.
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

// The message window's line for a bad line of unclosed quotes (row from 1).
QString unclosedQuoteLine(int row, const QString &path);

// The records of a text: a CR LF, LF or CR ends one, outside double quotes when they
// group text. A quoted text that runs over a line break and does not close within
// quotedWidth characters, or before the text ends, does not take the lines after it:
// the line where it opened is a record of its own, listed in unclosed (record indexes),
// and the records go on from the next line.
struct CsvRecords {
    QStringList records;
    QList<int> unclosed;
};
CsvRecords splitCsvRecords(const QString &text, bool quotesGroup = true, int quotedWidth = 254);

// The largest file an import takes: far above any project's lists, far below what would
// hold the program for minutes.
inline constexpr qint64 kMaxImportFileSize = qint64(64) * 1024 * 1024;

// Why a file a user hands an import is refused before it is read, in the imports' words
// and naming the file: it is not a regular file (a FIFO would wait for a writer), or it is
// larger than kMaxImportFileSize. Empty when it may be read (or does not exist).
QString importFileRefusal(const QString &path);
// Why the bytes read are not text (a NUL byte); empty when they are.
QString importTextRefusal(const QString &path, QByteArrayView bytes);

// The records of a text file a user hands an import, read whole: UTF-8 (with or without
// a byte-order mark) as files saved on Linux are, else Windows-1251 as the old programs
// wrote them. False when the file cannot be read; with the refusal's text when it is
// refused (see importFileRefusal, importTextRefusal).
bool readCsvTextRecords(const QString &path, CsvRecords &records, bool quotesGroup = true,
                        QString *refusal = nullptr, int quotedWidth = 254);
