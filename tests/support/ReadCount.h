#pragma once

#include <QString>

// While it lives, counts the bytes the process reads with pread(), as the tables read
// their files. Only a test program linked with the read seam (qta_read_seam, which wraps
// the call at link time) can use it.
class ReadCount {
public:
    ReadCount();
    ~ReadCount();
    ReadCount(const ReadCount &) = delete;
    ReadCount &operator=(const ReadCount &) = delete;

    long long bytes() const;
};

// While it lives, pread() of the file at path (the one there when it is made: a file put
// in its place is another) fails with the error, as a disk that cannot read the file's
// blocks fails (EIO). The same link-time seam.
class ReadRefusal {
public:
    ReadRefusal(const QString &path, int error);
    ~ReadRefusal();
    ReadRefusal(const ReadRefusal &) = delete;
    ReadRefusal &operator=(const ReadRefusal &) = delete;

    // How many reads were made to fail.
    int refused() const;
};
