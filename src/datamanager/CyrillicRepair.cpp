#include "datamanager/CyrillicRepair.h"

#include "core/app/ProgressAndLog.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"

#include <cctype>

QByteArray FixCyrillic(const QByteArray &bytes)
{
    QByteArray fixed = bytes;
    for (char &c : fixed) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0xBF)
            c = char(byte + 0x40);
    }
    return fixed;
}

QString FixCyrillicText(const QString &text)
{
    return codepage::decodeWin1251(FixCyrillic(codepage::encodeWin1251(text)));
}

namespace {

// The visible signs of Windows-1251 among 0x80..0xBF: quotes, dashes, "№", "§", "°" and
// the like, which a sound text holds without any Cyrillic letter ("№ 15", "10–20").
// The no-break space and the soft hyphen are no such sign: alone they are a damaged
// "а" or "н" far more often.
bool isWin1251Sign(unsigned char byte)
{
    switch (byte) {
    case 0x82: case 0x84: case 0x85: case 0x86: case 0x87: case 0x88: case 0x89: case 0x8B:
    case 0x91: case 0x92: case 0x93: case 0x94: case 0x95: case 0x96: case 0x97: case 0x99: case 0x9B:
    case 0xA4: case 0xA6: case 0xA7: case 0xA9: case 0xAB: case 0xAC: case 0xAE:
    case 0xB0: case 0xB1: case 0xB5: case 0xB6: case 0xB7: case 0xB9: case 0xBB:
        return true;
    default:
        return false;
    }
}

} // namespace

bool showsCyrillicDamage(const QString &text)
{
    const QByteArray bytes = codepage::encodeWin1251(text);
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    // Signs side by side are signs when they are glued to a number or a punctuation mark
    // ("15°–20°", "(«§ 3»)"), or stand between blanks and are all signs written beside
    // numbers ("1 №§ 2"). Standing alone between blanks otherwise, beside a letter, or
    // at the start or end of the text, they are a damaged word ("15 ¤® 20" is "15 до 20").
    enum class Side { Letter, Glued, Blank, End };
    const auto side = [&](qsizetype i) {
        if (i < 0 || i >= bytes.size())
            return Side::End;
        const unsigned char byte = at(i);
        if (std::isalpha(byte))
            return Side::Letter;
        return std::isspace(byte) ? Side::Blank : Side::Glued;
    };
    const auto besideNumbers = [](unsigned char byte) {
        return byte == 0xB9 || byte == 0xA7 || byte == 0xB0 || byte == 0xB1 || byte == 0x96 || byte == 0x97;
    };
    const auto signsApart = [&](qsizetype from, qsizetype end) {
        const Side before = side(from - 1);
        const Side after = side(end);
        const auto open = [](Side s) { return s == Side::Glued || s == Side::Blank; };
        if (!open(before) || !open(after))
            return false;
        if (before == Side::Glued || after == Side::Glued)
            return true;
        for (qsizetype i = from; i < end; ++i) {
            if (!besideNumbers(at(i)))
                return false;
        }
        return true;
    };
    bool damaged = false;
    for (qsizetype i = 0; i < bytes.size();) {
        if (at(i) >= 0xC0)
            return false;
        if (at(i) < 0x80) {
            ++i;
            continue;
        }
        qsizetype end = i;
        bool signs = true;
        for (; end < bytes.size() && at(end) >= 0x80; ++end) {
            if (at(end) >= 0xC0)
                return false;
            // A letter of another Cyrillic alphabet (or the byte the code page leaves
            // undefined) is a damaged letter even alone.
            signs = signs && isWin1251Sign(at(end));
        }
        if (!signs || (end - i > 1 && !signsApart(i, end)))
            damaged = true;
        i = end;
    }
    return damaged;
}

QString repairCyrillicText(const QString &text)
{
    return showsCyrillicDamage(text) ? FixCyrillicText(text) : text;
}

bool repairTableCyrillic(const QString &path, const QStringList &fields, QString *message)
{
    DbfTable table;
    if (!table.open(path, DbfTable::Mode::ReadWrite)) {
        if (message)
            *message = QStringLiteral("Не може да бъде отворен файл %1").arg(path);
        return false;
    }
    ProgressSink &progress = progressSink();
    progress.reset();
    progress.start(QStringLiteral("Корекция на повредена кирилица..."), QString(), table.rowCount());
    progress.showWindow();
    int done = 0;
    bool ok = true;
    for (int record : table.liveRecords()) {
        DbfRow row = table.row(record);
        bool changed = false;
        for (const QString &field : fields) {
            const int index = row.fieldIndex(field);
            if (index < 0)
                continue;
            const QString text = row.text(index);
            const QString repaired = repairCyrillicText(text);
            if (repaired != text) {
                row.setText(index, repaired);
                changed = true;
            }
        }
        if (changed && !table.update(record, row)) {
            if (message)
                *message = table.errorString();
            ok = false;
            break;
        }
        progress.setProgress(++done);
        progress.processEvents();
    }
    progress.closeWindow();
    return ok;
}
