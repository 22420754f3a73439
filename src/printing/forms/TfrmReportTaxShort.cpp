#include "printing/forms/TfrmReportTaxShort.h"

TfrmReportTaxShort *frmReportTaxShort = nullptr;

TfrmReportTaxShort::TfrmReportTaxShort(QWidget *parent) : QWidget(parent)
{
    frmReportTaxShort = this;
    setObjectName(QStringLiteral("frmReportTaxShort"));
    setWindowTitle(QStringLiteral("Кратки таксационни описания"));
    resize(480, 320);
}

TfrmReportTaxShort::~TfrmReportTaxShort()
{
    if (frmReportTaxShort == this)
        frmReportTaxShort = nullptr;
}
