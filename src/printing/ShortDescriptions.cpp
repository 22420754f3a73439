/*
 * Turns subcompartment records into the rows of short tax descriptions: one row per record, each a
 * map from field name to the text printed there. BuildShortTaxRow fills the header fields from
 * nomenclature lookups, adds up to eleven composition rows, then cuts each field to the width
 * ShortTaxFields gives it. FillShortTaxRows reads the compartment files within a number range,
 * with a progress window, and collects their rows. ShortTaxCompartments and ShortTaxJobName then
 * name the compartments found and the print jobs.
 */
#include "printing/ShortDescriptions.h"

#include "core/app/ProgressAndLog.h"
#include "core/land/LandAreas.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/util/CsvText.h"

#include <QFileInfo>
#include <QStringList>

#include <set>

namespace {

// A lookup that comes back empty shows as a dash instead of a blank cell.
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString ekran(const char *tip, quint16 code)
{
    return NameCodeToEkran(QString::fromLatin1(tip), code);
}

// Tenths as the shortest decimal: 125 is "12.5", 120 is "12".
QString shortTenths(unsigned value, QChar separator)
{
    QString text = QString::number(value / 10);
    if (value % 10)
        text += separator + QString::number(value % 10);
    return text;
}

// The area is in tenths of a hectare, so -125 with ',' gives "-12,5 xa". The magnitude is taken in
// 64 bits so that negating the smallest qint32 cannot overflow. Zero has its own fixed text with
// '.', whatever the separator.
QString areaText(qint32 area, QChar separator)
{
    if (area == 0)
        return QStringLiteral("0.0 ха");
    const qint64 magnitude = area < 0 ? -qint64(area) : qint64(area);
    return QStringLiteral("%1%2%3%4 xa")
        .arg(area < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 10)
        .arg(separator)
        .arg(magnitude % 10);
}

QString purposesText(const TPodotdelRec &rec)
{
    QStringList texts;
    // Ten purpose slots, with code 0 skipped: codes 5, 0, 7 give two names joined by ", ".
    for (int i = 0; i < 10; ++i) {
        const quint16 code = rec.PREDN[i];
        if (code != 0)
            texts.append(ekran("nzn", code));
    }
    return texts.isEmpty() ? QStringLiteral("-") : texts.join(QStringLiteral(", "));
}

// Exposure and altitude each appear only when non-zero. An altitude of 850 alone gives "850 м
// н.в."; both zero give "-".
QString altitudeText(const TPodotdelRec &rec)
{
    QString text;
    if (rec.IZLOJENIE != 0)
        text = ekran("iz", rec.IZLOJENIE);
    const quint16 altitude = rec.NADM_VIS;
    if (altitude != 0) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += QStringLiteral("%1 м н.в.").arg(int(altitude));
    }
    return orDash(text);
}

// A land name that is empty or "0" becomes "-". EKNM follows when it is non-zero, so an empty name
// with 512 gives "-, 512".
QString landText(const TPodotdelRec &rec)
{
    QString text = GetZemName(rec.ZEM);
    if (text.isEmpty() || text == QStringLiteral("0"))
        text = QStringLiteral("-");
    const qint32 eknm = rec.EKNM;
    if (eknm != 0)
        text += QStringLiteral(", %1").arg(eknm);
    return text;
}

QString siteText(const TPodotdelRec &rec)
{
    const quint16 mesto = rec.MESTO;
    QString text = mesto != 0 ? QStringLiteral("(%1) %2").arg(int(mesto)).arg(ekran("tm", mesto)) : QStringLiteral("-");
    return text + QStringLiteral(", ") + orDash(ekran("go", rec.OBLAST));
}

QString naturaText(const TPodotdelRec &rec)
{
    QString text;
    const quint16 first = rec.NATURA1;
    const quint16 second = rec.NATURA2;
    if (first != 0)
        text = NaturaCodeToEkran(first);
    if (second != 0) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += NaturaCodeToEkran(second);
    }
    return orDash(text);
}

