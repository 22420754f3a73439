#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportModel.h"

#include <QString>
#include <QWidget>

// The report form of the compartment summary sheet, created at start and never shown:
// the sheet's design `QRepPredList`, its rows `RxMemPL` and the pages last prepared.
class TfrmReportPredList : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportPredList(QWidget *parent = nullptr);
    ~TfrmReportPredList() override;

    // Its margins, font and copies come from the print settings.
    Report QRepPredList{QStringLiteral("QRepPredList")};
    ReportRows &RxMemPL = QRepPredList.rows;

    ReportControl *control(const QString &name) const { return QRepPredList.control(name); }

    // The second column (old subcompartments or leading purpose) shown, or hidden with
    // the name column moved right and the columns after it moved left; a repeated call
    // changes nothing.
    void ShowOldPodColumn(bool show);
    // The use column printed or left empty; the other columns keep their places.
    void ShowPolzvColumn(bool show);

    bool prepare(QString *message = nullptr) { return prepared_.prepare(QRepPredList, message); }
    const PreparedReport &prepared() const { return prepared_; }
    void releasePrepared() { prepared_.clear(); }

private:
    PreparedReport prepared_;
};

extern TfrmReportPredList *frmReportPredList;
