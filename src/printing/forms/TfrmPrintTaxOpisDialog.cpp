#include "printing/forms/TfrmPrintTaxOpisDialog.h"

TfrmPrintTaxOpisDialog *frmPrintTaxOpisDialog = nullptr;

TfrmPrintTaxOpisDialog::TfrmPrintTaxOpisDialog(QWidget *parent) : QDialog(parent)
{
    frmPrintTaxOpisDialog = this;
    setObjectName(QStringLiteral("frmPrintTaxOpisDialog"));
    setWindowTitle(QStringLiteral("Печат на таксационни описания"));
    resize(480, 320);
}

TfrmPrintTaxOpisDialog::~TfrmPrintTaxOpisDialog()
{
    if (frmPrintTaxOpisDialog == this)
        frmPrintTaxOpisDialog = nullptr;
}
