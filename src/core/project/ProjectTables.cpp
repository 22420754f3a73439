/*
 * Opens, creates and queries the project's dBASE tables through DbfTable, each file found by
 * findFileNoCase so that any letter case on disk is used. openProjectTable opens an existing file,
 * or creates it from its schema when it is missing, and reports a failure in a message box. The
 * subcompartment look-ups trim the name's trailing blanks before matching. CopySortTable first
 * makes sure the program's "sort.dbf" template opens, then copies its bytes over the project's.
 */
#include "core/project/ProjectTables.h"

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "platform/DbfTable.h"
#include "platform/FileNames.h"
#include "platform/FileRead.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString trimmedRight(const QString &text)
{
    qsizetype end = text.size();
    // Only trailing spaces go; leading blanks and tabs stay, so " 1" and "1" are still different
    // names.
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// A project on read-only media is still shown: its tables then open for reading only.
bool openExistingTable(DbfTable &table, const QString &path)
{
    if (table.open(path, DbfTable::Mode::ReadWrite))
        return true;
    // Read-only is tried only when the file is not writable; a writable file that fails to open
    // read-write is a failure, not opened for reading.
    return !QFileInfo(path).isWritable() && table.open(path, DbfTable::Mode::ReadOnly);
}

} // namespace

QString projectFilePath(const QString &folder, const QString &fileName)
{
    return findFileNoCase(folder, fileName);
}

bool createProjectTable(DbfTable &table, const QString &folder, const ProjectTableSchema &schema)
{
    // The table may still hold an earlier file; it is closed before the file is written anew.
    table.close();
    const QString path = projectFilePath(folder, schema.fileName);
    if (table.create(path, schema.fields))
        return true;
    if (QFileInfo::exists(path)) {
        showError(QStringLiteral("Файл %1/%2 неможе да бъде създаден! Изтрийте файла и опитайте отново.")
                      .arg(QDir::toNativeSeparators(folder), schema.fileName),
                  schema.caption);
    }
    // Closed again so that a failed create leaves the table closed for the caller.
    table.close();
    return false;
}

bool openProjectTable(DbfTable &table, const QString &folder, const ProjectTableSchema &schema)
{
    const QString path = projectFilePath(folder, schema.fileName);
    const bool ok = QFileInfo::exists(path) ? openExistingTable(table, path) : createProjectTable(table, folder, schema);
    if (!ok) {
        // The reader's words name the path and what is wrong with the file.
        const QString reason = table.errorString();
        table.close();
        QString text = QStringLiteral("Неможе да бъде отворен файл ") + schema.fileName;
        if (!reason.isEmpty())
            text += u'\n' + reason;
        showMessage(text);
    }
    return ok;
}

QList<int> podotdelRecords(const DbfTable &table, quint16 otd, const QString &name)
{
    return table.recordsWhere(u"OTD", otd, u"POD", trimmedRight(name));
}

QList<DbfRow> podotdelRows(const DbfTable &table, quint16 otd, const QString &name, QList<int> *records)
{
    return table.rowsWhere(u"OTD", otd, u"POD", trimmedRight(name), records);
}

bool CopySortTable(const QString &folder)
{
    const QString caption = QStringLiteral("Сортименти");
    const QString source = findFileNoCase(appState().ExeDir, QStringLiteral("sort.dbf"));
    if (!QFileInfo(source).isFile()) {
        showError(QStringLiteral("Липсва файл %1. Възтановете файла и опитайте отново!")
                      .arg(QDir::toNativeSeparators(source)),
                  caption);
        return false;
    }
    // A damaged template copied into the project would keep the project from opening
    // even after the template is mended; it is checked first and never copied.
    {
        DbfTable check;
        // The check table lives in its own block, so it goes out of scope before the template's
        // bytes are read and copied.
        if (!check.open(source, DbfTable::Mode::ReadOnly)) {
            showError(check.errorString() + QStringLiteral(". Възтановете файла и опитайте отново!"), caption);
            return false;
        }
    }
    QByteArray bytes;
    QString reason;
    // The copy is byte for byte: readRegularFile, then replaceFileContents into the project's
    // "sort.dbf". The reason from whichever step failed is appended to the box.
    const bool copied = readRegularFile(source, bytes, &reason)
                        && replaceFileContents(projectFilePath(folder, QStringLiteral("sort.dbf")), bytes, &reason);
    if (!copied) {
        showError(QStringLiteral("Файл %1/%2 неможе да бъде създаден! Изтрийте файла и опитайте отново.")
                          .arg(QDir::toNativeSeparators(folder), QStringLiteral("sort.dbf"))
                      + QStringLiteral("\n\n") + reason,
                  caption);
    }
    return copied;
}
