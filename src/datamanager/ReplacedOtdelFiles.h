#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// The files a transfer of compartments replaces, kept under a second name beside them
// ("~replaced_<name>") until the whole transfer is done, so that a transfer that fails
// part-way puts every file back as it was: a replaced file returns whole (its bytes,
// owner and mode), a file the transfer created is removed. A file already kept by an
// interrupted transfer keeps that older copy.
class ReplacedOtdelFiles {
public:
    ReplacedOtdelFiles() = default;
    ~ReplacedOtdelFiles(); // discards what is kept
    ReplacedOtdelFiles(const ReplacedOtdelFiles &) = delete;
    ReplacedOtdelFiles &operator=(const ReplacedOtdelFiles &) = delete;

    // Keeps the file at path before it is written over; false with the message when it
    // could not be kept (and then it must not be written).
    bool keep(const QString &path, QString *message);
    // Puts back every file kept; the lines name those that could not be put back.
    QStringList restore();
    // The transfer is done: the kept copies are removed.
    void discard();

private:
    struct Kept {
        QString path;   // the file itself, symbolic links resolved
        QString backup; // empty when there was no file
        dev_t device = 0;
        ino_t inode = 0;
    };
    QList<Kept> kept_;
};
