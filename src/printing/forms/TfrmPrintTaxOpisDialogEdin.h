#pragma once

#include <QDialog>

class PrintOptionBoxes;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The single print dialog: the descriptions of one compartment, the description of one
// subcompartment or the summary sheet of one compartment, printed or previewed, with the
// same print options as the batch dialog. Modeless.
class TfrmPrintTaxOpisDialogEdin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintTaxOpisDialogEdin(QWidget *parent = nullptr);
    ~TfrmPrintTaxOpisDialogEdin() override;

    QRadioButton *rbPodotd = nullptr;
    QRadioButton *rbPredList = nullptr;
    QGroupBox *gbPodotd = nullptr;
    QLineEdit *edtOtdel = nullptr;
    QLineEdit *edtPodotd = nullptr;
    QGroupBox *gbPredList = nullptr;
    QLineEdit *edtOtdPL = nullptr;
    PrintOptionBoxes *options = nullptr;
    QGroupBox *gbPrintWay = nullptr;
    QCheckBox *cbTwoSidedPrinting = nullptr;
    QRadioButton *rbManual = nullptr;
    QRadioButton *rbDuplex = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QPushButton *btnPrintPreview = nullptr;
    QPushButton *btnPrint = nullptr;

    void btnPrintClick();
    void btnPrintPreviewClick();
    void BitBtn4Click();
    void rbPodotdClick();
    void edtOtdelChange();
    void edtPodotdChange();
    void edtOtdPLChange();
    void cbTwoSidedPrintingClick();
    void rbDuplexClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Whether a key typed into an edit is taken; a refused key beeps.
    bool numberKeyAccepted(QLineEdit *edit, const QString &text);
    bool podotdelKeyAccepted(const QString &text);
    void updatePreviewButton();
    bool compartmentFound(const QString &number);

    bool printing_ = false;
};

extern TfrmPrintTaxOpisDialogEdin *frmPrintTaxOpisDialogEdin;
