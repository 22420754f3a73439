// The shown record in the form's controls: codes turned into their screen texts,
// areas and heights formatted, and the fields opened or locked by what the record holds.

#include "editor/forms/TfrmEdit.h"

#include "composition/CellText.h"
#include "composition/CompositionGrid.h"
#include "composition/FutureCompositionGrid.h"
#include "core/app/AppState.h"
#include "core/forms/ControlTag.h"
#include "core/land/LandAreas.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/project/NotesTable.h"
#include "core/record/CutStoreys.h"
#include "core/record/SubcompartmentNames.h"
#include "core/forms/HeldCode.h"
#include "editor/forms/FormControls.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVarLengthArray>

namespace {

using Getter = int (*)(const TPodotdelRec &);

// A field shown as the screen text of its code in a names group, or as its number
// (empty for 0) when the group is null.
struct ShownField {
    const char *edit;
    const char *group;
    Getter value;
};

// clang-format off
#define FIELD(member) [](const TPodotdelRec &r) { return int(r.member); }
const ShownField kHeaderFields[] = {
    {"editSK", "sk", FIELD(SK)},     {"editVG", "vg", FIELD(VG)},     {"editVGG", "vgg", FIELD(VGG)},
    {"editVP", "vp", FIELD(VP)},     {"editSKLOP", nullptr, FIELD(SKLOP)},
};
const ShownField kOwnershipFields[] = {
    {"editSOB", "sob", FIELD(SOB)},             {"edinFONDOVA", "fond", FIELD(FONDOVA)},
    {"editMESTOOBIT", "mesto", FIELD(MESTOOBIT)}, {"editSORT", "sort", FIELD(SORT)},
    {"editPOJAR", "pojar", FIELD(POJAR)},       {"editPASHA", "pas", FIELD(PASHA)},
};
// The site fields in the order they are shown; each one's text is remembered.
const ShownField kSiteFields[] = {
    {"editSYSTOIANIE", "sys", FIELD(SYSTOIANIE)}, {"editSTROEJ", "stru", FIELD(STROEJ)},
    {"editSHEMA", nullptr, nullptr},             {"editNELES", nullptr, FIELD(NELES)},
    {"editNADM_VIS", nullptr, FIELD(NADM_VIS)},   {"editIZLOJENIE", "iz", FIELD(IZLOJENIE)},
    {"editNAKLON", nullptr, FIELD(NAKLON)},       {"editRELEF", "cr", FIELD(RELEF)},
    {"editPOCHVA", "pt", FIELD(POCHVA)},          {"editOSN_SKALA", "os", FIELD(OSN_SKALA)},
    {"editOBLAST", "go", FIELD(OBLAST)},          {"editMESTO", "tm", FIELD(MESTO)},
    {"editBOGAT", "ocb", FIELD(BOGAT)},           {"editVLAGA", "vlg", FIELD(VLAGA)},
    {"editPRAVO", nullptr, FIELD(PRAVO)},         {"editDYLBO", "dlb", FIELD(DYLBO)},
    {"editPLYTN", "pltn", FIELD(PLYTN)},          {"editKAMEN", "kam", FIELD(KAMEN)},
    {"editMEH_SYS", "ms", FIELD(MEH_SYS)},        {"editPODPOIAS", "pp", FIELD(PODPOIAS)},
};
const ShownField kAfforestationFields[] = {
    {"editZALES_GODINA", nullptr, FIELD(ZALES_GODINA)}, {"editNASOKA", "ns", FIELD(NASOKA)},
    {"editPP1", "pcp", FIELD(PP1)},                     {"editPP2", "pcp", FIELD(PP2)},
    {"editSMESVANE", "sms", FIELD(SMESVANE)},
    {"editSECHG", nullptr, FIELD(SECHG)},               {"editSECHN", "vsn", FIELD(SECHN)},
    {"editSECHN2", "vsn", FIELD(SECHN2)},
};
const ShownField kUnevenFields[] = {
    {"editAGEMIN", nullptr, FIELD(AGEMIN)}, {"editAGEMAX", nullptr, FIELD(AGEMAX)},
    {"editHMIN", nullptr, FIELD(HMIN)},     {"editHMAX", nullptr, FIELD(HMAX)},
    {"editDMIN", nullptr, FIELD(DMIN)},     {"editDMAX", nullptr, FIELD(DMAX)},
    {"editSL", nullptr, FIELD(SL)},
};
#undef FIELD
// clang-format on


QString numberText(qint64 value)
{
    return value ? QString::number(value) : QString();
}

// value / 10 with one decimal, exactly, below 0 too; empty for 0.
QString tenthsText(qint64 value)
{
    return storedTenthsText(value);
}

template <size_t N>
void showFields(TfrmEdit &form, const ShownField (&fields)[N], bool remember)
{
    for (const ShownField &entry : fields) {
        QLineEdit *edit = form.field(QString::fromUtf8(entry.edit));
        if (!entry.value || form.lacksControl(edit->objectName()))
            continue; // a text field, set by its own step, or one this build does not have
        const int value = entry.value(form.CurrentPodotdel);
        if (entry.group)
            form.showCode(edit, NameCodeToEkran(QString::fromUtf8(entry.group), quint16(value)), value);
        else
            form.showText(edit, numberText(value));
        if (remember)
            form.ShownFieldTexts.insert(edit, edit->text());
    }
}

} // namespace

