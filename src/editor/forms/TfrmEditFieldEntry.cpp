// Field entry on the description form: which handlers a field runs when it is entered,
// typed into and left, and the coded single fields (economic class, forest group,
// purposes, ownership, zones, protected sites, afforestation codes).

#include "editor/forms/TfrmEdit.h"

#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/forms/PaletteColours.h"
#include "core/forms/HeldCode.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/DamageTexts.h"
#include "composition/CompositionGrid.h"
#include "editor/forms/FieldEntryHandlers.h"
#include "editor/forms/FieldHandlers.h"
#include "editor/forms/FormControls.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTimer>
#include <QToolButton>

namespace {

// Forwards the events of the form's fields and flag boxes to the form's handlers.
class FieldEntryFilter : public QObject {
public:
    FieldEntryFilter(TfrmEdit *form) : QObject(form), form_(form) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *control = qobject_cast<QWidget *>(watched);
        return control && form_->fieldEntryEvent(control, event);
    }

private:
    TfrmEdit *form_;
};

struct FieldFamily {
    const char *prefix;
    int count; // 0: a single field named by the prefix
};

// clang-format off
// The fields whose entry shows the names help (the coded fields and six fields of Tag
// 0, which hide it). The other fields leave the help as it is.
const FieldFamily kNamesHelpFields[] = {
    {"editSK", 0}, {"editVG", 0}, {"editVP", 0}, {"editPREDN", 10}, {"editSOB", 0}, {"editSYSTOIANIE", 0},
    {"editOBLAST", 0}, {"edinFONDOVA", 0}, {"editSTROEJ", 0}, {"editMESTO", 0}, {"editBOGAT", 0},
    {"editMESTOOBIT", 0}, {"editVLAGA", 0}, {"editSORT", 0}, {"editPOJAR", 0}, {"editIZLOJENIE", 0},
    {"editDYLBO", 0}, {"editPLYTN", 0}, {"editRELEF", 0}, {"editKAMEN", 0}, {"editPOCHVA", 0},
    {"editMEH_SYS", 0}, {"editOSN_SKALA", 0}, {"editPODPOIAS", 0}, {"editDRV", 11}, {"editBS_DRV", 11},
    {"editEROZTIP1", 0}, {"editEROZTIP2", 0}, {"editNASOKA", 0}, {"editPP1", 0}, {"editPP2", 0},
    {"editZS", 11}, {"editSMESVANE", 0}, {"editSECH", 9}, {"editEROZ_ST", 0}, {"editPASHA", 0},
    {"editNATURA1", 0}, {"editNATURA2", 0}, {"editZM", 0}, {"editZM2", 0}, {"editSECHN", 0},
    {"editSECHN2", 0}, {"editVGG", 0}, {"editPR", 11},
    {"editSHEMA", 0}, {"editNELES", 0}, {"editNADM_VIS", 0}, {"editNAKLON", 0}, {"editPRAVO", 0},
    {"editSL", 0},
};
// clang-format on

QSet<QString> familyNames(const FieldFamily *families, size_t count)
{
    QSet<QString> names;
    for (size_t i = 0; i < count; ++i) {
        const QString prefix = QString::fromUtf8(families[i].prefix);
        if (families[i].count == 0)
            names.insert(prefix);
        for (int n = 1; n <= families[i].count; ++n)
            names.insert(prefix + QString::number(n));
    }
    return names;
}

const QSet<QString> &namesHelpFields()
{
    static const QSet<QString> names = familyNames(kNamesHelpFields, std::size(kNamesHelpFields));
    return names;
}

// The flag boxes whose label lines are black while they hold the focus.
struct FlagLabel {
    const char *box;
    const char *label; // null: the box's own caption
};
const FlagLabel kFlagLabels[] = {
    {"chbNovoustoena", "LabelNovoustoena"},
    {"chbSTROEJ", "LabelSTROEJ2"},
    {"chbLESFOND", nullptr},
};

