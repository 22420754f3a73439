#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class PrintOptionBoxes;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The batch print dialog: the descriptions, the summary sheets or both of every
// compartment of the project or of a range, one-sided, by turning the sheets by hand or
// on a duplex printer. Modeless and above the other windows.
class TfrmPrintTaxOpisDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintTaxOpisDialog(QWidget *parent = nullptr);
    ~TfrmPrintTaxOpisDialog() override;

    QRadioButton *rbFrom = nullptr;
    QRadioButton *rbAll = nullptr;
    QLineEdit *EditOtOtd = nullptr;
    QLineEdit *EditDoOtd = nullptr;
    QCheckBox *cbTaxOpis = nullptr;
    QCheckBox *cbPredList = nullptr;
    PrintOptionBoxes *options = nullptr;
    QCheckBox *cbTwoSidedPrinting = nullptr;
    QRadioButton *rbManual = nullptr;
    QRadioButton *rbDuplex = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QPushButton *btnPrint = nullptr;

    // The compartments of from..to (both 0: all) that hold records as the drivers read
    // them, ascending, and the number of their records; false, with the message shown,
    // for a range that runs backwards.
    bool GetOtdeliList(int from, int to);
    bool PrinterSupportsDuplex() const;
    const QList<int> &otdeli() const { return otdeli_; }
    qint64 recordCount() const { return records_; }
    // The data files of the range that the readers refuse, each named with its reason.
    const QStringList &refused() const { return refused_; }

    void btnPrintClick();
    void BitBtn4Click();
    void cbPrintAllClick();
    void EditOtOtdChange();
    void EditDoOtdChange();
    void cbPredListClick();
    void cbTaxOpisClick();
    void cbTwoSidedPrintingClick();
    void rbDuplexClick();
    void FormClose();

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updatePrintButton();

    QList<int> otdeli_;
    // Not a 16-bit count: a large project holds more records than that.
    qint64 records_ = 0;
    QStringList refused_;
    bool printing_ = false;
};

extern TfrmPrintTaxOpisDialog *frmPrintTaxOpisDialog;

