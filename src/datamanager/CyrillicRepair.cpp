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

// The runs of bytes 0x80..0xBF of a text with no letter 0xC0..0xFF, each either a damaged
// word to mend or signs to keep, and whether they show that the text is damaged.
//
// A run is signs, kept as written, when all its bytes are signs of the code page and
// - it is made of « » ™ ° – — № ± § and touches a Latin letter or a digit
//   ("«Rila»–5", "Rila™—BG", "15°–20°", "10%–20%", "№5"): sound Latin text and numbers
//   write them so, and a damaged word beside them has bytes of its own;
// - or, of several signs, it is glued to punctuation ("(«§ 3»)") or stands between
//   blanks and is all signs written beside numbers (№ § ° ± – —: "1 №§ 2");
// - or, one sign written beside numbers, a number is the next thing on one side
//   ("до № 5").
// Any other run is a damaged word: one holding a byte that is no sign (a letter of
// another Cyrillic alphabet, the no-break space), several signs among letters or at
// either end ("15 ¤® 20" is "15 до 20"), or one sign elsewhere ("±" in "бук ± габър" is
// "с"). A lone sign is no sign of damage by itself, but in a damaged text it is mended
// with the words. Signs at the edge of a damaged word that touch a Latin letter or a
// digit on the outside are kept like a run of their own.
struct Runs {
    QList<std::pair<qsizetype, qsizetype>> words; // [from, end) of each damaged word
    bool damaged = false;
    bool hasLetter = false;
};

bool besideNumbers(unsigned char byte)
{
    return byte == 0xB9 || byte == 0xA7 || byte == 0xB0 || byte == 0xB1 || byte == 0x96 || byte == 0x97;
}

bool besideLatin(unsigned char byte)
{
    return byte == 0xAB || byte == 0xBB || byte == 0x99 || besideNumbers(byte);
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
        if (std::isalpha(byte))
            return Side::Letter;
        return std::isspace(byte) ? Side::Blank : Side::Glued;
    };
    const auto latinOrDigit = [&](qsizetype i) { return i >= 0 && i < bytes.size() && std::isalnum(at(i)); };
    // The first byte that is no blank from i on in the direction step, a digit?
    const auto numberNext = [&](qsizetype i, int step) {
        while (i >= 0 && i < bytes.size() && std::isspace(at(i)))
            i += step;
        return i >= 0 && i < bytes.size() && std::isdigit(at(i));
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
        const bool touchesLatin = latinOrDigit(i - 1) || latinOrDigit(end);
        const bool kept = signs
            && ((touchesLatin && allOf(i, end, besideLatin)) || (end - i > 1 && signsApart(i, end))
                || (end - i == 1 && besideNumbers(at(i)) && (numberNext(i - 1, -1) || numberNext(end, 1))));
        if (!kept) {
            // Signs at the edge of a damaged word that touch a Latin letter or a digit
            // outside it stay too ("Рила™—2925").
            qsizetype from = i;
            qsizetype to = end;
            if (latinOrDigit(i - 1)) {
                while (from < to && besideLatin(at(from)))
                    ++from;
            }
            if (latinOrDigit(end)) {
                while (to > from && besideLatin(at(to - 1)))
                    --to;
            }
            runs.words.append({from, to});
            // A lone sign is no evidence by itself.
            runs.damaged = runs.damaged || !allOf(from, to, isWin1251Sign) || to - from > 1;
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

bool repairTableCyrillic(const QString &path, const QStringList &fields, QString *message)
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
