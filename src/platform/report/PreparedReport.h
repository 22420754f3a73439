#pragma once

#include "platform/report/ReportModel.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

class FileReplacement;
class PdfPaintDevice;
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
// no room for the bands on A4: the page is reported rather than cut. A summary band that
// does not fit below the last row takes that row with it onto the next page.
class PreparedReport {
public:
    bool prepare(const Report &report, QString *message = nullptr);
    void clear();
    // The name the pages print under.
    void setTitle(const QString &title) { title_ = title; }
    // For sending pages of several preparations as jobs of their own: count pages from
    // first, with this report's name, copies and orientation; and a page added at the end.
    PreparedReport pagesOf(int first, int count) const;
    void appendPage(const PreparedPage &page) { pages_.append(page); }

    int pageCount() const { return int(pages_.size()); }
    const QList<PreparedPage> &pages() const { return pages_; }
    QString title() const { return title_; }
    int copies() const { return copies_; }
    bool landscape() const { return landscape_; }

    // The job is named after the title. With copies, the printer is asked for the
    // report's copies, or each page is sent once per copy when it cannot make them.
    // A printer that prints to a file has the file written as writePdf writes it, as
    // Qt's PDF printer says nothing of a write that failed; error then holds why the
    // file could not be written. (A preview's drawing is not printing to the file.) A
    // print server's queue gets the same PDF as one job, and a job the server does not
    // take is a failure, error then naming the printer and saying why.
    bool print(QPrinter &printer, bool withCopies = true, QString *error = nullptr) const;
    // A4 PDF, one page per prepared page (each rounds times), fonts embedded.
    bool writePdf(const QString &path, QString *error = nullptr, int rounds = 1) const;
    // A placeable Windows metafile of one page (0-based), in memory and to a file.
    QByteArray wmf(int page) const;
    bool writeWmf(const QString &path, int page = 0, QString *error = nullptr) const;

private:
    bool printOnServer(QPrinter &printer, int copies, QString *error) const;

    QList<PreparedPage> pages_;
    QString title_;
    int copies_ = 1;
    bool landscape_ = false;
};

// A PDF written job by job through the checked writer: the pages go to a temporary
// beside the file as they are added, and the file is replaced when the document is
// finished, so that a failed write leaves the older file. Memory holds the page being
// drawn, not the pages written.
class PdfJobStream {
public:
    explicit PdfJobStream(const QString &path);
    ~PdfJobStream(); // discards what was not finished
    PdfJobStream(const PdfJobStream &) = delete;
    PdfJobStream &operator=(const PdfJobStream &) = delete;

    // The pages of a job, once per copy it asks for (or once), as the job alone would
    // have been printed; the first job gives the document its name and orientation.
    bool add(const PreparedReport &job, const QString &jobName, bool withCopies = true);
    // Writes the rest and puts the file in place.
    bool finish();
    void discard();
    int pageCount() const { return pages_; }
    QString path() const { return path_; }
    // Why the file could not be written, as the user is told.
    QString errorText() const { return error_; }

private:
    bool fail(const QString &reason);

    QString path_;
    std::unique_ptr<FileReplacement> file_;
    std::unique_ptr<PdfPaintDevice> device_;
    QString title_;
    int pages_ = 0;
    bool failed_ = false;
    QString error_;
};
