#pragma once

#include "platform/DbfTable.h"

#include <QString>
#include <QStringList>

#include <functional>

// The text files of the area and Natura 2000 loads, read as a stream and decoded as the
// other imports' files are (UTF-8 or Windows-1251): lines end at CR LF, LF or CR, and a
// line break at the end adds no empty line. Only one line at a time is held, so a load
// needs no more memory than the rows it keeps.
class StagingTextFile {
public:
    // Reads the file once through: refuses it (refusal says why, naming it) when it is
    // not a regular file, larger than the imports take, or not text; otherwise counts its
    // lines, decides its encoding and whether it is quoted. False when it cannot be used.
    bool open(const QString &path, QString *refusal = nullptr);

    int lineCount() const { return lineCount_; }
    // The first character of the last line is a double quote: the file's lines were
    // written quoted as a whole.
    bool quoted() const { return quoted_; }

    // Reads the lines again, in order, handing each to take with its number (from 1);
    // take answers false to stop. False when the file could not be read again.
    bool forEachLine(const std::function<bool(int number, const QString &line)> &take) const;

    // In a quoted file a line that begins with a double quote stands for the text up to
    // its closing quote (a doubled quote is one quote; the rest of the line is dropped).
    QString unquoted(const QString &line) const;

private:
    QString path_;
    int lineCount_ = 0;
    bool quoted_ = false;
    bool utf8_ = true;
};

// Takes the text up to the delimiter from the front of the line and removes it with
// the delimiter; runs of blanks count as one delimiter when the delimiter is a blank.
QString takeField(QString &line, QChar delimiter);

// A staging load: the file opened, the progress window started over its lines, and the
// table built anew with the schema beside the old one by fill, which appends the rows
// and answers false on a failure. Only a fill that answers true puts the new table in
// the old one's place (and deletes the old index file); table is then open on it.
// Otherwise the old table stays as it was, open as it was, and nothing of the new rows
// can be used. The progress window offers "Прекъсване": a load stopped with it leaves the
// old table as it was, with stopped set and no message. Answers the message of a
// failure, empty on success.
QString runStagingLoad(DbfTable &table, const QString &folder, const QString &fileName, const DbfFieldList &fields,
                       const QString &path, StagingTextFile &file, const std::function<bool(DbfTable &fresh)> &fill,
                       bool *stopped = nullptr);

// A decimal number text ("10.3", "-2", "0,7" with the separator given) in tenths,
// rounded half to even, exactly; false for anything else.
bool parseTenths(const QString &text, QChar decimalSeparator, qint64 &tenths);
