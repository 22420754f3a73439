#include "editor/forms/TfrmPodotdeliMap.h"

TfrmPodotdeliMap *frmPodotdeliMap = nullptr;

TfrmPodotdeliMap::TfrmPodotdeliMap(QWidget *parent) : QDialog(parent)
{
    frmPodotdeliMap = this;
    setObjectName(QStringLiteral("frmPodotdeliMap"));
    setWindowTitle(QStringLiteral("Подотдели"));
    resize(480, 320);
}

TfrmPodotdeliMap::~TfrmPodotdeliMap()
{
    if (frmPodotdeliMap == this)
        frmPodotdeliMap = nullptr;
}
