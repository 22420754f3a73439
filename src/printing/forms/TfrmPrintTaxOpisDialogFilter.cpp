#include "printing/forms/TfrmPrintTaxOpisDialogFilter.h"

TfrmPrintTaxOpisDialogFilter *frmPrintTaxOpisDialogFilter = nullptr;

TfrmPrintTaxOpisDialogFilter::TfrmPrintTaxOpisDialogFilter(QWidget *parent) : QDialog(parent)
{
    frmPrintTaxOpisDialogFilter = this;
    setObjectName(QStringLiteral("frmPrintTaxOpisDialogFilter"));
    setWindowTitle(QStringLiteral("Печат на таксационни описания с филтриране"));
    resize(480, 320);
}

TfrmPrintTaxOpisDialogFilter::~TfrmPrintTaxOpisDialogFilter()
{
    if (frmPrintTaxOpisDialogFilter == this)
        frmPrintTaxOpisDialogFilter = nullptr;
}
