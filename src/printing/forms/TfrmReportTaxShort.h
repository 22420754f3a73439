#pragma once

#include <QWidget>

// The report form of the short descriptions: the window with its caption, in its place among the forms created at start.
class TfrmReportTaxShort : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportTaxShort(QWidget *parent = nullptr);
    ~TfrmReportTaxShort() override;
};

extern TfrmReportTaxShort *frmReportTaxShort;
