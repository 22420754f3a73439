// Entry of the site block and the erosion group in the editing configuration: where
// Enter goes by the subcompartment kind, coded entries turned into their screen texts,
// the site type proposing its dependent fields, the numeric fields and the erosion chain.

#include "editor/forms/TfrmEdit.h"

#include "core/app/AppState.h"
#include "core/forms/HeldCode.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/Rounding.h"
#include "core/taxation/SiteLookups.h"
#include "editor/forms/FieldEntryHandlers.h"
#include "editor/forms/FieldHandlers.h"
#include "editor/forms/FormControls.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// SiteFieldTip searches only the first twenty entries of FieldOrder. A field further on answers
// "-", so its entry is never normalized against a nomenclature group.
constexpr int kSiteTipEntries = 20;
// Soil code, in group "pt", under which the site type also decides the bedrock. Both
// clearBedrockNotAdmitted and siteEntryAllowed test the soil against it before touching
// editOSN_SKALA.
constexpr quint16 kShallowSkeletalSoil = 24;
// Background of a closed erosion field; openErosionField pairs it with read-only, and FieldColor
// with an open field.
constexpr BgrColor kSilver = 0xC0C0C0;

// Status texts shown at level 1 by the numeric and erosion handlers below when a key or an entry
// is refused.
const QString kAltitudeMessage = u"Въведете стойност за надморска височина, през 50m"_s;
const QString kUnfitMessage = u"Въведете стойност от 5 до 100"_s;
const QString kSlopeMessage = u"Въведете стойност от 1 до 90"_s;
const QString kDegreeMessage = u"Въведете валидна стойност за степен на ерозия!"_s;
const QString kKindMessage = u"Въведете коректна стойност за вид на ерозия! "_s;
const QString kShareMessage = u"Въведете процент на действаща ерозия"_s;
const QString kGullyMessage = u"Въведете стойност за ровина на ерозия: ровина"_s;
const QString kLengthMessage = u"Въведете дължина в метри на действаща ерозия"_s;
// gullyLengthKept compares the length after cappedStep(100, 900) with this bound, so the check
// runs on the rounded value that would be stored, not on the typed digits.
constexpr int kLongestGully = 255; // metres, the most the record's byte holds
const QString kGullyTooLongMessage = u"Невалидна дължина на ровина (най-много 200 m)!"_s;

// The sixteen coded site fields that share the common handlers.
const char *const kCommonSiteFields[] = {
    "editSYSTOIANIE", "editSTROEJ", "editIZLOJENIE", "editRELEF", "editPOCHVA", "editOSN_SKALA",
    "editOBLAST",     "editMESTO",  "editBOGAT",     "editVLAGA", "editPRAVO", "editDYLBO",
    "editPLYTN",      "editKAMEN",  "editMEH_SYS",   "editPODPOIAS",
};

// The fields a site type proposes, in the order it fills them, with the group and the
// habitat-table attribute of each.
struct DependentField {
    // Object name of the line edit, looked up through field().
    const char *edit;
    // Nomenclature group handed to NameTextToCode and NameCodeToEkran for this field.
    const char *group;
    // Attribute name handed to GetHabitatAttrValue and IsHabitatAttrAllowed.
    const char *attribute;
};
// fillFromSiteType fills these in this order before the bedrock check. editPOCHVA comes last, so
// clearBedrockNotAdmitted already reads the soil just proposed. siteEntryAllowed also looks up a
// field's attribute here.
const DependentField kSiteTypeFills[] = {
    {"editOBLAST", "go", "PODOBLAST"}, {"editBOGAT", "ocb", "BOGAT"}, {"editVLAGA", "vlg", "VLAGA"},
    {"editDYLBO", "dlb", "DYLBO"},     {"editRELEF", "cr", "RELEF"},  {"editPLYTN", "pltn", "PLYTN"},
    {"editKAMEN", "kam", "KAMENL"},    {"editPOCHVA", "pt", "POCHVA"},
};
// Kept apart from kSiteTypeFills because fillFromSiteType fills it only after the bedrock check;
// siteEntryAllowed still tests entries against it.
const DependentField kSubBelt = {"editPODPOIAS", "pp", "PODPOIAS"};
// Never filled by a site type, only checked: siteEntryAllowed and clearBedrockNotAdmitted test it
// only when the soil is kShallowSkeletalSoil.
const DependentField kBedrock = {"editOSN_SKALA", "os", "OSN_SKALA"};

