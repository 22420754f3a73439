// The check of a whole description before it is saved: errors refuse the save and are
// listed in one box, then the warnings ask the user, and the cut check runs last.

#include "editor/forms/TfrmEdit.h"

#include "composition/CellText.h"
#include "composition/CompositionGrid.h"
#include "composition/ExactRounding.h"
#include "composition/FutureCompositionGrid.h"
#include "composition/StandUse.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/CutStoreys.h"
#include "core/taxation/VolumeLookups.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Caption of every save question asked once no error is left; the refusal box uses
// kRefusedDescription instead.
const QString kSaveCaption = u"Запис на данни"_s;
// Compared with the code that the "ns" list gives for editNASOKA; the area and soil-preparation
// checks run only when the two differ.
constexpr quint16 kNoSoilPreparation = 8; // afforestation direction without soil work

// The labels of the site fields whose absence the check names, in its order.
struct SiteLabel {
    // Object name handed to field(); an empty text in that edit puts its label into the message.
    const char *edit;
    // Each label begins with ", " so the labels can be joined as they are and the first two
    // characters dropped afterwards.
    const char *label;
};
// Array order is the order in which missing fields are named in the message.
const SiteLabel kSiteLabels[] = {
    {"editOBLAST", ", подобласт"},        {"editNADM_VIS", ", надморска височина"},
    {"editBOGAT", ", богатство"},         {"editVLAGA", ", влага"},
    {"editIZLOJENIE", ", изложение"},     {"editDYLBO", ", дълбочина"},
    {"editNAKLON", ", наклон"},           {"editPLYTN", ", плътност"},
    {"editRELEF", ", релеф"},             {"editKAMEN", ", каменливост"},
    {"editPOCHVA", ", почва"},            {"editMEH_SYS", ", механичен състав"},
    {"editOSN_SKALA", ", основна скала"}, {"editPODPOIAS", ", подпояс"},
};

// Every whole-number field below is read through cellWhole, so all of them follow that rule and
// not QString::toInt.
int whole(const QString &text)
{
    return valueOf(cellWhole(text));
}

// An area text in tenths of a hectare, by the program's own decimal rule ("." or ","),
// whatever the system locale says.
int tenths(const QString &text)
{
    // With one decimal, a text of 2.5 or 2,5 gives 25 tenths.
    return valueOf(cellScaled(text, 1));
}

} // namespace

// Returns warning lines, each ending in "\n\r", or an empty text when no row's height falls
// outside its growth band.
QString TfrmEdit::CheckHeightAgainstBonitet() const
{
    QString warnings;
    // Origin, age, bonitet and height live outside the loop, so a row that leaves one of them
    // empty takes it from the last row above that had it.
    int origin = 0;
    int age = 0;
    int bonitet = 0;
    int height = 0; // tenths of a metre
    for (int i = 1; i <= kCompositionRows; ++i) {
        // A row with empty participation is skipped whole: its fields are not read and carry
        // nothing downward.
        if (field(u"editUCH%1"_s.arg(i))->text().isEmpty())
            continue;
        // Only a non-empty text overwrites the value; height is read with one decimal, so 12.5
        // becomes 125.
        const auto carried = [this, i](const QString &prefix, int &value, int decimals) {
            const QString text = field(prefix + QString::number(i))->text();
            if (!text.isEmpty())
                value = valueOf(decimals ? cellScaled(text, decimals) : cellWhole(text));
        };
        carried(u"editPR"_s, origin, 0);
        carried(u"editAGE"_s, age, 0);
        carried(u"editB"_s, bonitet, 0);
        carried(u"editH"_s, height, 1);
        // Species, unlike the four values above, is never carried from earlier rows.
        const QString species = field(u"editDRV%1"_s.arg(i))->text();
        // A height of zero still goes on to the band test; only species, origin, age and bonitet
        // must be present and positive.
        if (species.isEmpty() || origin <= 0 || age <= 0 || bonitet <= 0)
            continue;
        const HeightBand band = GetGrowthHeights(species, quint8(origin), quint16(age), quint8(bonitet));
        // A band with a non-positive bound gives no warning for the row.
        if (band.lower <= 0 || band.upper <= 0)
            continue;
        const double metres = height / 10.0;
        // With an upper bound of 10, a height above 20 m is reported.
        if (metres > 2 * band.upper)
            warnings += u"Височината за \"%1\" ред %2, надхвърля два пъти максималната за бонитет %3"_s.arg(species)
                            .arg(i)
                            .arg(bonitet) +
                        u"\n\r"_s;
        // With a lower bound of 8, a height below 4 m is reported.
        if (band.lower / 2 > metres)
            warnings += u"Височината за \"%1\" ред %2, е два пъти под минималната за бонитет %3"_s.arg(species)
                            .arg(i)
                            .arg(bonitet) +
                        u"\n\r"_s;
    }
    return warnings;
}

