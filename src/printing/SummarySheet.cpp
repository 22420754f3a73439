/*
 * Builds the summary sheet of one compartment. FillPredList reads the compartment's data file and
 * writes one report row per subcompartment, with its area, summed stock and summed use, then a
 * blank row and a totals row, and prepares the shared form. PrintPredList calls it, then previews
 * the prepared pages or sends them as one print job. The form is one shared object reached through
 * sheetForm, so each fill clears its rows and releases its earlier pages first.
 */
#include "printing/SummarySheet.h"

#include "core/app/Options.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/project/OldSubcompartmentsTable.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/util/CsvText.h"
#include "printing/PrintDrivers.h"
#include "printing/TaxOpisPrinting.h"
#include "printing/forms/TfrmReportPredList.h"

#include <QCoreApplication>

namespace {

// Creates the form on first use. The reference returned is read back from frmReportPredList, not
// from the pointer that new gives, so the form is reached only through that global.
TfrmReportPredList &sheetForm()
{
    if (!frmReportPredList)
        new TfrmReportPredList();
    return *frmReportPredList;
}

// Whole units, then the system separator, then the last digit: 123 becomes "12.3" with a point as
// separator, and 0 becomes "0.0".
QString tenths(uint64_t value)
{
    return QString::number(value / 10) + systemDecimalSeparator() + QString::number(value % 10);
}

// Zero is shown as a dash, so a subcompartment without stock or use has no 0 in its row; the
// totals row does not use this and writes 0.
QString amountOrDash(uint64_t value)
{
    return value != 0 ? QString::number(value) : QStringLiteral("-");
}

// "12:а част, 12:б" from the subcompartment's rows of the old-subcompartment table; "-"
// without rows, and for a lone row without an old compartment.
QString oldPodotdText(int otd, const QString &name)
{
    const DbfTable &table = oldPodotdTable();
    // Without the table, every subcompartment shows a dash.
    if (!table.isOpen())
        return QStringLiteral("-");
    QString text;
    bool any = false;
    table.forEachRow([&](int, const DbfRow &row) {
        if (row.integer(u"OTD") != otd || row.text(u"POD").trimmed() != name)
            return true;
        any = true;
        text += QStringLiteral(", %1:%2").arg(row.integer(u"OTD_OLD")).arg(row.text(u"POD_OLD").trimmed());
        const QString remark = row.text(u"ZABELEJKA").trimmed();
        if (!remark.isEmpty())
            text += QLatin1Char(' ') + remark;
        return true;
    });
    if (!any)
        return QStringLiteral("-");
    // Each entry was written with a leading ", ", so the first two characters are dropped. A
    // single row with old compartment 0, an empty old name and no remark leaves "0:", which is
    // shown as a dash.
    text.remove(0, 2);
    return text == QLatin1String("0:") ? QStringLiteral("-") : text;
}

} // namespace