// The Enter chains of the kinds that skip most of the site block.
const char *const kChainKind21[] = {"editNADM_VIS", "editNELES", "editIZLOJENIE"};
// Kind 20 runs from "edinFONDOVA" (the name as the form has it) to editVP. Leaving editVP, the
// general rules take over.
const char *const kChainKind20[] = {"edinFONDOVA", "editNADM_VIS", "editNELES",     "editIZLOJENIE", "editNAKLON",
                                    "editRELEF",   "editOSN_SKALA", "editOBLAST",   "editVP"};
// Kind 7 walks most of the block in this order. editKAMEN, its last entry, is settled earlier in
// NextSiteField by the kinds 7 to 9 rule.
const char *const kChainKind7[] = {"edinFONDOVA", "editNADM_VIS", "editIZLOJENIE", "editNAKLON", "editRELEF",
                                   "editPOCHVA",  "editOSN_SKALA", "editOBLAST",   "editMESTO",  "editBOGAT",
                                   "editVLAGA",   "editDYLBO",    "editPLYTN",     "editKAMEN"};
// Consulted for kind 7 only when kChainKind7 gives nothing, taking editMEH_SYS on to editPODPOIAS.
const char *const kChainKind7Soil[] = {"editMEH_SYS", "editPODPOIAS"};

// Returns the entry after name. A name that is the last entry or not in the chain gives an empty
// string, which NextSiteField reads as "no chain rule". Example: kind 21 at "editNELES" gives
// "editIZLOJENIE".
template <size_t N>
QString nextInChain(const char *const (&chain)[N], const QString &name)
{
    // Stopping at N-1 is what leaves the last entry without a successor.
    for (size_t i = 0; i + 1 < N; ++i) {
        if (name == QLatin1String(chain[i]))
            return QString::fromUtf8(chain[i + 1]);
    }
    return {};
}

// Keeps the text up to the first unit character, or all of it when the unit is absent: "30%" gives
// "30", "120m" with 'm' gives "120".
QString digitsBefore(const QString &text, QChar unit)
{
    const qsizetype at = text.indexOf(unit);
    return at < 0 ? text : text.left(at);
}

// Site types 131 to 135 inclusive open the erosion degree on Enter in editMESTO.
bool isErosionSite(quint16 siteType)
{
    return siteType >= 131 && siteType <= 135;
}

} // namespace

// Precedence: fixed jumps (sub-belt, stoniness, structure, editPRAVO) come first, then the kind's
// chain, then the editNELES cases, then the next entry of FieldOrder. An earlier rule wins, so
// kind 7 at editKAMEN goes to editBS_DRV1 although the chain ends there.
QString TfrmEdit::NextSiteField(const QString &name) const
{
    // Read from the shown editVP on every call, so changing the kind reroutes Enter at once.
    const quint16 kind = NameTextToCode(u"vp"_s, field(u"editVP"_s)->text());
    if (name == u"editPODPOIAS"_s)
        return u"editKAMEN"_s;
    // Kinds 1 to 6 go to editDRV1, kinds 7 to 9 to editBS_DRV1. Any other non-zero kind keeps the
    // focus in editKAMEN.
    if (name == u"editKAMEN"_s) {
        if (kind >= 1 && kind <= 6)
            return u"editDRV1"_s;
        if (kind >= 7 && kind <= 9)
            return u"editBS_DRV1"_s;
        // Outside the forest kinds the stoniness ends the block; without a kind the
        // field order goes on, so the user is never held in the field.
        if (kind != 0)
            return u"editKAMEN"_s;
    }
    // Goes to editAGEMIN either when "неравном" is shown or when the EnterUnevenAfterStroej option
    // is 1.
    if (name == u"editSTROEJ"_s && (field(u"editSTROEJ"_s)->text() == u"неравном"_s || EnterUnevenAfterStroej == 1))
        return u"editAGEMIN"_s;
    if (name == u"editPRAVO"_s)
        return u"editSECH1"_s;
    // At most one kind chain applies; an empty result falls through to the rules below.
    QString chained;
    if (kind == 21)
        chained = nextInChain(kChainKind21, name);
    else if (kind == 20)
        chained = nextInChain(kChainKind20, name);
    else if (kind == 7) {
        chained = nextInChain(kChainKind7, name);
        if (chained.isEmpty())
            chained = nextInChain(kChainKind7Soil, name);
    }
    if (!chained.isEmpty())
        return chained;
    // Reached only when no chain answered: for kind 21, editNELES is already taken by its chain.
    // The three culture texts of editVP send Enter to editSHEMA, and "превр" in editVG sends it to
    // editPRAVO.
    if (name == u"editNELES"_s) {
        const QString vp = field(u"editVP"_s)->text();
        if (vp == u"скл.култ"_s || vp == u"нескл.култ"_s || vp == u"изр.култ"_s)
            return u"editSHEMA"_s;
        if (field(u"editVG"_s)->text() == u"превр"_s)
            return u"editPRAVO"_s;
    }
    // The last entry of FieldOrder goes on to editSECH1.
    for (int i = 0; i < kFieldOrderCount; ++i) {
        if (FieldOrder[size_t(i)].edit == name)
            return i + 1 < kFieldOrderCount ? FieldOrder[size_t(i + 1)].edit : u"editSECH1"_s;
    }
    // A name missing from FieldOrder restarts at its first entry.
    return FieldOrder[0].edit;
}