const QList<QLineEdit *> &TfrmEdit::clearableFields()
{
    if (clearableFields_.isEmpty()) {
        for (QLineEdit *edit : std::as_const(fields_)) {
            if (controlTag(edit) != -1)
                clearableFields_.append(edit);
        }
    }
    return clearableFields_;
}

const QList<QLineEdit *> &TfrmEdit::fieldsShownOneByOne()
{
    if (fieldsShownOneByOne_.isEmpty()) {
        QSet<QLineEdit *> inGrids;
        for (const QList<QLineEdit *> &edits : {gridSS->recordEdits(), gridBS->recordEdits()})
            inGrids.unite(QSet<QLineEdit *>(edits.begin(), edits.end()));
        for (QLineEdit *edit : clearableFields()) {
            if (!inGrids.contains(edit))
                fieldsShownOneByOne_.append(edit);
        }
    }
    return fieldsShownOneByOne_;
}

void TfrmEdit::showText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text) {
        edit->setText(text);
        // Now rather than with the rest at the end of the show: the field may be painted
        // before then, and a cursor moved after its paint would paint it again.
        if (edit->cursorPosition() != 0)
            edit->setCursorPosition(0);
    }
    fieldShownIn_.insert(edit, show_);
}

void TfrmEdit::showCode(QLineEdit *edit, const QString &text, qint64 code)
{
    showText(edit, text);
    holdCode(edit, code);
}

void TfrmEdit::ClearAllFields()
{
    for (QLineEdit *edit : clearableFields()) {
        if (!edit->text().isEmpty())
            edit->clear();
        dropHeldCode(edit);
        setFieldTextColour(edit, colorFromBgr(FieldTextColor));
    }
    for (const char *name : {"chbMark", "chbPodrast", "chbNovoustoena", "chbSTROEJ", "chbLESFOND"}) {
        if (auto *check = named<QCheckBox>(QString::fromUtf8(name)))
            check->setChecked(false);
    }
    for (const char *name : {"chbMark", "chbPodrast"})
        setFieldTextColour(named<QCheckBox>(QString::fromUtf8(name)), colorFromBgr(LabelTextColor));
    ClearStatusMessage();
    named<QLabel>(QStringLiteral("LabelZEM"))->setText(QStringLiteral("зем"));
    named<QLabel>(QStringLiteral("LabelEKNM"))->show();
}

