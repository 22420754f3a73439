// The print, preview and export commands of the description form and its small
// information commands.

#include "editor/forms/TfrmEdit.h"

#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/app/Help.h"
#include "core/record/SubcompartmentNames.h"
#include "core/app/UserMessages.h"
#include "core/forms/SaveAsDialog.h"
#include "editor/ExportFileName.h"
#include "printing/PrintDrivers.h"
#include "printing/TaxOpisPrinting.h"
#include "printing/TaxOpisRtfExport.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kHelpContextMenu = 1017;
constexpr int kExportPdf = 1;
constexpr int kExportRtf = 2;
constexpr int kExportWmf = 3;
const QString kExportCaption = QStringLiteral("Експорт на таксационно описание");

QString projectTitleLine()
{
    return appState().ProjectTitle + QLatin1Char(' ') + appState().ProjectYear;
}

} // namespace

// The printed record is the one last read or saved, not the form's unsaved entries.
bool TfrmEdit::prepareDescriptionPage(bool naturaFullNames)
{
    QString message;
    if (PrepareTaxOpis(CurrentPodotdel, projectTitleLine(), naturaFullNames, &message))
        return true;
    showError(message, windowTitle());
    return false;
}

// A print to a file printer ends, as every print run does, with the word of where the
// pages went.
void TfrmEdit::N21Click()
{
    if (prepareDescriptionPage(false))
        PrintPreparedTaxOpis(QStringLiteral("Печат"));
}

void TfrmEdit::N12Click()
{
    // The dialog is gone before printing, as a failed job may renew the printer.
    if (prepareDescriptionPage(false) && TaxOpisPrinterSetup(this, false))
        PrintPreparedTaxOpis(QStringLiteral("Печат"));
}

void TfrmEdit::N36Click()
{
    if (prepareDescriptionPage(false))
        PreviewTaxOpis(this);
}

void TfrmEdit::N13Click()
{
    TaxOpisPrinterSetup(this, false);
}

QString TfrmEdit::proposedExportName() const
{
    return ProposedExportName(projectTitleLine(), CurrentPodotdel.OTD, PodotdelCodeToName(CurrentPodotdel.POD));
}

void TfrmEdit::RTF1Click()
{
    // A metafile export writes a file a page, so the question is asked by the export
    // about the files it writes.
    const QStringList filters = ExportFilters();
    QList<SaveAsDialog::Filter> offered;
    for (int filter = 1; filter <= int(filters.size()); ++filter)
        offered.append({filters[filter - 1], ExportSuffix(filter)});
    SaveAsDialog dialog(this, QString(), offered);
    dialog.dialog()->setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setQuestionCaption(kExportCaption);
    dialog.exec(proposedExportName(), [this](const SaveFileTarget &target, const SaveAsDialog::ReplaceCheck &mayReplace) {
        ExportDescription(target.path, target.filter + 1, mayReplace);
    });
}

QString TfrmEdit::ExportDescription(const QString &chosenName, int filterIndex,
                                    const std::function<bool(const QStringList &)> &mayReplace, bool *declined)
{
    const QString fileName = ExportFileName(chosenName, filterIndex);
    const auto refusedToReplace = [&](const QStringList &targets) {
        QStringList existing;
        for (const QString &target : targets)
            if (QFileInfo::exists(target))
                existing.append(target);
        if (existing.isEmpty() || !mayReplace || mayReplace(existing))
            return false;
        if (declined)
            *declined = true;
        return true;
    };
    if (filterIndex == kExportRtf) {
        if (refusedToReplace({fileName}))
            return QString();
        QString error;
        if (!ExportTaxOpisRTF(appState().ExeDir, fileName, CurrentPodotdel, false, projectTitleLine().left(255), &error)) {
            showError(error, kExportCaption);
            return QString();
        }
        showInformation(QStringLiteral("Таксационното описание е записано във файл ") + QDir::toNativeSeparators(fileName),
                        kExportCaption);
        return fileName;
    }
    if (filterIndex != kExportPdf && filterIndex != kExportWmf)
        return QString();
    if (!prepareDescriptionPage(PrintNaturaNames))
        return QString();
    if (refusedToReplace(filterIndex == kExportPdf ? QStringList{fileName} : TaxOpisWmfPaths(fileName))) {
        ReleaseTaxOpis();
        return QString();
    }
    QString message;
    QStringList files{fileName};
    const bool written = filterIndex == kExportPdf ? ExportTaxOpisPdf(fileName, &message)
                                                   : ExportTaxOpisWmf(fileName, &message, &files);
    ReleaseTaxOpis();
    if (!written) {
        showError(message, kExportCaption);
        return QString();
    }
    // A metafile holds one page: a description that runs over one has a file per page.
    QStringList shown;
    for (const QString &file : std::as_const(files))
        shown.append(QDir::toNativeSeparators(file));
    showInformation(shown.size() == 1
                        ? QStringLiteral("Таксационното описание е записано във файл ") + shown.first()
                        : QStringLiteral("Таксационното описание е записано в %1 файла: %2")
                              .arg(shown.size())
                              .arg(shown.join(QStringLiteral(", "))),
                    kExportCaption);
    return fileName;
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