void paintFlagLabel(TfrmEdit &form, QWidget *box, bool focused)
{
    for (const FlagLabel &flag : kFlagLabels) {
        if (box->objectName() != QLatin1String(flag.box))
            continue;
        QWidget *label = flag.label ? form.findChild<QLabel *>(QString::fromUtf8(flag.label)) : box;
        // The caption only: a box's check mark keeps its colour.
        const QColor colour = focused ? QColor(Qt::black) : colorFromBgr(LabelTextColor);
        setPaletteColours(label, {{QPalette::WindowText, colour}, {QPalette::ButtonText, colour}});
    }
}


// ---- The coded fields ---------------------------------------------------------------

enum class Lookup { Names, NaturaZones, ProSites };
// What becomes of an entry the nomenclature does not hold.
enum class BadEntry {
    Reread,     // the stored value comes back, the record read again; the focus stays
    Restore,    // the same from the record in memory
    Clear,      // emptied; the focus stays
    ClearMoveOn, // emptied; the focus moves on
    Keep,       // the text stays with the focus
};
enum class ExitRule {
    Lookup,              // the look-up as on Enter, then the modified check
    LookupStatusCleared, // the same after the status message is cleared
    Zone,                // status cleared, modified check, "0" emptied; no look-up
    CheckOnly,
    None,
};

using NextField = QString (*)(TfrmEdit &);
using StoredCode = quint16 (*)(const TPodotdelRec &);

struct CodedField {
    const char *name;
    const char *tip;
    Lookup lookup;
    BadEntry bad;
    NextField next;
    const char *starMovesTo; // "*" is dropped and moves there; null: "*" is typed
    ExitRule exit;
    StoredCode stored;
};

QString text(TfrmEdit &form, const char *name)
{
    return form.field(QString::fromUtf8(name))->text();
}

bool podIsNumber(TfrmEdit &form)
{
    return IsNumberText(text(form, "editPOD"));
}

// The stand kinds with a site chain of their own (water, shrubs, felling) go on from the
// territory category as the site order says.
QString afterFondova(TfrmEdit &form)
{
    const quint16 kind = NameTextToCode(QStringLiteral("vp"), text(form, "editVP"));
    if (kind == 20 || kind == 21 || kind == 7)
        return form.NextSiteField(QStringLiteral("edinFONDOVA"));
    return podIsNumber(form) ? QStringLiteral("editNADM_VIS") : QStringLiteral("editSYSTOIANIE");
}

