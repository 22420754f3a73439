#include "datamanager/CompartmentOperations.h"

#include "core/app/AppState.h"
#include "core/batch/BatchRun.h"
#include "core/record/CompartmentFiles.h"
#include "core/util/ElapsedTime.h"
#include "core/project/ProjectTables.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "datamanager/CompanionFiles.h"
#include "platform/DbfTable.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <functional>

namespace {

const QString kRangeCaption = QStringLiteral("Преместване на ГРУПА отдели");
const QString kToProjectCaption = QStringLiteral("Копиране на отдели в съществуващ проект");

bool openSideTable(DbfTable &table, const QString &path)
{
    if (table.open(path, DbfTable::Mode::ReadWrite))
        return true;
    showError(QStringLiteral("Не може да бъде отворен файл %1").arg(path), kRangeCaption);
    return false;
}

// Every side-table row whose compartment the map names takes the mapped number. Each
// row is looked at once, so numbers moved onto numbers of the map are not moved again.
void renumberSideRows(const QString &projectDir, const QHash<int, int> &renumber,
                      const std::function<void(int)> &beforeTable = {})
{
    int step = 0;
    for (const QString &name : kOtdelSideTables) {
        ++step;
        const QString path = projectFilePath(projectDir, name);
        if (!QFileInfo::exists(path))
            continue;
        if (beforeTable)
            beforeTable(step);
        DbfTable table;
        if (!openSideTable(table, path))
            continue;
        const int otdField = table.fieldIndex(u"OTD");
        for (int record : table.liveRecords()) {
            DbfRow row = table.row(record);
            const auto found = renumber.constFind(int(row.integer(otdField)));
            if (found != renumber.constEnd()) {
                row.setInteger(otdField, found.value());
                if (!table.update(record, row)) {
                    showError(table.errorString(), kRangeCaption);
                    break;
                }
            }
            progressSink().processEvents();
        }
    }
}

void logWhenAny(const QString &line)
{
    if (messageLog().hasLines())
        messageLog().addLine(line);
}

} // namespace

void CopyOtdelSideRows(const QString &projectDir, int src, int dst, bool move)
{
    if (move) {
        renumberSideRows(projectDir, {{src, dst}});
        return;
    }
    for (const QString &name : kOtdelSideTables) {
        const QString path = projectFilePath(projectDir, name);
        if (!QFileInfo::exists(path))
            continue;
        DbfTable table;
        if (!openSideTable(table, path))
            continue;
        const int otdField = table.fieldIndex(u"OTD");
        QList<DbfRow> copies;
        QList<int> replaced;
        for (int record : table.liveRecords()) {
            const DbfRow row = table.row(record);
            const qint64 otd = row.integer(otdField);
            if (otd == src)
                copies.append(row);
            else if (otd == dst)
                replaced.append(record);
        }
        bool ok = true;
        for (int record : replaced) {
            ok = ok && table.remove(record);
            progressSink().processEvents();
        }
        for (DbfRow row : copies) {
            row.setInteger(otdField, dst);
            ok = ok && table.append(row) >= 0;
            progressSink().processEvents();
        }
        if (!ok)
            showError(table.errorString(), kRangeCaption);
    }
}

bool CopyOrMoveOtdel(const QString &projectDir, const OtdelCopyRequest &request, QString *status)
{
    MessageLog &log = messageLog();
    log.clear();
    const int src = request.src;
    const int dst = request.dst;
    if (src == dst) {
        showMessage(QStringLiteral("Отдел %1 не може да бъде копиран или преместен в себе си!").arg(src));
        return false;
    }
    if (dst < 1 || dst > kMaxOtdel) {
        showMessage(QStringLiteral("Некоректен номер на отдел %1!").arg(dst));
        return false;
    }
    if (!OtdelKindHasRecords(projectDir, src, kOtdelYrd)) {
        showMessage(QStringLiteral("Отдел %1 несъществува!").arg(src));
        return false;
    }
    if (OtdelKindHasRecords(projectDir, dst, kOtdelYrd) && !request.overwrite) {
        showMessage(QStringLiteral("Отдел %1 съществува!").arg(dst));
        return false;
    }
    if (status)
        status->clear();

    const QString notDeleted = QStringLiteral("Отдел %1 не може да бъде изтрит!").arg(src);
    QString message;
    // Without its data file nothing else of the compartment moves.
    if (CopyOtdelKind(projectDir, src, dst, kOtdelYrd, &message) != OtdelCopyResult::Copied) {
        showMessage(message);
        return false;
    }
    if (request.move && !DeleteOtdelKind(projectDir, src, kOtdelYrd))
        showMessage(notDeleted);
    for (const OtdelFileKind &kind : kOtdelFileKinds) {
        if (&kind == &kOtdelFileKinds[0])
            continue;
        if (!OtdelKindHasRecords(projectDir, src, kind))
            continue;
        if (OtdelKindHasRecords(projectDir, dst, kind) && !request.overwrite)
            continue;
        if (CopyOtdelKind(projectDir, src, dst, kind, &message) != OtdelCopyResult::Copied) {
            showMessage(message);
            continue;
        }
        if (request.move && !DeleteOtdelKind(projectDir, src, kind))
            showMessage(notDeleted);
    }
    CopyOtdelSideRows(projectDir, src, dst, request.move);
    if (status)
        *status = QStringLiteral("Данните са записани!");

    logWhenAny(QString());
    ClearEmptyOtdel(projectDir, false, GetLastOtdel(projectDir));
    if (log.hasLines())
        log.showWindow();
    return true;
}

