#pragma once

#include <QString>

#include <functional>

class QWidget;

// The forms of the higher subsystems as the main window reaches them. The program main
// creates the forms in their order and fills this in; the core never includes their
// headers. Controls the main window configures are found by their names.
struct FormRegistry {
    QWidget *frmEdit = nullptr;
    QWidget *frmOtdeliMap = nullptr;
    QWidget *frmPodotdeliMap = nullptr;
    QWidget *frmReportTaxOpis = nullptr;
    QWidget *frmPrintSetting = nullptr;
    QWidget *frmPrintTaxOpisDialog = nullptr;
    QWidget *frmPrintTaxOpisDialogEdin = nullptr;
    QWidget *frmPrintTaxOpisDialogFilter = nullptr;
    QWidget *frmPrintTaxOpisDialogShort = nullptr;
    QWidget *frmFilter = nullptr;
    QWidget *frmDataManager = nullptr;

    // The search form and the data manager are built when a command first shows them:
    // nothing happens to them at start but the data manager's viewing configuration,
    // which is applied as it is built. Set by the program main; without them the
    // pointers above are the forms.
    std::function<QWidget *()> createFilter;
    std::function<QWidget *()> createDataManager;
    // The data manager's viewing configuration, once the main window has applied it.
    std::function<void(QWidget *)> configureDataManager;
    QWidget *filter();
    QWidget *dataManager();

    // TfrmEdit.CurrentOtdel := n.
    std::function<void(int)> setEditCurrentOtdel;
    // The description form's own tables on a project's "imoti.dbf" and "podotd.dbf"
    // (path given); false when the table cannot be opened.
    std::function<bool(const QString &path)> openEditImotiTable;
    std::function<bool(const QString &path)> openEditPodotdTable;
    // Closes the description form's names, property and old-subcompartment tables.
    std::function<void()> closeEditTables;
    // TfrmPrintSetting.LoadSettings (settings path), then ApplySettings.
    std::function<void(const QString &settingsPath)> loadPrintSettings;
    std::function<void()> applyPrintSettings;
    // QRM_INFO.WordWrap := NotesRowsJoin.
    std::function<void()> applyNotesWordWrap;
    // Completes a copy or move of compartments interrupted in the project folder, as the
    // data manager does; answers whether there was one (its report is in the message
    // window).
    std::function<bool(const QString &projectDir)> completeOtdelTransfer;
};

FormRegistry &formRegistry();