// clang-format off
const CodedField kCodedFields[] = {
    {"editSK", "sk", Lookup::Names, BadEntry::Reread,
     [](TfrmEdit &) { return EnterOrderAfterSk == 1 ? QStringLiteral("editVP") : QStringLiteral("editVG"); },
     "editPODPOIAS", ExitRule::Lookup, [](const TPodotdelRec &r) -> quint16 { return r.SK; }},
    {"editVG", "vg", Lookup::Names, BadEntry::Reread,
     [](TfrmEdit &f) { return podIsNumber(f) ? QStringLiteral("editVP") : QStringLiteral("editVGG"); },
     nullptr, ExitRule::Lookup, [](const TPodotdelRec &r) -> quint16 { return r.VG; }},
    {"editVGG", "vgg", Lookup::Names, BadEntry::Clear, [](TfrmEdit &) { return QStringLiteral("editVP"); },
     nullptr, ExitRule::Lookup, nullptr},
    {"editVP", "vp", Lookup::Names, BadEntry::Restore, [](TfrmEdit &) { return QStringLiteral("editPREDN1"); },
     nullptr, ExitRule::Lookup, [](const TPodotdelRec &r) -> quint16 { return r.VP; }},
    {"editSOB", "sob", Lookup::Names, BadEntry::Clear, [](TfrmEdit &) { return QStringLiteral("edinFONDOVA"); },
     nullptr, ExitRule::LookupStatusCleared, nullptr},
    {"edinFONDOVA", "fond", Lookup::Names, BadEntry::ClearMoveOn, afterFondova,
     nullptr, ExitRule::LookupStatusCleared, nullptr},
    {"editNATURA1", nullptr, Lookup::NaturaZones, BadEntry::Keep,
     [](TfrmEdit &) { return QStringLiteral("editNATURA2"); }, nullptr, ExitRule::Zone, nullptr},
    {"editNATURA2", nullptr, Lookup::NaturaZones, BadEntry::Keep,
     [](TfrmEdit &) { return QStringLiteral("editMESTOOBIT"); }, nullptr, ExitRule::Zone, nullptr},
    {"editMESTOOBIT", "mesto", Lookup::Names, BadEntry::Clear, [](TfrmEdit &) { return QStringLiteral("editSORT"); },
     nullptr, ExitRule::LookupStatusCleared, nullptr},
    {"editSORT", "sort", Lookup::Names, BadEntry::Clear,
     [](TfrmEdit &) { return EnterAltitudeFirst == 1 ? QStringLiteral("editNADM_VIS") : QStringLiteral("editPASHA"); },
     nullptr, ExitRule::LookupStatusCleared, nullptr},
    {"editPOJAR", "pojar", Lookup::Names, BadEntry::Clear, [](TfrmEdit &) { return QStringLiteral("editSORT"); },
     nullptr, ExitRule::LookupStatusCleared, nullptr},
    {"editPASHA", "pas", Lookup::Names, BadEntry::Clear, [](TfrmEdit &) { return QStringLiteral("editSYSTOIANIE"); },
     nullptr, ExitRule::LookupStatusCleared, nullptr},
    {"editNASOKA", "ns", Lookup::Names, BadEntry::Clear, [](TfrmEdit &) { return QStringLiteral("editPP1"); },
     "editSHEMA_ZALES", ExitRule::Lookup, nullptr},
    {"editPP1", "pcp", Lookup::Names, BadEntry::Clear, [](TfrmEdit &) { return QStringLiteral("editPP_AREA1"); },
     nullptr, ExitRule::Lookup, nullptr},
    {"editPP2", "pcp", Lookup::Names, BadEntry::Clear, [](TfrmEdit &) { return QStringLiteral("editPP_AREA2"); },
     nullptr, ExitRule::Lookup, nullptr},
    {"editSMESVANE", "sms", Lookup::Names, BadEntry::Clear, [](TfrmEdit &) { return QStringLiteral("editSHEMA_ZALES"); },
     nullptr, ExitRule::Lookup, nullptr},
    {"editZM", nullptr, Lookup::ProSites, BadEntry::ClearMoveOn, [](TfrmEdit &) { return QStringLiteral("editZM2"); },
     nullptr, ExitRule::CheckOnly, nullptr},
    {"editZM2", nullptr, Lookup::ProSites, BadEntry::ClearMoveOn, [](TfrmEdit &) { return QStringLiteral("editSK"); },
     nullptr, ExitRule::None, nullptr},
};
// clang-format on

const CodedField *codedField(const QString &name)
{
    for (const CodedField &coded : kCodedFields) {
        if (name == QLatin1String(coded.name))
            return &coded;
    }
    return nullptr;
}

// The screen text of the entry the typed text names; empty when there is none. The
// typed text is compared with the entries as a value.
QString entryOf(Lookup lookup, const char *tip, const QString &typed)
{
    switch (lookup) {
    case Lookup::Names: return NormalizeNameEntry(QString::fromUtf8(tip), typed);
    case Lookup::NaturaZones: return NaturaEntryToEkran(typed);
    case Lookup::ProSites: return ProSiteEntryToEkran(typed);
    }
    return {};
}

// The field takes back what the shown record holds; a new subcompartment holds nothing.
template <typename Stored>
void restoreCode(TfrmEdit &form, QLineEdit *edit, const QString &tip, bool reread, Stored stored)
{
    if (form.IsNewPodotdel) {
        edit->clear();
        return;
    }
    if (reread)
        form.rereadCurrentPodotdel();
    const auto code = stored(form.CurrentPodotdel);
    showFieldText(edit, NameCodeToEkran(tip, code));
    holdCode(edit, code);
}

