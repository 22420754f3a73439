#include "datamanager/CsvImportFile.h"

#include "core/util/CsvText.h"
#include "platform/CodePage.h"
#include "platform/FileRead.h"

#include <QFileInfo>

#include <algorithm>

CsvRecords splitCsvRecords(const QString &text, bool quotesGroup, int quotedWidth)
{
    CsvRecords out;
    const qsizetype size = text.size();
    const auto isBreak = [&](qsizetype i) { return text.at(i) == u'\r' || text.at(i) == u'\n'; };
    // The position after the line break at i (a CR LF is one break).
    const auto afterBreak = [&](qsizetype i) {
        return text.at(i) == u'\r' && i + 1 < size && text.at(i + 1) == u'\n' ? i + 2 : i + 1;
    };
    qsizetype start = 0;       // of the current record
    qsizetype opened = -1;     // the open quote, -1 outside quotes
    qsizetype firstBreak = -1; // the first line break inside the open quote
    qsizetype i = 0;
    while (i <= size) {
        if (opened >= 0 && (i == size || (firstBreak >= 0 && i - opened > quotedWidth))) {
            // The quote does not close within its limits: its line is a bad line and the
            // lines after it are read on.
            const qsizetype lineEnd = firstBreak >= 0 ? firstBreak : size;
            out.unclosed.append(int(out.records.size()));
            out.records.append(text.mid(start, lineEnd - start));
            i = start = firstBreak >= 0 ? afterBreak(firstBreak) : size + 1;
            opened = firstBreak = -1;
            continue;
        }
        if (i == size)
            break;
        if (quotesGroup && text.at(i) == u'"') {
            opened = opened < 0 ? i : -1;
            firstBreak = -1;
        }
        if (isBreak(i)) {
            if (opened < 0) {
                out.records.append(text.mid(start, i - start));
                i = start = afterBreak(i);
                continue;
            }
            if (firstBreak < 0)
                firstBreak = i;
        }
        ++i;
    }
    if (start < size)
        out.records.append(text.mid(start));
    return out;
}

QString importFileRefusal(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isFile())
        return QStringLiteral("Файлът \"%1\" не е обикновен файл и не може да бъде зареден.").arg(path);
    if (info.size() > kMaxImportFileSize)
        return QStringLiteral("Файлът \"%1\" е по-голям от %2 MB и не може да бъде зареден.")
            .arg(path)
            .arg(kMaxImportFileSize / (1024 * 1024));
    return {};
}

QString importTextRefusal(const QString &path, QByteArrayView bytes)
{
    if (bytes.contains('\0'))
        return QStringLiteral("Файлът \"%1\" не е текстов файл и не може да бъде зареден.").arg(path);
    return {};
}

bool readCsvTextRecords(const QString &path, CsvRecords &records, bool quotesGroup, QString *refusal, int quotedWidth)
{
    records = {};
    QString why = importFileRefusal(path);
    QByteArray bytes;
    if (why.isEmpty()) {
        if (!readRegularFile(path, bytes, nullptr, kMaxImportFileSize))
            return false;
        why = importTextRefusal(path, bytes);
    }
    if (!why.isEmpty()) {
        if (refusal)
            *refusal = why;
        return false;
    }
    records = splitCsvRecords(codepage::decodeTextFile(bytes), quotesGroup, quotedWidth);
    return true;
}

QString unclosedQuoteLine(int row, const QString &path)
{
    return QStringLiteral("Незатворени кавички в ред %1, файл %2").arg(row).arg(path);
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
                                          Records records, int quotedWidth)
{
    unclosed_.clear();
    delimiter_ = QChar();
    refusal_.clear();
    columns_.clear();
    records_.clear();
    missing_.clear();
    if (!QFileInfo::exists(path))
        return Status::Missing;
    CsvRecords read;
    if (!readCsvTextRecords(path, read, records == Records::Quoted, &refusal_, quotedWidth))
        return refusal_.isEmpty() ? Status::CannotOpen : Status::Refused;
    QStringList &lines = read.records;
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
    lines.removeFirst();
    records_ = lines;
    for (int index : std::as_const(read.unclosed)) {
        if (index > 0)
            unclosed_.insert(index - 1);
    }
    if (records == Records::Lines) {
        for (int i = 0; i < records_.size(); ++i) {
            const QStringList fields = records_[i].split(delimiter_);
            if (std::any_of(fields.begin(), fields.end(), [](const QString &f) { return opensUnclosedQuote(f); }))
                unclosed_.insert(i);
        }
    }
    return Status::Ok;
}

QString CsvImportFile::field(const QStringList &fields, const QString &name) const
{
    const auto found = columns_.constFind(name);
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
    case Status::MissingNames: break;
    }
    QStringList quoted;
    for (const QString &name : missing_)
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    return QStringLiteral("Не бяха открити данни за %1 във файл \"%2\".").arg(quoted.join(QStringLiteral(", ")), path);
}
