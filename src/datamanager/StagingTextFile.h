#pragma once

#include "platform/DbfTable.h"

#include <QString>
#include <QStringList>

// The text files of the area and Natura 2000 loads, read whole and decoded as the other
// imports' files are (UTF-8 or Windows-1251): lines end at CR LF, LF or CR, and a line
// break at the end adds no empty line.
struct StagingTextFile {
    QStringList lines;
    // The first character of the last line is a double quote: the file's lines were
    // written quoted as a whole.
    bool quoted = false;

    bool read(const QString &path);
    // In a quoted file a line that begins with a double quote stands for the text up to
    // its closing quote (a doubled quote is one quote; the rest of the line is dropped).
    QString line(int index, bool unquote) const;
};

// Takes the text up to the delimiter from the front of the line and removes it with
// the delimiter; runs of blanks count as one delimiter when the delimiter is a blank.
QString takeField(QString &line, QChar delimiter);

// Deletes the staging table's index file and creates the table anew with the schema,
// open in table; the old table stays until the new one is whole. False (the reason in
// the table's errorString()) when it cannot be written.
bool recreateStagingTable(DbfTable &table, const QString &folder, const QString &fileName, const DbfFieldList &fields);

// The start of a staging load: the table re-created, the file read and the progress
// window started over its lines. Answers the message of a failure, empty on success.
QString beginStagingLoad(DbfTable &table, const QString &folder, const QString &fileName, const DbfFieldList &fields,
                         const QString &path, StagingTextFile &file);

// A decimal number text ("10.3", "-2", "0,7" with the separator given) in tenths,
// rounded half to even, exactly; false for anything else.
bool parseTenths(const QString &text, QChar decimalSeparator, qint64 &tenths);
