#pragma once

#include "platform/report/ReportModel.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

class QPrinter;

// One thing drawn on a prepared page, in layout units from the paper's top-left corner.
// A text is placed already fitted to its rectangle: at the size and cut as it prints.
struct ReportItem {
    enum class Kind { Text, Line };
    Kind kind = Kind::Text;
    QRectF rect;           // a line runs from rect's top-left to its bottom-right
    QString text;
    ReportFont font;       // resolved: family and size set
    int flags = 0;         // Qt::AlignmentFlag | Qt::TextFlag
    QColor color = Qt::black;
    double penWidth = 1;
};

struct PreparedPage {
    QList<ReportItem> items;
};

inline constexpr double kA4WidthUnits = kA4WidthMm * kReportUnitsPerMm;
inline constexpr double kA4HeightUnits = kA4HeightMm * kReportUnitsPerMm;

// The pages of a report laid out from its bands and rows, ready for the printer, the
// preview, PDF and the metafile. Preparing fails, with a message, when the margins leave
// no room for the bands on A4: the page is reported rather than cut.
class PreparedReport {
public:
    bool prepare(const Report &report, QString *message = nullptr);
    void clear();
    // The name the pages print under.
    void setTitle(const QString &title) { title_ = title; }
    // For sending pages of several preparations as one job: the first page alone, and
    // the first page of another preparation added at the end.
    void keepFirstPageOnly();
    void appendFirstPageOf(const PreparedReport &other);
    // For writing the jobs of a print run as one document: the pages of a job added at
    // the end, once per copy it asks for, as the job alone would have been printed; the
    // first job gives the document its name and orientation.
    void appendJob(const PreparedReport &job);

    int pageCount() const { return int(pages_.size()); }
    const QList<PreparedPage> &pages() const { return pages_; }
    QString title() const { return title_; }
    int copies() const { return copies_; }
    bool landscape() const { return landscape_; }

    // The job is named after the title. With copies, the printer is asked for the
    // report's copies, or each page is sent once per copy when it cannot make them.
    // A printer that prints to a file has the file written as writePdf writes it, as
    // Qt's PDF printer says nothing of a write that failed; error then holds why the
    // file could not be written. (A preview's drawing is not printing to the file.)
    bool print(QPrinter &printer, bool withCopies = true, QString *error = nullptr) const;
    // A4 PDF, one page per prepared page (each rounds times), fonts embedded.
    bool writePdf(const QString &path, QString *error = nullptr, int rounds = 1) const;
    // A placeable Windows metafile of one page (0-based).
    bool writeWmf(const QString &path, int page = 0, QString *error = nullptr) const;

private:
    QList<PreparedPage> pages_;
    QString title_;
    int copies_ = 1;
    bool landscape_ = false;
};
