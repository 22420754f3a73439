#pragma once

#include <QString>

#include <functional>

class QWidget;

// The forms of the higher subsystems as the main window reaches them. The program main
// creates every form in its order and fills this in; the core never includes their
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
};

FormRegistry &formRegistry();
