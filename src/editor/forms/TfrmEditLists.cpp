// Going to a compartment or subcompartment by number and name, and the two list windows
// beside the form: the subcompartments of the open compartment or the marked ones of the
// project, and the compartment grid.

#include "editor/forms/TfrmEdit.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/forms/ControlTag.h"
#include "platform/ScreenPlacement.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "editor/forms/TfrmOtdeliMap.h"
#include "editor/forms/TfrmPodotdeliMap.h"
#include "editor/navigation/PodotdelLists.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QScreen>

namespace {

const QString kNoMarked = QStringLiteral("Не бяха открити маркирани данни!");

} // namespace

void TfrmEdit::wireLists()
{
    const auto item = [this](const char *name) { return findChild<QAction *>(QString::fromLatin1(name)); };
    if (QAction *n7 = item("N7"))
        connect(n7, &QAction::triggered, this, &TfrmEdit::ListPodotdeli);
    if (QAction *n14 = item("N14"))
        connect(n14, &QAction::triggered, this, &TfrmEdit::N14Click);
    if (QAction *marked = item("NMenu_MarkedData"))
        connect(marked, &QAction::triggered, this, &TfrmEdit::NMenu_MarkedDataClick);
}

void TfrmEdit::showListBeside(QWidget *list, int tag)
{
    list->resize(list->width(), height());
    // Against the form's right edge, or over the form where the screen ends first: the
    // list stays above the form, which stays above the other windows. Placed by its
    // frame as the form's frame stands, before it is shown and again once it is: a
    // window manager that placed it by a rule of its own meanwhile does not keep it
    // there, over "отдел" and "подотдел".
    const auto place = [this, list] {
        const QRect frame = frameOf(this);
        // Where the screen ends before the list does, it goes to the form's left side
        // when there is room there, and otherwise over the form's right part: never over
        // the compartment and subcompartment fields at the form's top left.
        QPoint at(frame.right() + 1, frame.top());
        const int listWidth = frameSizeOf(list, this).width();
        if (const QScreen *shown = screen()) {
            const QRect room = shown->availableGeometry();
            if (at.x() + listWidth - 1 > room.right() && frame.left() - listWidth >= room.left())
                at.setX(frame.left() - listWidth);
        }
        placeOnScreen(list, at, this);
    };
    place();
    setControlTag(list, tag);
    list->show();
    list->raise();
    place();
}

int TfrmEdit::FindPodotdelByName(const QString &name)
{
    const int found = Cursor.FindPodotdelByName(name);
    if (found >= 0)
        ShowPodotdel();
    return found;
}

bool TfrmEdit::GoToOtdel(int otdel)
{
    if (!IsValidOtdel(uint16_t(otdel))) {
        showMessage(QStringLiteral("Невалиден номер на отдел!"));
        return false;
    }
    const QString path = OtdelFilePath(appState().ProjectDir, otdel);
    const bool isNew = !QFileInfo::exists(path) || QFileInfo(path).size() == 0;
    // Something that is no data file (a FIFO reads as empty) opens no new subcompartment.
    if (!openOtdelOrStay(otdel, path))
        return false;
    if (isNew) {
        NewPodotdel();
        field(QStringLiteral("editOTD"))->setText(QString::number(otdel));
    }
    return true;
}

bool TfrmEdit::openOtdelOrStay(int otdel, const QString &path)
{
    const uint16_t shownOtdel = CurrentOtdel;
    const QString shownPath = Cursor.CurrentOtdelPath;
    const bool wasOpen = Cursor.isOpen();
    const int shownPosition = Cursor.position();
    const bool shownNew = IsNewPodotdel;
    CurrentOtdel = quint16(otdel);
    if (OpenOtdelFile(path))
        return true;
    // The refused file's open closed the one shown: it is opened again where it stood,
    // so the fields, "отдел" and the next move all speak of the same subcompartment.
    CurrentOtdel = shownOtdel;
    if (wasOpen)
        Cursor.open(shownPath);
    Cursor.CurrentOtdelPath = shownPath;
    Cursor.setPosition(shownPosition);
    IsNewPodotdel = shownNew;
    field(QStringLiteral("editOTD"))->setText(shownOtdel != 0 ? QString::number(shownOtdel) : QString());
    if (!shownNew && RecordShown)
        field(QStringLiteral("editPOD"))->setText(PodotdelCodeToName(CurrentPodotdel.POD));
    CurrentPodotdelName = field(QStringLiteral("editPOD"))->text();
    return false;
}

void TfrmEdit::GoToOtdelPodotdel(int otdel, const QString &name)
{
    if (!IsValidOtdel(uint16_t(otdel))) {
        showMessage(QStringLiteral("Невалиден номер на отдел!"));
        return;
    }
    const QString path = OtdelFilePath(appState().ProjectDir, otdel);
    if (PodotdelNameToCode(name) == 0) {
        showMessage(QStringLiteral("Невалидно име на подотдел!"));
        return;
    }
    // Reopening the file shows its first record on the way; a new subcompartment given
    // up again returns to the one shown before the go-to.
    const uint16_t shownOtdel = lastShownOtdel_;
    const int shownPosition = lastShownPosition_;
    if (!openOtdelOrStay(otdel, path))
        return;
    if (Cursor.count() > 0 && FindPodotdelByName(name) >= 0)
        return;
    lastShownOtdel_ = shownOtdel;
    lastShownPosition_ = shownPosition;
    // The file shown on the way left its first record's name in the fields: the new
    // subcompartment's grids are filtered for the name typed.
    field(QStringLiteral("editOTD"))->setText(QString::number(otdel));
    field(QStringLiteral("editPOD"))->setText(name);
    NewPodotdel();
}

