#include "printing/forms/TfrmReportTaxOpis.h"

#include <QLabel>

TfrmReportTaxOpis *frmReportTaxOpis = nullptr;

TfrmReportTaxOpis::TfrmReportTaxOpis(QWidget *parent) : QWidget(parent)
{
    frmReportTaxOpis = this;
    setObjectName(QStringLiteral("frmReportTaxOpis"));
    setWindowTitle(QStringLiteral("Таксационно описание"));
    QRM_INFO = new QLabel(this);
    QRM_INFO->setObjectName(QStringLiteral("QRM_INFO"));
}

TfrmReportTaxOpis::~TfrmReportTaxOpis()
{
    if (frmReportTaxOpis == this)
        frmReportTaxOpis = nullptr;
}
