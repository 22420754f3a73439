/*
 * Reads the lines of an import text file and loads them into a project table that is built anew.
 * Opening the file counts its lines, checks each one with importTextRefusal, and chooses between
 * UTF-8 and Windows-1251 and between quoted and plain fields. forEachLine then yields numbered,
 * decoded lines up to that count and ends early when the user asks to stop, and runStagingLoad
 * drives a fill callback inside buildTable under a progress window. takeField and parseTenths
 * split and convert the fields of a line.
 */
#include "datamanager/StagingTextFile.h"

#include "core/app/ProgressAndLog.h"
#include "core/project/ProjectTables.h"
#include "datamanager/CsvImportFile.h"
#include "platform/CodePage.h"
#include "platform/FileRead.h"
#include "platform/TableRewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Hands take every line of the file as bytes, read in pieces: a CR LF, LF or CR ends a
// line, and the end of the file ends a line that is not empty. take answers false to
// stop; the answer is false when reading failed or the file grew past the limit.
bool forEachRawLine(const QString &path, const std::function<bool(QByteArrayView line)> &take)
{
    // The size is checked again while reading, since the file can grow after this check.
    if (!isRegularFileOfSaneSize(path, kMaxImportFileSize))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray carry;
    bool afterCr = false;
    qint64 total = 0;
    for (;;) {
        const QByteArray chunk = file.read(qint64(1) << 20);
        if (file.error() != QFileDevice::NoError)
            return false;
        if (chunk.isEmpty())
            break;
        total += chunk.size();
        if (total > kMaxImportFileSize)
            return false;
        qsizetype start = 0;
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            const char c = chunk.at(i);
            // A CR that ended the previous line swallows a directly following LF, even across a
            // chunk boundary, so CR LF yields one line rather than one line and an empty one.
            if (afterCr) {
                afterCr = false;
                if (c == '\n') {
                    start = i + 1;
                    continue;
                }
            }
            if (c != '\r' && c != '\n')
                continue;
            carry.append(chunk.constData() + start, i - start);
            // A stop asked for by take still counts as a completed read.
            if (!take(carry))
                return true;
            carry.clear();
            afterCr = c == '\r';
            start = i + 1;
        }
        carry.append(chunk.constData() + start, chunk.size() - start);
    }
    // Empty lines inside the file are passed to take, but an empty tail after the last line break
    // is not, so a final CR LF adds no line.
    if (!carry.isEmpty())
        take(carry);
    return true;
}

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

} // namespace

bool StagingTextFile::open(const QString &path, QString *refusal)
{
    path_ = path;
    lineCount_ = 0;
    quoted_ = false;
    // The encoding starts as UTF-8 and falls back to Windows-1251 for the whole file once any line
    // fails to decode; after that no further line is checked.
    utf8_ = true;
    const auto refuse = [&](const QString &why) {
        if (refusal)
            *refusal = why;
        return false;
    };
    if (const QString why = importFileRefusal(path); !why.isEmpty())
        return refuse(why);
    QString notText;
    bool lastQuoted = false;
    const bool read = forEachRawLine(path, [&](QByteArrayView line) {
        notText = importTextRefusal(path, line);
        if (!notText.isEmpty())
            return false;
        if (lineCount_ == 0 && line.startsWith(kUtf8Mark))
            line = line.sliced(kUtf8Mark.size());
        if (utf8_) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = decoder.decode(line);
            utf8_ = !decoder.hasError();
        }
        // Only the last line decides whether fields are taken as quoted.
        lastQuoted = line.startsWith('"');
        ++lineCount_;
        return true;
    });
    // A line rejected by importTextRefusal stops the read without a read failure, so the refusal
    // is checked first.
    if (!notText.isEmpty())
        return refuse(notText);
    if (!read)
        return false;
    quoted_ = lastQuoted;
    return true;
}

bool StagingTextFile::forEachLine(const std::function<bool(int number, const QString &line)> &take) const
{
    int number = 0;
    return forEachRawLine(path_, [&](QByteArrayView line) {
        // Lines are numbered from 1, counting empty lines, in the same way open counted them.
        if (number == 0 && line.startsWith(kUtf8Mark))
            line = line.sliced(kUtf8Mark.size());
        // A file that changed since it was opened ends at the lines counted; a load the
        // user stopped ends here.
        if (++number > lineCount_ || progressSink().stopRequested())
            return false;
        return take(number, utf8_ ? QString::fromUtf8(line) : codepage::decodeWin1251(line));
    });
}

