#pragma once

#include <QDialog>

// The single print dialog: the window with its caption, in its place among the forms created at start.
class TfrmPrintTaxOpisDialogEdin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintTaxOpisDialogEdin(QWidget *parent = nullptr);
    ~TfrmPrintTaxOpisDialogEdin() override;
};

extern TfrmPrintTaxOpisDialogEdin *frmPrintTaxOpisDialogEdin;
