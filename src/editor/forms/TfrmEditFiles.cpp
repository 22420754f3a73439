// The compartment file the form has open and the moves through it: first, last, next
// and previous subcompartment, and the next or previous compartment with data.

#include "editor/forms/TfrmEdit.h"

#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/app/UserMessages.h"
#include "composition/CompositionGrid.h"
#include "composition/FutureCompositionGrid.h"
#include "core/forms/ControlTag.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

QString tenthsText(qint64 tenths)
{
    const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
    tenths = qAbs(tenths);
    return sign + QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

} // namespace

// The form follows the program's configuration: in the viewing configuration the
// cursor creates and writes nothing.
void TfrmEdit::prepareCursor()
{
    // The cursor is configured again before every cursor call below, so a change of project folder
    // or of read-only mode takes effect on the next call.
    Cursor.setProjectDir(appState().ProjectDir);
    // Writing is allowed only when the program is not in read-only mode and this is not the viewer
    // build.
    Cursor.setWritable(!appState().ReadOnlyMode && build_ != Build::yrdViewer);
}

// These three wrappers only configure the cursor and pass its answer on; the path they return
// comes from the cursor unchanged.
QString TfrmEdit::FindFirstOtdelFile()
{
    prepareCursor();
    return Cursor.FindFirstOtdelFile();
}

QString TfrmEdit::FindNextOtdelFile()
{
    prepareCursor();
    return Cursor.FindNextOtdelFile();
}

QString TfrmEdit::FindPrevOtdelFile()
{
    prepareCursor();
    return Cursor.FindPrevOtdelFile();
}

// Returns false only when the cursor reports Failed; any error text it filled in is then shown as
// a warning by showOpenedOtdel.
bool TfrmEdit::OpenOtdelFile(const QString &path)
{
    prepareCursor();
    QString error;
    return showOpenedOtdel(Cursor.open(path, &error), error);
}

// The form as it opens: the first compartment that can be read, the ones before it that
// cannot named once.
void TfrmEdit::openFirstOtdel()
{
    prepareCursor();
    QString error;
    const OtdelCursor::Opened opened = Cursor.OpenFirstOtdel(&error);
    // The compartments the cursor skipped while looking for a readable one are collected here and
    // warned about together, once the opened one is on the form.
    const QStringList passed = Cursor.takePassedOver();
    // When none can be read, the list of those passed over says it all.
    showOpenedOtdel(opened, passed.isEmpty() ? error : QString());
    if (!passed.isEmpty())
        showWarning(passed.join(QLatin1Char('\n')), windowTitle());
}

void TfrmEdit::sayPassedOver()
{
    // One warning lists each skipped compartment on its own line; when the cursor skipped none,
    // nothing is shown.
    const QStringList passed = Cursor.takePassedOver();
    if (!passed.isEmpty())
        showWarning(passed.join(QLatin1Char('\n')), windowTitle());
}

// Failed leaves the form and the area panel as they were and returns false. Records shows the
// cursor's current subcompartment. Empty starts a blank new one. Both of these then refresh the
// compartment area and return true.
bool TfrmEdit::showOpenedOtdel(OtdelCursor::Opened opened, const QString &error)
{
    switch (opened) {
    case OtdelCursor::Opened::Failed:
        if (!error.isEmpty())
            showWarning(error, windowTitle());
        return false;
    case OtdelCursor::Opened::Records:
        ShowPodotdel();
        IsNewPodotdel = false;
        break;
    case OtdelCursor::Opened::Empty:
        NewPodotdel();
        // NewPodotdel does not write status panel 0, so the count for a compartment with no
        // records is set here.
        setStatusPanelText(0, QStringLiteral("подотдел: 1 от 1"));
        break;
    }
    showOtdelArea();
    return true;
}

void TfrmEdit::showOtdelArea()
{
    // The sum comes in tenths of a hectare: 1234 is shown as "123.4", and -5 as "-0.5".
    setStatusPanelText(1, QStringLiteral("отдел площ: %1 xa").arg(tenthsText(SumOtdelArea())));
}

void TfrmEdit::CloseOtdelFile()
{
    Cursor.close();
}

qint64 TfrmEdit::SumOtdelArea()
{
    return Cursor.SumOtdelArea();
}

// The int is cast straight to the cursor's Direction. Nothing leaves the form showing what it
// showed.
void TfrmEdit::MovePodotdel(int direction)
{
    prepareCursor();
    switch (Cursor.MovePodotdel(OtdelCursor::Direction(direction))) {
    case OtdelCursor::Moved::Nothing:
        break;
    case OtdelCursor::Moved::Shown:
        ShowPodotdel();
        break;
    case OtdelCursor::Moved::Empty:
        NewPodotdel();
        setStatusPanelText(0, QStringLiteral("подотдел: 1 от 1"));
        break;
    }
    // The area panel is refreshed only when the cursor says the move opened another file.
    if (Cursor.lastMoveReopened())
        showOtdelArea();
    // A compartment without records can only take a new subcompartment: its save must
    // insert what the form names, never write a blank record as the file's only one.
    IsNewPodotdel = Cursor.count() == 0;
    // Skipped compartments are reported after the form shows where the move ended.
    sayPassedOver();
}

