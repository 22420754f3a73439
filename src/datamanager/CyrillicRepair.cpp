#include "datamanager/CyrillicRepair.h"

#include "core/app/ProgressAndLog.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"

QByteArray FixCyrillic(const QByteArray &bytes)
{
    QByteArray fixed = bytes;
    for (char &c : fixed) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0xBF)
            c = char(byte + 0x40);
    }
    return fixed;
}

QString FixCyrillicText(const QString &text)
{
    return codepage::decodeWin1251(FixCyrillic(codepage::encodeWin1251(text)));
}

bool showsCyrillicDamage(const QString &text)
{
    bool damaged = false;
    for (const char c : codepage::encodeWin1251(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0xC0)
            return false;
        if (byte >= 0x80)
            damaged = true;
    }
    return damaged;
}

QString repairCyrillicText(const QString &text)
{
    return showsCyrillicDamage(text) ? FixCyrillicText(text) : text;
}

bool repairTableCyrillic(const QString &path, const QStringList &fields, QString *message)
{
    DbfTable table;
    if (!table.open(path, DbfTable::Mode::ReadWrite)) {
        if (message)
            *message = QStringLiteral("Не може да бъде отворен файл %1").arg(path);
        return false;
    }
    ProgressSink &progress = progressSink();
    progress.reset();
    progress.start(QStringLiteral("Корекция на повредена кирилица..."), QString(), table.rowCount());
    progress.showWindow();
    int done = 0;
    bool ok = true;
    for (int record : table.liveRecords()) {
        DbfRow row = table.row(record);
        bool changed = false;
        for (const QString &field : fields) {
            const int index = row.fieldIndex(field);
            if (index < 0)
                continue;
            const QString text = row.text(index);
            const QString repaired = repairCyrillicText(text);
            if (repaired != text) {
                row.setText(index, repaired);
                changed = true;
            }
        }
        if (changed && !table.update(record, row)) {
            if (message)
                *message = table.errorString();
            ok = false;
            break;
        }
        progress.setProgress(++done);
        progress.processEvents();
    }
    progress.closeWindow();
    return ok;
}
