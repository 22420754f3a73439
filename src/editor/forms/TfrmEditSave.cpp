// Writing the form back into the open compartment file: the save command (a new
// subcompartment inserted in sort order, a shown one rewritten in place), the delete,
// "Нов подотдел" and the question before leaving unsaved edits.

#include "editor/forms/TfrmEdit.h"

#include "core/app/Options.h"
#include "core/app/UserMessages.h"
#include "core/forms/ControlTag.h"
#include "composition/CompositionGrid.h"
#include "composition/FutureCompositionGrid.h"
#include "core/land/LandAreas.h"
#include "core/project/NotesTable.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/RecordEdits.h"
#include "core/record/SubcompartmentNames.h"
#include "editor/forms/FieldEntryHandlers.h"
#include "editor/forms/TfrmPodotdeliMap.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>

#include <cstring>
#include <optional>

namespace {

// The notes rows reach their table with every save while a row was edited, under the
// subcompartment as it was saved (editOTD may hold a compartment typed to go to).
void saveNotesRows(TfrmEdit &form)
{
    PodotdNotesRows rows;
    for (int i = 0; i < 4; ++i)
        rows[size_t(i)] = form.field(QStringLiteral("EditNotesRow%1").arg(i + 1))->text().left(kPodotdNotesRowWidth);
    SavePodotdNotes(form.CurrentPodotdel.OTD, PodotdelCodeToName(form.CurrentPodotdel.POD), rows);
}

// Yes saves the shown description first.
bool askToSave(const TPodotdelRec &shown)
{
    const QString caption =
        QStringLiteral("Запис на данни [%1:%2]").arg(shown.OTD).arg(PodotdelCodeToName(shown.POD));
    return askYesNo(QStringLiteral("Желаете ли запишете данните преди да продължите?"), caption);
}

} // namespace

bool TfrmEdit::AskSaveChanges()
{
    if (!RecordShown || !DataModified || AskSaveBeforeMove != 1 || build_ == Build::yrdViewer)
        return true;
    if (!askToSave(CurrentPodotdel))
        return true;
    // A refused save keeps the description shown: the user mends it where the save said.
    return Menu_SaveClick();
}

bool TfrmEdit::leaveFieldAndAskSave()
{
    if (!RecordShown || AskSaveBeforeMove != 1 || build_ == Build::yrdViewer)
        return true;
    // The move keys leave the focus where it is: the field being edited is left first, so
    // that its exit works out what was typed before the question and the save, as leaving
    // it by hand does. A field that refuses its value keeps the focus, and nothing moves.
    const QPointer<QWidget> left = focusWidget();
    if (left && left != PanelAll && left != MemoShorkeys) {
        PanelAll->setFocus(Qt::OtherFocusReason);
        if (focusWidget() != PanelAll)
            return false;
    }
    const bool goOn = AskSaveChanges();
    // A refused save has put the focus on what it refused; otherwise the field has it back.
    if (focusWidget() == PanelAll && left && left->isEnabled() && left->isVisible())
        left->setFocus(Qt::OtherFocusReason);
    return goOn;
}

bool TfrmEdit::Menu_SaveClick()
{
    // Every save passes here: the form first shows what the file holds now under the
    // user's edits, and closes up the rows left without a species, so the checks, the
    // areas and the stock all work on what will be stored.
    followFileRecord();
    prepareRowsForSave();
    // The boxes of the checks give the form its activation back: the save has looked at
    // the file already and merges with it again as it writes.
    const QScopedValueRollback saving(saving_, true);
    if (!valuesFitRecord() || !ValidateDescription())
        return false;
    if (IsNewPodotdel)
        return InsertPodotdelSorted(field(QStringLiteral("editPOD"))->text());
    return UpdatePodotdel();
}

