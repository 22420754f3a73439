#include "printing/forms/TfrmPrintSetting.h"

#include "printing/forms/TfrmReportTaxOpis.h"

TfrmPrintSetting *frmPrintSetting = nullptr;

TfrmPrintSetting::TfrmPrintSetting(QWidget *parent) : QDialog(parent)
{
    frmPrintSetting = this;
    setObjectName(QStringLiteral("frmPrintSetting"));
    setWindowTitle(QStringLiteral("Настройки принтер"));
    resize(480, 320);
}

TfrmPrintSetting::~TfrmPrintSetting()
{
    if (frmPrintSetting == this)
        frmPrintSetting = nullptr;
}

void TfrmPrintSetting::SetNotesVisible(bool show)
{
    if (frmReportTaxOpis)
        frmReportTaxOpis->setNotesVisible(show);
}

void TfrmPrintSetting::SetOldPodLineVisible(bool show)
{
    if (frmReportTaxOpis)
        frmReportTaxOpis->setOldPodLineVisible(show);
}
