#pragma once

#include "datamanager/forms/DataManagerPage.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// Page "Бонитет": the bonitet of the current composition's rows from the growth table.
class BonitetPage : public DataManagerPage {
    Q_OBJECT

public:
    BonitetPage(TfrmDataManager *form, QWidget *sheet);

    void formShow() override;
    void formClose() override;
    void btnBonClick();

    QPlainTextEdit *MemoBon;
    QPushButton *btnBon;
    QCheckBox *chbBonOnlyMarked, *chbBonOnlyMissing, *chbBonCalcAll;
};