QString StagingTextFile::unquoted(const QString &raw) const
{
    // Example: with a quoted file, "a""b",x gives a"b; a doubled quote stands for one quote, and
    // everything after the closing quote is dropped. A field not starting with a quote is returned
    // as it is.
    if (!quoted_ || !raw.startsWith(QLatin1Char('"')))
        return raw;
    QString text;
    for (qsizetype i = 1; i < raw.size(); ++i) {
        if (raw.at(i) == QLatin1Char('"')) {
            if (i + 1 < raw.size() && raw.at(i + 1) == QLatin1Char('"')) {
                text += QLatin1Char('"');
                ++i;
                continue;
            }
            break;
        }
        text += raw.at(i);
    }
    return text;
}

QString takeField(QString &line, QChar delimiter)
{
    // For a space delimiter, leading spaces are skipped first, so a run of spaces separates only
    // one field.
    if (delimiter == QLatin1Char(' ')) {
        qsizetype from = 0;
        while (from < line.size() && line.at(from) == QLatin1Char(' '))
            ++from;
        line.remove(0, from);
    }
    const qsizetype at = line.indexOf(delimiter);
    const QString field = at < 0 ? line : line.left(at);
    // With no delimiter left, the rest of the line is the field and the line becomes empty.
    line.remove(0, at < 0 ? line.size() : at + 1);
    return field;
}

QString runStagingLoad(DbfTable &table, const QString &folder, const QString &fileName, const DbfFieldList &fields,
                       const QString &path, StagingTextFile &file, const std::function<bool(DbfTable &fresh)> &fill,
                       bool *stopped)
{
    if (stopped)
        *stopped = false;
    QString refusal;
    // An empty return means success; a stopped load also returns empty, with *stopped set.
    if (!file.open(path, &refusal))
        return refusal.isEmpty() ? QStringLiteral("Не може да бъде отворен файл %1").arg(path) : refusal;
    ProgressSink &progress = progressSink();
    progress.reset();
    progress.start(QStringLiteral("Зареждане на данни от файл..."), QString(), file.lineCount());
    progress.offerStop();
    progress.showWindow();
    const QString target = projectFilePath(folder, fileName);
    bool filled = false;
    QString error;
    // A stopped load is not put in place: the table stays as it was.
    const bool built = buildTable(target, fields, [&](DbfTable &fresh) {
        filled = true;
        // Returning false when a stop is requested makes buildTable abandon the new table.
        return fill(fresh) && !progress.stopRequested();
    }, &error);
    const bool stop = progress.stopRequested();
    progress.closeWindow();
    if (stop) {
        if (stopped)
            *stopped = true;
        return {};
    }
    if (!built)
        return filled ? error : QStringLiteral("Не може да бъде отворена база %1.\n%2").arg(fileName, error);
    // The .mdx file with the table's base name is deleted once the new table is built.
    const QString index = projectFilePath(folder, QFileInfo(fileName).completeBaseName() + QStringLiteral(".mdx"));
    if (QFileInfo::exists(index))
        QFile::remove(index);
    if (!table.open(target))
        return QStringLiteral("Не може да бъде отворена база %1.\n%2").arg(fileName, table.errorString());
    return {};
}

bool parseTenths(const QString &input, QChar decimalSeparator, qint64 &tenths)
{
    const QString text = input.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 whole = 0;
    int digits = 0;
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i, ++digits) {
        // Whole numbers above 2^50 are refused before multiplying, which keeps whole * 10 + digit
        // within qint64.
        if (whole > qint64(1) << 50)
            return false;
        whole = whole * 10 + text.at(i).digitValue();
    }
    qint64 tenthDigit = 0;
    bool beyondHalf = false; // digits after the hundredths that are not all zero
    int hundredths = 0;
    if (i < text.size() && text.at(i) == decimalSeparator) {
        ++i;
        // Only ASCII digits count, so other Unicode digits end the number and the input is
        // refused.
        for (int place = 0; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i, ++place) {
            ++digits;
            const int d = text.at(i).digitValue();
            if (place == 0)
                tenthDigit = d;
            else if (place == 1)
                hundredths = d;
            else if (d != 0)
                beyondHalf = true;
        }
    }
    // The input is refused when it has no digits at all, or when anything other than digits
    // follows the number, such as a second separator.
    if (digits == 0 || i != text.size())
        return false;
    qint64 value = whole * 10 + tenthDigit;
    // What is left below a tenth decides: above half up, below down, exactly half to even.
    if (hundredths > 5 || (hundredths == 5 && (beyondHalf || value % 2 != 0)))
        ++value;
    tenths = negative ? -value : value;
    return true;
}
