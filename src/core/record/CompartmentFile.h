#pragma once

#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentRecord.h"

#include <QString>

// An open compartment data file read as a typed file of 700-byte records, opened
// read-only by the readers' one way (openOtdelFileToRead). Writes replace the whole file
// (writeOtdelFile).
class OtdelFile {
public:
    OtdelFile() = default;
    ~OtdelFile() { close(); }
    OtdelFile(const OtdelFile &) = delete;
    OtdelFile &operator=(const OtdelFile &) = delete;

    // False with the reason in errorString() and its kind in failure(); a missing file
    // is a failure to open here.
    bool open(const QString &path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    QString path() const { return path_; }
    QString errorString() const { return error_; }
    OtdelReadFailure failure() const { return failure_; }

    // Whole records only: bytes past the last whole record are not counted, nor any
    // past the size a data file can have.
    int recordCount() const;
    bool readRecord(int index, TPodotdelRec &record);
    // Another file now stands under the name the open one was opened by (a writer that
    // replaces a file renames a new one over it), or the name is gone: reads through
    // the open file would see the old contents.
    bool replacedUnderItsName() const;

private:
    int fd_ = -1;
    QString path_;
    QString error_;
    OtdelReadFailure failure_ = OtdelReadFailure::None;
};
