#include "printing/forms/TfrmPrintTaxOpisDialogShort.h"

TfrmPrintTaxOpisDialogShort *frmPrintTaxOpisDialogShort = nullptr;

TfrmPrintTaxOpisDialogShort::TfrmPrintTaxOpisDialogShort(QWidget *parent) : QDialog(parent)
{
    frmPrintTaxOpisDialogShort = this;
    setObjectName(QStringLiteral("frmPrintTaxOpisDialogShort"));
    setWindowTitle(QStringLiteral("Печат на кратки таксационни описания"));
    resize(480, 320);
}

TfrmPrintTaxOpisDialogShort::~TfrmPrintTaxOpisDialogShort()
{
    if (frmPrintTaxOpisDialogShort == this)
        frmPrintTaxOpisDialogShort = nullptr;
}
