#pragma once

#include "datamanager/forms/DataManagerPage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Page "Пожарна опасност": the fire-danger class of every subcompartment by one of the
// two regulations, the mean class of every compartment, and the mean class of one
// compartment set by hand.
class FireDangerPage : public DataManagerPage {
    Q_OBJECT

public:
    FireDangerPage(TfrmDataManager *form, QWidget *sheet);

    void formShow() override;
    void formClose() override;

    void btnPojarClick();
    void btnPojarSredenClick();
    void comboKlasPojarMetodChange();
    void PanelPojarSredenKlasActiv(bool active);
    void btnSaveSrKlasPojarClick();

    QPlainTextEdit *memoPojar;
    QComboBox *comboKlasPojarMetod, *comboKlasPojar;
    QCheckBox *chbKlasPojar3, *chbKlasPojarGT;
    QPushButton *btnPojar, *btnSaveSrKlasPojar, *btnPojarSreden;
    QGroupBox *panelPojarSredenKlas;
    QLineEdit *editOtdelSrKlasPojar;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(bool meanOnly);
};