// The composition rows: a value repeated from the row above within one storey prints as
// "-"; a new storey starts afresh.
void addCompositionRows(const TPodotdelRec &rec, QChar separator, QHash<QString, QString> &fields)
{
    enum { Origin, Age, Density, Height, Bonitet, Diameter, Kinds };
    static const char *const kColumns[Kinds] = {"PR", "A", "PYLN", "H", "B", "D"};
    // This holds the last value per column within the current storey. It starts at 0, so a first
    // row whose value is 0 also prints "-".
    unsigned previous[Kinds] = {};
    unsigned previousStorey = 0;
    for (int i = 0; i < 11; ++i) {
        const QString n = QString::number(i + 1);
        const QString species = ekran("dv", rec.DRV[i]);
        fields.insert(QStringLiteral("DV") + n, species);
        // The storey is checked before the empty-species skip, so an empty slot still starts a new
        // storey. The reset makes the first row of each storey print all its values.
        if (rec.ETAJ[i] != previousStorey) {
            previousStorey = rec.ETAJ[i];
            std::fill(std::begin(previous), std::end(previous), 0u);
        }
        // A slot without a species gets only its DV field. Its UCH and value fields stay absent,
        // and its values do not count as the row above.
        if (species.isEmpty())
            continue;
        const unsigned share = rec.UCH[i];
        fields.insert(QStringLiteral("UCH") + n, share ? QString::number(share) : QStringLiteral("-"));
        const unsigned values[Kinds] = {rec.PR[i], rec.AGE[i], rec.PYL[i], rec.H[i], rec.B[i], rec.D[i]};
        for (int k = 0; k < Kinds; ++k) {
            QString text = QStringLiteral("-");
            // Within one storey, ages 80, 80, 90 print "80", "-", "90". A zero that differs from
            // the row above prints "-" but still becomes the value compared next.
            if (values[k] != previous[k]) {
                previous[k] = values[k];
                if (values[k] != 0)
                    text = k == Height ? shortTenths(values[k], separator) : QString::number(values[k]);
            }
            fields.insert(QString::fromLatin1(kColumns[k]) + n, text);
        }
    }
}

} // namespace

// Maximum widths in characters: twelve header fields, then DV and seven value columns for each of
// the eleven composition rows. The list is built once, on the first call.
const QList<QPair<QString, int>> &ShortTaxFields()
{
    static const QList<QPair<QString, int>> fields = [] {
        QList<QPair<QString, int>> list = {
            {QStringLiteral("OTD"), 11},        {QStringLiteral("OTDPOD"), 20},     {QStringLiteral("VID_PODOTD"), 22},
            {QStringLiteral("PL"), 10},         {QStringLiteral("STOP_KLAS"), 64},  {QStringLiteral("NZN"), 64},
            {QStringLiteral("SKALA"), 64},      {QStringLiteral("RELEF"), 64},      {QStringLiteral("IZLOJENIE"), 64},
            {QStringLiteral("NAKLON"), 64},     {QStringLiteral("MESTORAST"), 64},  {QStringLiteral("NADM_VIS"), 64},
        };
        for (int i = 1; i <= 11; ++i) {
            const QString n = QString::number(i);
            list.append({QStringLiteral("DV") + n, 22});
            for (const char *column : {"UCH", "PR", "A", "PYLN", "H", "B", "D"})
                // A height of 12.5 m needs four places.
                list.append({QString::fromLatin1(column) + n, qstrcmp(column, "H") == 0 ? 4 : 3});
        }
        return list;
    }();
    return fields;
}

