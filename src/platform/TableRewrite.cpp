/*
 * Rewrites a DBF table whole: a new table is built beside the file under a temporary name, filled,
 * and put in the file's place through a checked replacement, so a failure leaves the old file as
 * it was. buildTable does the building and replacing, and rewriteTable hands it the old table's
 * fields. rewriteTableFromRows rereads the file's bytes, lets a plan decide from their live rows,
 * and tries again when the check finds the file changed since that read. appendRowsWhole and
 * removeRowsWhole state their edits as a keep function, which rewriteWithRows turns into a plan
 * and a fill that share the kept list. carriedRow moves each row into the new table's layout.
 */
#include "platform/TableRewrite.h"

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
        // Only the name carries over; width and decimals come from DbfField::integer, so the
        // layouts differ and carriedRow moves the rows field by field.
        if (field.type == 'I')
            field = DbfField::integer(field.name);
    }
    return buildTable(table.path(), fields, fill, error, check);
}

bool rewriteTableFromRows(const DbfTable &table, const std::function<bool(const QList<DbfRow> &rows)> &plan,
                          const std::function<bool(DbfTable &fresh)> &fill, QString *error)
{
    const QString path = table.path();
    // Each attempt rereads the file, so the replacement is checked against the very bytes the plan
    // saw.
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
        // Bytes whose rows cannot be taken, or a plan that answers false, start the next attempt
        // without writing; after five attempts the answer is the changed-outside message.
        if (!table.liveRowsAsIn(before, rows) || !plan(rows))
            continue;
        bool changed = false;
        const bool replaced = rewriteTable(table, fill, error, unchangedSinceRead(path, before, &changed));
        // Only a check that found the file changed sends the loop round again; success or any
        // other failure is the answer as it stands.
        if (!changed)
            return replaced;
    }
    if (error)
        *error = DbfTable::changedOutsideText(path);
    return false;
}

namespace {

// Writes the table anew with the rows that keep takes of those the file holds at the
// write (it answers false when they are not what it planned from), then added.
bool rewriteWithRows(const DbfTable &table, const std::function<bool(const QList<DbfRow> &rows, QList<DbfRow> &kept)> &keep,
                     const QList<DbfRow> &added, QString *error)
{
    QList<DbfRow> kept;
    // kept is cleared at each plan because every attempt plans anew from fresh rows; fill appends
    // what the last plan kept.
    const auto plan = [&](const QList<DbfRow> &rows) {
        kept.clear();
        return keep(rows, kept);
    };
    const auto fill = [&](DbfTable &fresh) {
        const auto put = [&](const DbfRow &row) { return fresh.append(carriedRow(fresh, table, row)) >= 0; };
        return std::all_of(kept.cbegin(), kept.cend(), put) && std::all_of(added.cbegin(), added.cend(), put);
    };
    return rewriteTableFromRows(table, plan, fill, error);
}

} // namespace

QList<QByteArray> liveRowBytes(const DbfTable &table)
{
    QList<QByteArray> rows;
    table.forEachRow([&](int, const DbfRow &row) {
        rows.append(row.raw());
        return true;
    });
    return rows;
}

bool appendRowsWhole(const DbfTable &table, const QList<DbfRow> &added, const QList<QByteArray> *replacing,
                     QString *error)
{
    // Without replacing, every row the file holds is kept. With it nothing is kept, and the plan
    // stands only if the file's rows equal replacing byte for byte, in the same order and count.
    const auto keep = [&](const QList<DbfRow> &rows, QList<DbfRow> &kept) {
        if (!replacing) {
            kept = rows;
            return true;
        }
        return std::equal(rows.begin(), rows.end(), replacing->begin(), replacing->end(),
                          [](const DbfRow &row, const QByteArray &raw) { return row.raw() == raw; });
    };
    return rewriteWithRows(table, keep, added, error);
}

int removeRowsWhole(const DbfTable &table, const std::function<bool(const DbfRow &row)> &drop, QString *error)
{
    bool any = false;
    // A first pass over the rows as read stops at the first row drop picks; when none is picked,
    // nothing is written and 0 is answered.
    table.forEachRow([&](int, const DbfRow &row) {
        any = drop(row);
        return !any;
    });
    if (!any)
        return 0;
    int dropped = 0;
    const auto keep = [&](const QList<DbfRow> &rows, QList<DbfRow> &kept) {
        // Reset at each plan, so the count answered is that of the attempt whose rows were
        // written.
        dropped = 0;
        for (const DbfRow &row : rows) {
            if (drop(row))
                ++dropped;
            else
                kept.append(row);
        }
        return true;
    };
    return rewriteWithRows(table, keep, {}, error) ? dropped : -1;
}

bool buildTable(const QString &target, const DbfFieldList &fields, const std::function<bool(DbfTable &fresh)> &fill,
                QString *error, const ReplaceCheck &check)
{
    FileReplacement replacement(target);
    // The messages of the new table name its temporary file; the user knows the table.
    const auto fail = [&](const QString &message) {
        if (error) {
            *error = message;
            // Both the native and the slash form of the temporary path are replaced, since a
            // message may carry either.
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
        // A failed fill or write that left no message of its own gets the general write-failure
        // text for the target.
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
    // The layouts match when the field counts are equal and each field has the same type, width,
    // decimals and offset. Names are not compared, and the raw bytes are then reused under the new
    // field list.
    const bool same = std::equal(to.begin(), to.end(), from.begin(), from.end(), [](const DbfField &a, const DbfField &b) {
        return a.type == b.type && a.width == b.width && a.decimals == b.decimals && a.offset == b.offset;
    });
    if (same)
        return DbfRow(std::make_shared<const DbfFieldList>(to), row.raw());
    DbfRow carried = fresh.newRow();
    // Text moves by position: field f of the old row fills field f of the new one. An 'I' field
    // that rewriteTable made a numeric integer thus carries its text rather than its binary bytes.
    for (int f = 0; f < to.size(); ++f)
        carried.setText(f, row.text(f));
    return carried;
}
