#pragma once

// Another program's write landing at a precise moment of a table's read: while it lives,
// actions run right before and right after each read the process makes of one file with
// pread(), as the tables read their files. The file is the one at path when the object is
// made (a write in place keeps it; a file renamed over it is another). The actions run
// with the seam off, so that what they read themselves passes untouched. Only a test
// program linked with the read seam (qta_read_seam, which wraps the call at link time)
// can use it.

#include <QString>
#include <QtGlobal>

#include <functional>

#include <sys/types.h>

class DuringRead {
public:
    struct Read {
        qint64 offset = 0;
        qint64 length = 0; // as asked for
        int number = 0;    // the how-many-th read of the file since the object was made, from 1
    };
    using Action = std::function<void(const Read &read)>;

    DuringRead(const QString &path, Action before, Action after = {});
    ~DuringRead();
    DuringRead(const DuringRead &) = delete;
    DuringRead &operator=(const DuringRead &) = delete;

    // How many reads of the file there were.
    int reads() const { return reads_; }

    // The wrapped pread() around each read.
    static void aboutToRead(int fd, size_t count, off_t offset);
    static void hasRead(int fd, size_t count, off_t offset);

private:
    bool isTheFile(int fd) const;

    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool found_ = false;
    Action before_;
    Action after_;
    int reads_ = 0;
    bool acting_ = false;
};
