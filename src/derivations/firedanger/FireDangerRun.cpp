/*
 * Sets the fire-danger class of every record in a project, then the area-weighted mean class of
 * each compartment, in two BatchRun passes that share one FireDangerRun. The first pass classifies
 * each record, or with meanOnly just reads the stored class. It sums areas per class and per
 * compartment into Totals. computeMeans turns the areas of each compartment into a mean, and the
 * second pass writes each record's compartment mean. The log lines gathered by both passes go to
 * the message window, and the area tables go to the memo. UpdateSredenKlasPojar sets one
 * compartment's mean directly.
 */
#include "derivations/firedanger/FireDangerRun.h"

#include "derivations/report/AreaText.h"
#include "derivations/report/ChangeReport.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/batch/BatchRun.h"
#include "core/record/CompartmentFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Areas of a record are tenths of a hectare; a negative stored area counts as none.
quint64 areaOf(const TPodotdelRec &rec)
{
    return rec.AREA > 0 ? quint64(rec.AREA) : 0;
}

bool outsideForest(const TPodotdelRec &rec)
{
    return rec.FONDOVA != 1;
}

} // namespace

void FireDangerRun::Totals::add(const Totals &file)
{
    // Plain element-wise sums. A key not yet present in the run's maps starts at zero.
    for (int k = 0; k < int(classAreas.size()); ++k) {
        classAreas[k] += file.classAreas[k];
        meanAreas[k] += file.meanAreas[k];
    }
    for (auto it = file.otherClassAreas.cbegin(); it != file.otherClassAreas.cend(); ++it)
        otherClassAreas[it.key()] += it.value();
    for (auto it = file.byOtd.cbegin(); it != file.byOtd.cend(); ++it) {
        FireClassAreas &areas = byOtd[it.key()];
        for (int k = 0; k < int(areas.size()); ++k)
            areas[k] += it.value()[k];
    }
}

bool FireDangerRun::classify(quint16 otd, TPodotdelRec &rec, Totals &into)
{
    const QString ref = recordLinePrefix(otd, rec);
    const quint8 before = rec.POJAR;
    // With meanOnly the stored POJAR is used as it is and is not rewritten.
    if (!options_.meanOnly) {
        if (rec.VG == 0)
            log_.append(ref + QStringLiteral("не в въведен ВИД ГОРА"));
        if (rec.VP == 0)
            log_.append(ref + QStringLiteral("не в въведен ВИД ПОДОТДЕЛ "));
        // Both missing-field lines are logged before the record is skipped. A skipped record adds
        // no area.
        if (rec.VG == 0 || rec.VP == 0)
            return false;
        quint8 klas = 0;
        // A method other than 1 or 2 leaves class 0.
        if (options_.method == 1)
            klas = GetKlasPojar2016(rec, options_.roadsClass3);
        else if (options_.method == 2)
            klas = GetKlasPojar(rec);
        // A record outside the forest loses any class, which leads to the outside-forest line
        // below.
        if (options_.forestOnly && outsideForest(rec))
            klas = 0;
        rec.POJAR = klas;
    }
    const int k = rec.POJAR;
    // Classes 1 to 5 go into both the project total and the compartment total. Higher classes are
    // only listed apart and logged.
    if (k >= 1 && k <= 5) {
        into.classAreas[k] += areaOf(rec);
        into.byOtd[quint16(rec.OTD)][k] += areaOf(rec);
    } else if (k > 5) {
        into.otherClassAreas[k] += areaOf(rec);
        log_.append(ref + QStringLiteral("клас на пожарна опасност %1 извън класовете 1 до 5").arg(k));
    } else if (options_.forestOnly && outsideForest(rec)) {
        log_.append(ref + QStringLiteral("извън горска територия"));
    } else {
        log_.append(ref + QStringLiteral("не е определен КЛАС НА ПОЖАРНА ОПАСНОСТ"));
    }
    // Always false with meanOnly, since POJAR is not touched then.
    return rec.POJAR != before;
}

void FireDangerRun::computeMeans()
{
    means_.clear();
    // With any other method no means are made, so applyMean gives every record 0.
    if (options_.method != 1 && options_.method != 2)
        return;
    const int topClass = options_.method == 1 ? 3 : 5;
    for (auto it = totals_.byOtd.cbegin(); it != totals_.byOtd.cend(); ++it)
        means_.insert(it.key(), roundedMeanFireClass(it.value(), topClass));
}

bool FireDangerRun::applyMean(quint16 otd, TPodotdelRec &rec, Totals &into)
{
    const quint8 before = rec.SR_KLAS_POJAR;
    // Keyed by rec.OTD, like byOtd in classify. A compartment with no classified area has no entry
    // and reads 0.
    const quint8 mean = means_.value(quint16(rec.OTD));
    rec.SR_KLAS_POJAR = mean;
    if (mean == 0)
        log_.append(recordLinePrefix(otd, rec) + QStringLiteral("не определен СРЕДЕН КЛАС НА ПОЖАРНА ОПАСНОСТ"));
    else
        into.meanAreas[mean] += areaOf(rec);
    if (options_.forestOnly && outsideForest(rec))
        rec.SR_KLAS_POJAR = 0;
    return rec.SR_KLAS_POJAR != before;
}