// The form ends as a clear followed by the record's values would leave it, but a field
// is changed only where its text, colour or state differs from what it shows: a field
// the record leaves empty is emptied at the end, not before.
void TfrmEdit::RecordToForm()
{
    TPodotdelRec &r = CurrentPodotdel;
    ShownFieldTexts.clear();
    ++show_;
    for (const char *name : {"chbMark", "chbPodrast"})
        setFieldTextColour(named<QCheckBox>(QString::fromUtf8(name)), colorFromBgr(LabelTextColor));
    ClearStatusMessage();
    // The file's record shown under the user's edits leaves the focus where the user is.
    if (!followingFile_)
        ResetGroupFocus();

    showText(field(QStringLiteral("editOTD")), QString::number(r.OTD));
    showText(field(QStringLiteral("editPOD")), PodotdelCodeToName(r.POD));
    CurrentPodotdelName = field(QStringLiteral("editPOD"))->text();
    showText(field(QStringLiteral("editGTU")), numberText(r.GTU));
    if (r.GTU)
        CurrentGtu = r.GTU;

    const bool olderBuild = build_ == Build::yrdViewer;
    // Land area: its name replaces the caption when the table knows it (not in the
    // older build, which shows the number only).
    if (r.ZEM)
        showText(field(QStringLiteral("editZEM")), QString::number(r.ZEM));
    auto *zemLabel = named<QLabel>(QStringLiteral("LabelZEM"));
    bool eknmLabelShown = true;
    if (r.ZEM && !olderBuild) {
        const QString name = GetZemName(r.ZEM);
        bool isNumber = false;
        name.toInt(&isNumber);
        zemLabel->setText(isNumber ? QStringLiteral("зем") : name);
        eknmLabelShown = isNumber;
        zemLabel->adjustSize();
    } else {
        zemLabel->setText(QStringLiteral("зем"));
    }
    named<QLabel>(QStringLiteral("LabelEKNM"))->setVisible(eknmLabelShown);
    showText(field(QStringLiteral("editEKNM")), r.EKNM ? QStringLiteral("%1").arg(r.EKNM, 5, 10, QLatin1Char('0'))
                                                       : QString());
    showText(field(QStringLiteral("editArea")), tenthsText(r.AREA));
    showFields(*this, kHeaderFields, false);

    // Purposes: every one shown at its place; the first empty one after them stays open.
    int purposes = 0;
    for (int i = 1; i <= 10; ++i) {
        if (r.PREDN[i - 1])
            ++purposes;
    }
    for (int i = 1; i <= 10; ++i) {
        QLineEdit *edit = field(QStringLiteral("editPREDN%1").arg(i));
        showCode(edit, NameCodeToEkran(QStringLiteral("nzn"), r.PREDN[i - 1]), r.PREDN[i - 1]);
        const bool open = i < purposes + 2;
        edit->setEnabled(open);
        setFieldBackground(edit, open ? FieldColor : PanelColor);
    }

    showFields(*this, kOwnershipFields, false);
    named<QLabel>(QStringLiteral("LabelPojar"))
        ->setText(r.SR_KLAS_POJAR && !olderBuild ? QStringLiteral("пожар(%1)").arg(r.SR_KLAS_POJAR)
                                                 : QStringLiteral("пожар.кл"));

    showText(field(QStringLiteral("editSHEMA")), shortStringText(r.SHEMA));
    showFields(*this, kSiteFields, true);
    ShownFieldTexts.insert(field(QStringLiteral("editSHEMA")), field(QStringLiteral("editSHEMA"))->text());

    showErosion();

    // The fields on the left are shown: they are painted before the grids are filled. Qt
    // joins the rectangle of every control changed before a paint into one region, at a
    // cost that grows with the square of their number; a record changes some sixty
    // controls, and painting them in two halves takes a tenth less of a PageDown. What is
    // painted now is not touched again in this show, or it would be painted twice: the
    // text colours are given back after this paint, with the grids' and the cuts' own.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
    const QColor fieldText = colorFromBgr(FieldTextColor);
    // The percentages of the cuts shown take their kind's look from the show of the cuts,
    // set once there rather than reset here first.
    QVarLengthArray<QLineEdit *, kCutPositions> cutPercents;
    for (int j = 0; j < kCutPositions; ++j) {
        if (r.SECH[j])
            cutPercents.append(field(QStringLiteral("editSECHP") + QString::number(cutPercents.size() + 1)));
    }
    for (QLineEdit *edit : clearableFields()) {
        // Once a show has given every field this colour as its own, only a field that a
        // record or an entry coloured otherwise needs it again; the colour helpers set a
        // colour in every group, so the active text colour tells.
        if ((!fieldColoursSet_ || edit->palette().color(QPalette::Active, QPalette::Text) != fieldText) &&
            !cutPercents.contains(edit))
            setFieldTextColour(edit, fieldText);
    }
    fieldColoursSet_ = true;
    gridSS->showRecord(r);
    tickModeMenus();
    showCuts();
    if (!olderBuild) {
        showText(field(QStringLiteral("editSECHN_PRC")),
                 r.SECHN && r.PRC ? QString::number(r.PRC) + QLatin1Char('%') : QString());
    }

    gridBS->showRecord(r);
    showFields(*this, kAfforestationFields, false);
    showText(field(QStringLiteral("editPP_AREA1")), tenthsText(r.PP_AREA1));
    showText(field(QStringLiteral("editPP_AREA2")), tenthsText(r.PP_AREA2));
    QLineEdit *scheme = field(QStringLiteral("editSHEMA_ZALES"));
    showText(scheme, shortStringText(r.SHEMA_ZALES));
    ShownFieldTexts.insert(scheme, scheme->text());
    showCode(field(QStringLiteral("editNATURA1")), r.NATURA1 ? NaturaCodeToEkran(r.NATURA1) : QString(), r.NATURA1);
    showCode(field(QStringLiteral("editNATURA2")), r.NATURA2 ? NaturaCodeToEkran(r.NATURA2) : QString(), r.NATURA2);

    auto *mark = named<QCheckBox>(QStringLiteral("chbMark"));
    mark->setChecked(r.MARK != 0);
    setFieldTextColour(named<QLabel>(QStringLiteral("LabelMark")), r.MARK ? QColor(Qt::blue) : QColor(Qt::gray));
    const std::pair<const char *, bool> flags[] = {{"chbPodrast", r.PODRAST != 0},
                                                   {"chbNovoustoena", r.NOVOUSTOENA != 0},
                                                   {"chbSTROEJ", r.GR_STROEJ != 0},
                                                   {"chbLESFOND", r.LESFOND != 0}};
    for (const auto &[name, ticked] : flags) {
        // The older build has no such box: it stays unticked.
        if (auto *check = named<QCheckBox>(QString::fromUtf8(name)))
            check->setChecked(ticked && !lacksControl(QString::fromUtf8(name)));
    }

    for (const auto &[name, code] : {std::pair{"editZM", +r.ZM}, std::pair{"editZM2", +r.ZM2}}) {
        QLineEdit *site = field(QString::fromUtf8(name));
        if (lacksControl(site->objectName()))
            continue;
        showCode(site, code ? ProSiteCodeToEkran(code) : QString(), code);
        const QString fullName = code ? ProSiteCodeToPrint(code) : QString();
        if (site->toolTip() != fullName)
            site->setToolTip(fullName);
    }
    showFields(*this, kUnevenFields, false);
    // The lower density is shown with an upper one even when it is 0.
    showText(field(QStringLiteral("editPYLMIN")), r.PYLMAX ? QString::number(r.PYLMIN) : numberText(r.PYLMIN));
    showText(field(QStringLiteral("editPYLMAX")), numberText(r.PYLMAX));

    gridBS->ColorBSRows();
    if (!olderBuild)
        showNotesMark();
    for (QLineEdit *edit : fieldsShownOneByOne()) {
        if (fieldShownIn_.value(edit, show_ - 1) != show_ && !edit->text().isEmpty())
            edit->clear();
    }
    // A text wider than its field shows its beginning.
    for (QLineEdit *edit : std::as_const(fields_)) {
        if (edit->cursorPosition() != 0)
            edit->setCursorPosition(0);
    }
    visits_.restart();
    cutsEdited_ = false;
    purposesEdited_ = false;
}