void TfrmEdit::ShowOtdelFromMap(int otdel)
{
    GoToOtdel(otdel);
}

void TfrmEdit::ShowPodotdelFromMap(int otdel, const QString &name)
{
    if (GoToOtdel(otdel))
        GoToOtdelPodotdel(otdel, name);
}

void TfrmEdit::ListPodotdeli()
{
    if (Cursor.count() == 0 || !frmPodotdeliMap)
        return;
    PodotdelList list;
    TPodotdelRec record{};
    for (int i = 0; i < Cursor.count(); ++i) {
        if (!Cursor.recordAt(i, record))
            continue;
        list.rows += PodotdelListRow{record.OTD, PodotdelCodeToName(record.POD), int32_t(record.AREA)};
        list.totalArea += int32_t(record.AREA);
    }
    frmPodotdeliMap->showPodotdelFromMap = [this](int otdel, const QString &name) { ShowPodotdelFromMap(otdel, name); };
    frmPodotdeliMap->setList(list, QStringLiteral(" отдел: %1").arg(CurrentOtdel));
    showListBeside(frmPodotdeliMap, 2);
}

bool TfrmEdit::ListMarkedPodotdeli(const QString &projectDir)
{
    if (!QDir(projectDir).exists()) {
        // The old program ended here; the list is simply not made.
        showError(QStringLiteral("Неможе да бъде намеренa директория %1").arg(QDir::toNativeSeparators(projectDir)),
                  QStringLiteral("Филтър"));
        return false;
    }
    const int shownOtdel = CurrentOtdel;
    const QString shownName = PodotdelCodeToName(CurrentPodotdel.POD);
    const bool wasNew = IsNewPodotdel;

    ProgressSink &progress = progressSink();
    progress.reset();
    progress.start(QStringLiteral("Търсене на маркирани данни..."), QString(), GetLastOtdel(projectDir));
    progress.showWindow();
    QStringList passed;
    const PodotdelList list = ScanMarkedPodotdeli(
        projectDir,
        [&](int otdel, int) {
            progress.setProgressText(QStringLiteral("отдел %1").arg(otdel));
            progress.setProgress(otdel);
            progress.processEvents();
        },
        &passed);
    progress.closeWindow();
    if (!passed.isEmpty())
        showWarning(passed.join(QLatin1Char('\n')), windowTitle());

    // The shown subcompartment is read again from its file; a new one stays as it is.
    if (!wasNew && shownOtdel != 0)
        GoToOtdelPodotdel(shownOtdel, shownName);
    if (list.rows.isEmpty() || !frmPodotdeliMap)
        return false;
    frmPodotdeliMap->showPodotdelFromMap = [this](int otdel, const QString &name) { ShowPodotdelFromMap(otdel, name); };
    frmPodotdeliMap->setList(list, QStringLiteral(" маркирани данни"));
    return true;
}

void TfrmEdit::N14Click()
{
    if (!frmOtdeliMap)
        return;
    frmOtdeliMap->currentOtdel = [this] { return int(CurrentOtdel); };
    frmOtdeliMap->showOtdelFromMap = [this](int otdel) { ShowOtdelFromMap(otdel); };
    showListBeside(frmOtdeliMap, 2);
}

void TfrmEdit::NMenu_MarkedDataClick()
{
    if (ListMarkedPodotdeli(appState().ProjectDir)) {
        showListBeside(frmPodotdeliMap, 3);
        return;
    }
    if (frmPodotdeliMap)
        frmPodotdeliMap->close();
    showMessage(kNoMarked);
}

// F6 / F7: the row before or after the shown subcompartment in the open list, or the
// first marked subcompartment when no list is open.
void TfrmEdit::stepInList(bool next)
{
    if (!leaveFieldAndAskSave())
        return;
    const int tag = frmPodotdeliMap ? controlTag(frmPodotdeliMap) : 0;
    if (tag >= 2) {
        const QString otd = field(QStringLiteral("editOTD"))->text();
        const QString pod = field(QStringLiteral("editPOD"))->text();
        if (!otd.isEmpty() && !pod.isEmpty())
            frmPodotdeliMap->LocatePodotdel(otd.toInt(), pod);
        if (next)
            frmPodotdeliMap->GoNext();
        else
            frmPodotdeliMap->GoPrev();
        activateWindow();
        return;
    }
    if (ListMarkedPodotdeli(appState().ProjectDir)) {
        showListBeside(frmPodotdeliMap, 3);
        frmPodotdeliMap->GoFirst();
        activateWindow();
        return;
    }
    if (frmPodotdeliMap)
        frmPodotdeliMap->close();
    showMessage(kNoMarked);
}

void TfrmEdit::Menu_MoveToPrevMarkedPodotdelClick()
{
    stepInList(false);
}

void TfrmEdit::Menu_MoveToNextMarkedPodotdelClick()
{
    stepInList(true);
}
