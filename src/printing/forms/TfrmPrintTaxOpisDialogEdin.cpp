#include "printing/forms/TfrmPrintTaxOpisDialogEdin.h"

TfrmPrintTaxOpisDialogEdin *frmPrintTaxOpisDialogEdin = nullptr;

TfrmPrintTaxOpisDialogEdin::TfrmPrintTaxOpisDialogEdin(QWidget *parent) : QDialog(parent)
{
    frmPrintTaxOpisDialogEdin = this;
    setObjectName(QStringLiteral("frmPrintTaxOpisDialogEdin"));
    setWindowTitle(QStringLiteral("Печат на таксационни описания, еденични отдели и подотдели"));
    resize(480, 320);
}

TfrmPrintTaxOpisDialogEdin::~TfrmPrintTaxOpisDialogEdin()
{
    if (frmPrintTaxOpisDialogEdin == this)
        frmPrintTaxOpisDialogEdin = nullptr;
}
