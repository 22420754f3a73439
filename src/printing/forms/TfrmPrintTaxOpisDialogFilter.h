#pragma once

#include "printing/PrintByCriteria.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTableView;
class FoundPodotdeliModel;

// Printing by criteria: the subcompartments of the whole project with a species (and a
// least participation), section, land area, class, kind, ownership or purpose, listed,
// previewed one at a time and printed in the list's order. Modeless and above the other
// windows; it only reads the data files.
class TfrmPrintTaxOpisDialogFilter : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintTaxOpisDialogFilter(QWidget *parent = nullptr);
    ~TfrmPrintTaxOpisDialogFilter() override;

    QMenuBar *MainMenu1 = nullptr;
    QComboBox *cbDV = nullptr;
    QComboBox *cbUCH = nullptr;
    QLineEdit *edtGTU = nullptr;
    QLineEdit *edtZEM = nullptr;
    QComboBox *cbSK = nullptr;
    QComboBox *cbVG = nullptr;
    QComboBox *cbVP = nullptr;
    QComboBox *cbSOB = nullptr;
    QComboBox *cbNZN = nullptr;
    QCheckBox *chkbNZN = nullptr;
    QCheckBox *cbNaturaName = nullptr;
    QCheckBox *cbTwoSidedPrinting = nullptr;
    QTableView *DBGridEh1 = nullptr;
    QLabel *labelPodotdeli = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *btnPrintPreview = nullptr;
    QPushButton *btnPrint = nullptr;

    // The criteria the controls hold.
    PrintCriteria criteria() const;
    const QList<FoundPodotdel> &found() const;

    void FormShow();
    void BitBtn1Click();
    void cbDVChange();
    void btnPrintPreviewClick();
    void btnPrintClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int currentRow() const;

    FoundPodotdeliModel *model_ = nullptr;
    bool running_ = false;
};

extern TfrmPrintTaxOpisDialogFilter *frmPrintTaxOpisDialogFilter;
