#include "editor/forms/TfrmOtdeliMap.h"

TfrmOtdeliMap *frmOtdeliMap = nullptr;

TfrmOtdeliMap::TfrmOtdeliMap(QWidget *parent) : QDialog(parent)
{
    frmOtdeliMap = this;
    setObjectName(QStringLiteral("frmOtdeliMap"));
    setWindowTitle(QStringLiteral("Отдели"));
    resize(480, 320);
}

TfrmOtdeliMap::~TfrmOtdeliMap()
{
    if (frmOtdeliMap == this)
        frmOtdeliMap = nullptr;
}