bool TfrmEdit::InsertPodotdelSorted(const QString &name)
{
    QString error;
    const TPodotdelRec before = CurrentPodotdel;
    if (!FormToRecord(&error)) {
        ShowStatusMessage(error, 1);
        return false;
    }
    // The record takes the name it is saved under.
    CurrentPodotdel.POD = PodotdelNameToCode(name);
    prepareCursor();
    if (!Cursor.InsertPodotdelSorted(CurrentPodotdel, &error)) {
        CurrentPodotdel = before;
        showWarning(error, windowTitle());
        return false;
    }
    LastSavedZem = CurrentPodotdel.ZEM;
    if (NotesModified)
        saveNotesRows(*this);
    ShowPodotdel();
    IsNewPodotdel = false;
    ShowStatusMessage(QStringLiteral("Данните са записани!"), 0);
    DataModified = false;
    refreshModifiedMark();
    return true;
}

bool TfrmEdit::UpdatePodotdel()
{
    QString error;
    const TPodotdelRec before = CurrentPodotdel;
    const quint8 gtuBefore = CurrentGtu;
    const bool gtuChangedBefore = GtuChanged;
    if (!FormToRecord(&error)) {
        ShowStatusMessage(error, 1);
        return false;
    }
    prepareCursor();
    // A changed forestry section goes into the whole compartment with the record.
    const std::optional<quint8> gtuForAll = GtuChanged ? std::optional<quint8>(CurrentGtu) : std::nullopt;
    const TPodotdelRec edited = CurrentPodotdel;
    TPodotdelRec written;
    if (!Cursor.UpdatePodotdel(shownReadBack_, edited, &error, gtuForAll, &written)) {
        CurrentPodotdel = before;
        CurrentGtu = gtuBefore;
        GtuChanged = gtuChangedBefore;
        showWarning(error, windowTitle());
        return false;
    }
    CurrentPodotdel = written;
    shownFileRecord_ = written;
    // The notes rows as typed, before the record shown again puts the table's in their place.
    if (NotesModified)
        saveNotesRows(*this);
    // What the file took besides the user's edits since the form last looked is shown.
    if (std::memcmp(&written, &edited, sizeof written) != 0)
        RecordToForm();
    field(QStringLiteral("editOTD"))->setText(QString::number(CurrentPodotdel.OTD));
    field(QStringLiteral("editPOD"))->setText(PodotdelCodeToName(CurrentPodotdel.POD));
    takeShownReadBack();
    IsNewPodotdel = false;
    postPropertyGrids();
    GtuChanged = false;
    ShowStatusMessage(QStringLiteral("Данните са обновени!"), 2);
    DataModified = false;
    refreshModifiedMark();
    return true;
}

void TfrmEdit::takeShownReadBack()
{
    // Reading the fields back decides nothing: a section typed stays typed.
    const quint8 gtu = CurrentGtu;
    const bool gtuChanged = GtuChanged;
    TPodotdelRec readBack = shownFileRecord_;
    // A stored value no field can give back: the edits are told from the record itself.
    if (!collectForm(readBack, false, nullptr))
        readBack = shownFileRecord_;
    CurrentGtu = gtu;
    GtuChanged = gtuChanged;
    shownReadBack_ = readBack;
}

void TfrmEdit::prepareRowsForSave()
{
    const bool current = gridSS->CloseUpEmptyRows();
    const bool future = gridBS->CloseUpEmptyRows();
    if (current || future)
        CheckModified();
}

namespace {

#define DIFFERS(member)                                                                                           \
    recordBytesDiffer(a, b, int(offsetof(TPodotdelRec, member)), int(sizeof(TPodotdelRec::member)))

// The fields the composition's row areas, stock and use are worked out from.
bool standInputsDiffer(const TPodotdelRec &a, const TPodotdelRec &b)
{
    return DIFFERS(AREA) || DIFFERS(VP) || DIFFERS(SK) || DIFFERS(SECHG) || DIFFERS(PRC) || DIFFERS(SECH) ||
           DIFFERS(SECHP) || DIFFERS(MASOVA_PYLNOTA) || DIFFERS(ZAPAS_MODE) || DIFFERS(POLZV_MODE) ||
           DIFFERS(BON_MODE) || DIFFERS(DRV) || DIFFERS(UCH) || DIFFERS(PR) || DIFFERS(AGE) || DIFFERS(PYL) ||
           DIFFERS(H) || DIFFERS(B) || DIFFERS(D);
}

// The inputs, or what was worked out from them.
bool standDiffers(const TPodotdelRec &a, const TPodotdelRec &b)
{
    return standInputsDiffer(a, b) || DIFFERS(ARE) || DIFFERS(VXA) || DIFFERS(V) || DIFFERS(VK) || DIFFERS(POLZ) ||
           DIFFERS(POLZK);
}

#undef DIFFERS

} // namespace

