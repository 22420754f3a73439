#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QFile>
#include <QString>

// An open compartment data file read as a typed file of 700-byte records, opened
// read-only. Writes replace the whole file (writeOtdelFile).
class OtdelFile {
public:
    bool open(const QString &path);
    void close();
    bool isOpen() const { return file_.isOpen(); }
    QString path() const { return file_.fileName(); }
    QString errorString() const { return file_.errorString(); }

    // Whole records only: bytes past the last whole record are not counted.
    int recordCount() const;
    bool readRecord(int index, TPodotdelRec &record);

private:
    QFile file_;
};