ShortTaxRow BuildShortTaxRow(const TPodotdelRec &rec, int otd, QChar decimalSeparator)
{
    ShortTaxRow row;
    row.otd = otd;
    QHash<QString, QString> &f = row.fields;
    f.insert(QStringLiteral("OTD"), QString::number(otd));
    f.insert(QStringLiteral("OTDPOD"), QStringLiteral("%1:%2").arg(otd).arg(PodotdelCodeToName(rec.POD)));
    f.insert(QStringLiteral("VID_PODOTD"), orDash(ekran("vp", rec.VP)));
    f.insert(QStringLiteral("PL"), areaText(rec.AREA, decimalSeparator));
    f.insert(QStringLiteral("STOP_KLAS"), QStringList{orDash(ekran("sk", rec.SK)), orDash(ekran("fond", rec.FONDOVA)),
                                                      orDash(ekran("sob", rec.SOB))}
                                              .join(QStringLiteral(", ")));
    f.insert(QStringLiteral("NZN"), purposesText(rec));
    f.insert(QStringLiteral("SKALA"), orDash(ekran("os", rec.OSN_SKALA)) + QStringLiteral(", ")
                                          + orDash(ekran("pt", rec.POCHVA)));
    // The slope in degrees follows the relief name in RELEF; NAKLON below takes the land text.
    f.insert(QStringLiteral("RELEF"), orDash(ekran("cr", rec.RELEF)) + QStringLiteral(", %1 градуса").arg(int(rec.NAKLON)));
    f.insert(QStringLiteral("IZLOJENIE"), altitudeText(rec));
    f.insert(QStringLiteral("NAKLON"), landText(rec));
    f.insert(QStringLiteral("MESTORAST"), siteText(rec));
    f.insert(QStringLiteral("NADM_VIS"), naturaText(rec));
    addCompositionRows(rec, decimalSeparator, f);
    // Each field that is present and longer than its width is cut, so a 30-character OTDPOD keeps
    // its first 20. Fields never inserted, such as the values of an empty slot, are skipped, not
    // added.
    for (const auto &[name, width] : ShortTaxFields()) {
        auto it = f.find(name);
        if (it != f.end() && it->size() > width)
            it->truncate(width);
    }
    return row;
}

ShortTaxRow BuildShortTaxRow(const TPodotdelRec &rec, int otd)
{
    return BuildShortTaxRow(rec, otd, systemDecimalSeparator());
}

bool FillShortTaxRows(const QString &dir, int first, int last, QList<ShortTaxRow> &rows, QString *error)
{
    // Clearing first means rows holds only this call's rows on return, or nothing after a failure.
    rows.clear();
    ProgressSink &progress = progressSink();
    progress.start(QStringLiteral("Зареждане на данни..."), QString(), kMaxOtdel);
    progress.showWindow();
    bool ok = true;
    // Files outside first..last are skipped without moving the gauge.
    for (const OtdelFileEntry &entry : listOtdelFiles(dir)) {
        const int n = entry.otdel;
        if (n < first || n > last)
            continue;
        OtdelFileContents contents;
        QString reason;
        OtdelReadFailure failure = OtdelReadFailure::None;
        // A read failure stops the whole load and drops the rows gathered so far. The error text
        // is set only when the caller passed a place for it.
        if (!readOtdelFile(entry.path, contents, &reason, OtdelFileOpen::ReadOnly, &failure)) {
            // The file is named with why, as every reader that meets it names it.
            if (error)
                *error = otdelFileReadFailureText(entry.path, failure, reason);
            rows.clear();
            ok = false;
            break;
        }
        const QList<TPodotdelRec> &records = contents.records;
        if (!records.isEmpty()) {
            // The gauge is set to the compartment number against kMaxOtdel, not to a count of
            // files.
            progress.start(QStringLiteral("Зареждане на данни от отдел %1").arg(n), QString(), kMaxOtdel);
            for (const TPodotdelRec &rec : std::as_const(records))
                rows.append(BuildShortTaxRow(rec, n));
        }
        progress.setProgress(n);
        progress.processEvents();
    }
    // This is reached on success and on failure alike, so the window is closed in both cases.
    progress.closeWindow();
    return ok;
}

QList<int> ShortTaxCompartments(const QList<ShortTaxRow> &rows)
{
    // The set drops duplicates and sorts, so rows of compartments 5, 3, 5 give [3, 5].
    std::set<int> numbers;
    for (const ShortTaxRow &row : rows)
        numbers.insert(row.otd);
    return QList<int>(numbers.begin(), numbers.end());
}

QString ShortTaxJobName(int otd)
{
    // The number is padded to six digits: 42 gives "QTA_000042_oldtax".
    return QStringLiteral("QTA_%1_oldtax").arg(otd, 6, 10, QLatin1Char('0'));
}

QString ShortTaxJobName(int from, int to)
{
    return QStringLiteral("QTA all from %1 to %2 oldtax")
        .arg(from, 6, 10, QLatin1Char('0'))
        .arg(to, 6, 10, QLatin1Char('0'));
}
