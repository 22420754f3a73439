#pragma once

#include <sys/resource.h>

#include <csignal>

// While it lives, no file of this process can grow past `bytes`: a write beyond fails
// with EFBIG (the signal the kernel would send is ignored), as a write on a full disk
// fails. Files already larger stay readable and can be rewritten within their size.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct rlimit saved_ {};
    struct sigaction savedAction_ {};
};
