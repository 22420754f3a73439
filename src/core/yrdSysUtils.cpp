/*
 * Gathers small helpers that share no state: the program's version read from the build's
 * QTA_VERSION text, Cyrillic-to-Latin transliteration for file names, a guess at a CSV line's
 * separator, and the export of a table to a ";"-separated CSV file. Transliteration runs off one
 * table kept here, and CSV quoting off one set of special characters. The export writes through
 * QSaveFile.
 */
#include "core/yrdSysUtils.h"

#include "core/FxUtils.h"
#include "core/UserMessages.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QStringList>

namespace {

// Sources and replacements, searched in this order.
struct Transliteration {
    char16_t source;
    const char *replacement;
};

constexpr Transliteration kTransliterations[] = {
    {u'а', "a"}, {u'б', "b"}, {u'в', "v"}, {u'г', "g"}, {u'д', "d"}, {u'е', "e"},
    {u'ж', "j"}, {u'з', "z"}, {u'и', "i"}, {u'й', "i"}, {u'к', "k"}, {u'л', "l"},
    {u'м', "m"}, {u'н', "n"}, {u'о', "o"}, {u'п', "p"}, {u'р', "r"}, {u'с', "s"},
    {u'т', "t"}, {u'у', "u"}, {u'ф', "f"}, {u'х', "h"}, {u'ц', "tz"}, {u'ч', "ch"},
    {u'ш', "sh"}, {u'щ', "sht"}, {u'ъ', "y"}, {u'ы', "y"}, {u'ь', "y"}, {u'э', "e"},
    {u'ю', "yu"}, {u'я', "ya"},
    {u'А', "A"}, {u'Б', "B"}, {u'В', "V"}, {u'Г', "G"}, {u'Д', "D"}, {u'Е', "E"},
    {u'Ж', "J"}, {u'З', "Z"}, {u'И', "I"}, {u'Й', "I"}, {u'К', "K"}, {u'Л', "L"},
    {u'М', "M"}, {u'Н', "N"}, {u'О', "O"}, {u'П', "P"}, {u'Р', "R"}, {u'С', "S"},
    {u'Т', "T"}, {u'У', "U"}, {u'Ф', "F"}, {u'Х', "H"}, {u'Ц', "TZ"}, {u'Ч', "CH"},
    {u'Ш', "SH"}, {u'Щ', "SHT"}, {u'Ъ', "Y"}, {u'Ы', "Y"}, {u'Ь', "Y"}, {u'Э', "E"},
    {u'Ю', "YU"}, {u'Я', "YA"},
    {u'0', "0"}, {u'1', "1"}, {u'2', "2"}, {u'3', "3"}, {u'4', "4"}, {u'5', "5"},
    {u'6', "6"}, {u'7', "7"}, {u'8', "8"}, {u'9', "9"}, {u'-', "-"},
};

QString csvLineField(const QString &value)
{
    static const QString special = QStringLiteral(";\"\r\n");
    for (QChar c : value) {
        if (special.contains(c))
            return quoteCsvField(value);
    }
    return value;
}

} // namespace

void GetFileVersion(quint16 &major, quint16 &minor, quint16 &release, quint16 &build)
{
#ifdef QTA_VERSION
    // The version text is split at dots. Only the first four parts count and missing ones stay 0,
    // so "2.5" gives 2, 5, 0, 0.
    const QStringList parts = QStringLiteral(QTA_VERSION).split(QLatin1Char('.'));
    quint16 numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const uint n = parts.at(i).toUInt(&ok);
        // A part that is not a number or exceeds 65535 returns before any output is set, so
        // "1.x.3" leaves all four as the caller had them.
        if (!ok || n > 0xFFFF)
            return;
        numbers[i] = quint16(n);
    }
    major = numbers[0];
    minor = numbers[1];
    release = numbers[2];
    build = numbers[3];
#else
    (void)major, (void)minor, (void)release, (void)build;
#endif
}

QString GetVersionText()
{
    quint16 major = 0, minor = 0, release = 0, build = 0;
    GetFileVersion(major, minor, release, build);
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

QString TransliterateChar(QChar c)
{
    for (const Transliteration &t : kTransliterations) {
        // Only one-character replacements match, so a Latin letter the table produces stays as it
        // is. "c", "q", "w" and "x" are produced by no entry and become "_".
        if (QLatin1StringView(t.replacement) == QStringView(&c, 1))
            return QString(c);
    }
    for (const Transliteration &t : kTransliterations) {
        if (c.unicode() == t.source)
            return QString::fromLatin1(t.replacement);
    }
    return QStringLiteral("_");
}

QString TransliterateText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text)
        result += TransliterateChar(c);
    return result;
}

QString DetectCsvDelimiter(const QString &line)
{
    // ";" is looked for first, so "a,b;c" gives ";" even though a comma comes earlier.
    if (line.contains(QLatin1Char(';')))
        return QStringLiteral(";");
    if (line.contains(QLatin1Char(',')))
        return QStringLiteral(",");
    return {};
}

bool ExportTableToCsv(const DbfTable &table, const QString &fileName, const QString &extraLine,
                      bool withHeader)
{
    static const QString lineEnd = QStringLiteral("\r\n");
    QString text;
    if (withHeader) {
        for (const DbfField &field : table.fields())
            text += QStringLiteral("F_%1;").arg(field.name);
        text += lineEnd;
    }
    if (!extraLine.isEmpty())
        text += extraLine + lineEnd;
    int rows = 0;
    const int fieldCount = int(table.fields().size());
    table.forEachRow([&](int, const DbfRow &row) {
        for (int i = 0; i < fieldCount; ++i)
            text += csvLineField(row.text(i)) + QLatin1Char(';');
        text += lineEnd;
        ++rows;
        return true;
    });

    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed open,
    // write or commit leaves any earlier file as it was. The error names the file but not the
    // cause.
    if (!file.open(QIODevice::WriteOnly) || file.write(codepage::encodeWin1251(text)) < 0 || !file.commit()) {
        showError(QStringLiteral("Неможе да бъде записан файл ") + fileName, QCoreApplication::applicationName());
        return false;
    }
    showMessage(QStringLiteral("Експортиране на данни в CSV формат: %1 записа бяха записани във файл %2")
                    .arg(rows)
                    .arg(fileName));
    return true;
}
