/*
 * Owns every form of the program in one struct that create() fills, main window first and only
 * when its FormCreate() succeeds. create() then publishes the forms through global pointers, the
 * progress and log sinks and the form registry's pointers and lambdas. The destructor withdraws
 * all of those before it frees the forms, so nothing reached globally points at a freed form. The
 * filter and data manager forms are not built by create(); two registry lambdas build them on
 * demand, holding the Forms struct by reference.
 */
#include "ProgramForms.h"

#include "core/app/Options.h"
#include "core/app/ProgressAndLog.h"
#include "core/forms/FormRegistry.h"
#include "core/forms/TfrmAbout.h"
#include "core/forms/TfrmLog.h"
#include "core/forms/TfrmMain.h"
#include "core/forms/TfrmOpenProject.h"
#include "core/forms/TfrmProgress.h"
#include "core/forms/TfrmSettings.h"
#include "core/forms/TfrmZem.h"
#include "datamanager/CompartmentOperations.h"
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

#include <QLabel>

// Members are destroyed in the reverse of their order here, the main window last.
struct ProgramForms::Forms {
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TfrmOpenProject> openProject;
    std::unique_ptr<TfrmEdit> edit;
    std::unique_ptr<TfrmOtdeliMap> otdeliMap;
    std::unique_ptr<TfrmPodotdeliMap> podotdeliMap;
    std::unique_ptr<TfrmReportTaxOpis> reportTaxOpis;
    std::unique_ptr<TfrmPrintSetting> printSetting;
    std::unique_ptr<TfrmPrintTaxOpisDialog> printDialog;
    std::unique_ptr<TfrmProgress> progress;
    std::unique_ptr<TfrmReportPredList> reportPredList;
    std::unique_ptr<TfrmPrintTaxOpisDialogEdin> printDialogEdin;
    std::unique_ptr<TfrmPrintTaxOpisDialogFilter> printDialogFilter;
    std::unique_ptr<TfrmReportTaxShort> reportTaxShort;
    std::unique_ptr<TfrmPrintTaxOpisDialogShort> printDialogShort;
    std::unique_ptr<TfrmZem> zem;
    std::unique_ptr<TfrmLog> log;
    std::unique_ptr<TfrmAbout> about;
    std::unique_ptr<TfrmSettings> settings;
    // These two stay empty until the registry's createFilter or createDataManager is called.
    std::unique_ptr<TfrmFilter> filter;
    std::unique_ptr<TfrmDataManager> dataManager;
};

// No form exists yet; every form is built by create().
ProgramForms::ProgramForms(const QString &programDir, const QStringList &arguments)
    : programDir_(programDir), arguments_(arguments), forms_(std::make_unique<Forms>())
{
}

ProgramForms::~ProgramForms()
{
    // These lambdas hold the Forms struct by reference, so they are cleared before forms_ is
    // freed; a call after the reset would write into freed memory.
    formRegistry().createFilter = nullptr;
    formRegistry().createDataManager = nullptr;
    // Detached before the forms go, so progress or log output raised while a form is destroyed
    // does not reach a destroyed form.
    setProgressSink(nullptr);
    setMessageLog(nullptr);
    forms_.reset();
    // These globals were set in create() to forms just freed by the reset.
    frmProgress = nullptr;
    frmZem = nullptr;
    frmLog = nullptr;
    frmSettings = nullptr;
    // Back to a default registry, dropping the remaining form pointers and the edit lambdas, which
    // hold raw pointers to the edit form.
    formRegistry() = FormRegistry{};
}

TfrmMain *ProgramForms::mainWindow() const
{
    // Null before create(); set even when create() returns false, since main is stored before its
    // FormCreate() is checked.
    return forms_->main.get();
}