int MoveOtdelRange(const QString &projectDir, const OtdelRangeMove &move)
{
    const int from = move.from;
    const int to = move.to;
    const int offset = move.offset;
    if (from == 0 || to == 0) {
        showWarning(QStringLiteral("Некоректен диапазон \"от-до\" за група отдели!"), kRangeCaption);
        return -1;
    }
    if (offset == 0) {
        showWarning(QStringLiteral("Отместването трябва да бъде различно от 0!"), kRangeCaption);
        return -1;
    }
    if (offset > 0 && to + offset > kMaxOtdel) {
        showWarning(QStringLiteral("Отместването надвишава максималния номер на отдел 9999!"), kRangeCaption);
        return -1;
    }
    if (offset < 0 && from + offset <= 0) {
        showWarning(QStringLiteral("Отместването надвишава минималния номер на отдел 1!"), kRangeCaption);
        return -1;
    }

    MessageLog &log = messageLog();
    ProgressSink &progress = progressSink();
    log.clear();
    log.addLine(QStringLiteral("Преместване на отдели от %1 до %2 със отместване %3").arg(from).arg(to).arg(offset));
    log.addLine(QString());
    progress.reset();
    progress.start(QStringLiteral("Преместване на отдели..."), QString(), to);
    progress.showWindow();

    // Walking away from the direction of the move, no compartment of the range is
    // written over before it has itself been moved.
    QHash<int, int> moved;
    const int step = offset > 0 ? -1 : 1;
    const int first = offset > 0 ? to : from;
    for (int n = first; from <= to && n >= from && n <= to; n += step) {
        if (!QFileInfo::exists(OtdelKindPath(projectDir, n, kOtdelYrd)))
            continue;
        const int target = n + offset;
        if (!move.overwrite && OtdelKindHasRecords(projectDir, target, kOtdelYrd)) {
            log.addLine(QStringLiteral("Отдел %1 не е преместен, защото е открит отдел %2").arg(n).arg(target));
            continue;
        }
        QString failure;
        for (const OtdelFileKind &kind : kOtdelFileKinds) {
            QString message;
            if (CopyOtdelKind(projectDir, n, target, kind, &message) == OtdelCopyResult::Failed) {
                failure = message;
                break;
            }
        }
        if (!failure.isEmpty()) {
            // The source stays whole; a copy already written under the new number is
            // reported with it.
            log.addLine(failure);
            log.addLine(QStringLiteral("Отдел %1 не е преместен във %2!").arg(n).arg(target));
            continue;
        }
        log.addLine(QStringLiteral("Преместване на отдел %1 във %2").arg(n).arg(target));
        bool deleted = true;
        for (const OtdelFileKind &kind : kOtdelFileKinds)
            deleted = DeleteOtdelKind(projectDir, n, kind) && deleted;
        if (!deleted)
            log.addLine(QStringLiteral("Oтдел %1 не може да бъде изтрит!").arg(n)); // the system's Latin "O"
        moved.insert(n, target);
        progress.setProgress(int(moved.size()));
        progress.processEvents();
    }
    log.addLine(QStringLiteral("---"));
    log.addLine(QStringLiteral("Общо преместени отдели: %1 броя").arg(moved.size()));

    progress.start(QStringLiteral("Моля изчакайте..."), QString(), 5);
    // Only the rows of compartments that did move follow them.
    renumberSideRows(projectDir, moved, [&progress](int step) { progress.setProgress(step); });
    progress.setProgress(4);
    log.addLine(QString());
    ClearEmptyOtdel(projectDir, false, GetLastOtdel(projectDir));
    progress.setProgress(5);
    if (log.hasLines())
        log.showWindow();
    progress.closeWindow();
    return int(moved.size());
}