// The look-up of Enter and exit: true when the field holds a valid entry (or nothing).
bool applyLookup(TfrmEdit &form, QLineEdit *edit, const CodedField &coded)
{
    if (isEmptyEntry(edit->text())) {
        edit->clear();
        return true;
    }
    const QString entry = entryOf(coded.lookup, coded.tip, edit->text());
    if (!entry.isEmpty()) {
        showFieldText(edit, entry);
        return true;
    }
    switch (coded.bad) {
    case BadEntry::Reread:
    case BadEntry::Restore:
        restoreCode(form, edit, QString::fromUtf8(coded.tip), coded.bad == BadEntry::Reread, coded.stored);
        break;
    case BadEntry::Clear:
    case BadEntry::ClearMoveOn: edit->clear(); break;
    case BadEntry::Keep: break;
    }
    return false;
}

// The stock and use cells follow the stand kind: a kind without stock locks them.
void lockStockByStandKind(TfrmEdit &form, QLineEdit *edit)
{
    if (edit->text().isEmpty())
        return;
    constexpr quint16 kKindWithoutStock = 21;
    if (FindNameCode(QStringLiteral("vp"), edit->text()) == kKindWithoutStock)
        form.gridSS->LockZapasFields(true);
    else if (form.gridSS->stockMode() != 5 && form.gridSS->useMode() != 5)
        form.gridSS->LockZapasFields(false);
}

void codedEnter(TfrmEdit &form, QLineEdit *edit, const CodedField &coded)
{
    const bool moveOn = applyLookup(form, edit, coded) || coded.bad == BadEntry::ClearMoveOn;
    if (moveOn)
        focusFormField(form, coded.next(form));
}

void codedExit(TfrmEdit &form, QLineEdit *edit, const CodedField &coded)
{
    switch (coded.exit) {
    case ExitRule::None:
        return;
    case ExitRule::CheckOnly:
        form.CheckModified();
        return;
    case ExitRule::Zone:
        form.ClearStatusMessage();
        form.CheckModified();
        if (isEmptyEntry(edit->text()))
            edit->clear();
        return;
    case ExitRule::LookupStatusCleared:
        form.ClearStatusMessage();
        break;
    case ExitRule::Lookup:
        break;
    }
    applyLookup(form, edit, coded);
    form.CheckModified();
    if (edit->objectName() == QLatin1String("editVP"))
        lockStockByStandKind(form, edit);
}

// ---- The purposes -------------------------------------------------------------------

constexpr int kPurposeCount = 10;

int purposePosition(const QLineEdit *edit)
{
    const QString name = edit->objectName();
    if (!name.startsWith(QLatin1String("editPREDN")))
        return 0;
    bool ok = false;
    const int n = name.mid(9).toInt(&ok);
    return ok && n >= 1 && n <= kPurposeCount ? n : 0;
}

QLineEdit *purposeField(TfrmEdit &form, int n)
{
    return form.field(QStringLiteral("editPREDN%1").arg(n));
}

// The purpose takes back its stored value at its own position.
bool applyPurposeLookup(TfrmEdit &form, QLineEdit *edit, int n)
{
    if (isEmptyEntry(edit->text())) {
        edit->clear();
        return true;
    }
    const QString entry = NormalizeNameEntry(QStringLiteral("nzn"), edit->text());
    if (!entry.isEmpty()) {
        showFieldText(edit, entry);
        return true;
    }
    restoreCode(form, edit, QStringLiteral("nzn"), true, [n](const TPodotdelRec &r) -> quint16 { return r.PREDN[n - 1]; });
    return false;
}

void purposeEnter(TfrmEdit &form, QLineEdit *edit, int n)
{
    const int next = qMin(n + 1, kPurposeCount);
    if (isEmptyEntry(edit->text())) {
        edit->clear();
        int enabled = 0;
        for (int i = 1; i <= kPurposeCount; ++i)
            enabled += purposeField(form, i)->isEnabled() ? 1 : 0;
        if (n < enabled) {
            focusFormField(form, QStringLiteral("editPREDN%1").arg(next));
        } else {
            focusFormField(form, QStringLiteral("editSOB"));
            if (form.purposesEdited_)
                form.ArangePREDN();
        }
        return;
    }
    if (!applyPurposeLookup(form, edit, n))
        return;
    if (n == kPurposeCount) {
        focusFormField(form, QStringLiteral("editSOB"));
        if (form.purposesEdited_)
            form.ArangePREDN();
        return;
    }
    QLineEdit *following = purposeField(form, next);
    following->setEnabled(true);
    setFieldBackground(following, FieldColor);
    following->setFocus();
}

} // namespace

