#include "platform/ZipArchive.h"

#include <QFile>

#include <zip.h>

namespace {

void reportProgress(zip_t *, double done, void *state)
{
    (*static_cast<const std::function<void(double)> *>(state))(done);
}

} // namespace

ZipWriter::~ZipWriter()
{
    discard();
}

bool ZipWriter::open(const QString &path)
{
    discard();
    int code = 0;
    archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive_)
        return true;
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    error_ = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return false;
}

bool ZipWriter::fail()
{
    error_ = QString::fromLocal8Bit(zip_strerror(archive_));
    return false;
}

bool ZipWriter::addFile(const QString &diskPath, const QString &name)
{
    if (!archive_)
        return false;
    zip_source_t *source = zip_source_file(archive_, QFile::encodeName(diskPath).constData(), 0, -1);
    if (!source)
        return fail();
    if (zip_file_add(archive_, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        return fail();
    }
    return true;
}

bool ZipWriter::addDirectory(const QString &name)
{
    if (!archive_)
        return false;
    return zip_dir_add(archive_, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) >= 0 || fail();
}

bool ZipWriter::close(const std::function<void(double)> &progress)
{
    if (!archive_)
        return false;
    if (progress)
        zip_register_progress_callback_with_state(archive_, 0.01, reportProgress, nullptr,
                                                  const_cast<std::function<void(double)> *>(&progress));
    if (zip_close(archive_) == 0) {
        archive_ = nullptr;
        return true;
    }
    // A failed close keeps the archive open and has removed its temporary file.
    fail();
    discard();
    return false;
}

void ZipWriter::discard()
{
    if (archive_) {
        zip_discard(archive_);
        archive_ = nullptr;
    }
}
