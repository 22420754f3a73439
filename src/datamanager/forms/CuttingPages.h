#pragma once

#include "datamanager/forms/DataManagerPage.h"
#include "platform/DbfTable.h"

class DbfGridModel;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;

// Page "Сечи": the project's list of cutting-code replacement rules ("vsrepmap.dbf") in a
// grid, checked against the nomenclature and filled with the fixed rules for the old
// codes, and the deletion of every cutting of the marked subcompartments.
class CuttingRulesPage : public DataManagerPage {
    Q_OBJECT

public:
    CuttingRulesPage(TfrmDataManager *form, QWidget *sheet);
    ~CuttingRulesPage() override;

    // Opens the list when the project has one; showing never creates it.
    void formShow() override;

    void SpeedButton1Click();
    void btnSechEmptyTableClick();
    void N_DeleteRecClick();
    void SechReplaceInfo();
    void btnSechReplaceClick();
    void btnOldSechAddRulesClick();
    void chbSechMarkedOnlyClick();
    void btnSechDeleteClick();
    // Appends an empty rule (the Insert key of the grid), creating the list when missing.
    void appendRule();

    DbfTable TableSech;
    DbfGridModel *model = nullptr;
    QTableView *DBGridEhSech;
    QLabel *LabelSech;
    QPushButton *SpeedButton1, *btnSechEmptyTable, *btnOldSechCheck, *btnOldSechAddRules, *btnOldSechReplace;
    QPushButton *btnSechDelete, *btnSechReplace;
    QCheckBox *chbSechMarkedOnly, *chbSechPolzvCalc;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Opens the list, creating it first when missing; false after the message.
    bool ensureTable();
    void openTable();
};

// Page "Насока на сеч": the management direction from the leading cutting.
class CuttingDirectionPage : public DataManagerPage {
    Q_OBJECT

public:
    CuttingDirectionPage(TfrmDataManager *form, QWidget *sheet);

    void btnNasokaSechClick();

    QPlainTextEdit *memoNasokaSech;
    QCheckBox *chbNasokaSechOnlyWhenMissing, *chbNasokaSechOnlyMarkedPodotd;
    QPushButton *btnNasokaSech;
};
