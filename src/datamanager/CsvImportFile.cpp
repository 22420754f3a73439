#include "datamanager/CsvImportFile.h"

#include "core/util/CsvText.h"
#include "platform/CodePage.h"
#include "platform/FileRead.h"

#include <QFileInfo>

QStringList splitCsvRecords(const QString &text, bool quotesGroup)
{
    QStringList records;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') && quotesGroup)
            quoted = !quoted;
        if (!quoted && (c == QLatin1Char('\r') || c == QLatin1Char('\n'))) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            records.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.isEmpty())
        records.append(current);
    return records;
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

bool readCsvTextRecords(const QString &path, QStringList &records, bool quotesGroup, QString *refusal)
{
    records.clear();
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
    records = splitCsvRecords(codepage::decodeTextFile(bytes), quotesGroup);
    return true;
}

CsvImportFile::Status CsvImportFile::read(const QString &path, const QStringList &names, const QStringList &required,
                                          Records records)
{
    delimiter_ = QChar();
    refusal_.clear();
    columns_.clear();
    records_.clear();
    missing_.clear();
    if (!QFileInfo::exists(path))
        return Status::Missing;
    QStringList lines;
    if (!readCsvTextRecords(path, lines, records == Records::Quoted, &refusal_))
        return refusal_.isEmpty() ? Status::CannotOpen : Status::Refused;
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
