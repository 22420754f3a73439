#pragma once

#include <QDialog>

// The batch print dialog: the window with its caption, in its place among the forms created at start.
class TfrmPrintTaxOpisDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintTaxOpisDialog(QWidget *parent = nullptr);
    ~TfrmPrintTaxOpisDialog() override;
};

extern TfrmPrintTaxOpisDialog *frmPrintTaxOpisDialog;
