/*
 * Gives typed access to one dBASE record held as raw bytes. Each getter finds the field through
 * field(), slices its bytes at the field's offset and parses them by the type letter. Each setter
 * formats the value and stores it through put(), which cuts or blank-pads it to the field width,
 * so the record's length never changes. A row built with a nonzero reading number also keeps its
 * bytes as read, for a later comparison with the file.
 */
#include "platform/DbfRow.h"

#include "platform/CodePage.h"
#include "platform/DbfHeader.h"

#include <cmath>
#include <cstdint>

using dbf::le32;
using dbf::sameFields;

namespace {

// Pads with leading blanks, e.g. "12" at width 5 gives "   12"; a value at or past the width comes
// back unchanged, so callers check the width first.
QByteArray rightAligned(const QByteArray &value, int width)
{
    if (value.size() >= width)
        return value;
    return QByteArray(width - value.size(), ' ') + value;
}

} // namespace

DbfField DbfField::character(const QString &name, int width)
{
    return {name, 'C', width, 0, 0};
}

DbfField DbfField::numeric(const QString &name, int width, int decimals)
{
    return {name, 'N', width, decimals, 0};
}

DbfField DbfField::integer(const QString &name)
{
    return {name, 'N', 11, 0, 0};
}

DbfField DbfField::bcd(const QString &name, int width, int decimals)
{
    return {name, 'N', width, decimals, 0};
}

DbfField DbfField::logical(const QString &name)
{
    return {name, 'L', 1, 0, 0};
}

DbfField DbfField::date(const QString &name)
{
    return {name, 'D', 8, 0, 0};
}

DbfRow::DbfRow(std::shared_ptr<const DbfFieldList> fields, QByteArray raw, quint64 reading)
    : fields_(std::move(fields)), raw_(std::move(raw)), reading_(reading)
{
    // A new row (reading 0) keeps asRead_ empty, which marks it as having no file bytes to compare
    // against.
    if (reading != 0)
        asRead_ = raw_;
}

bool DbfRow::sameLayout(const DbfFieldList &fields) const
{
    return fields_ && sameFields(*fields_, fields);
}

