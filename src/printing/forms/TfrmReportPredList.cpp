#include "printing/forms/TfrmReportPredList.h"

TfrmReportPredList *frmReportPredList = nullptr;

TfrmReportPredList::TfrmReportPredList(QWidget *parent) : QWidget(parent)
{
    frmReportPredList = this;
    setObjectName(QStringLiteral("frmReportPredList"));
    setWindowTitle(QStringLiteral("Предотделен лист"));
    resize(480, 320);
}

TfrmReportPredList::~TfrmReportPredList()
{
    if (frmReportPredList == this)
        frmReportPredList = nullptr;
}
