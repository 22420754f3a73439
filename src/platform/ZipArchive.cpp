/*
 * Writes a ZIP archive through libzip into a FileReplacement's temporary file. Calls go open, then
 * addFile or addDirectory, then close or discard; the destructor discards. addFile only queues a
 * FileSource, whose callback opens and reads the file while zip_close writes the archive. A read
 * failure records the file's name in failedFile_, so close can name it in error_. Only a
 * successful close commits the replacement.
 */
#include "platform/ZipArchive.h"

#include "platform/FileErrors.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zip.h>

namespace {

// state is the std::function passed to close, which outlives the zip_close call it is used in.
void reportProgress(zip_t *, double done, void *state)
{
    (*static_cast<const std::function<void(double)> *>(state))(done);
}

// libzip's reason: the system's words where the error came from the system, else
// libzip's own.
QString zipReason(const zip_error_t *error)
{
    // A nonzero system code gets the system's wording; otherwise libzip's own text is used.
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
        return fileErrorReason(zip_error_code_system(error));
    return QString::fromLocal8Bit(zip_error_strerror(const_cast<zip_error_t *>(error)));
}

} // namespace

// An entry's file, opened only when libzip writes the entry: without following a
// link and without waiting on a FIFO that took its place, and only when regular.
struct ZipWriter::FileSource {
    // owner is the writer whose failedFile_ a read failure sets.
    ZipWriter *owner = nullptr;
    QByteArray path;
    int fd = -1;
    time_t mtime = 0;
    // error is handed back to libzip on ZIP_SOURCE_ERROR.
    zip_error_t error;

    // Returns -1 so a callback branch can return its result directly.
    zip_int64_t failWith(int zipCode, int systemCode)
    {
        zip_error_set(&error, zipCode, systemCode);
        owner->failedFile_ = QFile::decodeName(path);
        return -1;
    }

    static zip_int64_t callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto *self = static_cast<FileSource *>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN: {
            // O_NOFOLLOW refuses a link, and O_NONBLOCK keeps a FIFO from blocking the open. The
            // file may have changed since addFile's lstat, so the opened fd is checked again.
            self->fd = ::open(self->path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (self->fd < 0)
                return self->failWith(ZIP_ER_OPEN, errno);
            struct stat st {};
            if (::fstat(self->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(self->fd);
                self->fd = -1;
                return self->failWith(ZIP_ER_OPEN, EINVAL);
            }
            return 0;
        }
        case ZIP_SOURCE_READ: {
            ssize_t n;
            do {
                // Retries a read cut short by a signal; 0 means the end of the file.
                n = ::read(self->fd, data, size_t(length));
            } while (n < 0 && errno == EINTR);
            return n < 0 ? self->failWith(ZIP_ER_READ, errno) : zip_int64_t(n);
        }
        case ZIP_SOURCE_CLOSE:
            if (self->fd >= 0)
                ::close(self->fd);
            self->fd = -1;
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            // Only the modification time is given: the one lstat saw in addFile.
            st->mtime = self->mtime;
            st->valid |= ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, length);
        case ZIP_SOURCE_FREE:
            if (self->fd >= 0)
                ::close(self->fd);
            zip_error_fini(&self->error);
            // From zip_source_function on, the source owns this state and frees it here.
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // The list of commands ends with -1.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, zip_source_cmd_t(-1));
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

ZipWriter::ZipWriter() = default;

ZipWriter::~ZipWriter()
{
    discard();
}

bool ZipWriter::open(const QString &path)
{
    // Any archive still open is dropped first, so open can be called again.
    discard();
    path_ = path;
    failedFile_.clear();
    error_.clear();
    replacement_ = std::make_unique<FileReplacement>(path);
    if (!replacement_->begin()) {
        error_ = fileWriteFailureText(path, replacement_->errorString());
        replacement_.reset();
        return false;
    }
    int code = 0;
    // ZIP_TRUNCATE makes libzip ignore whatever the temporary already holds.
    archive_ = zip_open(QFile::encodeName(replacement_->temporaryPath()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive_)
        return true;
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    error_ = fileWriteFailureText(path, zipReason(&error));
    zip_error_fini(&error);
    replacement_.reset();
    return false;
}

bool ZipWriter::fail(const QString &file)
{
    const QString reason = zipReason(zip_get_error(archive_));
    // An empty file names the archive itself; otherwise the message names the file that could not
    // be archived. The result is always false.
    error_ = file.isEmpty() ? fileWriteFailureText(path_, reason)
                            : QStringLiteral("Файл %1 не може да бъде архивиран (%2)").arg(QDir::toNativeSeparators(file), reason);
    return false;
}

bool ZipWriter::addFile(const QString &diskPath, const QString &name)
{
    if (!archive_)
        return false;
    struct stat st {};
    const QByteArray native = QFile::encodeName(diskPath);
    // A link or a non-regular file is refused here, with its own message.
    if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = QStringLiteral("Файл %1 не може да бъде архивиран (не е обикновен файл)").arg(QDir::toNativeSeparators(diskPath));
        return false;
    }
    auto *state = new FileSource;
    state->owner = this;
    state->path = native;
    state->mtime = st.st_mtime;
    zip_error_init(&state->error);
    zip_source_t *source = zip_source_function(archive_, &FileSource::callback, state);
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
        return fail(diskPath);
    }
    // ZIP_FL_OVERWRITE makes a repeated name replace the earlier entry.
    if (zip_file_add(archive_, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        // Freeing the source runs ZIP_SOURCE_FREE, which deletes the state.
        zip_source_free(source);
        return fail(diskPath);
    }
    return true;
}

bool ZipWriter::addDirectory(const QString &name)
{
    if (!archive_)
        return false;
    return zip_dir_add(archive_, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) >= 0 || fail(QString());
}

bool ZipWriter::close(const std::function<void(double)> &progress)
{
    if (!archive_)
        return false;
    if (progress)
        zip_register_progress_callback_with_state(archive_, 0.01, reportProgress, nullptr,
                                                  const_cast<std::function<void(double)> *>(&progress));
    // Only a read during this zip_close can set failedFile_, so any earlier name is cleared.
    failedFile_.clear();
    if (zip_get_num_entries(archive_, 0) == 0) {
        // libzip removes an archive without entries; an empty archive is its end
        // record alone.
        zip_discard(archive_);
        archive_ = nullptr;
        // The 4-byte signature followed by 18 zero bytes makes 22 bytes.
        const bool committed = replacement_->write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'))
                               && replacement_->commit();
        if (!committed)
            error_ = fileWriteFailureText(path_, replacement_->errorString());
        replacement_.reset();
        return committed;
    }
    if (zip_close(archive_) != 0) {
        // A failed close keeps the archive open and has removed its own temporary.
        fail(failedFile_);
        discard();
        return false;
    }
    // zip_close has freed the archive on success.
    archive_ = nullptr;
    const bool committed = replacement_->commit();
    if (!committed)
        error_ = fileWriteFailureText(path_, replacement_->errorString());
    replacement_.reset();
    return committed;
}

void ZipWriter::discard()
{
    if (archive_) {
        zip_discard(archive_);
        archive_ = nullptr;
    }
    // Resetting without a commit leaves the target path as it was.
    replacement_.reset();
}
