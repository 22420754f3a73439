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

QString TfrmEdit::FindFirstOtdelFile()
{
    const QString project = appState().ProjectDir;
    quint16 first = GetFirstOtdel(project);
    if (first == 0)
        first = 1;
    FirstOtdel = first;
    CurrentOtdel = first;
    CurrentOtdelPath = OtdelFilePath(project, first);
    return CurrentOtdelPath;
}

QString TfrmEdit::FindNextOtdelFile()
{
    const QString project = appState().ProjectDir;
    for (int otdel = CurrentOtdel + 1; otdel <= kMaxOtdel; ++otdel) {
        if (OtdelFileHasData(project, quint16(otdel))) {
            CurrentOtdel = quint16(otdel);
            break;
        }
    }
    CurrentOtdelPath = OtdelFilePath(project, CurrentOtdel);
    return CurrentOtdelPath;
}

QString TfrmEdit::FindPrevOtdelFile()
{
    const QString project = appState().ProjectDir;
    for (int otdel = CurrentOtdel - 1; otdel >= 1; --otdel) {
        if (OtdelFileHasData(project, quint16(otdel))) {
            CurrentOtdel = quint16(otdel);
            break;
        }
    }
    CurrentOtdelPath = OtdelFilePath(project, CurrentOtdel);
    return CurrentOtdelPath;
}

void TfrmEdit::OpenOtdelFile(const QString &path)
{
    CloseOtdelFile();
    CurrentOtdelPath = path;
    // The viewer never creates a compartment file: a missing one is shown as a new,
    // empty subcompartment.
    if (QFileInfo::exists(path)) {
        const bool writable = !appState().ReadOnlyMode && QFileInfo(path).isWritable();
        CurrentOtdelFile.open(path, writable ? OtdelFile::Mode::ReadWrite : OtdelFile::Mode::ReadOnly);
    } else if (!appState().ReadOnlyMode) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) {
            showError(QStringLiteral("Неможе да бъде създадена директория ") + QDir::toNativeSeparators(folder) +
                          QStringLiteral(". Въвеждането на данни неможе да продължи!"),
                      windowTitle());
            return;
        }
        CurrentOtdelFile.open(path, OtdelFile::Mode::ReadWrite);
    }
    CurrentRecordCount = CurrentOtdelFile.isOpen() ? CurrentOtdelFile.recordCount() : 0;
    if (CurrentRecordCount > 0) {
        CurrentRecordIndex = 0;
        ShowPodotdel();
        IsNewPodotdel = false;
    } else {
        NewPodotdel();
        setStatusPanelText(0, QStringLiteral("подотдел: 1 от 1"));
    }
    setStatusPanelText(1, QStringLiteral("отдел площ: %1 xa").arg(tenthsText(SumOtdelArea())));
}

void TfrmEdit::CloseOtdelFile()
{
    CurrentOtdelFile.close();
    CurrentRecordCount = 0;
    CurrentRecordIndex = 0;
}

qint64 TfrmEdit::SumOtdelArea()
{
    qint64 sum = 0;
    TPodotdelRec record{};
    for (int i = 0; i < CurrentRecordCount; ++i) {
        if (CurrentOtdelFile.readRecord(i, record))
            sum += record.AREA;
    }
    return sum;
}

void TfrmEdit::MovePodotdel(int direction)
{
    if (!CurrentOtdelFile.isOpen() || CurrentRecordCount == 0)
        return;
    switch (direction) {
    case kMoveFirst:
        CurrentRecordIndex = 0;
        break;
    case kMoveLast:
        CurrentRecordIndex = CurrentRecordCount - 1;
        break;
    case kMoveNext:
        if (CurrentRecordIndex + 1 >= CurrentRecordCount) {
            OpenOtdelFile(FindNextOtdelFile());
            IsNewPodotdel = false;
            return;
        }
        ++CurrentRecordIndex;
        break;
    case kMovePrevious:
        if (CurrentRecordIndex <= 0) {
            if (CurrentOtdel == FirstOtdel)
                return;
            OpenOtdelFile(FindPrevOtdelFile());
            if (CurrentRecordCount > 1) {
                CurrentRecordIndex = CurrentRecordCount - 1;
                ShowPodotdel();
            }
            IsNewPodotdel = false;
            return;
        }
        CurrentRecordIndex = qMin(CurrentRecordIndex, CurrentRecordCount) - 1;
        break;
    default:
        return;
    }
    ShowPodotdel();
    IsNewPodotdel = false;
}