QStringList FireDangerRun::report(const QString &projectTitle, const QString &projectYear) const
{
    const QString tab = QStringLiteral("\t");
    // Lists only the classes that have area, but the total line covers all five.
    const auto table = [&](QStringList &lines, const QString &heading, const FireClassAreas &areas) {
        lines.append(heading);
        lines.append(QStringLiteral("клас  %1площ (ха)").arg(tab));
        lines.append(QString(30, QLatin1Char('-')));
        quint64 total = 0;
        for (int k = 1; k <= 5; ++k) {
            total += areas[k];
            if (areas[k] > 0)
                lines.append(QStringLiteral("%1 клас:%2%3").arg(k).arg(tab, formatTenths(qint64(areas[k]))));
        }
        lines.append(QStringLiteral("Всичко:%1%2").arg(tab, formatTenths(qint64(total))));
    };
    QStringList lines;
    lines.append(QStringLiteral("%1 %2").arg(projectTitle, projectYear));
    lines.append(QString());
    table(lines, QStringLiteral("Разпределение на площа по класове на пожарна опасност"), totals_.classAreas);
    // Classes above 5 follow the first table, one line each.
    for (auto it = totals_.otherClassAreas.cbegin(); it != totals_.otherClassAreas.cend(); ++it)
        lines.append(QStringLiteral("%1 клас (извън 1 до 5):%2%3").arg(it.key()).arg(tab, formatTenths(qint64(it.value()))));
    lines.append(QString());
    table(lines, QStringLiteral("Разпределение на площа по среден клас на пожарна опасност"), totals_.meanAreas);
    return lines;
}

void KlasPojarIn(const QString &folder, bool write, const FireDangerOptions &options, QStringList &memo)
{
    FireDangerRun fire(options);
    BatchRun::Options frame;
    frame.caption = options.meanOnly ? QStringLiteral("Определяне на среден клас пожарна опасност")
                                     : QStringLiteral("Определяне на клас пожарна опасност");
    frame.progressMessage = QStringLiteral("Клас на пожарна опасност...");
    // With meanOnly the class pass only reads; the mean pass can still write.
    frame.writeBack = write && !options.meanOnly;
    QString stop;
    {
        // Scoped, so the class run is gone before the mean run over the same folder is created.
        BatchRun classes(folder, frame);
        // Not started (another run, or the folder is gone): the frame has said so.
        if (!classes.forEachRecord(fire.totals(),
                                   [&](int otd, int, TPodotdelRec &rec, FireDangerRun::Totals &file) {
                                       return fire.classify(quint16(otd), rec, file);
                                   })
            && !classes.stopped())
            return;
        classes.finish();
        stop = classes.stopMessage();
    }
    // Run even after a stop, but the means are written only when the class pass finished.
    fire.computeMeans();
    // A stopped class pass leaves the means unwritten, because its totals lack the remaining
    // files.
    if (stop.isEmpty()) {
        frame.progressMessage = QStringLiteral("Среден клас на пожарна опасност...");
        frame.writeBack = write;
        frame.clearLog = false;
        BatchRun means(folder, frame);
        means.forEachRecord(fire.totals(), [&](int otd, int, TPodotdelRec &rec, FireDangerRun::Totals &file) {
            return fire.applyMean(quint16(otd), rec, file);
        });
        means.finish();
        stop = means.stopMessage();
    }
    // The memo is built even after a stop, from the areas gathered so far.
    memo = fire.report(appState().ProjectTitle, appState().ProjectYear);
    MessageLog &log = messageLog();
    for (const QString &line : fire.log())
        log.addLine(line);
    if (!stop.isEmpty())
        log.addLine(stop);
    if (log.hasLines())
        log.showWindow();
}

bool UpdateSredenKlasPojar(const QString &folder, quint16 otd, quint8 klas, bool forestOnly, QString &error,
                           QString &caption)
{
    // The default caption. A read or write failure switches it to the class's caption.
    caption = QStringLiteral("Липсват данни");
    if (!QFileInfo(folder).isDir()) {
        error = QStringLiteral("Не може да бъде намеренa директория %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QString path = OtdelFilePath(folder, otd);
    if (!QFileInfo::exists(path)) {
        error = QStringLiteral("Не може да бъде намерен отдел %1").arg(otd);
        return false;
    }
    OtdelFileContents contents;
    QString ioError;
    if (!readOtdelFile(path, contents, &ioError)) {
        caption = QStringLiteral("Среден клас на пожарна опасност");
        error = ioError;
        return false;
    }
    // Every record of the compartment gets the given mean, except that records outside the forest
    // get 0 when forestOnly is set. The whole file is then written back.
    for (TPodotdelRec &rec : contents.records)
        rec.SR_KLAS_POJAR = forestOnly && outsideForest(rec) ? 0 : klas;
    if (!writeOtdelFile(path, contents, &ioError)) {
        caption = QStringLiteral("Среден клас на пожарна опасност");
        error = ioError;
        return false;
    }
    return true;
}
