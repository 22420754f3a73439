#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportModel.h"

#include <QString>
#include <QWidget>

#include <memory>

class QPrinter;

// The report form of the one-page taxation description, created at start and never
// shown: the page design `QRepTax` with its bands and controls at their layout
// positions, the composition rows `RxMemSS`, and the pages last prepared from them.
class TfrmReportTaxOpis : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportTaxOpis(QWidget *parent = nullptr);
    ~TfrmReportTaxOpis() override;

    Report QRepTax{QStringLiteral("QRepTax")};
    ReportRows &RxMemSS = QRepTax.rows;
    // The notes memo; the main window sets its word wrap at start.
    ReportControl *QRM_INFO = nullptr;

    // nullptr for a name the page does not have.
    ReportControl *control(const QString &name) const { return QRepTax.control(name); }
    ReportBand &band(ReportBandKind kind) const { return *QRepTax.band(kind); }

    // The notes block in place of the guidance table, or the table back.
    void setNotesVisible(bool show);
    // Moves the header rows down to make room for the old-subcompartment and property
    // line, or back to their design places; a repeated call changes nothing.
    void setOldPodLineVisible(bool show);
    bool oldPodLineVisible() const { return oldPodLineVisible_; }

    // Lays the filled page out, its composition rows as tall as the base font needs, on one
    // A4 page: at the base size, else at the largest size down from it that fits one page
    // (texts of a larger size of their own drawn at it), else over several pages at the
    // smallest size; false with a message when the margins leave no room at any size.
    bool prepare(QString *message = nullptr);
    const PreparedReport &prepared() const { return prepared_; }
    void releasePrepared() { prepared_.clear(); }
    // The report's printer: its choice, copies and page range last set by the printer
    // dialog. Made on first use, as looking for printers can take a moment.
    QPrinter &printer();
    // A job that failed can leave the printer started, refusing every later job, also to
    // another printer or to a file: such a printer is replaced by a fresh one with the
    // same choices. A reference to the old printer is not to be kept across this.
    void renewPrinter();

private:
    bool layOut(QString *message);
    void buildHeader();
    void buildCompositionBands();
    void buildFooter();

    PreparedReport prepared_;
    std::unique_ptr<QPrinter> printer_;
    QList<ReportControl *> captions_;
    bool oldPodLineVisible_ = false;
};

extern TfrmReportTaxOpis *frmReportTaxOpis;

// Why page margins leave no room for a description even at the smallest size, naming the
// two margins that do not; empty when they leave room.
QString TaxOpisMarginsRefusal(int leftMm, int rightMm, int topMm, int bottomMm);

// The columns of the composition rows and their widths in characters.
extern const QStringList kTaxOpisRowColumns;