int DbfRow::fieldIndex(QStringView name) const
{
    if (!fields_)
        return -1;
    for (int i = 0; i < fields_->size(); ++i) {
        if (name.compare(fields_->at(i).name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const DbfField *DbfRow::field(int index) const
{
    if (!fields_ || index < 0 || index >= fields_->size())
        return nullptr;
    return &fields_->at(index);
}

QByteArray DbfRow::bytes(int index) const
{
    const DbfField *f = field(index);
    // A field reaching past the end of the record gives no bytes, so it reads as blank or zero.
    if (!f || f->offset + f->width > raw_.size())
        return {};
    return raw_.mid(f->offset, f->width);
}

QString DbfRow::text(int index) const
{
    const DbfField *f = field(index);
    if (!f)
        return {};
    // Binary integers are not text, so they are formatted from their numeric value.
    if (f->type == 'I')
        return QString::number(integer(index));
    QByteArray b = bytes(index);
    int end = b.size();
    // Trailing blanks and NULs are dropped; numeric fields also lose leading blanks.
    while (end > 0 && (b.at(end - 1) == ' ' || b.at(end - 1) == '\0'))
        --end;
    b.truncate(end);
    if (f->type == 'N' || f->type == 'F')
        return QString::fromLatin1(b.trimmed());
    return codepage::decodeWin1251(b);
}

qint64 DbfRow::integer(int index) const
{
    const DbfField *f = field(index);
    if (!f)
        return 0;
    if (f->type == 'I') {
        const QByteArray b = bytes(index);
        // A little-endian signed 32-bit value; any other byte count reads as 0.
        return b.size() == 4 ? qint32(le32(b.constData())) : 0;
    }
    // Numeric text is rounded half away from zero, e.g. "  12.5" gives 13.
    return std::llround(real(index));
}

double DbfRow::real(int index) const
{
    const DbfField *f = field(index);
    if (!f)
        return 0;
    if (f->type == 'I')
        return double(integer(index));
    QByteArray b = bytes(index).trimmed();
    // A comma is taken as the decimal point, e.g. "3,75" gives 3.75; unparsable, infinite or NaN
    // text gives 0.
    b.replace(',', '.');
    bool ok = false;
    const double v = b.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

bool DbfRow::logical(int index) const
{
    const QByteArray b = bytes(index).trimmed();
    // Only a first character of T, t, Y or y reads as true.
    return !b.isEmpty() && QByteArray("TtYy").contains(b.at(0));
}

QDate DbfRow::date(int index) const
{
    return QDate::fromString(QString::fromLatin1(bytes(index).trimmed()), QStringLiteral("yyyyMMdd"));
}

bool DbfRow::isBlank(int index) const
{
    const DbfField *f = field(index);
    if (!f)
        return true;
    // A binary integer always holds a value, so it is never blank.
    if (f->type == 'I')
        return false;
    return bytes(index).trimmed().isEmpty();
}

void DbfRow::put(const DbfField &f, const QByteArray &bytes)
{
    // A field past the end of the record is left unwritten.
    if (f.offset + f.width > raw_.size())
        return;
    QByteArray padded = bytes.left(f.width);
    padded.append(QByteArray(f.width - padded.size(), ' '));
    raw_.replace(f.offset, f.width, padded);
}

bool DbfRow::setText(int index, const QString &value)
{
    const DbfField *f = field(index);
    if (!f)
        return false;
    switch (f->type) {
    case 'N':
    case 'F':
    case 'I': {
        bool ok = false;
        const double v = value.trimmed().toDouble(&ok);
        // Blank input clears the field instead of failing to parse.
        if (value.trimmed().isEmpty())
            return setBlank(index);
        return ok && setReal(index, v);
    }
    default:
        put(*f, codepage::encodeWin1251(value));
        return true;
    }
}

bool DbfRow::setInteger(int index, qint64 value)
{
    const DbfField *f = field(index);
    if (!f)
        return false;
    if (f->type == 'I') {
        // Values outside the 32-bit range are refused, leaving the field as it was.
        if (value < INT32_MIN || value > INT32_MAX)
            return false;
        const quint32 u = quint32(qint32(value));
        const char b[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
        raw_.replace(f->offset, 4, QByteArray(b, 4));
        return true;
    }
    if (f->type != 'N' && f->type != 'F')
        return setText(index, QString::number(value));
    QByteArray s = QByteArray::number(value);
    // Decimals are filled with zeros, e.g. 42 in N(8,2) becomes "42.00", stored as "   42.00".
    if (f->decimals > 0)
        s += '.' + QByteArray(f->decimals, '0');
    if (s.size() > f->width)
        return false;
    put(*f, rightAligned(s, f->width));
    return true;
}

bool DbfRow::setReal(int index, double value)
{
    const DbfField *f = field(index);
    if (!f || !std::isfinite(value))
        return false;
    // A binary integer field takes the rounded value.
    if (f->type == 'I')
        return setInteger(index, std::llround(value));
    if (f->type != 'N' && f->type != 'F')
        return false;
    // Fixed to the field's decimals, e.g. 3.14159 in N(6,2) becomes "  3.14"; too wide a result is
    // refused.
    const QByteArray s = QByteArray::number(value, 'f', f->decimals);
    if (s.size() > f->width)
        return false;
    put(*f, rightAligned(s, f->width));
    return true;
}

bool DbfRow::setLogical(int index, bool value)
{
    const DbfField *f = field(index);
    if (!f)
        return false;
    put(*f, value ? "T" : "F");
    return true;
}

bool DbfRow::setDate(int index, const QDate &value)
{
    const DbfField *f = field(index);
    if (!f)
        return false;
    // An invalid date is stored as a blank field.
    put(*f, value.isValid() ? value.toString(QStringLiteral("yyyyMMdd")).toLatin1() : QByteArray());
    return true;
}

bool DbfRow::setBlank(int index)
{
    const DbfField *f = field(index);
    if (!f)
        return false;
    // A binary integer has no blank form, so it is set to zero.
    if (f->type == 'I')
        return setInteger(index, 0);
    put(*f, QByteArray());
    return true;
}