// Answers the nomenclature group of a site field, or "-" when the field has none. A "-" makes
// OnKeyPressOBSHTI move on and OnExitOBSHTI skip normalizing.
QString TfrmEdit::SiteFieldTip(const QString &name) const
{
    for (int i = 0; i < kSiteTipEntries; ++i) {
        if (FieldOrder[size_t(i)].edit == name)
            return FieldOrder[size_t(i)].group;
    }
    return u"-"_s;
}

void TfrmEdit::moveOnFromSite(QLineEdit *edit)
{
    focusField(NextSiteField(edit->objectName()));
}

namespace {

// On the shallow skeletal soil the site type also decides the bedrock.
void clearBedrockNotAdmitted(TfrmEdit &form, quint16 siteType)
{
    // Only soil code kShallowSkeletalSoil lets the site type rule on the bedrock; on any other
    // soil the bedrock is left alone.
    if (NameTextToCode(u"pt"_s, form.field(u"editPOCHVA"_s)->text()) != kShallowSkeletalSoil)
        return;
    QLineEdit *bedrock = form.field(u"editOSN_SKALA"_s);
    // A bedrock code the site type does not admit is cleared, not replaced.
    if (!IsHabitatAttrAllowed(siteType, u"OSN_SKALA"_s, NameTextToCode(u"os"_s, bedrock->text())))
        bedrock->clear();
}

} // namespace

// The soil proposes its mechanical composition when the table knows the soil.
void TfrmEdit::proposeMechanicalComposition(quint16 soil)
{
    // A soil the mechanization table does not know leaves the mechanical composition as it is.
    if (!MechanizationSoilKnown(soil))
        return;
    QLineEdit *mechanical = field(u"editMEH_SYS"_s);
    // The current code goes along with the lookup. A result of 0 clears the text, and holdCode
    // keeps the code with the field.
    const quint16 value = GetMechanizationValue(soil, u"MEHAN"_s, NameTextToCode(u"ms"_s, mechanical->text()));
    showFieldText(mechanical, value ? NameCodeToEkran(u"ms"_s, value) : QString());
    holdCode(mechanical, value);
}

void TfrmEdit::fillFromSiteType(quint16 siteType)
{
    // A habitat table that does not know the site type proposes nothing, so nothing the
    // user entered is lost to a missing table.
    if (!HabitatTypeKnown(siteType))
        return;
    // Each dependent field gets the table's value for this site type, with the field's current
    // code passed along. A value of 0 empties the field.
    const auto fill = [this, siteType](const DependentField &dependent) {
        QLineEdit *edit = field(QString::fromUtf8(dependent.edit));
        const QString group = QString::fromUtf8(dependent.group);
        const quint16 value =
            GetHabitatAttrValue(siteType, QString::fromUtf8(dependent.attribute), NameTextToCode(group, edit->text()));
        showFieldText(edit, value ? NameCodeToEkran(group, value) : QString());
        holdCode(edit, value);
    };
    for (const DependentField &dependent : kSiteTypeFills)
        fill(dependent);
    // Runs after editPOCHVA has been filled, so it judges the bedrock against the proposed soil.
    clearBedrockNotAdmitted(*this, siteType);
    fill(kSubBelt);
    // The mechanical composition follows the soil just proposed, not the one shown before Enter.
    const quint16 soil = NameTextToCode(u"pt"_s, field(u"editPOCHVA"_s)->text());
    proposeMechanicalComposition(soil);
}

// Called at Enter in editPOCHVA. The bedrock check needs a shown site type that the habitat table
// knows.
void TfrmEdit::fillFromSoil()
{
    const quint16 soil = NameTextToCode(u"pt"_s, field(u"editPOCHVA"_s)->text());
    proposeMechanicalComposition(soil);
    const QString siteText = field(u"editMESTO"_s)->text();
    const quint16 siteType = NameTextToCode(u"tm"_s, siteText);
    if (!siteText.isEmpty() && HabitatTypeKnown(siteType))
        clearBedrockNotAdmitted(*this, siteType);
}