void focusFormField(TfrmEdit &form, const QString &name)
{
    if (QLineEdit *edit = form.field(name))
        edit->setFocus();
}

bool isEmptyEntry(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("0");
}

bool codedFieldKeyPress(TfrmEdit &form, QLineEdit *edit, QChar &key)
{
    if (const int n = purposePosition(edit)) {
        if (key == kEnterKey) {
            purposeEnter(form, edit, n);
            key = QChar();
        }
        return true;
    }
    const CodedField *coded = codedField(edit->objectName());
    if (!coded)
        return false;
    if (key == u'*' && coded->starMovesTo) {
        key = QChar();
        focusFormField(form, QString::fromUtf8(coded->starMovesTo));
    } else if (key == kEnterKey) {
        key = QChar();
        codedEnter(form, edit, *coded);
    }
    return true;
}

bool codedFieldExit(TfrmEdit &form, QLineEdit *edit)
{
    if (const int n = purposePosition(edit)) {
        const bool changed = form.fieldChangedInVisit(edit);
        if (form.purposesEditedSinceShown(edit)) {
            if (changed)
                applyPurposeLookup(form, edit, n);
            form.ArangePREDN();
        }
        form.CheckModified();
        return true;
    }
    const CodedField *coded = codedField(edit->objectName());
    if (!coded)
        return false;
    codedExit(form, edit, *coded);
    return true;
}

bool TfrmEdit::purposesEditedSinceShown(const QLineEdit *edit)
{
    purposesEdited_ = purposesEdited_ || fieldChangedInVisit(edit);
    return purposesEdited_;
}

void TfrmEdit::ArangePREDN()
{
    // Each filled purpose moves to a place at or before its own, with the code it holds.
    QList<int> filled;
    for (int n = 1; n <= kPurposeCount; ++n) {
        if (!purposeField(*this, n)->text().isEmpty())
            filled.append(n);
    }
    const int k = int(filled.size());
    for (int n = 1; n <= kPurposeCount; ++n) {
        QLineEdit *edit = purposeField(*this, n);
        if (n > k) {
            showFieldText(edit, QString());
            continue;
        }
        if (filled[n - 1] != n)
            takeHeldCode(edit, purposeField(*this, filled[n - 1]));
        edit->setCursorPosition(0);
    }
    if (k < kPurposeCount - 1) {
        // One empty field after the filled ones stays open.
        for (int n = k + 2; n <= kPurposeCount; ++n) {
            purposeField(*this, n)->setEnabled(false);
            setFieldBackground(purposeField(*this, n), PanelColor);
        }
    }
}

void TfrmEdit::rereadCurrentPodotdel()
{
    // The file position stays on the shown record; a failed read keeps the record held.
    TPodotdelRec record;
    if (Cursor.isOpen() && Cursor.current(record))
        CurrentPodotdel = record;
}

void TfrmEdit::chbMarkClick()
{
    auto *mark = findChild<QCheckBox *>(QStringLiteral("chbMark"));
    setFieldTextColour(findChild<QLabel *>(QStringLiteral("LabelMark")),
                       mark->isChecked() ? QColor(Qt::blue) : QColor(Qt::gray));
    CheckModified();
}

void TfrmEdit::bindFieldEntry()
{
    auto *filter = new FieldEntryFilter(this);
    fieldEntryFilter_ = filter;
    for (QLineEdit *edit : std::as_const(fields_))
        edit->installEventFilter(filter);
    for (const FlagLabel &flag : kFlagLabels)
        findChild<QCheckBox *>(QString::fromUtf8(flag.box))->installEventFilter(filter);

    for (const char *name : {"chbMark", "chbPodrast"})
        connect(findChild<QCheckBox *>(QString::fromUtf8(name)), &QCheckBox::clicked, this, &TfrmEdit::chbMarkClick);
    for (const char *name : {"chbNovoustoena", "chbLESFOND"}) {
        connect(findChild<QCheckBox *>(QString::fromUtf8(name)), &QCheckBox::clicked, this, [this] {
            if (!appState().ReadOnlyMode && build_ != Build::yrdViewer)
                CheckModified();
        });
    }
    connect(btnNotes, &QToolButton::clicked, this, &TfrmEdit::btnNotesClick);
    // Every notes row marks the notes edited, so an edit in any row is saved with them.
    for (int row = 1; row <= 4; ++row)
        connect(field(QStringLiteral("EditNotesRow%1").arg(row)), &QLineEdit::textEdited, this,
                &TfrmEdit::EditNotesRow1Change);
}

