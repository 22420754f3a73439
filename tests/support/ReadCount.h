#pragma once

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
