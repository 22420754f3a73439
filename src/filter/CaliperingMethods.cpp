/*
 * Reads, for each whole record of a compartment file, only its first 29 bytes. From these it takes
 * two little-endian 16-bit numbers and two method bytes, giving one CaliperingMethods entry per
 * record.
 */
#include "filter/CaliperingMethods.h"

#include "core/record/CompartmentFiles.h"
#include "platform/FileErrors.h"

#include <QtCore/qglobal.h>

#include <cerrno>
#include <unistd.h>

#include <cstring>

namespace {

// The fields read: OTD at 0, POD at 2, KLUP_METOD at 27, KLUP_METOD2 at 28.
constexpr int kHeadSize = 29;

uint16_t u16At(const char *bytes)
{
    // Assembled byte by byte, so the result does not depend on the host's byte order.
    return uint16_t(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8);
}

} // namespace

bool readCaliperingMethods(const QString &path, QList<CaliperingMethods> &methods, QString *error,
                           OtdelReadFailure *failure)
{
    methods.clear();
    OpenedOtdelFile opened = openOtdelFileToRead(path);
    if (failure)
        *failure = opened.missing ? OtdelReadFailure::Open : opened.failure;
    if (opened.fd < 0) {
        if (error)
            *error = opened.missing ? fileErrorReason(ENOENT) : opened.error;
        return false;
    }
    // Bytes after the last whole record are ignored.
    const qint64 count = opened.size / kKlupRecSize;
    char head[kHeadSize];
    for (qint64 offset = 0; offset < count * kKlupRecSize; offset += kKlupRecSize) {
        ssize_t n;
        do {
            n = ::pread(opened.fd, head, kHeadSize, off_t(offset));
        } while (n < 0 && errno == EINTR);
        // A short read ends the loop, but true is still returned with the entries read so far.
        if (n != kHeadSize)
            break;
        methods.append({u16At(head), u16At(head + 2), uint8_t(head[27]), uint8_t(head[28])});
    }
    ::close(opened.fd);
    return true;
}