void TfrmEdit::ShowPodotdel()
{
    RecordShown = false;
    if (!CurrentOtdelFile.readRecord(CurrentRecordIndex, CurrentPodotdel))
        return;
    RecordToForm();
    FilterImotiPodotd(quint16(field(QStringLiteral("editOTD"))->text().toUInt()),
                      field(QStringLiteral("editPOD"))->text());
    setPropertyGridsEnabled(true);
    NotesModified = false;
    setStatusPanelText(0, QStringLiteral("подотдел: %1 от %2").arg(CurrentRecordIndex + 1).arg(CurrentRecordCount));
    LabelVbroiki->hide();
    RecordShown = true;
    DataModified = false;
    GtuChanged = false;
    refreshModifiedMark();
}

void TfrmEdit::NewPodotdel()
{
    setUpdatesEnabled(false);
    ShownFieldTexts.clear();
    for (QLineEdit *edit : std::as_const(fields_)) {
        if (controlTag(edit) != -1)
            edit->clear();
    }
    for (int i = 2; i <= 10; ++i)
        field(QStringLiteral("editPREDN%1").arg(i))->setEnabled(false);
    for (int i = 2; i <= 9; ++i) {
        field(QStringLiteral("editSECH%1").arg(i))->setEnabled(false);
        field(QStringLiteral("editSECHP%1").arg(i))->setEnabled(false);
    }
    for (const char *name : {"editEROZ_ST", "editEROZTIP1", "editEROZVAL1", "editEROZTIP2", "editEROZVAL2"})
        field(QString::fromUtf8(name))->setReadOnly(true);
    field(QStringLiteral("editGTU"))->setText(QString::number(CurrentGtu));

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

    if (field(QStringLiteral("editOTD"))->text().isEmpty())
        field(QStringLiteral("editOTD"))->setText(QString::number(CurrentOtdel));
    FilterImotiPodotd(quint16(field(QStringLiteral("editOTD"))->text().toUInt()),
                      field(QStringLiteral("editPOD"))->text());
    btnNotes->setEnabled(false);
    ClearAllFields();
    setPropertyGridsEnabled(false);
    CurrentRecordIndex = CurrentRecordCount;
    setUpdatesEnabled(true);
    IsNewPodotdel = true;
    ShowStatusMessage(QStringLiteral("Нов подотдел"), 3);
    DataModified = false;
    refreshModifiedMark();
}

bool TfrmEdit::AskSaveChanges()
{
    if (!RecordShown || !DataModified || AskSaveBeforeMove != 1 || build_ == Build::yrdViewer)
        return false;
    const QString caption = QStringLiteral("Запис на данни [%1:%2]")
                                .arg(CurrentPodotdel.OTD)
                                .arg(PodotdelCodeToName(CurrentPodotdel.POD));
    if (!askYesNo(QStringLiteral("Желаете ли запишете данните преди да продължите?"), caption))
        return false;
    Menu_SaveClick();
    return true;
}

void TfrmEdit::Menu_SaveClick()
{
    // The save command has no body of its own: Space in the navigation panel saves.
}

void TfrmEdit::moveToOtherOtdel(bool next)
{
    AskSaveChanges();
    openOtherOtdel(next);
}

void TfrmEdit::openOtherOtdel(bool next)
{
    CloseOtdelFile();
    OpenOtdelFile(next ? FindNextOtdelFile() : FindPrevOtdelFile());
}

void TfrmEdit::askThenMove(int direction)
{
    AskSaveChanges();
    MovePodotdel(direction);
}