bool TfrmEdit::fieldEntryEvent(QWidget *control, QEvent *event)
{
    // The single-file viewer's form runs no handler of its fields.
    if (build_ == Build::yrdViewer)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::KeyPress)
        return false;
    auto *edit = qobject_cast<QLineEdit *>(control);
    // The viewing configuration keeps the enter handlers and the two go-to fields.
    const bool bound = edit && (!appState().ReadOnlyMode || edit->objectName() == QLatin1String("editOTD") ||
                                edit->objectName() == QLatin1String("editPOD"));

    if (type == QEvent::FocusIn) {
        // The next step of the user: what the file took meanwhile is shown first.
        followFileRecord();
        if (!control->hasFocus())
            return false;
        // A field a handler sent the focus away from while a box held the window never
        // saw the focus go: its visit ends here, before this one begins.
        if (auto *unfinished = qobject_cast<QWidget *>(visits_.unfinishedOther(control))) {
            leaveControl(unfinished);
            if (!control->hasFocus())
                return false;
        }
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (visits_.begin(control, reason))
            enterControl(control, reason);
        return false;
    }
    if (type == QEvent::FocusOut) {
        if (visits_.end(control, static_cast<QFocusEvent *>(event)->reason())) {
            leaveControl(control);
            // An exit that refused the value gave the field the focus back, and the new
            // visit selected its text; the edit then ends its loss of the focus by
            // dropping the selection, so the text is selected again after that.
            if (edit && focusWidget() == edit) {
                QTimer::singleShot(0, edit, [this, edit] {
                    if (focusWidget() == edit)
                        edit->selectAll();
                });
            }
        }
        return false;
    }

    if (!bound || edit->isReadOnly())
        return false;
    return deliverTypedKey(edit, static_cast<QKeyEvent *>(event), [&](QChar &key) { fieldKeyPress(edit, key); });
}

void TfrmEdit::enterControl(QWidget *control, Qt::FocusReason reason)
{
    auto *edit = qobject_cast<QLineEdit *>(control);
    if (!edit) {
        paintFlagLabel(*this, control, true);
        return;
    }
    fieldHandlers_->entered(edit);
    if (!edit->hasFocus())
        return;
    // Reached from the keyboard, by the form's own moves or back after a refusal, a field
    // offers its whole text: what is typed replaces it.
    if (reason != Qt::MouseFocusReason)
        edit->selectAll();
    if (namesHelpFields().contains(edit->objectName()))
        ShowNomenclatureHelp(edit);
}

bool TfrmEdit::fieldChangedInVisit(const QLineEdit *edit) const
{
    return visits_.changedInVisit(edit);
}

void TfrmEdit::leaveControl(QWidget *control)
{
    auto *edit = qobject_cast<QLineEdit *>(control);
    if (!edit) {
        paintFlagLabel(*this, control, false);
        return;
    }
    // The viewing configuration keeps the exits of the two go-to fields only.
    const bool bound = !appState().ReadOnlyMode || edit->objectName() == QLatin1String("editOTD") ||
                       edit->objectName() == QLatin1String("editPOD");
    if (!bound)
        return;
    fieldHandlers_->left(edit);
    fieldExit(edit);
}

bool TfrmEdit::fieldKeyPress(QLineEdit *edit, QChar &key)
{
    return codedFieldKeyPress(*this, edit, key) || numberFieldKeyPress(*this, edit, key);
}

void TfrmEdit::fieldExit(QLineEdit *edit)
{
    if (!codedFieldExit(*this, edit))
        numberFieldExit(*this, edit);
}