void TfrmEdit::showErosion()
{
    const TPodotdelRec &r = CurrentPodotdel;
    const auto open = [](QLineEdit *edit, bool editable) {
        edit->setReadOnly(!editable || appState().ReadOnlyMode);
        setFieldBackground(edit, editable ? FieldColor : BgrColor(0xC0C0C0));
    };
    open(field(QStringLiteral("editEROZ_ST")), (r.MESTO >= 131 && r.MESTO <= 135) || r.EROZ_ST != 0);
    open(field(QStringLiteral("editEROZTIP1")), r.EROZTIP1 != 0);
    open(field(QStringLiteral("editEROZVAL1")), r.EROZVAL1 != 0);
    open(field(QStringLiteral("editEROZTIP2")), r.EROZTIP2 != 0 || (r.EROZTIP1 != 0 && r.EROZVAL1 != 0));
    open(field(QStringLiteral("editEROZVAL2")), r.EROZVAL2 != 0);
    showCode(field(QStringLiteral("editEROZ_ST")), NameCodeToEkran(QStringLiteral("erost"), r.EROZ_ST), r.EROZ_ST);
    showCode(field(QStringLiteral("editEROZTIP1")), NameCodeToEkran(QStringLiteral("ero"), r.EROZTIP1), r.EROZTIP1);
    showText(field(QStringLiteral("editEROZVAL1")),
             r.EROZVAL1 ? QString::number(r.EROZVAL1) + QLatin1Char('%') : QString());
    showCode(field(QStringLiteral("editEROZTIP2")), NameCodeToEkran(QStringLiteral("ero"), r.EROZTIP2), r.EROZTIP2);
    showText(field(QStringLiteral("editEROZVAL2")),
             r.EROZVAL2 ? QString::number(r.EROZVAL2) + QLatin1Char('m') : QString());
    for (const char *name : {"editEROZ_ST", "editEROZTIP1", "editEROZVAL1", "editEROZTIP2", "editEROZVAL2"})
        ShownFieldTexts.insert(field(QString::fromUtf8(name)), field(QString::fromUtf8(name))->text());
}

