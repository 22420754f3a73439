#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The dialog of the short descriptions: all compartments or a range, each compartment on
// pages of its own or all in one run. Modeless and above the other windows.
class TfrmPrintTaxOpisDialogShort : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintTaxOpisDialogShort(QWidget *parent = nullptr);
    ~TfrmPrintTaxOpisDialogShort() override;

    QCheckBox *cbNewPage = nullptr;
    QRadioButton *rbAll = nullptr;
    QRadioButton *rbFrom = nullptr;
    QSpinBox *RxSpinEdit1 = nullptr;
    QSpinBox *RxSpinEdit2 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QPushButton *BitBtn2 = nullptr;

    void FormShow();
    void rbAllClick();
    void rbFromClick();
    void RxSpinEdit1Change();
    void RxSpinEdit2Change();
    void BitBtn4Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool printing_ = false;
};

extern TfrmPrintTaxOpisDialogShort *frmPrintTaxOpisDialogShort;
