#pragma once

#include "datamanager/forms/DataManagerPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

// Page "Отдели и подотдели": copying and moving compartments with their companion
// files and table rows, moving a range by an offset, removing empty compartments and
// copying compartments into another project.
class CompartmentPage : public DataManagerPage {
    Q_OBJECT

public:
    CompartmentPage(TfrmDataManager *form, QWidget *sheet);

    void formShow() override;
    void pageActivated(int page) override;

    // The project folder the copies go to, as the folder browser hands it over.
    void chooseCopyTarget(const QString &folder);

    void cbAction1Change();
    void cbAction2Change();
    void editPOD1Change();
    void editOTD1Change();
    void editOTDfromChange();
    void editOTDfrom2Change();
    void editOTD1Exit(QLineEdit *edit);
    void btnAction2Click();
    void btnAction3Click();
    void LabelGetAllOtdClick();
    void btnOtdeliClearClick();
    void btnBrowseFolderClick();
    void btnCopyOtdToProjectClick();

    QComboBox *cbAction1, *cbAction2, *cbMoveDirection;
    QLineEdit *editPOD1, *editPOD2, *editOTD1, *editOTD2, *editOTDfrom, *editOTDto, *editOffset;
    QLineEdit *editOTDfrom2, *editOTDto2, *editCopyToProjectDir;
    QPushButton *btnAction1, *btnAction2, *btnAction3, *btnBrowseFolder, *btnCopyOtdToProject;
    QPushButton *btnPodotdeliSort, *btnOtdeliClear, *btnDelMarkedPodotdeli;
    QCheckBox *chbOverwrite1, *chbOverwrite2, *chbOverwrite3;
    QLabel *LabelGetAllOtd, *LabelCopyToProjectName;
    QStatusBar *StatusBarPage1;

private:
    QString projectDir() const;
    // Whether the compartment typed in the edit may be copied or moved: it has records,
    // or its data file cannot be read, which the operation then names with the reason
    // instead of calling the compartment missing.
    bool otdelMayBeTransferred(const QLineEdit *edit) const;
    void afterOperation();
};
