#pragma once

#include <QHash>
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

    Status read(const QString &path, const QStringList &names, const QStringList &required,
                Records records = Records::Quoted);

    QChar delimiter() const { return delimiter_; }
    const QStringList &records() const { return records_; }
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
};

// The records of a text: a CR LF, LF or CR ends one, outside double quotes when they
// group text.
QStringList splitCsvRecords(const QString &text, bool quotesGroup = true);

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
bool readCsvTextRecords(const QString &path, QStringList &records, bool quotesGroup = true,
                        QString *refusal = nullptr);
