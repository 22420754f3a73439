/*
 * Helpers for CSV text. Number texts are made to use the system locale's decimal separator, and a
 * file's byte pairs are weighed to tell UTF-8 from a single-byte encoding. Lines are split into
 * fields with quote handling, and messages quote excerpts cut to a fixed length. SplitCsvLine
 * reads a field written by quoteCsvField back as its value, and DetectCsvDelimiter picks the
 * delimiter that SplitCsvLine then takes.
 */
#include "core/util/CsvText.h"

#include "platform/FileRead.h"

#include <QFile>
#include <QLocale>

QChar systemDecimalSeparator()
{
    // decimalPoint is read as a string; its first character is taken, and '.' is used when it is
    // empty.
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

QString NormalizeDecimalSeparator(const QString &text, QChar decimalSeparator)
{
    // Example with ',' as the separator: "1,5" is returned as it is, while "1.5" skips the comma
    // step and its first '.' becomes ',', giving "1,5".
    if (text.contains(decimalSeparator))
        return text;
    QString result = text;
    // For any separator but ',', a comma is tried first and wins over a point: with '.', "1,5"
    // becomes "1.5".
    if (decimalSeparator != QLatin1Char(',')) {
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            result[comma] = decimalSeparator;
            return result;
        }
    }
    // A text that holds a '.' already returned above, so with '.' as the separator nothing is left
    // to change.
    if (decimalSeparator == QLatin1Char('.'))
        return result;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        result[point] = decimalSeparator;
    return result;
}

QString NormalizeDecimalSeparator(const QString &text)
{
    return NormalizeDecimalSeparator(text, systemDecimalSeparator());
}

bool IsUtf8TextFile(const QString &path)
{
    QFile file(path);
    // A path that fails the size check or cannot be opened answers true, so the caller reads it as
    // UTF-8.
    if (!isRegularFileOfSaneSize(path) || !file.open(QIODevice::ReadOnly))
        return true;
    qint64 forUtf8 = 0;
    qint64 against = 0;
    for (;;) {
        // Blocks of 128 bytes are read, and a pair split across two blocks is not weighed.
        const QByteArray block = file.read(128);
        if (block.isEmpty())
            break;
        for (qsizetype i = 0; i + 1 < block.size(); ++i) {
            const auto first = static_cast<unsigned char>(block.at(i));
            const auto second = static_cast<unsigned char>(block.at(i + 1));
            // Only pairs whose second byte is in 0x80..0xBF count. After a byte of 0xC0 or more,
            // such a byte points to UTF-8; after an ASCII byte it cannot be UTF-8; after another
            // byte in 0x80..0xBF it is left unweighed.
            if (second < 0x80 || second > 0xBF)
                continue;
            if (first >= 0xC0)
                ++forUtf8;
            else if (first < 0x80)
                ++against;
        }
    }
    // A tie, including a file where nothing was counted, answers true.
    return forUtf8 >= against;
}

QStringList SplitCsvLine(const QString &line, QChar delimiter, bool *unclosed)
{
    QStringList fields;
    QString current;
    bool quoted = false;
    // Quotes group text only in a field that begins with one (blanks before it allowed);
    // elsewhere a quote is part of the text, as in 5" for inches.
    bool fieldQuoted = false;
    bool onlyBlanks = true;
    QChar previous;
    bool hasPrevious = false;
    for (QChar c : line) {
        // A quote acts as a quote only while the field began with one or had nothing but blanks
        // before it.
        if (c == QLatin1Char('"') && (fieldQuoted || onlyBlanks)) {
            // A quote that reopens right after a closing quote puts one quote into the text, so ""
            // inside quotes reads as one.
            if (!quoted && hasPrevious && previous == QLatin1Char('"'))
                current += c;
            quoted = !quoted;
            fieldQuoted = true;
        } else if (quoted) {
            current += c;
        } else if (c == delimiter) {
            fields.append(current);
            current.clear();
            fieldQuoted = false;
            onlyBlanks = true;
        } else if (c == QLatin1Char('\n') && hasPrevious && previous == QLatin1Char('\r')) {
            break; // CR LF ends the record; a line terminator adds no empty field
        } else if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            current += c;
            // Leading blanks are kept in the text but still let a following quote open the field.
            onlyBlanks = onlyBlanks && c.isSpace();
        }
        previous = c;
        hasPrevious = true;
    }
    // Only a non-empty last field is kept, so "a;b;" gives two fields and an empty line gives
    // none; this field alone is trimmed.
    if (!current.isEmpty())
        fields.append(current.trimmed());
    // Being still inside quotes at the end of the line means a quote was never closed.
    if (unclosed)
        *unclosed = quoted;
    return fields;
}

QString unclosedQuoteLine(int row, const QString &path)
{
    return QStringLiteral("Незатворени кавички в ред %1, файл %2").arg(row).arg(path);
}

QString quotedLineText(const QString &text)
{
    if (text.size() <= kQuotedLineTextLength)
        return text;
    qsizetype length = kQuotedLineTextLength;
    // A character outside the basic plane is kept whole or left out whole.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length) + QChar(0x2026);
}

QString quoteCsvField(const QString &value)
{
    QString quoted = value;
    // Example: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DetectCsvDelimiter(const QString &line)
{
    // A sign that only ends the line separates nothing: "Отдел,Подотдел,Имот;" is a
    // comma file.
    const QStringView inner = QStringView(line).chopped(line.isEmpty() ? 0 : 1);
    if (inner.contains(QLatin1Char(';')))
        return QStringLiteral(";");
    if (inner.contains(QLatin1Char(',')))
        return QStringLiteral(",");
    return {};
}
