// The print, preview and export commands of the description form and its small
// information commands.

#include "editor/forms/TfrmEdit.h"

#include "core/app/AppState.h"
#include "core/app/Help.h"
#include "core/record/SubcompartmentNames.h"
#include "core/app/UserMessages.h"
#include "editor/ExportFileName.h"

#include <QDir>
#include <QFileDialog>

namespace {

constexpr int kHelpContextMenu = 1017;
const QString kExportCaption = QStringLiteral("Експорт на таксационно описание");

QString projectTitleLine()
{
    return appState().ProjectTitle + QLatin1Char(' ') + appState().ProjectYear;
}

} // namespace

// The page services that fill, print and export the description page are not part of
// this build yet; each command says so instead of doing nothing.
void TfrmEdit::reportPrintingUnavailable(const QString &caption)
{
    showInformation(QStringLiteral("Печатът на таксационно описание все още не е наличен в тази версия."), caption);
}

void TfrmEdit::N21Click()
{
    reportPrintingUnavailable(QStringLiteral("Печат"));
}

void TfrmEdit::N12Click()
{
    reportPrintingUnavailable(QStringLiteral("Печат с избор на принтер"));
}

void TfrmEdit::N36Click()
{
    reportPrintingUnavailable(QStringLiteral("Преглед за печат"));
}

void TfrmEdit::N13Click()
{
    reportPrintingUnavailable(QStringLiteral("Настройки печат"));
}

QString TfrmEdit::proposedExportName() const
{
    return ProposedExportName(projectTitleLine(), CurrentPodotdel.OTD, PodotdelCodeToName(CurrentPodotdel.POD));
}

void TfrmEdit::RTF1Click()
{
    if (!SaveDialog1) {
        SaveDialog1 = new QFileDialog(this);
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
        SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog1->setNameFilters(ExportFilters());
        SaveDialog1->setDefaultSuffix(QStringLiteral("pdf"));
    }
    SaveDialog1->selectNameFilter(ExportFilters().constFirst());
    SaveDialog1->selectFile(proposedExportName());
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    const int filter = int(ExportFilters().indexOf(SaveDialog1->selectedNameFilter())) + 1;
    ExportDescription(SaveDialog1->selectedFiles().constFirst(), filter);
}

QString TfrmEdit::ExportDescription(const QString &chosenName, int filterIndex)
{
    const QString fileName = ExportFileName(chosenName, filterIndex);
    // Each format is written from the description page, which this build cannot make yet.
    Q_UNUSED(fileName);
    showInformation(QStringLiteral("Експортът на таксационно описание все още не е наличен в тази версия."),
                    kExportCaption);
    return QString();
}

void TfrmEdit::N16Click()
{
    showInformation(QStringLiteral("Файл с данни: %1").arg(QDir::toNativeSeparators(CurrentOtdelPath)),
                    QStringLiteral("Информация"));
}

void TfrmEdit::N29Click()
{
    ShowHelpContext(kHelpContextMenu, this);
}

void TfrmEdit::ServizInfo1Click()
{
    showMessage(QStringLiteral("Record size: ") + QString::number(sizeof(TPodotdelRec)));
}

void TfrmEdit::Menu_MoveToPrevMarkedPodotdelClick()
{
    ShowStatusMessage(QStringLiteral("Списъкът на маркираните подотдели все още не е наличен."), 1);
}

void TfrmEdit::Menu_MoveToNextMarkedPodotdelClick()
{
    ShowStatusMessage(QStringLiteral("Списъкът на маркираните подотдели все още не е наличен."), 1);
}