// An entry of a dependent field must be one the site type (for the mechanical
// composition: the soil) admits. A table that does not know the type refuses nothing.
bool TfrmEdit::siteEntryAllowed(QLineEdit *edit, quint16 code) const
{
    const QString name = edit->objectName();
    if (name == u"editMEH_SYS"_s) {
        const QString soilText = field(u"editPOCHVA"_s)->text();
        const quint16 soil = NameTextToCode(u"pt"_s, soilText);
        // An empty or unknown soil admits any mechanical composition.
        return soilText.isEmpty() || !MechanizationSoilKnown(soil) || IsMechanizationAllowed(soil, u"MEHAN"_s, code);
    }
    const QString siteText = field(u"editMESTO"_s)->text();
    const quint16 siteType = NameTextToCode(u"tm"_s, siteText);
    if (siteText.isEmpty() || !HabitatTypeKnown(siteType))
        return true;
    // Stays null for a field named in no table, such as editSTROEJ, and then any code passes.
    const char *attribute = nullptr;
    for (const DependentField &dependent : kSiteTypeFills) {
        if (name == QLatin1String(dependent.edit))
            attribute = dependent.attribute;
    }
    if (name == QLatin1String(kSubBelt.edit))
        attribute = kSubBelt.attribute;
    // Off the shallow skeletal soil the bedrock is not checked at all.
    if (name == QLatin1String(kBedrock.edit)) {
        if (NameTextToCode(u"pt"_s, field(u"editPOCHVA"_s)->text()) != kShallowSkeletalSoil)
            return true;
        attribute = kBedrock.attribute;
    }
    return !attribute || IsHabitatAttrAllowed(siteType, QString::fromUtf8(attribute), code);
}

// Keys other than Enter: '*' in editPODPOIAS is swallowed and jumps to editDRV1; editPRAVO keeps
// to whole numbers up to 99.
void TfrmEdit::OnKeyPressOBSHTI(QLineEdit *edit, QChar &key)
{
    const QString name = edit->objectName();
    if (key != u'\r') {
        if (name == u"editPODPOIAS"_s && key == u'*') {
            key = QChar();
            focusField(u"editDRV1"_s);
        } else if (name == u"editPRAVO"_s) {
            capWholeNumberKey(edit, key, 99);
        }
        return;
    }

    const QString text = edit->text();
    // An empty entry is cleared and Enter moves on without any table lookup.
    if (isEmptyEntry(text)) {
        edit->clear();
        moveOnFromSite(edit);
        return;
    }
    // The site type fills its dependents from the raw typed text, before the text itself is
    // normalized below.
    if (name == u"editMESTO"_s) {
        const quint16 siteType = NameTextToCode(u"tm"_s, text);
        fillFromSiteType(siteType);
        if (isErosionSite(siteType)) {
            // The erosion degree opens; the typed text stays until the field is left.
            QLineEdit *degree = field(u"editEROZ_ST"_s);
            degree->setReadOnly(false);
            setFieldBackground(degree, FieldColor);
            degree->setFocus(Qt::OtherFocusReason);
            return;
        }
    } else if (name == u"editPOCHVA"_s) {
        fillFromSoil();
    }
    const QString group = SiteFieldTip(name);
    if (group == u"-"_s) {
        moveOnFromSite(edit);
        return;
    }
    const QString entry = NormalizeNameEntry(group, text);
    // An entry that normalizes to nothing puts back the text shown before, from ShownFieldTexts,
    // and Enter stays in the field.
    if (entry.isEmpty()) {
        showFieldText(edit, ShownFieldTexts.value(edit));
        holdAgainIfShown(edit);
        return;
    }
    // A code the site type does not admit empties the field, and the focus stays.
    if (!siteEntryAllowed(edit, NameTextToCode(group, entry))) {
        edit->clear();
        return;
    }
    showFieldText(edit, entry);
    moveOnFromSite(edit);
}

// GetGoPPRange packs both bounds into one word: the low 16 bits are the lowest altitude, the high
// 16 bits the highest. For example 0x03E80190 gives 400 and 1000.
std::pair<int, int> TfrmEdit::shownAltitudeRange() const
{
    const quint32 range = GetGoPPRange(NameTextToCode(u"go"_s, field(u"editOBLAST"_s)->text()),
                                       NameTextToCode(u"pp"_s, field(u"editPODPOIAS"_s)->text()));
    return {int(range & 0xFFFF), int(range >> 16)};
}