// Returns true only if the description may be saved: errors are gathered into one text and refuse
// the save, then each question may cancel it, and ValidateCuts has the last word.
bool TfrmEdit::ValidateDescription()
{
    // Any value other than 1 skips every check, the cut check included.
    if (ValidateBeforeSave != 1)
        return true;

    // Empty rows are removed and cuts arranged before anything is read, so ComputeStoreys and the
    // row loops see compacted rows.
    gridSS->RemoveEmptySSRows();
    gridBS->RemoveEmptyBSRows();
    ArangeSECH();

    QString messages;
    // Each add with a field name overwrites this, so the last error that names a field gets the
    // focus.
    QLineEdit *focusTarget = nullptr;
    const auto add = [&](const QString &message, const QString &focusOn = QString()) {
        messages += message + u"\n\r"_s;
        if (!focusOn.isEmpty())
            focusTarget = field(focusOn);
    };
    const auto text = [this](const QString &name) { return field(name)->text(); };
    const auto rowText = [this](const char *prefix, int row) {
        return field(QString::fromUtf8(prefix) + QString::number(row))->text();
    };
    const quint16 vp = NameTextToCode(u"vp"_s, text(u"editVP"_s));
    // Indexed by row minus one; the loops below compare these values with 1.
    const StoreyNumbers storeys = gridSS->ComputeStoreys();

    if (text(u"editGTU"_s).isEmpty())
        add(u"Не е въведена стойност за ГСУ!"_s, u"editGTU"_s);
    if (!gridSS->CheckSSUchastie())
        add(u"Некоректно разпределение на участието в сегашния състав!"_s, u"editUCH1"_s);
    if (!gridBS->CheckBSUchastie())
        add(u"Некоректно разпределение на участието в бъдещия състав!"_s, u"editBS_UCH1"_s);

    // Redistributed use keeps the total the standard use gives, storey by storey.
    if (gridSS->useMode() == 2) {
        // The computed total is written into the total edit even when the save is then refused.
        const Stand stand = gridSS->stand();
        const int total = CalcPolzTotal(stand);
        if (total > 0) {
            gridSS->useTotalEdit()->setText(QString::number(total));
            // A use sum of 120 against a total of 100 gives d = 20, which the message asks to
            // remove.
            const int d = SumPolz(stand) - total;
            if (d > 0)
                messages += u"Некоректно разпределение на ползването! Премахнете %1 куб."_s.arg(d);
            else if (d < 0)
                messages += u"Некоректно разпределение на ползването! Добавате %1 куб."_s.arg(-d);
            // The focus moves to editPOLZ1 whenever a total exists, even when d is zero and
            // nothing was reported.
            focusTarget = field(u"editPOLZ1"_s);
        }
    }

    // Sums use with and without branches over rows whose storey number is above 1.
    int lowerUse = 0;
    for (int i = 1; i <= kCompositionRows; ++i) {
        if (storeys[size_t(i - 1)] > 1)
            lowerUse += whole(rowText("editPOLZ", i)) + whole(rowText("editPOLZK", i));
    }
    bool lowerCut = false;
    // Slot j is read with slot j + 1, so slots 1 to 9 are touched; a lower-storey cut counts only
    // when the slot after it is filled.
    for (int j = 1; j <= 8; ++j) {
        const QString kind = text(u"editSECH%1"_s.arg(j));
        const bool opensLowerStorey = kind == u"е"_s || NameTextToCode(u"vs"_s, kind) == kStorey2CutsStart;
        if (opensLowerStorey && !text(u"editSECH%1"_s.arg(j + 1)).isEmpty())
            lowerCut = true;
    }
    // The error needs lower-storey use, no such cut, editSK other than "изб" and
    // AllowUseWithoutCut equal to 0.
    if (lowerUse > 0 && !lowerCut && text(u"editSK"_s) != u"изб"_s && AllowUseWithoutCut == 0)
        add(u"Начислено ползване в подлес/подраст без проектирана сеч!"_s, u"editSECH1"_s);

    for (int i = 1; i <= kCompositionRows; ++i) {
        const int v = whole(rowText("editV", i));
        const int vk = whole(rowText("editVK", i));
        // A row with 50 and 40 passes the first test and is caught by the second, since 50 > 40.
        if (v > 0 && vk == 0)
            add(u"Липсва запас с клони в сегашния състав, проверете ред %1!"_s.arg(i));
        else if (v > vk)
            add(u"Некоректен запас с/без клони в сегашния състав, проверете ред %1!"_s.arg(i));
    }
    // A row with 0 and a positive value passes the loop above, because 0 > vk is false, so this
    // loop catches it and the same case for use.
    for (int i = 1; i <= kCompositionRows; ++i) {
        if (whole(rowText("editV", i)) == 0 && whole(rowText("editVK", i)) > 0)
            add(u"Некоректен запас с клони в сегашния състав, проверете ред %1!"_s.arg(i));
        if (whole(rowText("editPOLZ", i)) == 0 && whole(rowText("editPOLZK", i)) > 0)
            add(u"Некоректно ползване с клони в сегашния състав, проверете ред %1!"_s.arg(i));
    }

    // The area as the record keeps it, which is also what its rows were split from.
    const int area = qMax(0, storedAreaTenths(text(u"editArea"_s)));
    if (NameTextToCode(u"ns"_s, text(u"editNASOKA"_s)) != kNoSoilPreparation) {
        const int unfit = whole(text(u"editNELES"_s));
        // Unfit percent is taken from the area with half-even rounding: 125 tenths at 10 % gives
        // 1250 / 100 = 12.5, rounded to 12, so 113 tenths are suitable.
        const qint64 suitable = area - roundHalfEven(qint64(unfit) * area, 100);
        const int prepared = qMax(0, storedAreaTenths(text(u"editPP_AREA1"_s))) +
                             qMax(0, storedAreaTenths(text(u"editPP_AREA2"_s)));
        const int planted = gridBS->SumBSZales();
        // Prepared or planted area with no suitable area means the subcompartment area is missing.
        if (suitable == 0 && (planted > 0 || prepared > 0))
            add(u"Не е въведена площ на подотдела!"_s, u"editArea"_s);
        if (prepared > suitable) {
            QString message = u"Площ за почвоподготовка %1 по-голяма от лесопригодна площ %2!"_s.arg(
                scaledText(prepared, 1), scaledText(int(suitable), 1));
            if (unfit > 0)
                message += u" Лесонепригодност %1%."_s.arg(unfit);
            add(message, u"editPP_AREA1"_s);
        }
        // Prepared and planted areas must match exactly in tenths, whatever the suitable area.
        if (prepared != planted)
            add(u"Площ за почвоподготовка %1 различна от залесена площ %2!"_s.arg(scaledText(prepared, 1),
                                                                                 scaledText(planted, 1)),
                u"editPP_AREA1"_s);
    }

    int rowAreas = 0;
    for (int i = 1; i <= kCompositionRows; ++i)
        rowAreas += tenths(rowText("editARE", i));
    // Both sums must be positive for a mismatch to count; a missing row split is handled by the
    // next test.
    if (area > 0 && rowAreas > 0 && rowAreas != area)
        add(u"Грешно разпределение на площа по дървесни видове, моля превъведете площа на подотдела!"_s,
            u"editArea"_s);
    if (*std::max_element(storeys.begin(), storeys.end()) >= 1 && area > 0 && rowAreas == 0)
        add(u"Липсва разпределение на площа по дървесни видове, моля превъведете площа на подотдела!"_s,
            u"editArea"_s);

    // Not an error: it only leads to the save question further down.
    const bool currentMissing = vp >= 1 && vp <= 9 && !gridSS->SSEntered();
    bool futureMissing = false;
    // For vp 1 to 5 a missing future composition is asked about later; for 6 to 9 it refuses the
    // save.
    if (vp >= 1 && vp <= 5) {
        futureMissing = !gridBS->BSEntered();
        if (text(u"editSK"_s).isEmpty())
            add(u"Не е въведен стопански клас!"_s, u"editSK"_s);
    } else if (vp >= 6 && vp <= 9 && !gridBS->BSEntered()) {
        add(u"Не е въведен бъдещ състав!"_s, u"editBS_DRV1"_s);
    }

    if (ValidateOrigin == 1 && vp >= 1 && vp <= 5) {
        std::array<int, 5> byOrigin{};
        // Origin starts at 1 and is carried down from the last row with a filled origin; only
        // first-storey rows with origin 1 to 4 add their participation, and index 0 stays unused.
        int origin = 1;
        for (int i = 1; i <= kCompositionRows; ++i) {
            if (!rowText("editPR", i).isEmpty())
                origin = whole(rowText("editPR", i));
            if (storeys[size_t(i - 1)] == 1 && origin >= 1 && origin <= 4)
                byOrigin[size_t(origin)] += whole(rowText("editUCH", i));
        }
        // With vp 4, participation 3 under origin 2 and 2 under origin 4 reaches 5 and is
        // reported.
        if ((byOrigin[2] + byOrigin[4] >= 5 && vp >= 3 && vp <= 5) || (byOrigin[3] > 5 && vp != 2) ||
            (byOrigin[1] > 5 && vp != 1))
            add(u"Противоречие на произхода с вида на подотдела!"_s, u"editVP"_s);
    }

    if (ValidateSpeciesOrigin == 1) {
        // Starts at 0 and is carried only from positive values, so rows above the first filled
        // origin are checked against origin 0.
        int origin = 0;
        for (int i = 1; i <= kCompositionRows; ++i) {
            if (whole(rowText("editPR", i)) > 0)
                origin = whole(rowText("editPR", i));
            const quint16 species = NameTextToCode(u"dv"_s, rowText("editDRV", i));
            if (species && whole(rowText("editUCH", i)) > 0 && !IsSpeciesAllowedForOrigin(species, quint16(origin)))
                add(u"Некоректен на произход \"%1\" за дървесен вид \"%2\" в ред %3!"_s.arg(origin)
                        .arg(NameCodeToPrint(u"dv"_s, species))
                        .arg(i),
                    u"editPR%1"_s.arg(i));
        }
    }

    const QString branchUse = text(u"editPOLZK12"_s);
    // The kind and the percent may come from different slots among 1 to 9; one of each is enough.
    if (!branchUse.isEmpty() && branchUse != u"0"_s) {
        bool anyKind = false;
        bool anyPercent = false;
        for (int j = 1; j <= 9; ++j) {
            anyKind = anyKind || !text(u"editSECH%1"_s.arg(j)).isEmpty();
            anyPercent = anyPercent || !text(u"editSECHP%1"_s.arg(j)).isEmpty();
        }
        if (!anyKind || !anyPercent)
            add(u"Ползване без проектирана сеч!"_s, u"editSECH1"_s);
    }

    if (ValidateAltitude == 1 && !text(u"editNADM_VIS"_s).isEmpty() && !text(u"editMESTO"_s).isEmpty()) {
        const auto [lower, upper] = shownAltitudeRange();
        // The look-up gives 0 to 8000 when it knows no range: no region, a region the
        // table lacks, or no sub-belt.
        if (lower == 0 && upper == kAltitudeUnknownUpper) {
            add(u"Некоректна стойност за подпояс или подобласт!"_s, u"editOBLAST"_s);
        } else {
            // Both bounds are inclusive: an altitude equal to lower or upper passes.
            const int altitude = whole(text(u"editNADM_VIS"_s));
            const QString conflict = u"Конфликт между надморска висисочина %1 м.н.в (допустима от %2 до %3) за подпояс "
                                     u"\"%4\" и подобласт \"%5\"!"_s.arg(text(u"editNADM_VIS"_s))
                                         .arg(lower)
                                         .arg(upper)
                                         .arg(text(u"editPODPOIAS"_s), text(u"editOBLAST"_s));
            if (altitude < lower || altitude > upper)
                add(conflict);
        }
    }

    if (ValidateDensity == 1 && !text(u"editDRV1"_s).isEmpty()) {
        // Participation adds up until it is exactly 10, then the group restarts, so 6, 4, 7, 3
        // gives two groups whose leading densities come from the first and third rows.
        int sum = 0;
        int leading = 0;
        // Density of the first row with positive participation; only it is compared with vp after
        // the loop.
        int first = -1;
        for (int i = 1; i <= kCompositionRows; ++i) {
            const QString species = rowText("editDRV", i);
            if (species.isEmpty())
                continue;
            const QString participation = rowText("editUCH", i);
            const int density = whole(rowText("editPYL", i));
            const QString densityField = u"editPYL%1"_s.arg(i);
            if (!participation.isEmpty())
                sum += whole(participation);
            if (first < 0 && sum > 0)
                first = density;
            if (participation.isEmpty() && density > 0) {
                messages += u"Некоректна пълнота %1 за дървесен вид \"%2\" в ред %3!"_s.arg(density).arg(species).arg(i);
                focusTarget = field(densityField);
            }
            // The focus is set on the leading row's density even when that density is present and
            // no error follows.
            if (leading == 0 && sum > 0) {
                leading = density;
                focusTarget = field(densityField);
                if (leading == 0)
                    add(u"Липсва пълнота за дървесен вид \"%1\" в ред %2!"_s.arg(species).arg(i));
            }
            if (leading > 0 && density > 0 && density != leading)
                add(u"Грешна пълнота %1 за неводещ дървесен вид \"%2\" в ред %3!"_s.arg(density).arg(species).arg(i),
                    densityField);
            // A group whose sum passes 10 without hitting it exactly never restarts, so later rows
            // keep being compared with the same leading density.
            if (sum == 10) {
                sum = 0;
                leading = 0;
            }
        }
        // The density is shown with one decimal, as the other tenths values are.
        if (first >= 0 && (((vp == 3 || vp == 4) && first >= 1 && first <= 3) || (vp == 5 && first >= 4))) {
            messages += u"Противоречие на пълнота %1 с вид подотдел \"%2\""_s.arg(scaledText(first, 1),
                                                                                  NameCodeToPrint(u"vp"_s, vp));
            focusTarget = field(u"editVP"_s);
        }
    }

    // The site fields are required only when editMESTO is filled.
    if (!text(u"editMESTO"_s).isEmpty()) {
        QString missing;
        for (const SiteLabel &site : kSiteLabels) {
            if (text(QString::fromUtf8(site.edit)).isEmpty())
                missing += QString::fromUtf8(site.label);
        }
        // Empty editVLAGA and editNAKLON give their two labels joined by ", ", with the leading
        // separator removed.
        missing.remove(0, 2);
        if (!missing.isEmpty())
            add(u"Липсва "_s + missing + u'!');
    }

    std::array<int, 10> purposes{};
    for (int i = 1; i <= 10; ++i)
        purposes[size_t(i - 1)] = NameTextToCode(u"nzn"_s, text(u"editPREDN%1"_s.arg(i)));
    // Codes outside 1 to GetMaxNameCode are never counted; a code found three times is still
    // reported once.
    for (int code = 1; code <= GetMaxNameCode(u"nzn"_s); ++code) {
        if (std::count(purposes.begin(), purposes.end(), code) > 1)
            add(u"Дублирано предназначение \"%1\""_s.arg(NameCodeToPrint(u"nzn"_s, quint16(code))));
    }

    // Focus is set before the refusal box, and even when only a no-error step set the target.
    if (focusTarget) {
        focusTarget->setFocus(Qt::OtherFocusReason);
        focusTarget->selectAll();
    }
    if (!messages.isEmpty()) {
        // Kind 1 makes the status bar draw the message in the error colour.
        ShowStatusMessage(kRefusedDescription, 1);
        showWarning(messages, kRefusedDescription);
        return false;
    }

    const auto confirmed = [](const QString &question) {
        return askOkCancel(question, kSaveCaption, UserMessages::Icon::Question);
    };
    // With vp 7 to 9 a missing current composition is saved without asking.
    if (currentMissing && vp >= 1 && vp <= 6 &&
        !confirmed(u"Не е въведен сегашен състав. Желаете ли да запишете данните?"_s))
        return false;
    // Asked only when the current composition is present, so at most one of the two composition
    // questions appears.
    if (!currentMissing && futureMissing && !confirmed(u"Не е въведен бъдещ състав. Желаете ли да запишете данните?"_s))
        return false;
    const QString kind = text(u"editVP"_s);
    if (ValidateScheme == 1 && (kind == u"скл.култ"_s || kind == u"нескл.култ"_s) && text(u"editSHEMA"_s).isEmpty() &&
        !confirmed(u"Не е въведенa схема. Желаете ли да запишете данните?"_s))
        return false;
    // The flag of the description about to be saved, not of the record read before it.
    if (findChild<QCheckBox *>(u"chbLESFOND"_s)->isChecked() &&
        !confirmed(u"Данните са предоставени за лесфонд! Желаете ли да запишете промените?"_s))
        return false;
    if (ConfirmHeightBonitet == 1) {
        const QString warnings = CheckHeightAgainstBonitet();
        // All height warnings share one question, so a single answer covers every row.
        if (!warnings.isEmpty() && !confirmed(warnings + u"\n\r"_s + u"Желаете ли да запишете промените?"_s))
            return false;
    }
    // Runs only after every question was confirmed; its result becomes the result of the whole
    // check.
    return ValidateCuts(2);
}
