/*
 * Reads an import's CSV file whole before anything is used. readCsvTextLines reads the bytes
 * through readImportTextFile, decodes them with codepage::decodeTextFile and splits them with
 * splitCsvLines. CsvImportFile::read clears all its state first, then stops at the first failed
 * check: the file exists, can be read, has a header and a data line, and the header has a
 * delimiter and every required name. Only then does it keep the data lines and mark the ones with
 * an unclosed quote. statusMessage, field and dataLineCount use the state the last read left.
 */
#include "datamanager/CsvImportFile.h"

#include "core/util/CsvText.h"
#include "platform/CodePage.h"

#include <QFileInfo>

#include <algorithm>

QStringList splitCsvLines(const QString &text)
{
    QStringList lines;
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        // For "a\r\nb\n\nc" this yields "a", "b", "" and "c"; a trailing break adds no empty line,
        // since start then equals size.
        lines.append(text.mid(start, i - start));
        // A CR directly followed by LF is one break; a lone CR still ends a line.
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

bool readCsvTextLines(const QString &path, QStringList &lines, QString *refusal)
{
    lines.clear();
    QByteArray bytes;
    if (!readImportTextFile(path, bytes, refusal))
        return false;
    lines = splitCsvLines(codepage::decodeTextFile(bytes));
    return true;
}

namespace {

// Where double quotes are ordinary characters a field that begins with one and has no
// closing one (a doubled quote inside stands for one) is what a quoting writer would
// have run over into the next field or line.
bool opensUnclosedQuote(QStringView field)
{
    field = field.trimmed();
    if (!field.startsWith(u'"'))
        return false;
    // For "a""b (with a leading quote) the doubled quote is skipped and the end is reached, so the
    // field is unclosed; "ab" (quoted) closes at its last character.
    for (qsizetype i = 1; i < field.size(); ++i) {
        if (field.at(i) != u'"')
            continue;
        if (i + 1 < field.size() && field.at(i + 1) == u'"') {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

int CsvImportFile::dataLineCount() const
{
    return int(std::count_if(records_.begin(), records_.end(),
                             [](const QString &record) { return !record.trimmed().isEmpty(); }));
}

CsvImportFile::Status CsvImportFile::read(const QString &path, const QStringList &names, const QStringList &required,
                                          Records records)
{
    unclosed_.clear();
    delimiter_ = QChar();
    refusal_.clear();
    columns_.clear();
    records_.clear();
    missing_.clear();
    if (!QFileInfo::exists(path))
        return Status::Missing;
    QStringList lines;
    if (!readCsvTextLines(path, lines, &refusal_))
        return refusal_.isEmpty() ? Status::CannotOpen : Status::Refused;
    // The header plus at least one data line are needed.
    if (lines.size() < 2)
        return Status::TooShort;
    const QString delimiter = DetectCsvDelimiter(lines.first());
    if (delimiter.isEmpty())
        return Status::NoDelimiter;
    delimiter_ = delimiter.at(0);
    const QStringList header = lines.first().split(delimiter_);
    for (int i = 0; i < header.size(); ++i) {
        for (const QString &name : names) {
            if (header[i].toUpper() == name.toUpper())
                columns_.insert(name, i); // a later field of the same name counts
        }
    }
    for (const QString &name : required) {
        if (!columns_.contains(name))
            missing_.append(name);
    }
    if (!missing_.isEmpty())
        return missing_.size() == required.size() && IsUtf8TextFile(path) ? Status::Encoding : Status::MissingNames;
    // With the header gone, record indexes, and those kept in unclosed_, count from the first data
    // line.
    lines.removeFirst();
    records_ = lines;
    for (int i = 0; i < records_.size(); ++i) {
        bool open = false;
        if (records == Records::Quoted) {
            // Only the open-quote flag is wanted here; the split fields are dropped.
            SplitCsvLine(records_[i], delimiter_, &open);
        } else {
            const QStringList fields = records_[i].split(delimiter_);
            open = std::any_of(fields.begin(), fields.end(), [](const QString &f) { return opensUnclosedQuote(f); });
        }
        if (open)
            unclosed_.insert(i);
    }
    return Status::Ok;
}

QString CsvImportFile::field(const QStringList &fields, const QString &name) const
{
    const auto found = columns_.constFind(name);
    // fields.value gives an empty string when the record has fewer fields than the column's
    // position.
    return found == columns_.constEnd() ? QString() : fields.value(found.value());
}

QString CsvImportFile::statusMessage(Status status, const QString &path, const QString &noDelimiterText) const
{
    switch (status) {
    case Status::Ok:
    case Status::Missing:
    case Status::TooShort: return {};
    case Status::CannotOpen: return QStringLiteral("Не може да бъде отворен файл \"%1\".").arg(path);
    case Status::Refused: return refusal_;
    case Status::NoDelimiter: return noDelimiterText.arg(path);
    case Status::Encoding:
        return QStringLiteral("Проверете кодирането (encoding) на файл \"%1\", трябва да бъде Windows-1251.").arg(path);
    // Leaves the switch to list each missing name in quotes.
    case Status::MissingNames: break;
    }
    QStringList quoted;
    for (const QString &name : missing_)
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    return QStringLiteral("Не бяха открити данни за %1 във файл \"%2\".").arg(quoted.join(QStringLiteral(", ")), path);
}
