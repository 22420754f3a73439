#include "datamanager/NotesImport.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/util/CsvText.h"
#include "datamanager/CsvImportFile.h"
#include "platform/DbfTable.h"

#include <QHash>
#include <QSet>

#include <array>

namespace {

const QString kOtd = QStringLiteral("Отдел");
const QString kPod = QStringLiteral("Подотдел");
const QStringList kRows = {QStringLiteral("Ред1"), QStringLiteral("Ред2"), QStringLiteral("Ред3"), QStringLiteral("Ред4")};

QString key(int otd, const QString &name)
{
    return QString::number(otd) + QLatin1Char(':') + name;
}

struct NoteLine {
    int otd = 0;
    QString name;
    std::array<QString, 4> rows;
};

} // namespace

QList<ProjectPodotdel> projectPodotdels(const QString &projectDir)
{
    QList<ProjectPodotdel> list;
    const int last = GetLastOtdel(projectDir);
    for (const OtdelFileEntry &entry : listOtdelFiles(projectDir)) {
        if (entry.otdel > last)
            break;
        QList<TPodotdelRec> records;
        if (!readOtdelRecords(entry.path, records))
            continue;
        for (const TPodotdelRec &r : records)
            list.append({int(r.OTD), PodotdelCodeToName(r.POD), r.MARK != 0});
        progressSink().processEvents();
    }
    return list;
}

QString notesCsvHeader()
{
    return (QStringList{kOtd, kPod} + kRows).join(QLatin1Char(';')) + QLatin1Char(';');
}

