#pragma once

#include <QString>

#include <functional>

struct zip;

// A new ZIP archive written through libzip: entries are collected, then close() writes
// the whole archive to a temporary file beside the target and renames it. An archive
// that fails or is discarded leaves no file behind; an existing file at the path is
// replaced only by a complete archive.
class ZipWriter {
public:
    ZipWriter() = default;
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    bool open(const QString &path);
    bool isOpen() const { return archive_ != nullptr; }
    // Names inside the archive use "/" and are stored as UTF-8. A file is read when
    // the archive is written, not here.
    bool addFile(const QString &diskPath, const QString &name);
    bool addDirectory(const QString &name);
    // Writes the archive; progress runs from 0 to 1 while the entries are written.
    bool close(const std::function<void(double)> &progress = {});
    void discard();

    QString errorString() const { return error_; }

private:
    bool fail();

    zip *archive_ = nullptr;
    QString error_;
};
