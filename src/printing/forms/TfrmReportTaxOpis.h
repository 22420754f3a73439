#pragma once

#include <QWidget>

class QLabel;

// The report form of the one-page taxation description, created at start and never shown.
class TfrmReportTaxOpis : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportTaxOpis(QWidget *parent = nullptr);
    ~TfrmReportTaxOpis() override;

    // The notes block of the page.
    QLabel *QRM_INFO = nullptr;
};

extern TfrmReportTaxOpis *frmReportTaxOpis;
