/*
 * Builds the texts of one subcompartment's description page from its record: labels keyed by
 * report control name, memo lines, one text hash per composition row, and a few layout flags.
 * BuildTaxOpisTexts copies the record and runs the PageFill steps in a fixed order, because later
 * steps read what earlier ones leave. header sets the subcompartment name that oldPodAndImoti and
 * notes use. compositionRows fills the rows and densities that damages and unevenness read.
 * Changes made to the copy (NOVOUSTOENA, SECHP[0], SKLOP) are seen by the steps after them,
 * including the assortment split.
 */
#include "printing/DescriptionPageTexts.h"

#include "core/record/DamageTexts.h"
#include "core/util/CsvText.h"
#include "core/app/Options.h"
#include "core/project/PropertiesTable.h"
#include "core/record/LetterCodes.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/project/OldSubcompartmentsTable.h"
#include "core/project/NotesTable.h"
#include "core/record/SubcompartmentNames.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/app/UserMessages.h"
#include "core/land/LandAreas.h"
#include "printing/DamageWords.h"
#include "printing/DescriptionAssortments.h"

#include <algorithm>

namespace {

constexpr int kPurposeSlots = 10;
constexpr int kSechSlots = 10;
constexpr int kNaturaLongLine = 85;
constexpr int kFutureLongLine = 250;
constexpr int kFutureSmallFontLine = 180;
constexpr int kOldPodLineWidth = 136;

// Nomenclature texts looked up by group name; ekran gives the screen text, which futureComposition
// uses when print names make a line too long.
QString print(const char *group, quint16 code)
{
    return NameCodeToPrint(QString::fromLatin1(group), code);
}

QString ekran(const char *group, quint16 code)
{
    return NameCodeToEkran(QString::fromLatin1(group), code);
}

// The separator goes only between parts, never before the first.
void join(QString &text, const QString &part, const QString &separator = QStringLiteral(", "))
{
    if (!text.isEmpty())
        text += separator;
    text += part;
}

// Texts of numbers kept in tenths or hundredths, worked out in integers so that they
// print exactly as stored.
class Numbers {
public:
    explicit Numbers(QChar separator) : separator_(separator) {}

    // "%1.1f" of value / 10.
    QString tenths(uint64_t value) const
    {
        // With a comma separator, 235 gives "23,5" and 7 gives "0,7".
        return QString::number(value / 10) + separator_ + QString::number(value % 10);
    }
    // "%1.2f" of value / 100.
    QString hundredths(uint64_t value) const
    {
        // The remainder is padded to two digits: 7 gives "0,07" and 1205 gives "12,05".
        return QString::number(value / 100) + separator_ + QStringLiteral("%1").arg(value % 100, 2, 10, QLatin1Char('0'));
    }
    // value / 10 in its shortest form: 23 or 23.5.
    QString shortTenths(uint64_t value) const
    {
        // 230 gives "23"; 235 gives "23,5".
        return value % 10 == 0 ? QString::number(value / 10) : tenths(value);
    }
    // Areas are kept in tenths of a hectare, so 125 gives "12,5 ха".
    QString hectares(uint64_t tenthsOfHectare) const { return tenths(tenthsOfHectare) + QStringLiteral(" ха"); }

private:
    QChar separator_;
};

// The nearest whole number to numerator / 100, halves to the even neighbour.
uint64_t percentOfRoundHalfEven(uint64_t numerator)
{
    // cuttingLine uses this for per cent times area. For 30% of 125 tenths, 3750 gives quotient 37
    // with remainder 50; 37 is odd, so the result is 38, printed "3,8 ха".
    const uint64_t quotient = numerator / 100;
    const uint64_t remainder = numerator % 100;
    if (remainder > 50 || (remainder == 50 && quotient % 2 == 1))
        return quotient + 1;
    return quotient;
}

// One fill of a page. r is the caller's record copy, which some steps change, and out is the page
// being filled. name and the two densities are left by earlier steps for later ones.
class PageFill {
public:
    PageFill(TPodotdelRec &rec, TaxOpisTexts &page, QChar separator) : r(rec), out(page), num(separator) {}

