#pragma once

#include <QString>

#include <functional>
#include <memory>

struct zip;
class FileReplacement;

// A new ZIP archive written through libzip: entries are collected, then close() writes
// the whole archive to a temporary file beside the target and puts it in place through
// the checked file replacement. An archive that fails or is discarded leaves no file
// behind; an existing file at the path is replaced only by a complete archive.
class ZipWriter {
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    bool open(const QString &path);
    bool isOpen() const { return archive_ != nullptr; }
    // Names inside the archive use "/" and are stored as UTF-8. A file is read when
    // the archive is written, not here; only a regular file is read, never through a
    // symbolic link.
    bool addFile(const QString &diskPath, const QString &name);
    bool addDirectory(const QString &name);
    // Writes the archive; progress runs from 0 to 1 while the entries are written.
    bool close(const std::function<void(double)> &progress = {});
    void discard();

    // What went wrong, in a sentence that names the file concerned (the archive, or a
    // file that could not be read into it); the system's or libzip's own words stay
    // inside it.
    QString errorString() const { return error_; }

    struct FileSource; // libzip reads an entry's file through it

private:
    bool fail(const QString &file);

    zip *archive_ = nullptr;
    std::unique_ptr<FileReplacement> replacement_;
    QString path_;
    QString failedFile_; // the file an entry could not be read from
    QString error_;
};