// Runs only when the ValidateAltitude option is 1, altitude, site type and the left field all hold
// text, and the left field is one of the four that shape the range.
void TfrmEdit::checkAltitude(QLineEdit *left)
{
    const QString name = left->objectName();
    QLineEdit *altitude = field(u"editNADM_VIS"_s);
    if (ValidateAltitude != 1 || altitude->text().isEmpty() || field(u"editMESTO"_s)->text().isEmpty() ||
        left->text().isEmpty())
        return;
    if (name != u"editMESTO"_s && name != u"editNADM_VIS"_s && name != u"editOBLAST"_s && name != u"editPODPOIAS"_s)
        return;
    const auto [lower, upper] = shownAltitudeRange();
    if (lower == 0 && upper == 0) {
        // The region gives the sub-belt no range: no altitude can be right for it.
        altitude->clear();
        ShowStatusMessage(u"Некоректна стойност за подпояс или подобласт!"_s, 1);
        return;
    }
    const int value = altitude->text().toInt();
    // An altitude out of range only warns; the value is kept.
    if (value < lower || value > upper)
        ShowStatusMessage(u"Конфликт между надморска висисочна и подпояс/подобласт!"_s, 1);
}

void TfrmEdit::OnExitOBSHTI(QLineEdit *edit)
{
    ClearStatusMessage();
    const QString name = edit->objectName();
    const QString text = edit->text();
    // An emptied field is cleared and counted as a change, with no rounding or altitude check.
    if (isEmptyEntry(text)) {
        edit->clear();
        CheckModified();
        return;
    }
    const QString group = SiteFieldTip(name);
    // Coded fields show the normalized entry, or get back their earlier text when the entry does
    // not normalize.
    if (group != u"-"_s) {
        const QString entry = NormalizeNameEntry(group, text);
        showFieldText(edit, entry.isEmpty() ? ShownFieldTexts.value(edit) : entry);
        if (entry.isEmpty())
            holdAgainIfShown(edit);
    }
    // toInt of a non-numeric coded text gives 0, so the rounding branches below touch only the
    // numeric fields.
    const int value = text.toInt();
    // Altitudes of 50 and below stay as typed; above that they are rounded to step 50. editNELES
    // is capped at 100 before rounding to 5, and the slope at 90.
    if (name == u"editNADM_VIS"_s && value > 50)
        edit->setText(QString::number(RoundToStep(50, value)));
    else if (name == u"editNELES"_s)
        edit->setText(value > 100 ? u"100"_s : QString::number(RoundToStep(5, value)));
    else if (name == u"editNAKLON"_s && value > 90)
        edit->setText(u"90"_s);
    // After the rounding, so the altitude range check sees the value that stays.
    checkAltitude(edit);
    CheckModified();
}

namespace {

// Digits and Backspace only, no leading zero. Answers whether the key passed.
bool digitKey(const QLineEdit *edit, QChar &key)
{
    // wholeNumberKeyAccepted decides; a refused key is blanked so it never reaches the field.
    if (wholeNumberKeyAccepted(edit, key))
        return true;
    key = QChar();
    return false;
}

} // namespace

void TfrmEdit::editNADM_VISKeyPress(QLineEdit *edit, QChar &key)
{
    if (key != u'\r') {
        if (!digitKey(edit, key))
            ShowStatusMessage(kAltitudeMessage, 1);
        return;
    }
    // Enter rounds like OnExitOBSHTI: only values above 50 go to step 50.
    const int value = edit->text().toInt();
    if (isEmptyEntry(edit->text()))
        edit->clear();
    else if (value > 50)
        edit->setText(QString::number(RoundToStep(50, value)));
    moveOnFromSite(edit);
}

void TfrmEdit::editNELESKeyPress(QLineEdit *edit, QChar &key)
{
    if (key != u'\r') {
        // A leading zero is refused without a word.
        const bool digit = isAsciiDigit(key);
        // A refused digit can only be a leading zero, so only non-digits bring the message.
        if (!digitKey(edit, key) && !digit)
            ShowStatusMessage(kUnfitMessage, 1);
        return;
    }
    // Enter only rounds to step 5; the cap at 100 is applied by OnExitOBSHTI when the field is
    // left.
    if (isEmptyEntry(edit->text()))
        edit->clear();
    else
        edit->setText(QString::number(RoundToStep(5, edit->text().toInt())));
    moveOnFromSite(edit);
}

void TfrmEdit::editNAKLONKeyPress(QLineEdit *edit, QChar &key)
{
    if (key != u'\r') {
        // A leading zero is refused without a word.
        const bool digit = isAsciiDigit(key);
        if (!digitKey(edit, key) && !digit)
            ShowStatusMessage(kSlopeMessage, 1);
        return;
    }
    // Enter caps the slope at 90, as leaving the field does.
    if (isEmptyEntry(edit->text()))
        edit->clear();
    else if (edit->text().toInt() > 90)
        edit->setText(u"90"_s);
    moveOnFromSite(edit);
}

