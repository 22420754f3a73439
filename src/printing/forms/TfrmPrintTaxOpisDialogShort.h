#pragma once

#include <QDialog>

// The short-description print dialog: the window with its caption, in its place among the forms created at start.
class TfrmPrintTaxOpisDialogShort : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintTaxOpisDialogShort(QWidget *parent = nullptr);
    ~TfrmPrintTaxOpisDialogShort() override;
};

extern TfrmPrintTaxOpisDialogShort *frmPrintTaxOpisDialogShort;
