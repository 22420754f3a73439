/*
 * Reads a land-area names file (land-area number, EKATTE code, settlement name) and appends it to
 * the names table. Each line is split, checked and turned into one row. Every fault goes to the
 * message log, which is cleared at the start, and the progress window is open only while lines are
 * read. A line is kept whenever its land-area number is valid. If faults were found, the user is
 * asked whether to go on, and then whether to drop the existing rows. The new rows are written in
 * one whole step.
 */
#include "core/land/LandNamesImport.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/land/LandAreaText.h"
#include "core/land/LandAreas.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/util/CsvText.h"
#include "platform/FileRead.h"
#include "platform/TableRewrite.h"

#include <QDir>
#include <QFileInfo>

namespace {

// One parsed line of the names file.
struct TTmpData {
    quint8 ZEMID = 0;
    QString EKNM;
    QString IME;
};

// Trims the text before parsing and accepts only a whole number within low..high inclusive; for
// example " 12 " with 1..254 gives true and 12. Value is also set when out of range.
bool wholeNumber(const QString &text, int low, int high, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok && value >= low && value <= high;
}

} // namespace

bool Input_ZemNames_fromCSV(const QString &path)
{
    const QString caption = QStringLiteral("Въвеждане на данни от файл - %1 %2")
                                .arg(appState().ProjectTitle, appState().ProjectYear);
    const QString shownPath = QDir::toNativeSeparators(path);
    // A missing file answers false without any message.
    if (!QFileInfo::exists(path))
        return false;
    QByteArray bytes;
    if (!readRegularFile(path, bytes)) {
        showWarning(QStringLiteral("Неможе да бъде отворен файл \"%1\".").arg(shownPath), caption);
        return false;
    }
    const QStringList lines = decodeLandAreaLines(bytes);
    // A file of fewer than two lines answers false without any message.
    if (lines.size() < 2)
        return false;
    // The delimiter is found from the first line alone, and only its first character is used to
    // split every line.
    const QString delimiter = DetectCsvDelimiter(lines.first());
    if (delimiter.isEmpty()) {
        showWarning(QStringLiteral("Невалиден CSV файл \"%1\".").arg(shownPath), caption);
        return false;
    }

    MessageLog &log = messageLog();
    log.clear();
    ProgressSink &progress = progressSink();
    progress.reset();
    progress.start(QStringLiteral("Зареждане на данни от файл..."), QString(), int(lines.size()));
    progress.showWindow();
    QList<TTmpData> taken;
    // Line numbers in the messages count from 1, so n + 1.
    for (int n = 0; n < lines.size(); ++n) {
        progress.setProgress(n + 1);
        progress.processEvents();
        bool unclosed = false;
        const QStringList fields = SplitCsvLine(lines.at(n), delimiter.at(0), &unclosed);
        // A line with an unclosed quote is logged and skipped whole, so none of its fields are
        // used.
        if (unclosed) {
            log.addLine(unclosedQuoteLine(n + 1, shownPath));
            continue;
        }
        const QString line = QString::number(n + 1);
        TTmpData data;
        int id = 0, code = 0;
        // A missing field reads as an empty string, which fails the check, so a short line is
        // logged rather than read out of range.
        const bool idValid = wholeNumber(fields.value(0), 1, 254, id);
        if (idValid)
            data.ZEMID = quint8(id);
        else
            log.addLine(QStringLiteral("Невалиден код за землище \"%1\" в ред %2, файл %3").arg(quotedLineText(fields.value(0)), line, shownPath));

        // The code must be 1..99999 and its text form must exist in the EKATTE list. Otherwise the
        // settlement name in the third field is looked up instead.
        if (wholeNumber(fields.value(1), 1, 99999, code) && EknmExists(eknmCodeToText(code))) {
            data.EKNM = eknmCodeToText(code);
            data.IME = EknmToSettlementName(data.EKNM);
        } else {
            log.addLine(QStringLiteral("Невалиден код за ЕКНМ \"%1\" в ред %2, файл %3").arg(quotedLineText(fields.value(1)), line, shownPath));
            const QString name = fields.value(2);
            const QString found = SettlementNameToEknm(name);
            // The look-up answers "2" for several matches and "0" when there is none; only a real,
            // existing code is taken.
            if (found != QLatin1String("0") && found != QLatin1String("2") && EknmExists(found)) {
                data.EKNM = found;
                data.IME = EknmToSettlementName(found);
            } else {
                // With no usable code the name is kept as written and EKNM stays empty, but the
                // line is still imported if its land-area number is valid.
                data.IME = name;
                if (found == QLatin1String("2"))
                    log.addLine(QStringLiteral("Въведете ръчно EKATTE код. Oткрити e са няколко съвпадения за за населено място \"%1\" в ред %2, файл %3")
                                    .arg(quotedLineText(name), line, shownPath));
                else
                    log.addLine(QStringLiteral("Не е открит EKATTE код за населено място \"%1\" в ред %2, файл %3")
                                    .arg(quotedLineText(name), line, shownPath));
            }
        }
        // An EKATTE fault alone does not drop the line; only an invalid land-area number does.
        if (idValid)
            taken.append(data);
    }
    progress.closeWindow();

    // The question comes only when there are both faults and rows to import; a No shows the log
    // and imports nothing.
    if (log.hasLines() && !taken.isEmpty()
        && !askYesNo(QStringLiteral("Бяха открити (%1 броя) некоректни данни във файла за импортиране. Желаете ли да продължите?")
                         .arg(log.lines().size()),
                     caption, UserMessages::Icon::Warning)) {
        log.showWindow();
        return false;
    }
    if (taken.isEmpty()) {
        showError(QStringLiteral("Не бяха открити данни за импортиране във файл %1.").arg(shownPath),
                  QStringLiteral("Липсват данни"));
        if (log.hasLines())
            log.showWindow();
        return false;
    }

    DbfTable &table = zemTable();
    // The rows the question counts are the ones a Yes drops: no more, no fewer.
    const QList<QByteArray> existing = table.isOpen() ? liveRowBytes(table) : QList<QByteArray>();
    // The replace question is asked only when live rows exist; a No appends the new rows after
    // them.
    const bool replace = !existing.isEmpty()
        && askYesNo(QStringLiteral("Преди да продължите, желаете ли да изтриете съществуващите данни (%1 записа)?")
                        .arg(existing.size()),
                    caption, UserMessages::Icon::Question);
    QList<DbfRow> rows;
    for (const TTmpData &data : taken) {
        // Rows come from the table itself so their field layout matches it.
        DbfRow row = table.newRow();
        row.setInteger(u"ZEMID", data.ZEMID);
        row.setText(u"EKNM", data.EKNM);
        row.setText(u"IME", data.IME);
        rows.append(row);
    }
    // The list is written whole: on a full disk it keeps its old rows, never a part of
    // the new ones.
    QString error;
    // On replace, the very rows counted in the question are passed to be dropped in the same whole
    // write.
    const bool written = appendRowsWhole(table, rows, replace ? &existing : nullptr, &error);
    if (written)
        showInformation(QStringLiteral("Данните бяха импортирани успешно! Oбщо %1 записа.").arg(rows.size()), caption);
    else
        showError(error, caption);
    // The log is shown after the write whether it succeeded or not.
    if (log.hasLines())
        log.showWindow();
    return written;
}
