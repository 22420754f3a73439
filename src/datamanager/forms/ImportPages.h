#pragma once

#include "datamanager/forms/DataManagerPage.h"

#include "platform/DbfTable.h"

class DbfGridModel;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;

// Page 1 "Площи": areas from a CSV or a CAD area file into "plosti.dbf", shown in a
// read-only grid, and the deletion of every area from the records.
class AreaPage : public DataManagerPage {
    Q_OBJECT

public:
    AreaPage(TfrmDataManager *form, QWidget *sheet);

    void formShow() override;
    void formClose() override;

    enum class AreaFilter { Csv = 1, Are = 2 };
    void chooseAreaFile();
    // FilenameEditAreaAfterDialog for a confirmed file of the filter.
    void areaFileChosen(const QString &path, AreaFilter filter);
    void btnAreaDeleteClick();
    void btnAreaHelpClick();

    DbfTable tableArea;
    DbfGridModel *areaModel = nullptr;
    QLineEdit *FilenameEditArea = nullptr;
    QTableView *DBGridArea = nullptr;
    QStatusBar *StatusBarArea = nullptr;
    QCheckBox *chbAreDosCyr = nullptr;
    QCheckBox *chbDontCalcManualZAP = nullptr;
};

// Page 2 "Натура 2000": zones from CSV into "natura.dbf" (an editable grid), written into
// the records or tested, and the list of the project's zones.
class NaturaPage : public DataManagerPage {
    Q_OBJECT

public:
    NaturaPage(TfrmDataManager *form, QWidget *sheet);

    void formClose() override;

    void chooseNaturaFile();
    void naturaFileChosen(const QString &path);
    void btnNaturaInClick();
    void btnNaturaTestClick();
    void btnNaturaListClick();
    void btnNaturaHelpClick();

    DbfTable tableNatura;
    DbfGridModel *naturaModel = nullptr;
    QLineEdit *FilenameEditNatura = nullptr;
    QTableView *DBGridNatura = nullptr;
    QStatusBar *StatusBarNatura = nullptr;
    QCheckBox *chbNaturaAddNZN = nullptr;

private:
    void runNaturaIn(bool write);
};
