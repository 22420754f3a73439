#include "printing/forms/TfrmPrintSetting.h"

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
