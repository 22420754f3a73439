#include "datamanager/TableRewrite.h"

#include "platform/DbfTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool rewriteTable(const DbfTable &table, const std::function<bool(DbfTable &fresh)> &fill, QString *error)
{
    const QFileInfo target(table.path());
    const QString freshPath = target.dir().filePath(QLatin1Char('~') + target.fileName());
    const auto fail = [&](const QString &message) {
        QFile::remove(freshPath);
        if (error)
            *error = message;
        return false;
    };
    // A binary integer field of the old database engine is written as the numeric
    // integer field new tables use.
    DbfFieldList fields = table.fields();
    for (DbfField &field : fields) {
        if (field.type == 'I')
            field = DbfField::integer(field.name);
    }
    DbfTable fresh;
    if (!fresh.create(freshPath, fields))
        return fail(fresh.errorString());
    if (!fill(fresh)) {
        const QString message = fresh.errorString();
        fresh.close();
        return fail(message.isEmpty() ? QStringLiteral("Грешка при запис във файл ") + freshPath : message);
    }
    fresh.close();
    QString message;
    if (!DbfTable::replaceFile(freshPath, table.path(), &message))
        return fail(message);
    return true;
}
