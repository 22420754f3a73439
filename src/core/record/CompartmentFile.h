#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QFile>
#include <QString>

// An open compartment data file seen as a typed file of 700-byte records, for the
// routines that read and rewrite single records in place. A file that is only read is
// opened read-only.
class OtdelFile {
public:
    enum class Mode { ReadOnly, ReadWrite };

    // ReadWrite creates a missing file (not its folder).
    bool open(const QString &path, Mode mode);
    void close();
    bool isOpen() const { return file_.isOpen(); }
    bool isWritable() const { return file_.isWritable(); }
    QString path() const { return file_.fileName(); }
    QString errorString() const { return file_.errorString(); }

    // Whole records only: bytes past the last whole record are not counted.
    int recordCount() const;
    bool readRecord(int index, TPodotdelRec &record);
    // index may be recordCount() to append.
    bool writeRecord(int index, const TPodotdelRec &record);

private:
    QFile file_;
};
