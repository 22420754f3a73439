#pragma once

#include "datamanager/forms/DataManagerPage.h"
#include "platform/DbfTable.h"

class DbfGridModel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;

// Page "Паша": grazing allowed or forbidden for every subcompartment.
class GrazingPage : public DataManagerPage {
    Q_OBJECT

public:
    GrazingPage(TfrmDataManager *form, QWidget *sheet);

    void formClose() override;
    void btnPashaClick();

    QPlainTextEdit *MemoPasha;
    QCheckBox *chbPasha;
    QPushButton *btnPasha;
};

// Page "Зрели гори": the project's mature-stand ages in a grid, restored from the program's
// standard table on request.
class MatureStandsPage : public DataManagerPage {
    Q_OBJECT

public:
    MatureStandsPage(TfrmDataManager *form, QWidget *sheet);
    ~MatureStandsPage() override;

    void formShow() override;
    void formClose() override;
    void Open_PashaSK();
    void Button2Click();

    DbfTable TablePashaSK;
    DbfGridModel *model = nullptr;
    QTableView *DBGridEh_PashaSK;
    QPushButton *Button2;
};

// Page "Запас / Ползване": the use modes of subcompartments without use.
class StockUsePage : public DataManagerPage {
    Q_OBJECT

public:
    StockUsePage(TfrmDataManager *form, QWidget *sheet);

    void btnRemoveManualPolzvClick();

    QPushButton *btnCalcPolzv, *btnCalcKloni, *btnRemoveManualPolzv, *btnCalcZapasByAge;
    QCheckBox *chbCalcPolzvMissingOnly, *chbCalcPolzvMarkedOnly, *chbCalcZapasByAgeMarkedOnly;
    QComboBox *cbAge;
    QGroupBox *GroupBoxCalcZapasByAge;
};

// Page "Пълнота": density entries of rows without participation.
class DensityPage : public DataManagerPage {
    Q_OBJECT

public:
    DensityPage(TfrmDataManager *form, QWidget *sheet);

    void btnRemovePylnotaClick();

    QPushButton *btnRemovePylnota;
};
