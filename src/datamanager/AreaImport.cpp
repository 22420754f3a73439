/*
 * Loads subcompartment areas into the staging table "plosti.dbf" and clears areas from the
 * records. LoadArea and LoadAreaCSV both go through loadAreas, which hands runStagingLoad a fill
 * function that reads the file line by line. Fill turns each good line into one row, with the area
 * in tenths and the key "OTD:POD", and asks the user about bad lines. The two sources differ in
 * separator, quoting, trimming, skipped lines and decimal separator, and only ".are" loads clear
 * and show the message log. AreaDel walks every record through BatchRun and sets its areas to 0.
 */
#include "datamanager/AreaImport.h"

#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "core/util/AreaText.h"
#include "core/util/CsvText.h"
#include "datamanager/CyrillicRepair.h"
#include "datamanager/StagingTextFile.h"

#include <QFileInfo>

namespace {

enum class AreaSource { Are, Csv };

// A stored area, never negative, as the field's text.
QString tenthsText(qint64 tenths)
{
    // Callers pass only values clamped at 0: 123 gives "12.3", 5 gives "0.5".
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

AreaLoadResult loadAreas(DbfTable &table, const QString &projectDir, const QString &path, AreaSource source,
                         bool dosCyrillic)
{
    AreaLoadResult result;
    // A missing file answers the default result: not loaded and with no message, so no error box
    // follows.
    if (!QFileInfo::exists(path))
        return result;
    MessageLog &log = messageLog();
    if (source == AreaSource::Are)
        log.clear();
    StagingTextFile file;
    ProgressSink &progress = progressSink();
    bool cancelled = false;
    int badRun = 0; // bad lines one after another up to this one
    const auto fill = [&](DbfTable &staging) {
        const int otdField = staging.fieldIndex(u"OTD");
        const int podField = staging.fieldIndex(u"POD");
        const int areaField = staging.fieldIndex(u"AREA");
        const int keyField = staging.fieldIndex(u"KEY");
        const int area10Field = staging.fieldIndex(u"AREA10");
        const QChar delimiter = QLatin1Char(source == AreaSource::Are ? ' ' : ';');
        bool appended = true;
        const bool read = file.forEachLine([&](int number, const QString &raw) {
            progress.setProgress(number);
            progress.processEvents();
            // CSV lines are unquoted as a whole before OTD, POD and area are taken in that order.
            QString line = source == AreaSource::Csv ? file.unquoted(raw) : raw;
            QString otdText = takeField(line, delimiter);
            QString podText = takeField(line, delimiter);
            QString areaText = takeField(line, delimiter);
            if (source == AreaSource::Are && dosCyrillic)
                podText = FixCyrillicText(podText);
            if (source == AreaSource::Csv) {
                otdText = otdText.trimmed();
                podText = podText.trimmed();
                areaText = areaText.trimmed();
                // A line whose OTD holds "*" or reads "ОТДЕЛ" in any letter case is passed over
                // without counting as a bad line.
                if (otdText.contains(QLatin1Char('*')) || otdText.toUpper() == QStringLiteral("ОТДЕЛ"))
                    return true;
            }
            // A line without an area is skipped in both formats and leaves badRun as it was, so it
            // neither starts nor ends a run of bad lines.
            if (areaText.isEmpty())
                return true;

            bool ok = false;
            const qint64 otd = otdText.toLongLong(&ok);
            qint64 tenths = 0;
            // CSV files come from spreadsheets that write either separator; the CAD files
            // write a point.
            const QChar separator = source == AreaSource::Csv ? systemDecimalSeparator() : QLatin1Char('.');
            const QString number10 = source == AreaSource::Csv ? NormalizeDecimalSeparator(areaText) : areaText;
            DbfRow row = staging.newRow();
            // OTD is written only when it parsed. A line is bad when OTD is not a number, when the
            // area does not parse to tenths, or when setInteger refuses the OTD value.
            if (ok)
                ok = parseTenths(number10, separator, tenths) && row.setInteger(otdField, otd);
            if (!ok) {
                const QString text =
                    source == AreaSource::Are
                        ? QStringLiteral("Грешка в данните при прочитане на данни от файл %1 в ред %2").arg(path).arg(number)
                        : QStringLiteral("Грешка в данните в ред %1 при прочитане на данни от файл %2. Натисне бутон OK за да "
                                         "продължите или CANCEL за отказ.")
                              .arg(number)
                              .arg(path);
                // One box for a bad line; a run of them (a file of another kind) asks once
                // more whether to stop, and then goes on in silence to the next good line.
                const int inRun = ++badRun;
                bool goOn = true;
                // In the Yes/No box Yes means stop, hence the negation.
                if (inRun == 1)
                    goOn = askOkCancel(text, QStringLiteral("Площи"), UserMessages::Icon::Error);
                else if (inRun == 2)
                    goOn = !askYesNo(QStringLiteral("Грешка в данните и в следващия ред %1 на файл %2.\n\nПрекъсване?")
                                         .arg(number)
                                         .arg(path),
                                     QStringLiteral("Площи"), UserMessages::Icon::Error);
                if (goOn)
                    return true;
                // A cancelled load keeps the rows read before.
                cancelled = true;
                // rows is the count already appended, and totalTenths keeps the sum of those rows;
                // returning false ends forEachLine.
                result.rows = staging.rowCount();
                return false;
            }
            // A good line ends the run, so the next bad line asks OK/Cancel again.
            badRun = 0;
            // A negative area is stored as 0 and so is logged twice, as negative and as missing.
            // Tenths of -5 give AREA "0.0" but AREA10 -5, and add 0 to the total.
            const qint64 stored = tenths < 0 ? 0 : tenths;
            if (tenths < 0)
                log.addLine(QStringLiteral("%1:%2 - Отрицателна стойност за площ в ред %3").arg(quotedLineText(otdText), quotedLineText(podText)).arg(number));
            if (stored == 0)
                log.addLine(QStringLiteral("%1:%2 - Липсва стойност за площ в ред %3").arg(quotedLineText(otdText), quotedLineText(podText)).arg(number));
            row.setText(podField, podText);
            row.setText(areaField, tenthsText(stored));
            row.setInteger(u"TRELIS", 0);
            row.setInteger(u"DITA", 0);
            row.setText(keyField, otdText + QLatin1Char(':') + podText);
            row.setInteger(area10Field, tenths);
            // A row the table refuses ends the read and, through appended, makes fill report
            // failure.
            if (staging.append(row) < 0)
                return appended = false;
            result.totalTenths += stored;
            ++result.rows;
            return true;
        });
        // Fill succeeds only when every line was read and every row appended.
        return read && appended;
    };
    bool stopped = false;
    result.message =
        runStagingLoad(table, projectDir, QStringLiteral("plosti.dbf"), areaStagingFields(), path, file, fill, &stopped);
    // A stop by the user drops every count and the message, leaving only stopped set.
    if (stopped)
        return AreaLoadResult{.stopped = true};
    // A message replaces everything else. A cancel without a message keeps the rows and total
    // read, but leaves loaded false and status empty.
    if (!result.message.isEmpty() || cancelled) {
        if (!result.message.isEmpty())
            result = AreaLoadResult{.message = result.message};
        return result;
    }
    result.loaded = true;
    // The two texts differ only in the case of their first letter.
    result.status = QStringLiteral("%1 %2 подотдела с площ %3 ха")
                        .arg(source == AreaSource::Are ? QStringLiteral("прочетени") : QStringLiteral("Прочетени"))
                        .arg(result.rows)
                        .arg(formatTenths(result.totalTenths));
    // The log opens only for ".are" loads, the only ones that cleared it first.
    if (source == AreaSource::Are && log.hasLines())
        log.showWindow();
    return result;
}

} // namespace

const DbfFieldList &areaStagingFields()
{
    // AREA holds the area with one decimal, as tenthsText writes it; AREA10 holds the same area as
    // a whole number of tenths.
    static const DbfFieldList fields{
        DbfField::integer(QStringLiteral("OTD")),      DbfField::character(QStringLiteral("POD"), 10),
        DbfField::bcd(QStringLiteral("AREA"), 19, 1),  DbfField::integer(QStringLiteral("TRELIS")),
        DbfField::integer(QStringLiteral("DITA")),     DbfField::character(QStringLiteral("KEY"), 12),
        DbfField::integer(QStringLiteral("AREA10")),
    };
    return fields;
}

AreaLoadResult LoadArea(DbfTable &table, const QString &projectDir, const QString &path, bool dosCyrillic)
{
    return loadAreas(table, projectDir, path, AreaSource::Are, dosCyrillic);
}

AreaLoadResult LoadAreaCSV(DbfTable &table, const QString &projectDir, const QString &path)
{
    return loadAreas(table, projectDir, path, AreaSource::Csv, false);
}

AreaDeleteResult AreaDel(const QString &projectDir)
{
    AreaDeleteResult result;
    BatchRun run(projectDir, {.caption = QStringLiteral("Изтриване на площи"),
                              .progressMessage = QStringLiteral("Изтриване на площи..."),
                              .writeBack = true,
                              .skipFilesInUse = true});
    result.ran = run.forEachRecord([&](int, int, TPodotdelRec &r) {
        // countChange is handed the record before any field is zeroed, so it sees the old values.
        run.countChange(r);
        r.AREA = 0;
        // The first 11 entries of each of the six arrays are set to 0.
        for (int i = 0; i < 11; ++i) {
            r.ARE[i] = 0;
            r.V[i] = 0;
            r.VK[i] = 0;
            r.POLZ[i] = 0;
            r.POLZK[i] = 0;
            r.BS_ARE[i] = 0;
        }
        return true;
    });
    run.finish();
    result.stopped = run.stopped();
    // The counts of a file that could not be written are taken back by the run.
    result.records = run.changedCount();
    result.totalTenths = run.changedArea();
    result.closingText = run.closingText({}, QStringLiteral("Бяха изтрити площи в %1 подотдела с обща площ %2 ха.")
                                                 .arg(result.records)
                                                 .arg(formatTenths(result.totalTenths)));
    return result;
}
