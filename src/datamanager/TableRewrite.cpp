#include "datamanager/TableRewrite.h"

#include "platform/DbfTable.h"
#include "platform/FileErrors.h"
#include "platform/FileRead.h"
#include "platform/FileReplace.h"

#include <QDir>

#include <algorithm>
#include <memory>

bool rewriteTable(const DbfTable &table, const std::function<bool(DbfTable &fresh)> &fill, QString *error,
                  const ReplaceCheck &check)
{
    // A binary integer field of the old database engine is written as the numeric
    // integer field new tables use.
    DbfFieldList fields = table.fields();
    for (DbfField &field : fields) {
        if (field.type == 'I')
            field = DbfField::integer(field.name);
    }
    return buildTable(table.path(), fields, fill, error, check);
}

bool rewriteTableFromRows(const DbfTable &table, const std::function<bool(const QList<DbfRow> &rows)> &plan,
                          const std::function<bool(DbfTable &fresh)> &fill, QString *error)
{
    const QString path = table.path();
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The rows are those of the bytes the replacement is checked against, whatever the
        // table's stamp said of what it read before.
        QByteArray before;
        if (QString reason; !readRegularFile(path, before, &reason)) {
            if (error)
                *error = fileOpenFailureText(path, reason);
            return false;
        }
        QList<DbfRow> rows;
        if (!table.liveRowsAsIn(before, rows) || !plan(rows))
            continue;
        bool changed = false;
        const bool replaced = rewriteTable(table, fill, error, unchangedSinceRead(path, before, &changed));
        if (!changed)
            return replaced;
    }
    if (error)
        *error = DbfTable::changedOutsideText(path);
    return false;
}

bool buildTable(const QString &target, const DbfFieldList &fields, const std::function<bool(DbfTable &fresh)> &fill,
                QString *error, const ReplaceCheck &check)
{
    FileReplacement replacement(target);
    // The messages of the new table name its temporary file; the user knows the table.
    const auto fail = [&](const QString &message) {
        if (error) {
            *error = message;
            error->replace(QDir::toNativeSeparators(replacement.temporaryPath()), QDir::toNativeSeparators(target));
            error->replace(replacement.temporaryPath(), target);
        }
        replacement.discard();
        return false;
    };
    if (!replacement.begin())
        return fail(fileWriteFailureText(target, replacement.errorString()));
    DbfTable fresh;
    if (!fresh.create(replacement.temporaryPath(), fields))
        return fail(fresh.errorString());
    // The temporary's name is this process's own: no other program writes it.
    fresh.setOnlyWriter();
    if ((fill && !fill(fresh)) || !fresh.writeHeldRows()) {
        const QString message = fresh.errorString();
        return fail(message.isEmpty() ? fileWriteFailureText(target, QStringLiteral("грешка при запис")) : message);
    }
    fresh.close();
    QString message;
    if (!DbfTable::replaceFile(replacement.temporaryPath(), target, &message, check))
        return fail(message);
    return true;
}

DbfRow carriedRow(const DbfTable &fresh, const DbfTable &old, const DbfRow &row)
{
    const DbfFieldList &to = fresh.fields();
    const DbfFieldList &from = old.fields();
    const bool same = std::equal(to.begin(), to.end(), from.begin(), from.end(), [](const DbfField &a, const DbfField &b) {
        return a.type == b.type && a.width == b.width && a.decimals == b.decimals && a.offset == b.offset;
    });
    if (same)
        return DbfRow(std::make_shared<const DbfFieldList>(to), row.raw());
    DbfRow carried = fresh.newRow();
    for (int f = 0; f < to.size(); ++f)
        carried.setText(f, row.text(f));
    return carried;
}
