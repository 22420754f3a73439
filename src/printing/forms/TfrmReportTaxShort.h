#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportModel.h"
#include "printing/ShortDescriptions.h"

#include <QString>
#include <QWidget>

// The report form of the short descriptions, created at start and never shown: the
// landscape design `qrOldTax` of two columns, one block per row of `TableData`, and the
// pages last prepared.
class TfrmReportTaxShort : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportTaxShort(QWidget *parent = nullptr);
    ~TfrmReportTaxShort() override;

    Report qrOldTax{QStringLiteral("qrOldTax")};
    ReportRows &TableData = qrOldTax.rows;
    // The print title over every block.
    ReportControl *QRLabel_DL_NAME = nullptr;

    // The blocks of compartments from..to, in their order, become the report's rows.
    void setRows(const QList<ShortTaxRow> &rows, int from, int to);

    bool prepare(QString *message = nullptr) { return prepared_.prepare(qrOldTax, message); }
    const PreparedReport &prepared() const { return prepared_; }
    void releasePrepared() { prepared_.clear(); }

private:
    PreparedReport prepared_;
};

extern TfrmReportTaxShort *frmReportTaxShort;