NotesImportResult importNotesCsv(DbfTable &notes, const QString &path, const QString &projectDir, bool markedOnly)
{
    NotesImportResult result;
    CsvImportFile file;
    switch (file.read(path, QStringList{kOtd, kPod} + kRows, QStringList{kOtd, kPod} + kRows)) {
    case CsvImportFile::Status::Ok: break;
    case CsvImportFile::Status::Missing:
    case CsvImportFile::Status::TooShort: return result;
    case CsvImportFile::Status::CannotOpen:
        result.message = QStringLiteral("Не може да бъде отворен файл \"%1\".").arg(path);
        return result;
    case CsvImportFile::Status::NoDelimiter:
        result.message = QStringLiteral("Невалиден CSV файл \"%1\". Не е разпознат разделител!").arg(path);
        return result;
    case CsvImportFile::Status::Encoding:
        result.message =
            QStringLiteral("Проверете кодирането (encoding) на файл \"%1\", трябва да бъде Windows-1251.").arg(path);
        return result;
    case CsvImportFile::Status::MissingNames:
        result.message =
            QStringLiteral("Не бяха открити данни за %1 във файл \"%2\".").arg(file.missingNamesText(), path);
        return result;
    }
    result.log.append(QStringLiteral("Импортиране на допълнителна информация за %1 %2")
                          .arg(appState().ProjectTitle, appState().ProjectYear));
    result.log.append(QString());

    // Every line is read before the table is touched.
    QList<NoteLine> lines;
    const QStringList &records = file.records();
    for (int i = 0; i < records.size(); ++i) {
        const int row = i + 1;
        const QStringList fields = SplitCsvLine(records[i], file.delimiter());
        if (fields.size() <= 2) {
            result.log.append(QStringLiteral("Некоректни данни в ред %1, файл %2").arg(row).arg(path));
            continue;
        }
        NoteLine line;
        const QString otdText = file.field(fields, kOtd).trimmed();
        bool ok = false;
        line.otd = otdText.toInt(&ok);
        if (!otdText.isEmpty() && (!ok || line.otd < 1 || line.otd > 9999)) {
            result.log.append(
                QStringLiteral("Невалиден номер на отдел \"%1\" в ред %2, файл %3").arg(otdText).arg(row).arg(path));
            continue;
        }
        const QString name = file.field(fields, kPod).trimmed();
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('*'))) {
            if (PodotdelNameToCode(name) == 0) {
                result.log.append(
                    QStringLiteral("Невалидно име за подотдел \"%1\" в ред %2, файл %3").arg(name).arg(row).arg(path));
                continue;
            }
            line.name = name.left(10);
        }
        bool anyText = false;
        for (int r = 0; r < 4; ++r) {
            line.rows[r] = file.field(fields, kRows[r]);
            anyText = anyText || !line.rows[r].isEmpty();
        }
        if (line.otd > 0 && !line.name.isEmpty() && anyText)
            lines.append(line);
    }

    QHash<QString, int> counters;
    QSet<QString> marked;
    QStringList projectOrder;
    for (const ProjectPodotdel &p : projectPodotdels(projectDir)) {
        const QString k = key(p.otd, p.name);
        if (!counters.contains(k))
            projectOrder.append(k);
        counters.insert(k, 0);
        if (p.marked)
            marked.insert(k);
    }

    // The old notes go only now, and with the marked-only flag only the marked ones.
    const int otdField = notes.fieldIndex(u"OTD");
    const int podField = notes.fieldIndex(u"POD");
    for (int record : notes.liveRecords()) {
        const DbfRow row = notes.row(record);
        if (!markedOnly || marked.contains(key(int(row.integer(otdField)), row.text(podField))))
            notes.remove(record);
    }
    int written = 0;
    for (const NoteLine &line : lines) {
        const QString k = key(line.otd, line.name);
        if (!counters.contains(k)) {
            result.log.append(QStringLiteral("[%1:%2] Информацията не беше импортирана, подотделa липсва в проекта")
                                  .arg(line.otd)
                                  .arg(line.name));
            continue;
        }
        ++counters[k];
        if (markedOnly && !marked.contains(k))
            continue;
        DbfRow row = notes.newRow();
        row.setInteger(otdField, line.otd);
        row.setText(podField, line.name);
        for (int r = 0; r < 4; ++r)
            row.setText(QStringLiteral("ROW%1").arg(r + 1), line.rows[r]);
        if (notes.append(row) < 0) {
            result.message = notes.errorString();
            return result;
        }
        ++written;
        progressSink().processEvents();
    }
    result.imported = true;

    if (projectOrder.isEmpty())
        return result;
    int once = 0;
    int none = 0;
    QStringList repeated;
    for (const QString &k : projectOrder) {
        const int n = counters.value(k);
        if (n == 0)
            ++none;
        else if (n == 1)
            ++once;
        else
            repeated.append(QStringLiteral("[%1] Дублирана информация (%2 пъти)").arg(k).arg(n));
    }
    result.log.append(QString());
    result.log.append(QStringLiteral("---"));
    result.log.append(markedOnly ? QStringLiteral("Маркирани подотдели с допълнителна информация: %1").arg(written)
                                 : QStringLiteral("Подотдели с допълнителна информация: %1").arg(once));
    result.log.append(QStringLiteral("Подотдели без допълнителна информация: %1").arg(none));
    if (!repeated.isEmpty()) {
        result.log.append(QStringLiteral("Подотдели с дублирана допълнителна информация: %1").arg(repeated.size()));
        result.log.append(QString());
        result.log.append(repeated.mid(0, 999));
        if (repeated.size() > 1000)
            result.log.append(QStringLiteral("Твърде много дублирана информация, проверете файла!"));
    }
    return result;
}

int deleteNotes(DbfTable &notes, const QString &projectDir, bool markedOnly)
{
    QSet<QString> marked;
    if (markedOnly) {
        for (const ProjectPodotdel &p : projectPodotdels(projectDir)) {
            if (p.marked)
                marked.insert(key(p.otd, p.name));
        }
    }
    const int otdField = notes.fieldIndex(u"OTD");
    const int podField = notes.fieldIndex(u"POD");
    int deleted = 0;
    for (int record : notes.liveRecords()) {
        const DbfRow row = notes.row(record);
        if (markedOnly && !marked.contains(key(int(row.integer(otdField)), row.text(podField))))
            continue;
        if (notes.remove(record))
            ++deleted;
    }
    return deleted;
}
