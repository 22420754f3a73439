// dBASE tables: the header check, every typed read, and the writes a project table gets.
#include "FuzzSupport.h"

#include "platform/DbfTable.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::writeInput(QStringLiteral("table.dbf"), data, size);
    {
        // Scoped so this read-only table is destroyed before the same file is opened again for
        // writing below.
        DbfTable table;
        if (table.open(path, DbfTable::Mode::ReadOnly)) {
            const int fields = int(table.fields().size());
            for (int r = 0; r < table.recordCount(); ++r) {
                const DbfRow row = table.row(r);
                // Every typed reader runs on every field whatever its declared type, so each
                // reader meets bytes of any field kind.
                for (int f = 0; f < fields; ++f) {
                    (void)row.text(f);
                    (void)row.integer(f);
                    (void)row.real(f);
                    (void)row.logical(f);
                    (void)row.date(f);
                    (void)row.isBlank(f);
                }
            }
            (void)table.liveRecords();
        }
    }
    DbfTable table;
    // row(0) needs at least one record.
    if (table.open(path, DbfTable::Mode::ReadWrite) && table.recordCount() > 0) {
        DbfRow row = table.row(0);
        const int fields = int(table.fields().size());
        // Each field gets a non-ASCII text, the largest int and a negative fraction, whatever its
        // type and width.
        for (int f = 0; f < fields; ++f) {
            row.setText(f, QStringLiteral("абв"));
            row.setInteger(f, 2147483647);
            row.setReal(f, -1.5);
        }
        // The changed row is written back, appended as a new record, and then record 0 is removed.
        table.update(0, row);
        table.append(row);
        table.remove(0);
    }
    return 0;
}