void TfrmEdit::editSHEMAKeyPress(QLineEdit *edit, QChar &key)
{
    // Enter moves on only once schemeEntered accepts the text; otherwise the focus stays.
    if (key != u'\r')
        schemeKey(*this, key);
    else if (schemeEntered(*this, edit))
        moveOnFromSite(edit);
}

namespace {

void openErosionField(QLineEdit *edit, bool open)
{
    // Read-only with the silver background marks a closed erosion field; erosionFieldOpen tests
    // only the read-only flag.
    edit->setReadOnly(!open);
    setFieldBackground(edit, open ? FieldColor : kSilver);
}

bool erosionFieldOpen(const QLineEdit *edit)
{
    return !edit->isReadOnly();
}

} // namespace

void TfrmEdit::editEROZ_STKeyPress(QLineEdit *edit, QChar &key)
{
    // Handles only Enter, and a closed degree field ignores even that.
    if (key != u'\r' || !erosionFieldOpen(edit))
        return;
    const QString text = edit->text();
    // An empty degree skips the rest of the erosion group and goes on to editKAMEN.
    if (isEmptyEntry(text)) {
        edit->clear();
        focusField(u"editKAMEN"_s);
        return;
    }
    const QString entry = NormalizeNameEntry(u"erost"_s, text);
    // An unknown degree shows the message and keeps the typed text and the focus.
    if (entry.isEmpty()) {
        ShowStatusMessage(kDegreeMessage, 1);
        return;
    }
    showFieldText(edit, entry);
    QLineEdit *kind = field(u"editEROZTIP1"_s);
    openErosionField(kind, true);
    kind->setFocus(Qt::OtherFocusReason);
}

void TfrmEdit::editEROZ_STExit(QLineEdit *edit)
{
    const QString text = edit->text();
    // A closed or empty degree field only clears the status on leaving.
    if (!erosionFieldOpen(edit) || isEmptyEntry(text)) {
        ClearStatusMessage();
        return;
    }
    const QString entry = NormalizeNameEntry(u"erost"_s, text);
    // An unknown degree is cleared and takes the focus back, so the user cannot leave it invalid.
    if (entry.isEmpty()) {
        ShowStatusMessage(kDegreeMessage, 1);
        edit->clear();
        edit->setFocus(Qt::OtherFocusReason);
        CheckModified();
        return;
    }
    showFieldText(edit, entry);
    openErosionField(field(u"editEROZTIP1"_s), true);
    CheckModified();
    ClearStatusMessage();
}

namespace {

// The two erosion kinds share their rules; the second takes only gullies at Enter.
struct ErosionKind {
    // Field opened and focused after an accepted kind, and closed again when the kind is emptied.
    const char *extent;
    // Where Enter goes from an empty kind: past the rest of the erosion group.
    const char *afterEmpty;
    // Code test applied only at Enter; erosionKindExit does not apply it.
    bool (*acceptedAtEnter)(quint16 code);
    const QString *message;
};
// The first kind takes codes 1 to 5 at Enter; an empty first kind leads to editKAMEN.
const ErosionKind kFirstKind = {"editEROZVAL1", "editKAMEN", [](quint16 code) { return code >= 1 && code <= 5; },
                                &kKindMessage};
// The second kind takes only code 8 at Enter; an empty second kind leads to editPODPOIAS.
const ErosionKind kSecondKind = {"editEROZVAL2", "editPODPOIAS", [](quint16 code) { return code == 8; },
                                 &kGullyMessage};

} // namespace