bool FillPredList(int otd, const QString &dir, const QString &title, QString *message)
{
    TfrmReportPredList &form = sheetForm();
    // The rows and prepared pages are cleared before the file is read, so a read failure or an
    // empty file leaves an empty sheet rather than the previous compartment's.
    form.RxMemPL.clear();
    form.releasePrepared();
    QList<TPodotdelRec> records;
    QString error;
    OtdelFileContents contents;
    OtdelReadFailure failure = OtdelReadFailure::None;
    const QString path = OtdelFilePath(dir, otd);
    if (!readOtdelFile(path, contents, &error, OtdelFileOpen::ReadOnly, &failure)) {
        if (message)
            *message = otdelFileReadFailureText(path, failure, error);
        return false;
    }
    records = std::move(contents.records);
    // An empty file gives false with no message.
    if (records.isEmpty())
        return false;

    // With PredListNZN, the OLDPOD column carries the leading purpose instead of old
    // subcompartments, and its two heading labels change with it.
    const bool purposes = PredListNZN;
    form.control(QStringLiteral("QRLabelOldpod"))->caption =
        purposes ? QStringLiteral("Водещо") : QStringLiteral("Стари");
    form.control(QStringLiteral("QRLabelOldpod2"))->caption =
        purposes ? QStringLiteral("предназначение") : QStringLiteral("подотдели");

    // Whole numbers: a compartment's totals never wrap.
    uint64_t totalArea = 0, totalStock = 0, totalUse = 0;
    bool unnamed = false;
    ReportRows &rows = form.RxMemPL;
    for (const TPodotdelRec &record : std::as_const(records)) {
        uint64_t stock = 0, use = 0;
        for (int i = 0; i < kCompositionRows; ++i) {
            stock += record.V[i];
            use += record.POLZ[i];
        }
        const QString name = PodotdelCodeToName(record.POD);
        unnamed = unnamed || name == QLatin1String("-");
        const int row = rows.append();
        rows.set(row, QStringLiteral("POD"), name);
        // Both switches write OLDPOD; when both are set, the purpose text written second is the
        // one kept.
        if (PredListOldPod)
            rows.set(row, QStringLiteral("OLDPOD"), oldPodotdText(record.OTD, name));
        if (PredListNZN)
            rows.set(row, QStringLiteral("OLDPOD"), NameCodeToEkran(QStringLiteral("nzn"), record.PREDN[0]));
        rows.set(row, QStringLiteral("VP"), NameCodeToPrint(QStringLiteral("vp"), record.VP));
        rows.set(row, QStringLiteral("SOB"), NameCodeToEkran(QStringLiteral("sob"), record.SOB));
        // AREA is taken as unsigned tenths: 153 is printed "15.3" and added as 153 to the total.
        const uint32_t area = uint32_t(record.AREA);
        rows.set(row, QStringLiteral("AREA"), tenths(area));
        rows.set(row, QStringLiteral("ZAPAS"), amountOrDash(stock));
        rows.set(row, QStringLiteral("POLZV"), amountOrDash(use));
        totalArea += area;
        totalStock += stock;
        totalUse += use;
    }
    // One empty row separates the subcompartments from the totals row.
    rows.append();
    const int total = rows.append();
    rows.set(total, QStringLiteral("POD"), QStringLiteral("-"));
    rows.set(total, QStringLiteral("OLDPOD"), QStringLiteral("-"));
    rows.set(total, QStringLiteral("VP"), QStringLiteral("ВСИЧКО В ОТДЕЛА"));
    rows.set(total, QStringLiteral("AREA"), tenths(totalArea));
    rows.set(total, QStringLiteral("ZAPAS"), QString::number(totalStock));
    rows.set(total, QStringLiteral("POLZV"), QString::number(totalUse));
    if (unnamed)
        showMessage(QStringLiteral("Проверете отдела, неможе да бъде прочетени имена на подотдели!"));

    form.control(QStringLiteral("QRL_DL"))->caption = title + QStringLiteral(",    ") + QStringLiteral("отдел %1").arg(otd);
    // The job title is the compartment padded to five digits, followed by five zeros: compartment
    // 12 gives "0001200000".
    form.QRepPredList.title = QStringLiteral("%1%2").arg(otd, 5, 10, QLatin1Char('0')).arg(0, 5, 10, QLatin1Char('0'));
    if (form.prepare(message))
        return true;
    // In a run of many sheets the one refused is named.
    if (message)
        *message = QStringLiteral("Предотделен лист на отдел %1:\n%2").arg(otd).arg(*message);
    return false;
}

bool PrintPredList(int otd, const QString &dir, const QString &title, bool print, QString *message)
{
    if (!FillPredList(otd, dir, title, message))
        return false;
    const PreparedReport &prepared = sheetForm().prepared();
    if (!print) {
        pageSink().preview(prepared, QStringLiteral("Преглед за печат - %1").arg(prepared.title()));
        return true;
    }
    PrintRun run(QStringLiteral("Предотделен лист"), 1, QStringLiteral("предотделни листа"));
    if (!pageSink().printJob(prepared, prepared.title())) {
        if (message)
            *message = lastPrintFailureText(
                QStringLiteral("Предотделният лист не може да бъде отпечатан: няма достъпен принтер."));
        return false;
    }
    countSentDocuments(1);
    return run.finish();
}