// The cuts are shown packed: a record with gaps between its cuts shows them side by side.
void TfrmEdit::showCuts()
{
    const TPodotdelRec &r = CurrentPodotdel;
    CutPositionStoreys = cutPositionStoreys(recordCutCodes(r));
    HasStorey2Cut = hasStorey2Cuts(recordCutCodes(r));
    PrcStorey2 = quint8(storey2UsePercent(recordCutPositions(r), Storey2PercentRule::Shown));
    int shown = 0;
    for (int j = 1; j <= kCutPositions; ++j) {
        const quint16 code = r.SECH[j - 1];
        const quint16 percent = r.SECHP[j - 1];
        if (!code)
            continue;
        ++shown;
        QLineEdit *kind = field(QStringLiteral("editSECH%1").arg(shown));
        QLineEdit *share = field(QStringLiteral("editSECHP%1").arg(shown));
        showCode(kind, NameCodeToEkran(QStringLiteral("vs"), code), code);
        showText(share, numberText(percent));
        setCutPercentLook(shown, GetNameParam(QStringLiteral("vs"), code, 8));
    }
    // The free positions are empty before the cuts are looked at as a whole.
    for (int x = shown + 1; x <= 9; ++x) {
        showText(field(QStringLiteral("editSECH%1").arg(x)), QString());
        showText(field(QStringLiteral("editSECHP%1").arg(x)), QString());
    }
    const bool withoutYield = HasCutWithoutYield();
    for (int x = 1; x <= 9; ++x) {
        // The filled positions and the first free one are open; the rest wait.
        const bool open = x <= shown + 1;
        for (const QString &prefix : {QStringLiteral("editSECH"), QStringLiteral("editSECHP")}) {
            QLineEdit *edit = field(prefix + QString::number(x));
            edit->setEnabled(open);
            setFieldBackground(edit, open ? FieldColor : PanelColor);
        }
    }
    gridSS->setPrcStorey2(PrcStorey2);
    gridSS->setCutWithoutYield(withoutYield);
    // A cut without yield locks the use: no redistribution or manual use.
    NPOLZ2->setEnabled(!withoutYield);
    NPOLZ3->setEnabled(!withoutYield);
    if (withoutYield)
        gridSS->SetPolzReadOnly(true);
    CutsChanged = false;
}

void TfrmEdit::tickModeMenus()
{
    const int use = gridSS->useMode();
    NPOLZ1->setChecked(use == 1);
    NPOLZ2->setChecked(use == 2);
    NPOLZ3->setChecked(use == 3);
    Menu_PolzvManualKlup->setChecked(use == 5);
    auto *label = named<QLabel>(QStringLiteral("LabelPolzvMode"));
    label->setVisible(use == 2 || use == 3);
    label->setText(use == 2 ? QStringLiteral("п") : QStringLiteral("м"));
    const int stock = gridSS->stockMode();
    const char *const stockItems[] = {"Menu_ZapasStandart", "Menu_ZapasMasovaPyln", "Menu_ZapasManualVxa",
                                      "Menu_ZapasManualV", "Menu_ZapasManualKlup"};
    for (int mode = 1; mode <= 5; ++mode)
        named<QAction>(QString::fromUtf8(stockItems[mode - 1]))->setChecked(mode == stock);
    named<QAction>(QStringLiteral("Menu_BonManualKlup"))->setChecked(gridSS->bonitetMode() == 5);
}

void TfrmEdit::showNotesMark()
{
    btnNotes->setEnabled(true);
    const quint16 otd = quint16(field(QStringLiteral("editOTD"))->text().toUInt());
    const QString name = field(QStringLiteral("editPOD"))->text();
    if (HasPodotdNotes(otd, name)) {
        setFieldTextColour(btnNotes, QColor(255, 99, 71));
        const PodotdNotesRows rows = GetPodotdNotesRows(otd, name);
        for (int i = 0; i < 4; ++i)
            showText(field(QStringLiteral("EditNotesRow%1").arg(i + 1)), rows[size_t(i)]);
    } else {
        setFieldTextColour(btnNotes, QColor(Qt::gray));
    }
}
