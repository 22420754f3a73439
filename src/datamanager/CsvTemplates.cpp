/*
 * Finds a template kind by a linear, case-sensitive scan of kCsvTemplates and turns the match into
 * a default file name or a one-line template file written over the given path.
 */
#include "datamanager/CsvTemplates.h"

#include "platform/CodePage.h"
#include "platform/FileReplace.h"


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
    QString reason;
    if (replaceFileContents(path, bytes, &reason))
        return true;
    // The message is filled only on failure, and only when a pointer was given.
    if (message)
        *message = fileWriteFailureText(path, reason);
    return false;
}