void TfrmEdit::ShowPodotdel()
{
    // If the cursor has no current record, RecordShown stays false and the fields keep what they
    // showed before.
    RecordShown = false;
    if (!Cursor.current(CurrentPodotdel))
        return;
    // The record as read is kept apart from CurrentPodotdel, which the form's edits may change
    // later.
    shownFileRecord_ = CurrentPodotdel;
    RecordToForm();
    takeShownReadBack();
    // The filter reads the compartment and subcompartment numbers from the fields, so it must run
    // after RecordToForm has filled them.
    FilterImotiPodotd(quint16(field(QStringLiteral("editOTD"))->text().toUInt()),
                      field(QStringLiteral("editPOD"))->text());
    setPropertyGridsEnabled(true);
    NotesModified = false;
    // The cursor position is zero-based: position 0 of 3 records is shown as "подотдел: 1 от 3".
    setStatusPanelText(0, QStringLiteral("подотдел: %1 от %2").arg(Cursor.position() + 1).arg(Cursor.count()));
    LabelVbroiki->hide();
    RecordShown = true;
    lastShownOtdel_ = CurrentOtdel;
    lastShownPosition_ = Cursor.position();
    // These flags are cleared after the fields are filled, so anything the filling marked as
    // changed is forgotten and the record starts unmodified.
    DataModified = false;
    GtuChanged = false;
    refreshModifiedMark();
}

void TfrmEdit::NewPodotdel()
{
    // Repaints are held off while every field is cleared and re-enabled; no return comes before
    // the matching setUpdatesEnabled(true).
    setUpdatesEnabled(false);
    ShownFieldTexts.clear();
    for (QLineEdit *edit : std::as_const(fields_)) {
        // Fields tagged -1 (compartment, subcompartment and GTU in the layout table) keep their
        // text, so the new subcompartment stays in the same compartment.
        if (controlTag(edit) != -1)
            edit->clear();
    }
    // Only the first purpose cell and the first cut pair stay enabled on a blank subcompartment.
    for (int i = 2; i <= 10; ++i)
        field(QStringLiteral("editPREDN%1").arg(i))->setEnabled(false);
    for (int i = 2; i <= 9; ++i) {
        field(QStringLiteral("editSECH%1").arg(i))->setEnabled(false);
        field(QStringLiteral("editSECHP%1").arg(i))->setEnabled(false);
    }
    // The erosion fields start read-only, and key '5' then sends the focus to editSK instead of
    // editEROZ_ST.
    for (const char *name : {"editEROZ_ST", "editEROZTIP1", "editEROZVAL1", "editEROZTIP2", "editEROZVAL2"})
        field(QString::fromUtf8(name))->setReadOnly(true);
    field(QStringLiteral("editGTU"))->setText(QString::number(CurrentGtu));

    // A value-initialised record is the blank, with the GTU and the three mode fields then set to
    // their starting values.
    CurrentPodotdel = TPodotdelRec{};
    CurrentPodotdel.GTU = CurrentGtu;
    CurrentPodotdel.POLZV_MODE = 1;
    CurrentPodotdel.ZAPAS_MODE = 1;
    CurrentPodotdel.BON_MODE = 0;
    // The cleared record shows the rows empty and the modes back at their start.
    gridSS->showRecord(CurrentPodotdel);
    gridBS->showRecord(CurrentPodotdel);
    tickModeMenus();
    gridSS->SetPolzReadOnly(true);

    // The compartment number is left as it is unless the field is empty; only then is CurrentOtdel
    // filled in.
    if (field(QStringLiteral("editOTD"))->text().isEmpty())
        field(QStringLiteral("editOTD"))->setText(QString::number(CurrentOtdel));
    FilterImotiPodotd(quint16(field(QStringLiteral("editOTD"))->text().toUInt()),
                      field(QStringLiteral("editPOD"))->text());
    btnNotes->setEnabled(false);
    ClearAllFields();
    setPropertyGridsEnabled(false);
    // The position is moved one past the last record, where the new subcompartment stands: with 3
    // records it becomes 3, and with none it becomes 0.
    Cursor.setPosition(Cursor.count());
    setUpdatesEnabled(true);
    IsNewPodotdel = true;
    ShowStatusMessage(QStringLiteral("Нов подотдел"), 3);
    DataModified = false;
    refreshModifiedMark();
    visits_.restart();
    cutsEdited_ = false;
    purposesEdited_ = false;
}

// The move happens only when leaving the field and the save question both allow it; openOtherOtdel
// is the path that does not ask.
void TfrmEdit::moveToOtherOtdel(bool next)
{
    if (leaveFieldAndAskSave())
        openOtherOtdel(next);
}

void TfrmEdit::openOtherOtdel(bool next)
{
    prepareCursor();
    switch (next ? Cursor.OpenNextOtdel() : Cursor.OpenPrevOtdel()) {
    case OtdelCursor::Moved::Nothing:
        break;
    case OtdelCursor::Moved::Shown:
        ShowPodotdel();
        // Only a shown record clears the new-subcompartment flag; on Empty, NewPodotdel leaves it
        // true.
        IsNewPodotdel = false;
        showOtdelArea();
        break;
    case OtdelCursor::Moved::Empty:
        NewPodotdel();
        setStatusPanelText(0, QStringLiteral("подотдел: 1 от 1"));
        showOtdelArea();
        break;
    }
    sayPassedOver();
}

void TfrmEdit::askThenMove(int direction)
{
    if (leaveFieldAndAskSave())
        MovePodotdel(direction);
}
