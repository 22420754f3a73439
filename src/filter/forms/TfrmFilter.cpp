#include "filter/forms/TfrmFilter.h"

TfrmFilter *frmFilter = nullptr;

TfrmFilter::TfrmFilter(QWidget *parent) : QDialog(parent)
{
    frmFilter = this;
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("Филтър"));
    resize(480, 320);
}

TfrmFilter::~TfrmFilter()
{
    if (frmFilter == this)
        frmFilter = nullptr;
}
