#include "datamanager/CyrillicRepair.h"

#include "core/app/ProgressAndLog.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "platform/FileErrors.h"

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

namespace {

// The runs of bytes 0x80..0xBF of a text with no letter 0xC0..0xFF, the damaged words to
// mend among them, and whether they show that the text is damaged.
//
// A run that is all signs of the code page and touches a Latin letter with no blank
// between ("«Rila»–5", "„Rila“", "Rila™—BG") is kept as written: sound Latin text writes
// them so, and no Cyrillic word of a damaged text is glued to a Latin letter.
// Any other run is mended with the text when the text is damaged. It shows the damage when
// it holds a byte that is no sign (a letter of another Cyrillic alphabet, the no-break
// space), or when several signs side by side are neither glued to a number or a
// punctuation mark ("15°–20°", "(«§ 3»)") nor stand between blanks all written beside
// numbers ("1 №§ 2"): among letters or at the start or end of the text they are a damaged
// word ("15 ¤® 20" is "15 до 20", "30±¬" is "30см"). A lone sign is no damage by itself.
struct Runs {
    QList<std::pair<qsizetype, qsizetype>> words; // [from, end) of each run to mend
    bool damaged = false;
    bool hasLetter = false;
};

bool besideNumbers(unsigned char byte)
{
    return byte == 0xB9 || byte == 0xA7 || byte == 0xB0 || byte == 0xB1 || byte == 0x96 || byte == 0x97;
}

Runs findRuns(const QByteArray &bytes)
{
    Runs runs;
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    enum class Side { Letter, Glued, Blank, End };
    const auto side = [&](qsizetype i) {
        if (i < 0 || i >= bytes.size())
            return Side::End;
        const unsigned char byte = at(i);
        // Only ASCII: the locale's idea of a letter may take in the high bytes.
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'))
            return Side::Letter;
        return std::isspace(byte) ? Side::Blank : Side::Glued;
    };
    const auto allOf = [&](qsizetype from, qsizetype end, bool (*test)(unsigned char)) {
        for (qsizetype i = from; i < end; ++i) {
            if (!test(at(i)))
                return false;
        }
        return true;
    };
    const auto signsApart = [&](qsizetype from, qsizetype end) {
        const Side before = side(from - 1);
        const Side after = side(end);
        const auto open = [](Side s) { return s == Side::Glued || s == Side::Blank; };
        if (!open(before) || !open(after))
            return false;
        return before == Side::Glued || after == Side::Glued || allOf(from, end, besideNumbers);
    };
    for (qsizetype i = 0; i < bytes.size();) {
        if (at(i) >= 0xC0)
            runs.hasLetter = true;
        if (at(i) < 0x80 || at(i) >= 0xC0) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < bytes.size() && at(end) >= 0x80 && at(end) < 0xC0)
            ++end;
        const bool signs = allOf(i, end, isWin1251Sign);
        if (!(signs && (side(i - 1) == Side::Letter || side(end) == Side::Letter))) {
            runs.words.append({i, end});
            runs.damaged = runs.damaged || !signs || (end - i > 1 && !signsApart(i, end));
        }
        i = end;
    }
    return runs;
}

} // namespace

bool showsCyrillicDamage(const QString &text)
{
    const Runs runs = findRuns(codepage::encodeWin1251(text));
    return runs.damaged && !runs.hasLetter;
}

QString repairCyrillicText(const QString &text)
{
    QByteArray bytes = codepage::encodeWin1251(text);
    const Runs runs = findRuns(bytes);
    if (!runs.damaged || runs.hasLetter)
        return text;
    for (const auto &[from, end] : runs.words) {
        for (qsizetype i = from; i < end; ++i)
            bytes[i] = char(static_cast<unsigned char>(bytes.at(i)) + 0x40);
    }
    return codepage::decodeWin1251(bytes);
}

QList<CyrillicRepairField> cyrillicRepairFields(const QString &tableFileName)
{
    using K = CyrillicFieldKind;
    if (tableFileName == u"imoti.dbf")
        return {{QStringLiteral("POD"), K::Name}};
    if (tableFileName == u"podotd.dbf")
        return {{QStringLiteral("POD"), K::Name}, {QStringLiteral("POD_OLD"), K::Name},
                {QStringLiteral("ZABELEJKA"), K::FreeText}};
    if (tableFileName == u"notes.dbf")
        return {{QStringLiteral("POD"), K::Name},      {QStringLiteral("ROW1"), K::FreeText},
                {QStringLiteral("ROW2"), K::FreeText}, {QStringLiteral("ROW3"), K::FreeText},
                {QStringLiteral("ROW4"), K::FreeText}};
    return {};
}

QString repairCyrillicField(const QString &text, CyrillicFieldKind kind)
{
    return kind == CyrillicFieldKind::Name ? FixCyrillicText(text) : repairCyrillicText(text);
}

bool repairTableCyrillic(const QString &path, const QList<CyrillicRepairField> &fields, QString *message)
{
    DbfTable table;
    if (!table.open(path, DbfTable::Mode::ReadWrite)) {
        if (message)
            *message = fileOpenFailureText(path, table.errorReason());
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
        for (const CyrillicRepairField &field : fields) {
            const int index = row.fieldIndex(field.name);
            if (index < 0)
                continue;
            const QString text = row.text(index);
            const QString repaired = repairCyrillicField(text, field.kind);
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
