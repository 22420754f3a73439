/*
 * Builds the named texts and the composition table that fill an RTF template for one
 * subcompartment's description, then runs the template engine to write the file.
 * BuildTaxOpisRtfTexts gathers its parts from helpers. pageParts reuses the printed page's texts
 * from BuildTaxOpisTexts and rewrites a few phrasings. compositionRows builds the table and
 * returns the first storey-1 density, which unevenness then uses. cuttingLine, futureComposition
 * and protectedSiteText each make one line. Variables are kept as an ordered list of name and
 * value pairs, and the table is the single dataset "L" with a totals row last.
 */
#include "printing/TaxOpisRtfExport.h"

#include "core/land/LandAreas.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/LetterCodes.h"
#include "core/record/SubcompartmentNames.h"
#include "core/record/SubcompartmentRecord.h"
#include "core/util/CsvText.h"
#include "core/util/Transliteration.h"
#include "printing/DamageWords.h"
#include "printing/DescriptionAssortments.h"
#include "printing/DescriptionPageTexts.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Every nomenclature text of this export goes through this lookup by nomenclature name and code.
QString print(const char *tip, quint16 code)
{
    return NameCodeToPrint(QLatin1String(tip), code);
}

// value / 10^decimals with exactly that many decimals and the system's separator.
QString fixed(qint64 value, int decimals)
{
    // The sign is taken off first so the remainder is never negative: fixed(-5, 1) gives "-0.5".
    // fixed(1205, 2) gives "12.05", since the fraction is padded with zeros to the number of
    // decimals.
    const bool negative = value < 0;
    const qint64 magnitude = negative ? -value : value;
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    QString text = QString::number(magnitude / scale);
    if (decimals > 0)
        text += systemDecimalSeparator() + QStringLiteral("%1").arg(magnitude % scale, decimals, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

// A height in tenths as the shortest decimal text: 185 is "18.5", 180 is "18".
QString tenthsShort(quint16 value)
{
    return value % 10 == 0 ? QString::number(value / 10) : fixed(value, 1);
}

// Areas are kept in tenths: 153 becomes "15.3 xa", with Latin letters.
QString areaText(qint64 tenths)
{
    return fixed(tenths, 1) + QStringLiteral(" xa");
}

// A zero value gives "- " with a trailing blank, matching the trailing blank of filled cells;
// compositionRows later compares cells with exactly this text.
QString orDash(quint32 value, const QString &text)
{
    return value != 0 ? text : QStringLiteral("- ");
}

QString originText(quint8 code)
{
    // Codes 1 to 4 have abbreviations; any other code, zero included, prints a dash.
    switch (code) {
    case 1: return QStringLiteral("сем");
    case 2: return QStringLiteral("изк");
    case 3: return QStringLiteral("изд");
    case 4: return QStringLiteral("отр");
    default: return QStringLiteral("-");
    }
}

QString futureComposition(const TPodotdelRec &rec)
{
    // The bonitet counts as differing when any row with a species, a share and a bonitet has a
    // bonitet other than the first row's.
    bool different = false;
    for (int i = 0; i < kCompositionRows; ++i) {
        if (rec.BS_DRV[i] != 0 && rec.BS_UCH[i] != 0 && rec.BS_B[i] != 0 && rec.BS_B[i] != rec.BS_B[0])
            different = true;
    }
    QString text;
    // This starts from the first row's bonitet. In the differing case, a row without its own
    // bonitet shows the last one met. With shares 5, 3, 2 and bonitets 2, 0, 3, the rows read "5
    // (2 бонитет)", "3 (2 бонитет)" and "2 (3 бонитет)".
    int bonitet = rec.BS_B[0];
    for (int i = 0; i < kCompositionRows; ++i) {
        if (rec.BS_DRV[i] == 0)
            continue;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += print("dv", rec.BS_DRV[i]);
        if (rec.BS_UCH[i] != 0)
            text += QLatin1Char(' ') + QString::number(rec.BS_UCH[i]);
        if (different) {
            if (rec.BS_B[i] != 0)
                bonitet = rec.BS_B[i];
            if (rec.BS_UCH[i] != 0)
                text += QStringLiteral(" (%1 бонитет)").arg(bonitet);
        }
    }
    // When all bonitets agree, one bonitet is written once after the species. This happens only
    // when the first row has a bonitet and some species was written.
    if (!different && rec.BS_B[0] != 0 && !text.isEmpty())
        text += QStringLiteral(",     ") + QString::number(rec.BS_B[0]) + QStringLiteral(" бонитет");
    return text;
}

// Half-way cases go to the even neighbour, as the old program's rounding did.
qint64 divideRoundHalfEven(qint64 numerator, qint64 denominator)
{
    // Division truncates, so the doubled remainder decides the rounding: 251/100 gives 3, 250/100
    // gives 2 and 350/100 gives 4. The denominator must not be zero.
    qint64 quotient = numerator / denominator;
    const qint64 twice = 2 * (numerator % denominator);
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

QString cuttingLine(const TPodotdelRec &rec)
{
    QString text;
    const qint64 area = quint32(rec.AREA);
    // There are nine cut slots. Empty ones are skipped, and each used one ends with ", ", which
    // chop(2) removes after the last; on empty text the chop leaves it empty.
    for (int k = 0; k < 9; ++k) {
        const quint16 cut = rec.SECH[k];
        if (cut == 0)
            continue;
        const quint16 percent = rec.SECHP[k];
        text += print("vs", cut);
        if (percent != 0) {
            text += QLatin1Char(' ') + QString::number(percent) + QLatin1Char('%');
            // When parameter 8 of the cut's nomenclature entry is 1, the share is also given as an
            // area: 40% of 153 tenths is 6120/100, rounded to 61 and printed "(6.1 xa)".
            if (GetNameParam(QStringLiteral("vs"), cut, 8) == 1)
                text += QStringLiteral(" (") + areaText(divideRoundHalfEven(qint64(percent) * area, 100)) + QLatin1Char(')');
        }
        text += QStringLiteral(", ");
    }
    text.chop(2);
    if (rec.SECHG != 0)
        text += QStringLiteral(" на %1-тата година").arg(rec.SECHG);
    return text;
}

// Holds the composition table and the density, in tenths, of the first storey-1 row that has one;
// the density is 0 when no such row exists.
struct RowsResult {
    RtfDataset rows;
    int firstStorey1Density = 0;
};

RowsResult compositionRows(const TPodotdelRec &rec)
{
    RowsResult result;
    RtfDataset &L = result.rows;
    L.name = QStringLiteral("L");
    L.fields = {QStringLiteral("DV"), QStringLiteral("U"), QStringLiteral("ET"), QStringLiteral("PR"),
                QStringLiteral("PYL"), QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("H"),
                QStringLiteral("B"), QStringLiteral("V1"), QStringLiteral("V"), QStringLiteral("VK"),
                QStringLiteral("P"), QStringLiteral("P2"), QStringLiteral("PK"), QStringLiteral("SECH"),
                QStringLiteral("POV"), QStringLiteral("ARE")};
    // The enum indexes the columns of each row, so it must list the fields in the same order as
    // L.fields.
    enum { DV, U, ET, PR, PYL, A, D, H, B, V1, V, VK, P, P2, PK, SECH, POV, ARE };

    qint64 sumV1 = 0, sumV = 0, sumVK = 0, sumP = 0, sumPK = 0;
    int lastAge = 0;
    quint16 carriedD = 0;
    quint16 carriedH = 0;
    bool densityFound = false;
    for (int i = 0; i < kCompositionRows; ++i) {
        if (rec.DRV[i] == 0)
            continue;
        QStringList row(L.fields.size());
        // A storey-1 row with a share borrows a blank diameter or height from the last earlier
        // species row that had one.
        const bool carries = rec.UCH[i] != 0 && rec.ETAJ[i] == 1;
        row[DV] = print("dv", rec.DRV[i]);
        row[U] = rec.UCH[i] != 0 ? QString::number(rec.UCH[i]) : QStringLiteral("-");
        row[PR] = originText(rec.PR[i]);
        row[PYL] = rec.PYL[i] != 0 ? fixed(rec.PYL[i], 1) + QLatin1Char(' ') : QStringLiteral("- ");
        const int age = rec.AGE[i];
        // An age equal to the previous species row's age is shown as a dash: ages 60, 60, 40 print
        // "60 ", "- ", "40 ".
        row[A] = age != 0 && age != lastAge ? QString::number(age) + QLatin1Char(' ') : QStringLiteral("- ");
        lastAge = age;
        if (rec.D[i] != 0)
            row[D] = QString::number(rec.D[i]) + QLatin1Char(' ');
        else
            row[D] = carries && carriedD != 0 ? QString::number(carriedD) + QLatin1Char(' ') : QStringLiteral("- ");
        if (rec.H[i] != 0)
            row[H] = tenthsShort(rec.H[i]) + QLatin1Char(' ');
        else
            row[H] = carries && carriedH != 0 ? tenthsShort(carriedH) + QLatin1Char(' ') : QStringLiteral("- ");
        if (rec.D[i] != 0)
            carriedD = rec.D[i];
        if (rec.H[i] != 0)
            carriedH = rec.H[i];
        row[B] = orDash(rec.B[i], QString::number(rec.B[i]) + QLatin1Char(' '));
        row[V1] = orDash(rec.VXA[i], QString::number(rec.VXA[i]) + QLatin1Char(' '));
        row[V] = orDash(rec.V[i], QString::number(rec.V[i]) + QLatin1Char(' '));
        // VK and PK are written here without their trailing blank, so the second pass can read
        // them back as numbers before appending the blank.
        row[VK] = rec.V[i] != 0 ? QString::number(rec.VK[i]) : QStringLiteral("- ");
        row[P] = QStringLiteral("- ");
        row[P2] = orDash(rec.POLZ[i], QString::number(rec.POLZ[i]) + QLatin1Char(' '));
        row[PK] = rec.POLZ[i] != 0 && rec.PRC != 0 ? QString::number(rec.POLZK[i]) : QStringLiteral("- ");
        const qint64 damage = rec.ZS[i];
        row[POV] = damage != 0 ? ZSValueToText(damage) : QStringLiteral("-");
        row[ARE] = rec.ARE[i] != 0 ? fixed(rec.ARE[i], 1) : QStringLiteral("-");
        sumV1 += rec.VXA[i];
        sumV += rec.V[i];
        sumP += rec.POLZ[i];
        if (!densityFound && rec.ETAJ[i] == 1 && rec.PYL[i] != 0) {
            result.firstStorey1Density = rec.PYL[i];
            densityFound = true;
        }
        L.rows += row;
    }
    // The second pass: a written value gets its blank and counts in its total.
    for (QStringList &row : L.rows) {
        // Only rows with a written stock add to the VK total; PK counts only where both P2 and PK
        // are written.
        if (row[V] != QLatin1String("- ")) {
            sumVK += row[VK].toLongLong();
            row[VK] += QLatin1Char(' ');
        }
        if (row[P2] != QLatin1String("- ") && row[PK] != QLatin1String("- ")) {
            sumPK += row[PK].toLongLong();
            row[PK] += QLatin1Char(' ');
        }
    }

    QStringList totals(L.fields.size());
    totals[DV] = QStringLiteral("всичко");
    // When every sum is zero, the number columns of the totals row are all dashes and the mass
    // density is left out.
    if (sumV1 > 0 || sumV > 0 || sumVK > 0 || sumP > 0) {
        const auto number = [](qint64 v) { return v != 0 ? QString::number(v) + QLatin1Char(' ') : QStringLiteral("- "); };
        // MASOVA_PYLNOTA has two decimals: 75 prints "0.75 ".
        totals[PYL] = rec.MASOVA_PYLNOTA != 0 ? fixed(rec.MASOVA_PYLNOTA, 2) + QLatin1Char(' ') : QString();
        totals[V1] = number(sumV1);
        // Large totals are written to the ten below, as the printed description does.
        totals[V] = number(sumV > 50 ? sumV - sumV % 10 : sumV);
        totals[VK] = number(sumVK);
        // The P column is a dash in every species row; only the totals row shows PRC there.
        totals[P] = rec.PRC != 0 ? QString::number(rec.PRC) + QLatin1Char(' ') : QStringLiteral("- ");
        totals[P2] = number(sumP);
        totals[PK] = number(sumPK);
    } else {
        for (int f : {V1, V, P, P2, VK, PK})
            totals[f] = QStringLiteral("- ");
    }
    // The totals row ends the table. Its damage cell stays empty, so the damage list built from
    // the rows skips it.
    L.rows += totals;
    return result;
}

QString unevenness(const TPodotdelRec &rec, int firstStorey1Density)
{
    QString text;
    // Explicit density limits take precedence. Otherwise, when STROEJ is 2, the range is the first
    // storey-1 density plus and minus 2 tenths, kept within 0 to 10. Density 9 gives "0.7 до 1.0",
    // and with no such row, 0 gives "0.0 до 0.2".
    if (rec.PYLMIN != 0 && rec.PYLMAX != 0) {
        text = QStringLiteral("пълнота от %1 до %2").arg(fixed(rec.PYLMIN, 1), fixed(rec.PYLMAX, 1));
    } else if (rec.STROEJ == 2) {
        const int p = firstStorey1Density;
        text = QStringLiteral("пълнота от %1 до %2").arg(fixed(std::max(p - 2, 0), 1), fixed(std::min(p + 2, 10), 1));
    }
    // Each further part is joined with ", ", so the text may start with the age or the closure
    // when no density range applies.
    const auto append = [&text](const QString &part) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += part;
    };
    if (rec.AGEMIN != 0 && rec.AGEMAX != 0)
        append(QStringLiteral("възраст от %1 до %2").arg(rec.AGEMIN).arg(rec.AGEMAX));
    if (rec.SKLOP != 0)
        append(QStringLiteral("склопеност %1").arg(fixed(rec.SKLOP, 1)));
    return text;
}

QString protectedSiteText(const TPodotdelRec &rec, bool protectedSites)
{
    if (!protectedSites || rec.ZM == 0)
        return {};
    // Kinds 1 and 2 are prefixed with their text from ProSiteKindTexts; any other kind prints the
    // site alone.
    const quint8 kind = GetProSiteParam(rec.ZM);
    if (kind == 1 || kind == 2)
        return QStringLiteral("%1: %2").arg(ProSiteKindTexts[kind], ProSiteCodeToPrint(rec.ZM));
    return ProSiteCodeToPrint(rec.ZM);
}


// The texts the export shares with the printed page, with the export's differences:
// only purpose slots 1..7 count for the Natura 2000 line, the straightness share has
// no "%", the altitude no blank before "м", the soil line names the unfitness
// "нелесопригодност" and writes the erosion values right after their kinds, and areas
// read "xa" in Latin letters.
struct PageParts {
    QString natura, scheme, sitePosition, soil, afforestation, soilPreparation;
};

PageParts pageParts(const TPodotdelRec &rec, bool naturaFullNames)
{
    // Slots 8 to 10 of the purposes are cleared on a copy, so the page builder sees only slots 1
    // to 7 and the caller's record is left untouched.
    TPodotdelRec copy = rec;
    for (int i = 7; i < 10; ++i)
        copy.PREDN[i] = 0;
    const TaxOpisTexts page = BuildTaxOpisTexts(copy, QString(), naturaFullNames);
    PageParts parts;
    parts.natura = page.label(QStringLiteral("QRL_NATURA"));

    parts.scheme = page.label(QStringLiteral("QRL_SHEMA"));
    // Each replacement looks for the page's exact wording; if the page words it otherwise, replace
    // finds nothing and the page text is kept as it is.
    if (rec.PRAVO != 0)
        parts.scheme.replace(QStringLiteral("правостъбленост %1%").arg(rec.PRAVO),
                             QStringLiteral("правостъбленост %1").arg(rec.PRAVO));

    parts.sitePosition = page.memo(QStringLiteral("QRM_POLOJENIE"));
    if (rec.NADM_VIS != 0)
        parts.sitePosition.replace(QStringLiteral("%1 м н.в.").arg(rec.NADM_VIS), QStringLiteral("%1м н.в.").arg(rec.NADM_VIS));

    parts.soil = page.memo(QStringLiteral("QRM_SOIL"));
    if (rec.NELES != 0)
        parts.soil.replace(QStringLiteral("лесонепригодност %1%").arg(rec.NELES),
                           QStringLiteral("нелесопригодност %1%").arg(rec.NELES));
    if (rec.POCHVA != 0 && rec.EROZ_ST != 0) {
        if (rec.EROZTIP1 != 0 && rec.EROZVAL1 != 0) {
            const QString kind = print("ero", rec.EROZTIP1);
            parts.soil.replace(kind + QStringLiteral(" %1%").arg(rec.EROZVAL1), kind + QStringLiteral("%1%").arg(rec.EROZVAL1));
        }
        if (rec.EROZTIP2 != 0 && rec.EROZVAL2 != 0) {
            const QString kind = print("ero", rec.EROZTIP2);
            parts.soil.replace(kind + QStringLiteral(" %1m").arg(rec.EROZVAL2), kind + QStringLiteral("%1m").arg(rec.EROZVAL2));
        }
    }

    // Matches a digit, a blank and Cyrillic "ха" not followed by another Cyrillic letter: "2 ха"
    // becomes "2 xa" in Latin letters, while a longer word beginning with those letters is left
    // alone.
    static const QRegularExpression hectares(QStringLiteral("(\\d) ха(?![а-яА-Я])"));
    parts.afforestation = page.memo(QStringLiteral("QRM_ZAL")).replace(hectares, QStringLiteral("\\1 xa"));
    parts.soilPreparation = page.label(QStringLiteral("QRL_PP")).replace(hectares, QStringLiteral("\\1 xa"));
    return parts;
}

} // namespace

// Returns the first variable of that name, found by a linear search, or an empty string when there
// is none.
QString TaxOpisRtfTexts::value(const QString &name) const
{
    for (const auto &v : variables) {
        if (v.first == name)
            return v.second;
    }
    return {};
}

TaxOpisRtfTexts BuildTaxOpisRtfTexts(const TPodotdelRec &rec, bool naturaFullNames, const QString &title,
                                     bool protectedSites)
{
    const PageParts page = pageParts(rec, naturaFullNames);
    RowsResult composition = compositionRows(rec);

    QStringList purposes;
    // Purposes take slots 1 to 7 only, in slot order, skipping empty ones, as the Natura 2000 line
    // does.
    for (int i = 0; i < 7; ++i) {
        if (rec.PREDN[i] != 0)
            purposes += print("nzn", rec.PREDN[i]);
    }
    QString ownership = print("sob", rec.SOB);
    if (rec.FONDOVA != 0)
        ownership += QStringLiteral(", ") + print("fond", rec.FONDOVA);
    QString siteType;
    if (rec.MESTO != 0) {
        const QString t = print("tm", rec.MESTO);
        QString compact = t;
        compact.remove(QLatin1Char(' '));
        // The site type reads as the name, then in brackets the name without blanks, then the code
        // in brackets; it is empty when MESTO is 0.
        siteType = QStringLiteral("%1    (%2) (%3)").arg(t, compact).arg(rec.MESTO);
    }

    // Damage lines, each once, in the order of the rows.
    QStringList damages;
    // Column 16 is POV in the composition rows. Each damage code is explained once, in the order
    // of the first row that has it.
    for (const QStringList &row : composition.rows.rows) {
        const QString code = row.value(16);
        if (code.isEmpty() || code == QLatin1String("-"))
            continue;
        const QString line = code + QStringLiteral(" = ") + PovrToText(code);
        if (!damages.contains(line))
            damages += line;
    }

    QString sr[9];
    qint64 withBranches = 0;
    for (int i = 0; i < kCompositionRows; ++i)
        withBranches += rec.POLZK[i];
    // The assortment variables sr0 to sr8 stay empty unless the POLZK values add up to more than
    // 0. When filled, sr2 is the sum of all five assortments and sr6 the sum of the first three.
    if (withBranches > 0) {
        Sortiments values{};
        CalcSortiments(rec, values);
        {
            const qint64 large = values[0], medium = values[1], small = values[2], firewood = values[3],
                         brushwood = values[4];
            sr[0] = QStringLiteral("по ГСП");
            sr[1] = QString::number(withBranches);
            sr[2] = QString::number(large + medium + small + firewood + brushwood);
            sr[3] = QString::number(large);
            sr[4] = QString::number(medium);
            sr[5] = QString::number(small);
            sr[6] = QString::number(large + medium + small);
            sr[7] = QString::number(firewood);
            sr[8] = QString::number(brushwood);
        }
    }

    TaxOpisRtfTexts texts;
    // Variables keep the order in which they are added, and both value() and the engine's variable
    // list follow that order.
    const auto add = [&texts](const char *name, const QString &value) {
        texts.variables += qMakePair(QString::fromLatin1(name), value);
    };
    add("p_podotd", QString::number(rec.OTD) + QStringLiteral("     ") + PodotdelCodeToName(rec.POD));
    add("p_gtu", title + QStringLiteral(", ") + QString::number(rec.GTU) + QStringLiteral(" гсу"));
    add("p_vidpod", print("vp", rec.VP));
    add("p_area", quint32(rec.AREA) != 0 ? areaText(quint32(rec.AREA)) : QString());
    add("p_sk", print("sk", rec.SK));
    add("p_zem", QStringLiteral("землище: %1").arg(GetZemName(rec.ZEM)));
    add("p_vg", print("vg", rec.VG));
    add("p_cat", GetFunctionCategoryName(rec.PREDN[0]));
    add("p_funk", purposes.join(QStringLiteral(", ")));
    add("p_natura", page.natura);
    add("p_sob", ownership);
    add("p_shema", page.scheme.isEmpty() ? QStringLiteral("-") : page.scheme);
    add("p_polojenie", page.sitePosition);
    add("p_soil", page.soil);
    add("p_tm", siteType);
    add("p_obs", futureComposition(rec));
    // Damage lines are joined by "; " and a carriage return.
    add("p_povr", damages.join(QStringLiteral("; \r")));
    add("p_povr_lab", damages.isEmpty() ? QString() : QStringLiteral("повреди:"));
    add("p_vs", cuttingLine(rec));
    add("p_zal", page.afforestation);
    add("p_nas", rec.NASOKA != 0 ? print("ns", rec.NASOKA) : QString());
    add("p_pp", page.soilPreparation);
    add("p_stroej", unevenness(rec, composition.firstStorey1Density));
    add("p_zm", protectedSiteText(rec, protectedSites));
    for (int i = 0; i < 9; ++i)
        texts.variables += qMakePair(QStringLiteral("sr%1").arg(i), sr[i]);
    texts.rows = std::move(composition.rows);
    return texts;
}

QString TaxOpisTemplatePath(const QString &exeDir)
{
    return QDir(exeDir).filePath(QStringLiteral("templates/taxopis_template.rtf"));
}

bool ExportTaxOpisRTF(const QString &exeDir, const QString &outFile, const TPodotdelRec &rec, bool naturaFullNames,
                      const QString &title, QString *error, bool protectedSites)
{
    // The title is cut to 255 characters before it goes into p_gtu.
    const TaxOpisRtfTexts texts = BuildTaxOpisRtfTexts(rec, naturaFullNames, title.left(255), protectedSites);
    RtfTemplate engine;
    engine.setTemplateFile(TaxOpisTemplatePath(exeDir));
    engine.setOutputFile(outFile);
    engine.clearVariables();
    for (const auto &v : texts.variables)
        engine.addVariable(v.first, v.second);
    // The composition table is the only dataset handed to the template.
    return engine.execute({texts.rows}, error);
}

QString TaxOpisExportFileName(const QString &projectTitle, const QString &projectYear, const TPodotdelRec &rec)
{
    // Only the project title and year are transliterated; the compartment number and the
    // subcompartment name follow unchanged, after "_podotdel_".
    return TransliterateText(projectTitle + QLatin1Char(' ') + projectYear) + QStringLiteral("_podotdel_")
        + QStringLiteral("%1_%2").arg(rec.OTD).arg(PodotdelCodeToName(rec.POD));
}