bool ProgramForms::create()
{
    Forms &f = *forms_;
    f.main = std::make_unique<TfrmMain>(programDir_, arguments_);
    // On failure no other form is built and no global or registry entry is set, so the destructor
    // only clears defaults.
    if (!f.main->FormCreate())
        return false;
    TfrmMain *main = f.main.get();
    f.openProject = std::make_unique<TfrmOpenProject>(main);
    f.edit = std::make_unique<TfrmEdit>();
    f.otdeliMap = std::make_unique<TfrmOtdeliMap>(main);
    f.podotdeliMap = std::make_unique<TfrmPodotdeliMap>(main);
    f.reportTaxOpis = std::make_unique<TfrmReportTaxOpis>();
    f.printSetting = std::make_unique<TfrmPrintSetting>(main);
    f.printDialog = std::make_unique<TfrmPrintTaxOpisDialog>(main);
    f.progress = std::make_unique<TfrmProgress>(main);
    f.reportPredList = std::make_unique<TfrmReportPredList>();
    f.printDialogEdin = std::make_unique<TfrmPrintTaxOpisDialogEdin>(main);
    f.printDialogFilter = std::make_unique<TfrmPrintTaxOpisDialogFilter>(main);
    f.reportTaxShort = std::make_unique<TfrmReportTaxShort>();
    f.printDialogShort = std::make_unique<TfrmPrintTaxOpisDialogShort>(main);
    f.zem = std::make_unique<TfrmZem>(main);
    f.log = std::make_unique<TfrmLog>(main);
    f.about = std::make_unique<TfrmAbout>();
    f.settings = std::make_unique<TfrmSettings>(main);

    // The globals, sinks and registry are set only once every eagerly built form exists.
    frmProgress = f.progress.get();
    frmZem = f.zem.get();
    frmLog = f.log.get();
    frmSettings = f.settings.get();
    setProgressSink(f.progress.get());
    setMessageLog(f.log.get());
    FormRegistry &forms = formRegistry();
    forms.frmEdit = f.edit.get();
    // The number is cut to 16 bits, so 65536 would become 0.
    forms.setEditCurrentOtdel = [form = f.edit.get()](int n) { form->CurrentOtdel = quint16(n); };
    forms.openEditImotiTable = [form = f.edit.get()](const QString &path) { return form->OpenImotiTable(path); };
    forms.openEditPodotdTable = [form = f.edit.get()](const QString &path) { return form->OpenPodotdTable(path); };
    forms.closeEditTables = [form = f.edit.get()] { form->CloseProjectTables(); };
    forms.frmOtdeliMap = f.otdeliMap.get();
    forms.frmPodotdeliMap = f.podotdeliMap.get();
    forms.frmReportTaxOpis = f.reportTaxOpis.get();
    forms.frmPrintSetting = f.printSetting.get();
    forms.frmPrintTaxOpisDialog = f.printDialog.get();
    forms.frmPrintTaxOpisDialogEdin = f.printDialogEdin.get();
    forms.frmPrintTaxOpisDialogFilter = f.printDialogFilter.get();
    forms.frmPrintTaxOpisDialogShort = f.printDialogShort.get();
    // The last two forms are built when first shown; they are the costliest to build.
    forms.createFilter = [&f, main] {
        f.filter = std::make_unique<TfrmFilter>(main);
        return f.filter.get();
    };
    forms.createDataManager = [&f, main] {
        f.dataManager = std::make_unique<TfrmDataManager>(main);
        return f.dataManager.get();
    };
    // These go through the globals frmPrintSetting and frmReportTaxOpis, not through the forms
    // held here, so they use whatever those globals hold when called.
    forms.loadPrintSettings = [](const QString &path) { frmPrintSetting->LoadSettings(path); };
    forms.applyPrintSettings = [] { frmPrintSetting->ApplySettings(); };
    // Word wrap is on for any nonzero NotesRowsJoin.
    forms.applyNotesWordWrap = [] { frmReportTaxOpis->QRM_INFO->setWordWrap(NotesRowsJoin != 0); };
    forms.completeOtdelTransfer = [](const QString &projectDir) { return CompleteOtdelTransfer(projectDir); };
    return true;
}