bool TfrmEdit::followFileRecord()
{
    if (followingFile_ || saving_ || !RecordShown || IsNewPodotdel || !Cursor.isOpen())
        return false;
    TPodotdelRec now;
    // A record the file no longer holds stays shown; its save says why it cannot be made.
    if (!Cursor.shownAsInFile(shownFileRecord_, now) || std::memcmp(&now, &shownFileRecord_, sizeof now) == 0)
        return false;
    const TPodotdelRec shown = shownReadBack_;
    const quint8 gtu = CurrentGtu;
    TPodotdelRec edited = CurrentPodotdel;
    // A text that does not convert yet is left to its field: the next step looks again.
    if (!collectForm(edited, false, nullptr)) {
        CurrentGtu = gtu;
        return false;
    }
    const bool gtuChanged = GtuChanged;
    const TPodotdelRec merged = mergeRecordEdits(shown, edited, now);
    QStringList notes;
    for (int row = 1; row <= 4; ++row)
        notes += field(QStringLiteral("EditNotesRow%1").arg(row))->text();

    // Where the user stands in the cuts and purposes is no part of the record.
    const bool cutsEdited = cutsEdited_;
    const bool purposesEdited = purposesEdited_;
    followingFile_ = true;
    // The file's record is read back as the form shows it, the base of the edits to come,
    // and then shown under the user's edits; the window is painted once, at the end.
    setUpdatesEnabled(false);
    CurrentPodotdel = now;
    shownFileRecord_ = now;
    RecordToForm();
    takeShownReadBack();
    CurrentPodotdel = merged;
    RecordToForm();
    setUpdatesEnabled(true);
    CurrentPodotdel = now;
    cutsEdited_ = cutsEdited;
    purposesEdited_ = purposesEdited;
    // The user's unsaved notes rows stay as typed.
    if (NotesModified) {
        for (int row = 1; row <= 4; ++row)
            field(QStringLiteral("EditNotesRow%1").arg(row))->setText(notes.at(row - 1));
    }
    GtuChanged = gtuChanged;
    setStatusPanelText(0, QStringLiteral("подотдел: %1 от %2").arg(Cursor.position() + 1).arg(Cursor.count()));
    // Areas and stock the user's edits worked out from values the file has changed since
    // are worked out again from what is shown now; without such edits the file's own
    // stand in the record stands.
    if (standDiffers(shown, edited) && standInputsDiffer(edited, merged))
        gridSS->SplitAreaAndStock();
    followingFile_ = false;
    CheckModified();
    return true;
}
void TfrmEdit::N6Click()
{
    DeletePodotdel();
}

void TfrmEdit::DeletePodotdel()
{
    // Only Yes deletes: No, Escape and closing the box leave the file as it is.
    if (!askYesNo(QStringLiteral("Сигурни ли сте че желаете да изтриете този подотдел?"), windowTitle()))
        return;
    if (IsNewPodotdel) {
        // Nothing of a new subcompartment is in the file: the record shown before it
        // comes back (the file's last one when that was in another compartment), or the
        // empty compartment stays on its new subcompartment.
        if (Cursor.count() > 0) {
            const bool shownHere = lastShownOtdel_ == CurrentOtdel && lastShownPosition_ >= 0
                                   && lastShownPosition_ < Cursor.count();
            Cursor.setPosition(shownHere ? lastShownPosition_ : Cursor.count() - 1);
            ShowPodotdel();
            IsNewPodotdel = false;
        }
        return;
    }
    // The record as the form read it from the file goes; one the file no longer holds so
    // is left to whoever changed it.
    if (!RecordShown)
        return;
    QString error;
    prepareCursor();
    if (!Cursor.DeletePodotdel(shownFileRecord_, &error)) {
        showWarning(error, windowTitle());
        return;
    }
    if (Cursor.count() > 0) {
        ShowPodotdel();
        return;
    }
    // The only record went: the compartment now opens as a new subcompartment does.
    NewPodotdel();
    setStatusPanelText(0, QStringLiteral("подотдел: 1 от 1"));
}

