#include "core/app/Options.h"
#include "core/app/ProgramFolder.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/QtTranslations.h"
#include "core/app/UserMessages.h"
#include "core/forms/FormRegistry.h"
#include "core/forms/MessageBoxSink.h"
#include "core/forms/TfrmAbout.h"
#include "core/forms/TfrmLog.h"
#include "core/forms/TfrmMain.h"
#include "core/forms/TfrmOpenProject.h"
#include "core/forms/TfrmProgress.h"
#include "core/forms/TfrmSettings.h"
#include "core/forms/TfrmZem.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "editor/forms/TfrmEdit.h"
#include "editor/forms/TfrmOtdeliMap.h"
#include "editor/forms/TfrmPodotdeliMap.h"
#include "filter/forms/TfrmFilter.h"
#include "printing/forms/TfrmPrintSetting.h"
#include "printing/forms/TfrmPrintTaxOpisDialog.h"
#include "printing/forms/TfrmPrintTaxOpisDialogEdin.h"
#include "printing/forms/TfrmPrintTaxOpisDialogFilter.h"
#include "printing/forms/TfrmPrintTaxOpisDialogShort.h"
#include "printing/forms/TfrmReportPredList.h"
#include "printing/forms/TfrmReportTaxOpis.h"
#include "printing/forms/TfrmReportTaxShort.h"

#include <QApplication>
#include <QLabel>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QTA View"));
    installQtTranslations(app);
    MessageBoxSink messageBoxes;
    setUserMessages(&messageBoxes);

    FormRegistry &forms = formRegistry();

    // The forms, created once in this order and kept until the program ends.
    auto main = std::make_unique<TfrmMain>(findProgramFolder(QCoreApplication::applicationDirPath()),
                                           app.arguments().mid(1));
    if (!main->FormCreate())
        return 1;
    auto openProject = std::make_unique<TfrmOpenProject>(main.get());
    auto edit = std::make_unique<TfrmEdit>();
    auto otdeliMap = std::make_unique<TfrmOtdeliMap>(main.get());
    auto podotdeliMap = std::make_unique<TfrmPodotdeliMap>(main.get());
    auto reportTaxOpis = std::make_unique<TfrmReportTaxOpis>();
    auto printSetting = std::make_unique<TfrmPrintSetting>(main.get());
    auto printDialog = std::make_unique<TfrmPrintTaxOpisDialog>(main.get());
    auto progress = std::make_unique<TfrmProgress>(main.get());
    auto reportPredList = std::make_unique<TfrmReportPredList>();
    auto printDialogEdin = std::make_unique<TfrmPrintTaxOpisDialogEdin>(main.get());
    auto printDialogFilter = std::make_unique<TfrmPrintTaxOpisDialogFilter>(main.get());
    auto reportTaxShort = std::make_unique<TfrmReportTaxShort>();
    auto printDialogShort = std::make_unique<TfrmPrintTaxOpisDialogShort>(main.get());
    auto zem = std::make_unique<TfrmZem>(main.get());
    auto log = std::make_unique<TfrmLog>(main.get());
    auto about = std::make_unique<TfrmAbout>();
    auto settings = std::make_unique<TfrmSettings>(main.get());
    auto filter = std::make_unique<TfrmFilter>(main.get());
    auto dataManager = std::make_unique<TfrmDataManager>(main.get());

    frmProgress = progress.get();
    frmZem = zem.get();
    frmLog = log.get();
    frmSettings = settings.get();
    setProgressSink(progress.get());
    setMessageLog(log.get());
    forms.frmEdit = edit.get();
    forms.setEditCurrentOtdel = [form = edit.get()](int n) { form->CurrentOtdel = quint16(n); };
    forms.openEditImotiTable = [form = edit.get()](const QString &path) { return form->OpenImotiTable(path); };
    forms.openEditPodotdTable = [form = edit.get()](const QString &path) { return form->OpenPodotdTable(path); };
    forms.closeEditTables = [form = edit.get()] { form->CloseProjectTables(); };
    forms.frmOtdeliMap = otdeliMap.get();
    forms.frmPodotdeliMap = podotdeliMap.get();
    forms.frmReportTaxOpis = reportTaxOpis.get();
    forms.frmPrintSetting = printSetting.get();
    forms.frmPrintTaxOpisDialog = printDialog.get();
    forms.frmPrintTaxOpisDialogEdin = printDialogEdin.get();
    forms.frmPrintTaxOpisDialogFilter = printDialogFilter.get();
    forms.frmPrintTaxOpisDialogShort = printDialogShort.get();
    forms.frmFilter = filter.get();
    forms.frmDataManager = dataManager.get();
    forms.loadPrintSettings = [](const QString &path) { frmPrintSetting->LoadSettings(path); };
    forms.applyPrintSettings = [] { frmPrintSetting->ApplySettings(); };
    forms.applyNotesWordWrap = [] { frmReportTaxOpis->QRM_INFO->setWordWrap(NotesRowsJoin != 0); };

    main->show();
    const int result = app.exec();
    setUserMessages(nullptr);
    setProgressSink(nullptr);
    setMessageLog(nullptr);
    return result;
}
