#pragma once

#include <QDialog>

// The print-by-criteria dialog: the window with its caption, in its place among the forms created at start.
class TfrmPrintTaxOpisDialogFilter : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintTaxOpisDialogFilter(QWidget *parent = nullptr);
    ~TfrmPrintTaxOpisDialogFilter() override;
};

extern TfrmPrintTaxOpisDialogFilter *frmPrintTaxOpisDialogFilter;