namespace {

void erosionKindKey(TfrmEdit &form, QLineEdit *edit, const ErosionKind &rules)
{
    QLineEdit *extent = form.field(QString::fromUtf8(rules.extent));
    const QString text = edit->text();
    // Emptying a kind also empties and closes its extent, so no extent is left without a kind.
    if (isEmptyEntry(text)) {
        edit->clear();
        extent->clear();
        openErosionField(extent, false);
        form.field(QString::fromUtf8(rules.afterEmpty))->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString entry = NormalizeNameEntry(u"ero"_s, text);
    // An entry that does not normalize, or whose code the test refuses, is cleared with this
    // kind's message.
    if (entry.isEmpty() || !rules.acceptedAtEnter(NameTextToCode(u"ero"_s, entry))) {
        form.ShowStatusMessage(*rules.message, 1);
        edit->clear();
        return;
    }
    showFieldText(edit, entry);
    openErosionField(extent, true);
    extent->setFocus(Qt::OtherFocusReason);
}

void erosionKindExit(TfrmEdit &form, QLineEdit *edit, const ErosionKind &rules)
{
    form.ClearStatusMessage();
    QLineEdit *extent = form.field(QString::fromUtf8(rules.extent));
    // On leaving, any entry the "ero" group normalizes opens the extent; acceptedAtEnter is not
    // consulted here.
    const QString entry = isEmptyEntry(edit->text()) ? QString() : NormalizeNameEntry(u"ero"_s, edit->text());
    if (entry.isEmpty()) {
        edit->clear();
        extent->clear();
        openErosionField(extent, false);
    } else {
        showFieldText(edit, entry);
        openErosionField(extent, true);
        extent->setFocus(Qt::OtherFocusReason);
    }
    form.CheckModified();
}

// The extents take digits and Backspace; a refused key is explained only while the
// field is open.
void extentKey(TfrmEdit &form, QLineEdit *edit, QChar &key, const QString &message)
{
    // The key is blanked whether or not the field is open; only the message depends on it.
    if (!digitKey(edit, key) && erosionFieldOpen(edit))
        form.ShowStatusMessage(message, 1);
}

} // namespace

void TfrmEdit::editEROZTIP1KeyPress(QLineEdit *edit, QChar &key)
{
    if (key == u'\r')
        erosionKindKey(*this, edit, kFirstKind);
}

void TfrmEdit::editEROZTIP1Exit(QLineEdit *edit)
{
    erosionKindExit(*this, edit, kFirstKind);
}

void TfrmEdit::editEROZTIP2KeyPress(QLineEdit *edit, QChar &key)
{
    if (key == u'\r')
        erosionKindKey(*this, edit, kSecondKind);
}

void TfrmEdit::editEROZTIP2Exit(QLineEdit *edit)
{
    erosionKindExit(*this, edit, kSecondKind);
}

// On entering, the '%' shown after the share is dropped so bare digits are edited; leaving the
// field adds it back.
void TfrmEdit::editEROZVAL1Enter(QLineEdit *edit)
{
    if (edit->text().contains(u'%'))
        edit->setText(digitsBefore(edit->text(), u'%'));
}

// The same for the 'm' after the gully length.
void TfrmEdit::editEROZVAL2Enter(QLineEdit *edit)
{
    if (edit->text().contains(u'm'))
        edit->setText(digitsBefore(edit->text(), u'm'));
}

namespace {

int cappedStep(int step, int cap, const QString &text)
{
    // Rounds to the step, then caps. With step 10 and cap 100, a share that rounds above 100 is
    // stored as 100.
    return qMin(RoundToStep(quint16(step), text.toInt()), cap);
}

// The record keeps the gully length in one byte: a length it cannot hold is refused,
// with the typed text and the focus left for the user to mend, never stored cut short.
bool gullyLengthKept(TfrmEdit &form, QLineEdit *edit, const QString &text)
{
    // Only a rounded length that fits the record's byte passes; the typed text and the focus are
    // left for the user.
    if (cappedStep(100, 900, text) <= kLongestGully)
        return true;
    form.ShowStatusMessage(kGullyTooLongMessage, 1);
    edit->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace

void TfrmEdit::editEROZVAL1KeyPress(QLineEdit *edit, QChar &key)
{
    if (key != u'\r') {
        extentKey(*this, edit, key, kShareMessage);
        return;
    }
    if (isEmptyEntry(edit->text())) {
        // An empty share on Enter is refused only while the field is open.
        if (erosionFieldOpen(edit)) {
            ShowStatusMessage(kShareMessage, 1);
            edit->clear();
        }
        return;
    }
    // Enter stores the rounded share without '%'; the exit handler shows it with the sign.
    edit->setText(QString::number(cappedStep(10, 100, edit->text())));
    QLineEdit *second = field(u"editEROZTIP2"_s);
    openErosionField(second, true);
    second->setFocus(Qt::OtherFocusReason);
}

void TfrmEdit::editEROZVAL1Exit(QLineEdit *edit)
{
    // The share is read without its '%', so a shown "30%" is taken as 30.
    const QString text = digitsBefore(edit->text(), u'%');
    if (isEmptyEntry(text)) {
        // A closed, empty share field is left quietly.
        if (!erosionFieldOpen(edit))
            return;
        edit->clear();
        edit->setFocus(Qt::OtherFocusReason);
        ShowStatusMessage(kShareMessage, 1);
        CheckModified();
        return;
    }
    ClearStatusMessage();
    // Leaving the share always opens and focuses the second kind, as Enter does.
    edit->setText(QString::number(cappedStep(10, 100, text)) + u'%');
    QLineEdit *second = field(u"editEROZTIP2"_s);
    openErosionField(second, true);
    second->setFocus(Qt::OtherFocusReason);
    CheckModified();
}

void TfrmEdit::editEROZVAL2KeyPress(QLineEdit *edit, QChar &key)
{
    // Without a second kind the length is meaningless: every key is swallowed, the length is
    // cleared and the focus goes to editPODPOIAS.
    if (field(u"editEROZTIP2"_s)->text().isEmpty()) {
        key = QChar();
        edit->clear();
        focusField(u"editPODPOIAS"_s);
        CheckModified();
        return;
    }
    if (key != u'\r') {
        extentKey(*this, edit, key, kLengthMessage);
        return;
    }
    if (isEmptyEntry(edit->text())) {
        ShowStatusMessage(kLengthMessage, 1);
        edit->clear();
        return;
    }
    // Checked before the text is rounded and replaced, so a refused length keeps the digits as
    // typed.
    if (!gullyLengthKept(*this, edit, edit->text()))
        return;
    edit->setText(QString::number(cappedStep(100, 900, edit->text())));
    focusField(u"editPODPOIAS"_s);
}

void TfrmEdit::editEROZVAL2Exit(QLineEdit *edit)
{
    // The length is read without its 'm'.
    const QString text = digitsBefore(edit->text(), u'm');
    // An empty length is refused only when a second kind is shown.
    if (isEmptyEntry(text)) {
        if (!field(u"editEROZTIP2"_s)->text().isEmpty()) {
            ShowStatusMessage(kLengthMessage, 1);
            edit->clear();
            edit->setFocus(Qt::OtherFocusReason);
        }
        CheckModified();
        return;
    }
    // The digits are put back without 'm', so the user mends the bare number where gullyLengthKept
    // left the focus.
    if (!gullyLengthKept(*this, edit, text)) {
        edit->setText(text);
        return;
    }
    ClearStatusMessage();
    edit->setText(QString::number(cappedStep(100, 900, text)) + u'm');
    CheckModified();
}

// The sixteen common site fields share one key and one exit handler. The numeric fields and
// editSHEMA have their own keys but the common exit. Each erosion field has its own pair, and both
// extents also bind their enter handler that strips the unit.
void TfrmEdit::bindSiteHandlers()
{
    FieldHandlers &handlers = *fieldHandlers_;
    const auto keyPress = [this](auto handler) { return keyHandler(this, handler); };
    const auto focus = [this](auto handler) { return focusHandler(this, handler); };
    for (const char *name : kCommonSiteFields)
        handlers.bind(field(QString::fromUtf8(name)), keyPress(&TfrmEdit::OnKeyPressOBSHTI), focus(&TfrmEdit::OnExitOBSHTI));
    handlers.bind(field(u"editNADM_VIS"_s), keyPress(&TfrmEdit::editNADM_VISKeyPress), focus(&TfrmEdit::OnExitOBSHTI));
    handlers.bind(field(u"editNELES"_s), keyPress(&TfrmEdit::editNELESKeyPress), focus(&TfrmEdit::OnExitOBSHTI));
    handlers.bind(field(u"editNAKLON"_s), keyPress(&TfrmEdit::editNAKLONKeyPress), focus(&TfrmEdit::OnExitOBSHTI));
    handlers.bind(field(u"editSHEMA"_s), keyPress(&TfrmEdit::editSHEMAKeyPress), focus(&TfrmEdit::OnExitOBSHTI));
    handlers.bind(field(u"editEROZ_ST"_s), keyPress(&TfrmEdit::editEROZ_STKeyPress), focus(&TfrmEdit::editEROZ_STExit));
    handlers.bind(field(u"editEROZTIP1"_s), keyPress(&TfrmEdit::editEROZTIP1KeyPress),
                  focus(&TfrmEdit::editEROZTIP1Exit));
    handlers.bind(field(u"editEROZVAL1"_s), keyPress(&TfrmEdit::editEROZVAL1KeyPress),
                  focus(&TfrmEdit::editEROZVAL1Exit), focus(&TfrmEdit::editEROZVAL1Enter));
    handlers.bind(field(u"editEROZTIP2"_s), keyPress(&TfrmEdit::editEROZTIP2KeyPress),
                  focus(&TfrmEdit::editEROZTIP2Exit));
    handlers.bind(field(u"editEROZVAL2"_s), keyPress(&TfrmEdit::editEROZVAL2KeyPress),
                  focus(&TfrmEdit::editEROZVAL2Exit), focus(&TfrmEdit::editEROZVAL2Enter));
}