QString TfrmEdit::NextFreePodotdelName()
{
    return Cursor.NextFreePodotdelName();
}

void TfrmEdit::Menu_NewPodotdClick()
{
    if (IsNewPodotdel)
        return;
    QLineEdit *otd = field(QStringLiteral("editOTD"));
    QLineEdit *pod = field(QStringLiteral("editPOD"));
    if (otd->text().isEmpty()) {
        showMessage(QStringLiteral("Въведете номер на отдел!"));
        otd->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int number = otd->text().toInt();
    if (number < 1 || number > kMaxOtdel) {
        showMessage(QStringLiteral("Невалиден номер на отдел!"));
        otd->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString name = NextFreePodotdelName();
    if (name.isEmpty()) {
        showMessage(QStringLiteral("Въведете име на подотдел!"));
        pod->setFocus(Qt::OtherFocusReason);
        return;
    }
    pod->setText(name);
    // As on leaving the name: the shown description may be saved first, then the typed
    // compartment and name are gone to, which starts the new subcompartment.
    if ((number != CurrentPodotdel.OTD || name != PodotdelCodeToName(CurrentPodotdel.POD)) && !leaveFieldAndAskSave())
        return;
    if (name != CurrentPodotdelName || number != CurrentOtdel) {
        CurrentPodotdelName = name;
        GoToOtdelPodotdel(number, name);
    }

    const bool numeric = IsNumericPodotdelCode(PodotdelNameToCode(name));
    QString focus = numeric ? QStringLiteral("editVG") : QStringLiteral("editSK");
    if (EnterZemAfterPod == 1) {
        focus = QStringLiteral("editZEM");
        // The land area of the last new subcompartment saved is proposed.
        if (LastSavedZem != 0) {
            QLineEdit *zem = field(QStringLiteral("editZEM"));
            zem->setText(QString::number(LastSavedZem));
            zem->selectAll();
        }
        showZemLabels(*this, LastSavedZem ? GetZemName(LastSavedZem) : QString());
    }
    focusField(focus);
}

void TfrmEdit::ResetGroupFocus()
{
    const struct {
        const char *prefix;
        int from;
        int to;
        const char *target;
    } groups[] = {
        {"editPREDN", 2, 10, "editPREDN1"},
        {nullptr, 0, 0, "editMESTO"}, // the erosion fields
        {"editSECH", 2, 9, "editSECH1"},
        {"editSECHP", 2, 9, "editSECHP1"},
    };
    const auto inGroup = [](const QString &name, const char *prefix, int from, int to) {
        if (!prefix) {
            return name == QLatin1String("editEROZ_ST") || name == QLatin1String("editEROZTIP1") ||
                   name == QLatin1String("editEROZVAL1") || name == QLatin1String("editEROZTIP2") ||
                   name == QLatin1String("editEROZVAL2");
        }
        const QString head = QString::fromLatin1(prefix);
        if (!name.startsWith(head))
            return false;
        bool isNumber = false;
        const int n = name.mid(head.size()).toInt(&isNumber);
        return isNumber && n >= from && n <= to;
    };
    for (const auto &group : groups) {
        auto *edit = qobject_cast<QLineEdit *>(focusWidget());
        if (edit && inGroup(edit->objectName(), group.prefix, group.from, group.to))
            focusField(QString::fromLatin1(group.target));
    }
}
