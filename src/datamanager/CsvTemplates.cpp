#include "datamanager/CsvTemplates.h"

#include "platform/CodePage.h"

#include <QSaveFile>

namespace {

const CsvTemplateKind *findKind(const QString &kind)
{
    for (const CsvTemplateKind &entry : kCsvTemplates) {
        if (kind == QLatin1String(entry.kind))
            return &entry;
    }
    return nullptr;
}

} // namespace

QString csvTemplateFileName(const QString &kind)
{
    const CsvTemplateKind *entry = findKind(kind);
    return entry ? QString::fromLatin1(entry->fileName) : QString();
}

bool GetCsvTemplate(const QString &kind, const QString &path, QString *message)
{
    QByteArray bytes;
    if (const CsvTemplateKind *entry = findKind(kind))
        bytes = codepage::encodeWin1251(QString::fromUtf8(entry->header)) + "\r\n";
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (message)
        *message = QStringLiteral("Файл %1 неможе да бъде записан: %2").arg(path, file.errorString());
    return false;
}