    void header(const QString &title, bool naturaFullNames);
    void site();
    void futureComposition();
    void cuttingLine();
    void compositionRows();
    void afforestation();
    void damages();
    void unevenness();
    void assortments();
    void oldPodAndImoti();
    void notes();
    void columnUnits();

    QString name;

private:
    // A memo set this way always gets exactly one line, even an empty one.
    void setMemoLine(const QString &memo, const QString &line) { out.memos[memo] = QStringList{line}; }
    QString purposesText(bool &natura) const;

    TPodotdelRec &r;
    TaxOpisTexts &out;
    Numbers num;
    // The first nonzero density of any row and of a storey-1 row; compositionRows sets them and
    // unevenness reads them.
    int firstDensity_ = 0;
    int firstStorey1Density_ = 0;
};

void PageFill::header(const QString &title, bool naturaFullNames)
{
    // Compartment and subcompartment codes, each padded to five digits: 12 and 3 give
    // "0001200003".
    out.title = QStringLiteral("%1%2").arg(r.OTD, 5, 10, QLatin1Char('0')).arg(r.POD, 5, 10, QLatin1Char('0'));
    name = PodotdelCodeToName(r.POD);
    // A name of "-" is only reported; the page is still filled with it.
    if (name == QLatin1String("-"))
        showMessage(QStringLiteral("Проверете подотдела, неможе да бъде прочетено име на подотдела!"));
    out.labels[QStringLiteral("QRLPodotd")] = QString::number(r.OTD) + QStringLiteral("     ") + name;
    out.labels[QStringLiteral("QRLDL_GTU")] = title + QStringLiteral(", ") + QString::number(r.GTU) + QStringLiteral(" гсу");
    out.labels[QStringLiteral("QRLVidPod")] = print("vp", r.VP);
    const uint32_t area = uint32_t(r.AREA);
    out.labels[QStringLiteral("QRLArea")] = area != 0 ? num.hectares(area) : QString();

    QString sk = print("sk", r.SK);
    // Only the leading nonzero purpose slots are scanned, because the loop stops at the first
    // zero.
    for (int i = 0; i < kPurposeSlots && r.PREDN[i] != 0; ++i)
        if (r.PREDN[i] == 29) {
            sk += QStringLiteral(" (ПГП)");
            break;
        }
    out.labels[QStringLiteral("QRL_SK")] = sk;
    out.labels[QStringLiteral("QRL_VG")] = print("vg", r.VG);
    out.labels[QStringLiteral("QRL_VGG")] = print("vgg", r.VGG);

    QString site;
    if (r.ZM != 0) {
        // Only site kinds 1 and 2 get their kind text as a prefix.
        const quint8 kind = GetProSiteParam(r.ZM);
        site = kind == 1 || kind == 2 ? QStringLiteral("%1: %2").arg(ProSiteKindTexts[kind], ProSiteCodeToPrint(r.ZM))
                                      : ProSiteCodeToPrint(r.ZM);
    }
    out.memos[QStringLiteral("QRM_ZASHTMEST")] = site.isEmpty() ? QStringList() : QStringList{site};

    bool naturaPurpose = false;
    for (uint16_t purpose : r.PREDN)
        naturaPurpose = naturaPurpose || purpose == 127 || purpose == 128 || purpose == 129;
    QString natura;
    // The text is "извън" only when no zone is set and none of purposes 127, 128, 129 appears.
    // Otherwise the set zones are named, with the print name in brackets when NaturaFullNames is
    // on.
    if (r.NATURA1 == 0 && r.NATURA2 == 0 && !naturaPurpose) {
        natura = QStringLiteral("извън");
    } else {
        for (uint16_t zone : {r.NATURA1, r.NATURA2})
            if (zone != 0)
                join(natura, naturaFullNames
                                 ? QStringLiteral("%1 (%2)").arg(NaturaCodeToEkran(zone), NaturaCodeToPrint(zone))
                                 : NaturaCodeToEkran(zone));
    }
    if (r.MESTOOBIT != 0) {
        const QString habitat = print("mesto", r.MESTOOBIT);
        // With no zone set, the habitat replaces the text instead of being appended, so it also
        // replaces "извън".
        natura = r.NATURA1 != 0 || r.NATURA2 != 0 ? natura + QStringLiteral(", ") + habitat : habitat;
    }
    out.labels[QStringLiteral("QRL_NATURA")] = natura;
    // Lines longer than 85 characters ask for the small font.
    out.naturaSmall = natura.size() > kNaturaLongLine;

    QString purposes;
    for (uint16_t purpose : r.PREDN) {
        if (purpose == 0)
            continue;
        // Purpose 100 is not printed. Instead it marks the record copy with NOVOUSTOENA = 1, which
        // adds the newly-managed text to the ownership label below.
        if (purpose == 100) {
            r.NOVOUSTOENA = 1;
            continue;
        }
        join(purposes, print("nzn", purpose));
    }
    out.labels[QStringLiteral("QRL_FUNK")] = purposes;
    // The category comes from the first purpose slot alone, even when that slot is 0.
    out.labels[QStringLiteral("QRL_CAT")] = GetFunctionCategoryName(r.PREDN[0]);

    QString ownership = print("sob", r.SOB);
    if (r.FONDOVA != 0)
        ownership += QStringLiteral(", ") + print("fond", r.FONDOVA);
    if (r.NOVOUSTOENA == 1)
        join(ownership, QStringLiteral("новоустроена гора"));
    out.labels[QStringLiteral("QRL_SOB")] = ownership;

    out.labels[QStringLiteral("QRL_ZEM")] = QStringLiteral("землище: %1").arg(GetZemName(r.ZEM));
    const QString municipality = GetZemObsName(r.ZEM);
    out.labels[QStringLiteral("QRL_OBS")] = municipality.isEmpty() ? QString()
                                                                   : QStringLiteral("община: %1").arg(municipality);
}

void PageFill::site()
{
    // Structure, condition and straightness are joined to the scheme; an empty result prints as
    // "-".
    QString scheme = shortStringText(r.SHEMA);
    if (r.STROEJ != 0)
        join(scheme, print("stru", r.STROEJ) + QStringLiteral(" строеж"));
    if (r.SYSTOIANIE != 0)
        join(scheme, print("sys", r.SYSTOIANIE) + QStringLiteral(" състояние"));
    if (r.PRAVO != 0)
        join(scheme, QStringLiteral("правостъбленост %1%").arg(r.PRAVO));
    out.labels[QStringLiteral("QRL_SHEMA")] = scheme.isEmpty() ? QStringLiteral("-") : scheme;

    QString position;
    if (r.OBLAST != 0)
        join(position, print("go", r.OBLAST));
    if (r.NADM_VIS != 0)
        join(position, QString::number(r.NADM_VIS) + QStringLiteral(" м н.в."));
    if (r.IZLOJENIE != 0)
        join(position, print("iz", r.IZLOJENIE));
    if (r.RELEF != 0)
        join(position, print("cr", r.RELEF));
    if (r.NAKLON != 0)
        join(position, QStringLiteral("наклон %1 градуса").arg(r.NAKLON));
    if (r.PODPOIAS != 0)
        join(position, print("pp", r.PODPOIAS));
    setMemoLine(QStringLiteral("QRM_POLOJENIE"), position);

    QString soil;
    // Soil properties and erosion are named only when a soil type is set. Erosion types also need
    // an erosion degree; the first erosion value prints as a per cent and the second with "m".
    if (r.POCHVA != 0) {
        soil = print("pt", r.POCHVA);
        const struct {
            uint8_t code;
            const char *group;
        } parts[] = {{r.MEH_SYS, "ms"}, {r.KAMEN, "kam"}, {r.PLYTN, "pltn"},
                     {r.DYLBO, "dlb"},  {r.VLAGA, "vlg"}, {r.EROZ_ST, "erost"}};
        for (const auto &part : parts)
            if (part.code != 0)
                soil += QStringLiteral(", ") + print(part.group, part.code);
        if (r.EROZTIP1 != 0 && r.EROZ_ST != 0) {
            soil += QStringLiteral(", ") + print("ero", r.EROZTIP1);
            if (r.EROZVAL1 != 0)
                soil += QStringLiteral(" %1%").arg(r.EROZVAL1);
        }
        if (r.EROZTIP2 != 0 && r.EROZ_ST != 0) {
            soil += QStringLiteral(", ") + print("ero", r.EROZTIP2);
            if (r.EROZVAL2 != 0)
                soil += QStringLiteral(" %1m").arg(r.EROZVAL2);
        }
        if (r.OSN_SKALA != 0)
            soil += QStringLiteral(", върху ") + print("os", r.OSN_SKALA);
        if (r.BOGAT != 0)
            soil += QStringLiteral(", ") + print("ocb", r.BOGAT);
    }
    // Unsuitability is joined even when no soil type is set.
    if (r.NELES != 0)
        join(soil, QStringLiteral("лесонепригодност %1%").arg(r.NELES));
    setMemoLine(QStringLiteral("QRM_SOIL"), soil);

    out.labels[QStringLiteral("QRL_TM")] =
        r.MESTO != 0 ? QStringLiteral("%1   (%2)").arg(print("tm", r.MESTO)).arg(r.MESTO) : QString();
}

void PageFill::futureComposition()
{
    bool bonitetsDiffer = false;
    // Bonitets count as differing when any row with a species, a share and a nonzero bonitet has
    // one other than the first row's.
    for (int i = 0; i < kCompositionRows; ++i)
        if (r.BS_DRV[i] != 0 && r.BS_UCH[i] != 0 && r.BS_B[i] != 0 && r.BS_B[i] != r.BS_B[0])
            bonitetsDiffer = true;
    auto build = [&](bool shortNames) {
        QString line;
        uint8_t bonitet = r.BS_B[0];
        for (int i = 0; i < kCompositionRows; ++i) {
            if (r.BS_DRV[i] == 0)
                continue;
            QString part = shortNames ? ekran("dv", r.BS_DRV[i]) : print("dv", r.BS_DRV[i]);
            if (r.BS_UCH[i] != 0)
                part += QStringLiteral(" %1").arg(r.BS_UCH[i]);
            // A row without a bonitet carries the last set one forward, starting from the first
            // row's, and only rows with a share print it.
            if (bonitetsDiffer) {
                if (r.BS_B[i] != 0)
                    bonitet = r.BS_B[i];
                if (r.BS_UCH[i] != 0)
                    part += QStringLiteral(" (%1 бонитет)").arg(bonitet);
            }
            join(line, part);
        }
        return line;
    };
    QString line = build(false);
    // A line over 250 characters with print names is built again with screen names.
    if (line.size() > kFutureLongLine)
        line = build(true);
    // The font size is judged before the common bonitet is appended.
    out.futureCompositionPointSize = line.size() > kFutureSmallFontLine ? 8 : 9;
    if (!bonitetsDiffer && r.BS_B[0] != 0 && !line.isEmpty())
        line += QStringLiteral(",     %1 бонитет").arg(r.BS_B[0]);
    setMemoLine(QStringLiteral("QRM_OBS"), line);
}

void PageFill::cuttingLine()
{
    // When cut 301 stands alone in the first slot, its per cent is cleared on the record copy. It
    // then does not print, and CalcSortiments in assortments also sees it cleared.
    bool loneFirstCut = r.SECH[0] == 301;
    for (int i = 1; i < kSechSlots; ++i)
        loneFirstCut = loneFirstCut && r.SECH[i] == 0;
    if (loneFirstCut)
        r.SECHP[0] = 0;

    const uint32_t area = uint32_t(r.AREA);
    QString line;
    for (int i = 0; i < kSechSlots; ++i) {
        const uint16_t cut = r.SECH[i];
        if (cut == 0)
            continue;
        line += print("vs", cut);
        const uint16_t percent = r.SECHP[i];
        if (percent != 0) {
            // Parameter 8 of the cut chooses the form: 2 puts the per cent in brackets, 1 adds the
            // area it covers in hectares, and any other value prints the per cent alone.
            const int p8 = GetNameParam(QStringLiteral("vs"), cut, 8);
            if (p8 == 2) {
                line += QStringLiteral(" (%1%)").arg(percent);
            } else {
                line += QStringLiteral(" %1%").arg(percent);
                if (p8 == 1)
                    line += QStringLiteral(" (%1 ха)").arg(num.tenths(percentOfRoundHalfEven(uint64_t(percent) * area)));
            }
        }
        line += QStringLiteral(", ");
    }
    // Drops the last ", ". With no cuts the line stays empty, though the year may still be
    // appended.
    line.chop(2);
    if (r.SECHG != 0)
        line += QStringLiteral(" на %1-та година").arg(r.SECHG);

    QStringList lines;
    // PrintSechi chooses between printing the proposed cuts and the maximum allowed intensity PRC.
    if (PrintSechi) {
        out.labels[QStringLiteral("QRL_VS")] = QStringLiteral("предложение за лесов. намеса:");
        if (!line.isEmpty())
            lines.append(line);
    } else {
        out.labels[QStringLiteral("QRL_VS")] = QStringLiteral("макс. допустима интензивност:");
        if (r.PRC != 0)
            lines.append(QStringLiteral("%1%").arg(r.PRC));
    }
    out.memos[QStringLiteral("QRM_VS")] = lines;
    out.labels[QStringLiteral("QRL_VSN")] = r.SECHN != 0 ? print("vsn", r.SECHN) : QString();
}

void PageFill::compositionRows()
{
    out.rows.clear();
    int lastStorey = 0;
    int lastAge = 0;
    int lastHeight = 0;
    uint64_t sumVxa = 0, sumV = 0, sumVk = 0, sumPolz = 0, sumPolzk = 0;
    auto valueOrDash = [](uint64_t value, uint64_t &sum) {
        sum += value;
        return value != 0 ? QString::number(value) + QLatin1Char(' ') : QStringLiteral("- ");
    };
    for (int i = 0; i < kCompositionRows; ++i) {
        if (r.DRV[i] == 0)
            continue;
        QHash<QString, QString> row;
        row[QStringLiteral("DV")] = print("dv", r.DRV[i]);
        row[QStringLiteral("U")] = r.UCH[i] != 0 ? QString::number(r.UCH[i]) : QStringLiteral("-");
        row[QStringLiteral("ARE")] = r.ARE[i] != 0 ? num.tenths(r.ARE[i]) : QStringLiteral("-");
        row[QStringLiteral("D")] = r.D[i] != 0 ? QString::number(r.D[i]) + QLatin1Char(' ') : QStringLiteral("- ");
        static const char *const origins[] = {"сем", "изк", "изд", "отр"};
        row[QStringLiteral("PR")] = r.PR[i] >= 1 && r.PR[i] <= 4 ? QString::fromUtf8(origins[r.PR[i] - 1])
                                                                 : QStringLiteral("-");
        // An age prints only when it differs from the previous row's age in the same storey. A new
        // storey resets the comparison, so its first row shows its age, while repeated ages show
        // "- ".
        if (r.ETAJ[i] != lastStorey) {
            lastStorey = r.ETAJ[i];
            lastAge = 0;
        }
        if (r.AGE[i] != lastAge) {
            lastAge = r.AGE[i];
            row[QStringLiteral("A")] = r.AGE[i] != 0 ? QString::number(r.AGE[i]) + QLatin1Char(' ') : QStringLiteral("- ");
        } else {
            row[QStringLiteral("A")] = QStringLiteral("- ");
        }
        if (r.PYL[i] != 0) {
            row[QStringLiteral("PYL")] = num.tenths(r.PYL[i]) + QLatin1Char(' ');
            if (firstDensity_ == 0)
                firstDensity_ = r.PYL[i];
            if (firstStorey1Density_ == 0 && r.ETAJ[i] == 1)
                firstStorey1Density_ = r.PYL[i];
        } else {
            row[QStringLiteral("PYL")] = QStringLiteral("- ");
        }
        // A storey-1 row with a share but no height takes the last height printed by an earlier
        // row of any storey.
        if (r.H[i] != 0) {
            lastHeight = r.H[i];
            row[QStringLiteral("H")] = num.shortTenths(r.H[i]) + QLatin1Char(' ');
        } else if (r.UCH[i] != 0 && r.ETAJ[i] == 1 && lastHeight != 0) {
            row[QStringLiteral("H")] = num.shortTenths(uint64_t(lastHeight)) + QLatin1Char(' ');
        } else {
            row[QStringLiteral("H")] = QStringLiteral("- ");
        }
        row[QStringLiteral("B")] = r.B[i] != 0 ? QString::number(r.B[i]) + QLatin1Char(' ') : QStringLiteral("- ");
        row[QStringLiteral("V1")] = valueOrDash(r.VXA[i], sumVxa);
        row[QStringLiteral("V")] = valueOrDash(r.V[i], sumV);
        uint64_t unused = 0;
        // Volumes with branches are printed and summed only for rows that have the plain value;
        // other rows get "- " and add to a sum that is discarded.
        row[QStringLiteral("VKLONI")] = r.V[i] != 0 ? valueOrDash(r.VK[i], sumVk) : valueOrDash(0, unused);
        row[QStringLiteral("POLZ1")] = QStringLiteral("- ");
        row[QStringLiteral("POLZ2")] = valueOrDash(r.POLZ[i], sumPolz);
        row[QStringLiteral("PKLONI")] = r.POLZ[i] != 0 ? valueOrDash(r.POLZK[i], sumPolzk) : valueOrDash(0, unused);
        const int64_t damage = r.ZS[i];
        row[QStringLiteral("POVR")] = damage > 0 ? ZSValueToText(damage) : QStringLiteral("- ");
        out.rows.append(row);
    }

    // The totals labels are set only when stock per hectare, stock or use add up to more than 0;
    // otherwise they are left unset.
    out.totalsVisible = sumVxa > 0 || sumV > 0 || sumPolz > 0;
    if (!out.totalsVisible)
        return;
    auto sumText = [](uint64_t sum) { return sum != 0 ? QString::number(sum) + QLatin1Char(' ') : QStringLiteral("- "); };
    out.labels[QStringLiteral("QRL_SUM_TEXT")] = QStringLiteral("Всичко");
    out.labels[QStringLiteral("QRL_SUM_VHA")] = sumText(sumVxa);
    out.labels[QStringLiteral("QRL_SUM_V")] = sumText(sumV);
    out.labels[QStringLiteral("QRL_SUM_VK")] = sumText(sumVk);
    out.labels[QStringLiteral("QRL_SUM_POLZ")] = sumText(sumPolz);
    out.labels[QStringLiteral("QRL_SUM_POLZK")] = sumText(sumPolzk);
    out.labels[QStringLiteral("QRL_SUM_PRC")] = sumText(r.PRC);
    // Mass density prints in hundredths, and only when PrintMasPyln is on.
    out.labels[QStringLiteral("QRL_SUM_PYL")] =
        r.MASOVA_PYLNOTA != 0 && PrintMasPyln ? num.hundredths(r.MASOVA_PYLNOTA) + QLatin1Char(' ') : QString();
}

void PageFill::afforestation()
{
    out.labels[QStringLiteral("QRL_NAS")] = r.NASOKA != 0 ? print("ns", r.NASOKA) : QString();
    QString preparation;
    if (r.PP1 != 0) {
        // A second preparation is printed only together with a first.
        preparation = print("pcp", r.PP1) + QLatin1Char(' ') + num.hectares(uint32_t(r.PP_AREA1));
        if (r.PP2 != 0)
            preparation += QStringLiteral(", ") + print("pcp", r.PP2) + QLatin1Char(' ') + num.hectares(uint32_t(r.PP_AREA2));
    }
    out.labels[QStringLiteral("QRL_PP")] = preparation;

    QString line;
    // Only the first five future rows can carry an afforested area, and the scheme is added only
    // when some area goes with it.
    for (int i = 0; i < 5; ++i)
        if (r.BS_ZALES_ROW[i] != 0 && r.BS_UCH[i] != 0 && r.BS_DRV[i] != 0)
            join(line, print("dv", r.BS_DRV[i]) + QLatin1Char(' ') + num.hectares(r.BS_ZALES_ROW[i]));
    const QString scheme = shortStringText(r.SHEMA_ZALES);
    if (!line.isEmpty() && !scheme.isEmpty())
        line += QStringLiteral(", схема ") + scheme;
    setMemoLine(QStringLiteral("QRM_ZAL"), line);
}

void PageFill::damages()
{
    QStringList lines;
    QString joined;
    // Reads the damage text of the rows filled by compositionRows, skipping rows with none ("- ")
    // and texts already listed.
    for (const auto &row : std::as_const(out.rows)) {
        const QString code = row.value(QStringLiteral("POVR"));
        if (code.isEmpty() || code == QLatin1String(" ") || code == QLatin1String("- "))
            continue;
        const QString line = code + QStringLiteral(" = ") + PovrToText(code);
        if (lines.contains(line))
            continue;
        lines.append(line);
        joined += QStringLiteral("  |  ") + line;
    }
    // Strips the leading five-character "  |  ". When there are more than six distinct damages,
    // they print as this single joined line.
    joined.remove(0, 5);
    out.labels[QStringLiteral("QRL_POVR")] = lines.isEmpty() ? QString() : QStringLiteral("повреди:");
    out.memos[QStringLiteral("QRM_POVR")] = lines.size() > 6 ? QStringList{joined} : lines;
}

void PageFill::unevenness()
{
    QString text;
    // A stored density range takes precedence. Otherwise a STROEJ of 2 gets the first storey-1
    // density minus and plus 2 tenths, kept within 0..10, so density 9 gives "0,7 до 1,0".
    if (r.PYLMAX != 0) {
        text = QStringLiteral("пълнота от %1 до %2").arg(num.tenths(r.PYLMIN), num.tenths(r.PYLMAX));
    } else if (r.STROEJ == 2) {
        const int low = std::max(firstStorey1Density_ - 2, 0);
        const int high = std::min(firstStorey1Density_ + 2, 10);
        text = QStringLiteral("пълнота от %1 до %2").arg(num.tenths(low), num.tenths(high));
    }
    if (r.AGEMIN != 0 && r.AGEMAX != 0)
        join(text, QStringLiteral("възраст от %1 г. до %2 г.").arg(r.AGEMIN).arg(r.AGEMAX));
    if (r.HMIN != 0 && r.HMAX != 0)
        join(text, QStringLiteral("височина от %1 м до %2 м").arg(r.HMIN).arg(r.HMAX));
    if (r.DMIN != 0 && r.DMAX != 0)
        join(text, QStringLiteral("диаметър от %1 см до %2 см").arg(r.DMIN).arg(r.DMAX));
    // A zero SKLOP is filled on the record copy with the first nonzero row density from
    // compositionRows; it stays 0 when no row has one.
    if (r.SKLOP == 0)
        r.SKLOP = uint8_t(firstDensity_);
    if (r.SKLOP != 0)
        join(text, QStringLiteral("склопеност %1").arg(num.tenths(r.SKLOP)));
    if (r.GR_STROEJ == 1)
        join(text, QStringLiteral("групов строеж"));
    out.labels[QStringLiteral("QRL_STROEJ")] = text;
}

void PageFill::assortments()
{
    static const char *const names[] = {"QRL_SORT_VSN", "QRL_SORT_STO", "QRL_SORT_LEJ", "QRL_SORT_EDR", "QRL_SORT_SRE",
                                        "QRL_SORT_DRE", "QRL_SORT_ESD", "QRL_SORT_DRV", "QRL_SORT_VYR"};
    // All nine labels are cleared first, so a record without use prints them empty.
    for (const char *name : names)
        out.labels[QString::fromLatin1(name)] = QString();
    uint32_t total = 0;
    for (uint16_t use : r.POLZK)
        total += use;
    if (total == 0)
        return;
    Sortiments s{};
    CalcSortiments(r, s);
    out.labels[QStringLiteral("QRL_SORT_VSN")] = QStringLiteral("по ГСП");
    out.labels[QStringLiteral("QRL_SORT_STO")] = QString::number(total);
    // The sums go through uint64_t so they cannot wrap. The first sum leaves out the sixth amount;
    // the second adds only the first three.
    out.labels[QStringLiteral("QRL_SORT_LEJ")] = QString::number(uint64_t(s[0]) + s[1] + s[2] + s[3] + s[4]);
    out.labels[QStringLiteral("QRL_SORT_EDR")] = QString::number(s[0]);
    out.labels[QStringLiteral("QRL_SORT_SRE")] = QString::number(s[1]);
    out.labels[QStringLiteral("QRL_SORT_DRE")] = QString::number(s[2]);
    out.labels[QStringLiteral("QRL_SORT_ESD")] = QString::number(uint64_t(s[0]) + s[1] + s[2]);
    out.labels[QStringLiteral("QRL_SORT_DRV")] = QString::number(s[3]);
    out.labels[QStringLiteral("QRL_SORT_VYR")] = QString::number(s[4]);
}

void PageFill::oldPodAndImoti()
{
    const QString old = PrintOldPod ? QStringLiteral("стари подотдели: ") + GetOldPodotdText(r.OTD, name) : QString();
    const QString imoti = PrintImoti ? QStringLiteral("имоти №: ") + GetImotiList(r.OTD, name) : QString();
    QString text;
    // The two texts go on separate lines only when both are present and each is under 136
    // characters; otherwise they share one line separated by "; ".
    if (!old.isEmpty() && !imoti.isEmpty() && old.size() < kOldPodLineWidth && imoti.size() < kOldPodLineWidth)
        text = old + QStringLiteral("\n\r") + imoti;
    else
        text = old + (old.isEmpty() ? QString() : QStringLiteral("; ")) + imoti;
    out.labels[QStringLiteral("QRL_OLDPOD")] = text;
}

void PageFill::notes()
{
    QStringList lines;
    if (PrintNotes) {
        const bool has = HasPodotdNotes(r.OTD, name);
        // With notes printing on, the notes frame is hidden only when there are no notes and
        // NotesHideWhenNone is set. With printing off, out.notes is not set.
        out.notes = !has && NotesHideWhenNone ? TaxOpisTexts::Notes::Hide : TaxOpisTexts::Notes::Show;
        // NotesRowsJoin prints all notes as one text instead of one line each.
        if (has)
            lines = NotesRowsJoin ? QStringList{GetPodotdNotesText(r.OTD, name)} : GetPodotdNotesList(r.OTD, name);
    }
    out.memos[QStringLiteral("QRM_INFO")] = lines;
}

void PageFill::columnUnits()
{
    // The column unit labels are fixed, and the company label is always cleared.
    out.labels[QStringLiteral("QRLabel28")] = QStringLiteral("м");
    out.labels[QStringLiteral("QRLabel26")] = QStringLiteral("см");
    out.labels[QStringLiteral("QRLabel25")] = QStringLiteral("на 1 ха");
    out.labels[QStringLiteral("QRLabel18")] = QStringLiteral("запас - куб.м");
    out.labels[QStringLiteral("QRLabel19")] = QStringLiteral("ползване - куб.м");
    out.labels[QStringLiteral("QRLabelCompany")] = QString();
}

} // namespace

// The record is taken by value, so the changes the steps make never reach the caller; the title is
// cut to 255 characters.
TaxOpisTexts BuildTaxOpisTexts(TPodotdelRec Rec, const QString &Title, bool NaturaFullNames, QChar decimalSeparator)
{
    TaxOpisTexts page;
    PageFill fill(Rec, page, decimalSeparator);
    fill.header(Title.left(255), NaturaFullNames);
    fill.site();
    fill.futureComposition();
    fill.cuttingLine();
    fill.compositionRows();
    fill.afforestation();
    fill.damages();
    fill.unevenness();
    fill.assortments();
    fill.oldPodAndImoti();
    fill.notes();
    fill.columnUnits();
    return page;
}

TaxOpisTexts BuildTaxOpisTexts(const TPodotdelRec &Rec, const QString &Title, bool NaturaFullNames)
{
    // Uses the system's decimal separator for every number on the page.
    return BuildTaxOpisTexts(Rec, Title, NaturaFullNames, systemDecimalSeparator());
}
