#include "filter/CaliperingMethods.h"

#include "core/record/CompartmentFiles.h"

#include <QFile>

#include <cstring>

namespace {

// The fields read: OTD at 0, POD at 2, KLUP_METOD at 27, KLUP_METOD2 at 28.
constexpr int kHeadSize = 29;

uint16_t u16At(const char *bytes)
{
    return uint16_t(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8);
}

} // namespace

bool readCaliperingMethods(const QString &path, QList<CaliperingMethods> &methods, QString *error)
{
    methods.clear();
    if (!isRegularDataFile(path, error))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const qint64 count = file.size() / kKlupRecSize;
    char head[kHeadSize];
    for (qint64 offset = 0; offset < count * kKlupRecSize; offset += kKlupRecSize) {
        if (!file.seek(offset) || file.read(head, kHeadSize) != kHeadSize)
            break;
        methods.append({u16At(head), u16At(head + 2), uint8_t(head[27]), uint8_t(head[28])});
    }
    return true;
}
