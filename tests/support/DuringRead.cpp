/*
 * The most recently constructed DuringRead is the active one, through a file-scope pointer. The
 * static hooks around the wrapped pread() match a descriptor to its file by the device and inode
 * recorded at construction. They then run the actions with acting_ set, so the actions' own reads
 * pass through untouched.
 */
#include "support/DuringRead.h"

#include <QFile>

#include <sys/stat.h>

#include <utility>

namespace {

DuringRead *active = nullptr;

} // namespace

DuringRead::DuringRead(const QString &path, Action before, Action after)
    : before_(std::move(before)), after_(std::move(after))
{
    struct stat st {};
    found_ = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    active = this;
}

DuringRead::~DuringRead()
{
    if (active == this)
        active = nullptr;
}

bool DuringRead::isTheFile(int fd) const
{
    struct stat st {};
    return found_ && ::fstat(fd, &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

void DuringRead::aboutToRead(int fd, size_t count, off_t offset)
{
    DuringRead *seam = active;
    if (!seam || seam->acting_ || !seam->isTheFile(fd))
        return;
    const Read read{qint64(offset), qint64(count), ++seam->reads_};
    if (seam->before_) {
        seam->acting_ = true;
        seam->before_(read);
        seam->acting_ = false;
    }
}

void DuringRead::hasRead(int fd, size_t count, off_t offset)
{
    DuringRead *seam = active;
    if (!seam || seam->acting_ || !seam->after_ || !seam->isTheFile(fd))
        return;
    // Reuses the number aboutToRead counted, so both actions of one read see the same number.
    const Read read{qint64(offset), qint64(count), seam->reads_};
    seam->acting_ = true;
    seam->after_(read);
    seam->acting_ = false;
}