void ClearEmptyOtdel(const QString &projectDir, bool clearLog, int lastOtdel)
{
    if (!BatchRun::checkProjectFolder(projectDir))
        return;
    MessageLog &log = messageLog();
    ProgressSink &progress = progressSink();
    if (clearLog)
        log.clear();
    progress.reset();
    progress.start(QStringLiteral("Почистване на празни отдели..."), QString(), lastOtdel);
    progress.showWindow();
    const QDateTime started = QDateTime::currentDateTime();

    QStringList report;
    int deleted = 0;
    for (int otd = 0; otd <= lastOtdel; ++otd) {
        const QString path = OtdelFilePath(projectDir, otd);
        const QFileInfo info(path);
        if (info.isFile() && info.size() < kOtdelYrd.recordSize) {
            if (QFile::remove(path)) {
                report.append(QStringLiteral("Изтриване на празен отдел: ") + path);
                ++deleted;
            } else {
                report.append(QStringLiteral("Неуспешен опит за изтриване на празен отдел: ") + path);
            }
        }
        progress.setProgress(otd);
        progress.processEvents();
    }
    for (int folder = 0; folder <= kMaxOtdelFolder; ++folder) {
        const QString path = QDir(projectDir).filePath(QString::number(folder));
        if (!QFileInfo(path).isDir() || !DirectoryIsEmpty(path))
            continue;
        if (QDir().rmdir(path))
            report.append(QStringLiteral("Изтриване на празна директория: ") + path);
        else
            report.append(QStringLiteral("Неуспешен опит за изтриване на на празна директория: ") + path);
    }
    progress.closeWindow();

    log.addLine(QStringLiteral("Почистване на празни отдели"));
    log.addLine(QStringLiteral("%1 %2г.").arg(appState().ProjectTitle, appState().ProjectYear));
    log.addLine(QString());
    if (report.isEmpty()) {
        log.addLine(QStringLiteral("Данните са коректни!"));
    } else {
        for (const QString &line : report)
            log.addLine(line);
        log.addLine(QStringLiteral("---"));
        log.addLine(QStringLiteral("Общо изтрити %1 файла за %2")
                        .arg(deleted)
                        .arg(FormatElapsedSeconds(QDateTime::currentDateTime(), started)));
    }
    log.showWindow();
}

void CopyOtdelsToProject(const QString &projectDir, const QString &targetDir, int from, int to)
{
    if (from == 0 || to == 0 || to < from) {
        showWarning(QStringLiteral("Некоректен диапазон ОТ-ДО за номера на отдели!"), kToProjectCaption);
        return;
    }
    if (!QFileInfo(targetDir).isDir()) {
        showWarning(QStringLiteral("Не е открита директория със съществуващи данни за проект!"), kToProjectCaption);
        return;
    }
    if (QFileInfo(targetDir).canonicalFilePath() == QFileInfo(projectDir).canonicalFilePath()) {
        showWarning(QStringLiteral("Изберете директория различна то текущия проект!"), kToProjectCaption);
        return;
    }
    int copied = 0;
    for (int otd = from; otd <= to; ++otd) {
        const QString source = OtdelKindPath(projectDir, otd, kOtdelYrd);
        if (!QFileInfo(source).isFile())
            continue;
        const QString folder = QFileInfo(OtdelKindPath(targetDir, otd, kOtdelYrd)).path();
        if (!QDir().mkpath(folder)) {
            showWarning(QStringLiteral("Неможе да бъде създадена директория %1. Копирането на отдели неможе да продължи!")
                            .arg(folder),
                        kToProjectCaption);
            return;
        }
        QString message;
        if (!copyFileWhole(source, OtdelKindPath(targetDir, otd, kOtdelYrd), &message)) {
            showWarning(message + QStringLiteral(". Копирането на отдели неможе да продължи!"), kToProjectCaption);
            return;
        }
        ++copied;
        progressSink().processEvents();
    }
    if (copied > 0)
        showInformation(QStringLiteral("Бяха копирани %1 файла в директория %2.").arg(copied).arg(targetDir),
                        kToProjectCaption);
    else
        showWarning(QStringLiteral("Не бяха открити отдели в диапазона от %1 до %2.").arg(from).arg(to),
                    kToProjectCaption);
}
