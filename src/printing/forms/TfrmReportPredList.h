#pragma once

#include "platform/report/ReportModel.h"

#include <QWidget>

// The report form of the compartment summary sheet: the window with its caption, in its place among the forms created at start.
class TfrmReportPredList : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportPredList(QWidget *parent = nullptr);
    ~TfrmReportPredList() override;

    // The summary sheet's report: its margins, font and copies come from the print
    // settings.
    Report QRepPredList{QStringLiteral("QRepPredList")};
};

extern TfrmReportPredList *frmReportPredList;
