/*
 * Converts the record's 8-byte short strings to and from text, clears a record while keeping its
 * scheme text bytes, and copies the record to and from its 700 stored bytes.
 */
#include "core/record/SubcompartmentRecord.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>

QString shortStringText(const ShortString8 &value)
{
    // A damaged length byte must not read past the 8 text bytes.
    const int length = std::min<int>(value.length, sizeof value.text);
    return codepage::decodeWin1251(QByteArrayView(value.text, length));
}

void setShortStringText(ShortString8 &value, const QString &text)
{
    // Only the copied bytes change; text bytes past the new length keep what they held.
    const QByteArray bytes = codepage::encodeWin1251(text).left(sizeof value.text);
    std::memcpy(value.text, bytes.constData(), size_t(bytes.size()));
    value.length = uint8_t(bytes.size());
}

void ClearPodotdelRecord(TPodotdelRec &record)
{
    ShortString8 shema = record.SHEMA;
    ShortString8 shemaZales = record.SHEMA_ZALES;
    shema.length = 0;
    shemaZales.length = 0;
    record = TPodotdelRec{};
    record.SHEMA = shema;
    record.SHEMA_ZALES = shemaZales;
}

QByteArray podotdelRecordBytes(const TPodotdelRec &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), kPodotdelRecSize);
}

bool podotdelRecordFromBytes(QByteArrayView bytes, TPodotdelRec &record)
{
    // On a wrong size the record is left untouched.
    if (bytes.size() != kPodotdelRecSize)
        return false;
    std::memcpy(&record, bytes.data(), kPodotdelRecSize);
    return true;
}
