#include "platform/report/PreparedReport.h"

#include "platform/report/PdfPaintDevice.h"
#include "platform/report/PrintServerJob.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/WmfPaintDevice.h"
#include "platform/FileReplace.h"

#include <QFileInfo>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>

namespace {

// A little slack so that a band that fits to the last unit is not refused for rounding.
constexpr double kFitSlack = 0.5;
// How far a row may reach into the next one and still be above it: the old-subcompartment
// line moves the header's rows by amounts a unit apart.
constexpr double kRowOverlap = 2;

// A text as it is drawn: cut, resized or wrapped to keep to its box, and the height it
// takes there.
struct FittedText {
    QString text;
    ReportFont font;
    int flags = 0;
    double height = 0;
    // The height of its box that the design leaves it (see roomOf).
    double room = 0;
};

// Where the controls of a band go for one row: a stretching or growing control takes the
// height its text needs and moves the controls below it down by as much.
struct BandLayout {
    double height = 0;
    QHash<const ReportControl *, double> offsets;
    QHash<const ReportControl *, FittedText> texts;

    double offsetOf(const ReportControl &control) const { return offsets.value(&control); }
};

class PageBuilder {
public:
    PageBuilder(const Report &report, QList<PreparedPage> &pages, double bandWidth)
        : report_(report), pages_(pages), bandWidth_(bandWidth)
    {
        margin_ = report.leftMarginMm * kReportUnitsPerMm;
        left_ = margin_;
    }

    // Where the next bands go across the page: a column's left edge.
    void setColumn(int column)
    {
        left_ = margin_ + column * (bandWidth_ + report_.columnGapMm * kReportUnitsPerMm);
    }

    BandLayout layout(const ReportBand &band, int row) const
    {
        BandLayout layout;
        struct Growth {
            const ReportControl *control;
            double by;
            double foot; // of its room in the design
        };
        QList<Growth> growths;
        for (const auto &control : band.controls()) {
            if (!control->enabled || control->kind() == ReportControlKind::Shape)
                continue;
            FittedText fitted = fit(*control, row);
            if (!fitted.text.isEmpty())
                layout.texts.insert(control.get(), fitted);
        }
        for (auto it = layout.texts.begin(); it != layout.texts.end(); ++it) {
            const ReportControl *control = it.key();
            FittedText &fitted = it.value();
            fitted.room = control->height;
            if (control->stretch || control->grow)
                fitted.room = roomOf(band, *control, layout);
            if (fitted.height > fitted.room + kFitSlack)
                growths.append({control, fitted.height - fitted.room, control->top + fitted.room});
            else if (!control->stretch && !control->grow)
                fitted.height = control->height;
        }
        // A control moves down by the most that any grown control above it has pushed
        // down its own foot: grown boxes one above the other add up, boxes side by side
        // do not.
        std::stable_sort(growths.begin(), growths.end(),
                         [](const Growth &a, const Growth &b) { return a.control->top < b.control->top; });
        QHash<const ReportControl *, std::pair<double, double>> footShift; // foot, shift
        const auto offsetAt = [&](const ReportControl &moved) {
            double offset = 0;
            for (auto it = footShift.constBegin(); it != footShift.constEnd(); ++it) {
                const int part = it.key()->part;
                if (moved.top >= it.value().first - kRowOverlap && (part == 0 || moved.part == 0 || part == moved.part))
                    offset = std::max(offset, it.value().second);
            }
            return offset;
        };
        for (const Growth &growth : std::as_const(growths))
            footShift.insert(growth.control, {growth.foot, offsetAt(*growth.control) + growth.by});
        double lowest = band.height;
        double pushed = 0;
        for (const auto &control : band.controls()) {
            const double offset = offsetAt(*control);
            if (offset > 0)
                layout.offsets.insert(control.get(), offset);
            pushed = std::max(pushed, offset);
            const auto text = layout.texts.constFind(control.get());
            if (text != layout.texts.constEnd() && (control->stretch || control->grow))
                lowest = std::max(lowest, control->top + offset + text->height);
        }
        layout.height = std::max(band.height + pushed, lowest);
        return layout;
    }

    void placeBand(const ReportBand &band, double top, const BandLayout &layout)
    {
        for (const auto &control : band.controls())
            if (control->enabled)
                placeControl(*control, top + layout.offsetOf(*control), layout);
    }

private:
    // How much of a growing box's height is its own: up to the first control printed
    // below its top that starts inside the box, across the same width. A row the design
    // starts a few units inside the box above it (a text moved down, rows moved by
    // amounts a unit apart) so stays below that box's text when the text grows.
    static double roomOf(const ReportBand &band, const ReportControl &box, const BandLayout &layout)
    {
        double room = box.height;
        for (const auto &other : band.controls()) {
            const ReportControl &c = *other;
            if (&c == &box || !c.enabled || c.top <= box.top || c.top >= box.top + room)
                continue;
            if (c.kind() != ReportControlKind::Shape && !layout.texts.contains(&c))
                continue;
            if (c.left < box.left + box.width && c.left + c.width > box.left)
                room = c.top - box.top;
        }
        return room;
    }

    void addLine(double x1, double y1, double x2, double y2, const ReportControl &control)
    {
        // A frame coloured "none" is not drawn at all.
        if (control.penColor.alpha() == 0)
            return;
        ReportItem item;
        item.kind = ReportItem::Kind::Line;
        item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
        item.color = control.penColor;
        item.penWidth = control.penWidth;
        pages_.last().items.append(item);
    }

    void placeControl(const ReportControl &control, double top, const BandLayout &layout)
    {
        const double x = left_ + control.left;
        const double y = top + control.top;
        if (control.kind() == ReportControlKind::Shape) {
            const double r = x + control.width;
            const double b = y + control.height;
            if (control.frame.top)
                addLine(x, y, r, y, control);
            if (control.frame.bottom)
                addLine(x, b, r, b, control);
            if (control.frame.left)
                addLine(x, y, x, b, control);
            if (control.frame.right)
                addLine(r, y, r, b, control);
            return;
        }
        const auto fitted = layout.texts.constFind(&control);
        if (fitted == layout.texts.constEnd())
            return;
        ReportItem item;
        item.font = fitted->font;
        item.flags = fitted->flags;
        item.rect = QRectF(x, y, control.width, std::max(fitted->room, fitted->height));
        item.text = fitted->text;
        pages_.last().items.append(item);
    }

    FittedText fit(const ReportControl &control, int row) const
    {
        FittedText fitted;
        fitted.text = textOf(control, row);
        if (fitted.text.isEmpty())
            return fitted;
        fitted.font = resolvedFont(control);
        fitted.flags = int(control.alignment) | Qt::TextDontClip;
        if (control.wordWrap)
            fitted.flags |= Qt::TextWordWrap;
        if (control.grow) {
            grown(control, fitted);
            return fitted;
        }
        if (control.stretch && control.wordWrap)
            fitted.height = reportTextHeight(fitted.font, control.width, fitted.text, fitted.flags);
        fitted.text = cut(control, fitted.text, fitted.font, fitted.flags);
        return fitted;
    }

    // A growing text: whole, a line too wide made smaller and then wrapped.
    void grown(const ReportControl &control, FittedText &fitted) const
    {
        const QSizeF box(control.width, control.height);
        const bool wraps = fitted.flags & Qt::TextWordWrap;
        // The height a text needs is taken by the box, so only the width is measured.
        if (!reportTextFits(fitted.font, box, fitted.text, fitted.flags, true)) {
            const QString trimmed = fitted.text.trimmed();
            if (!trimmed.isEmpty() && reportTextFits(fitted.font, box, trimmed, fitted.flags, true))
                fitted.text = trimmed;
            else if (!wraps || control.shrink) {
                // A word wider than a wrapping box, or a line wider than its box.
                fitted.font.pointSize = reportFittingPointSize(fitted.font, box, {fitted.text}, fitted.flags, true,
                                                               kReportLegiblePointSize);
                if (!reportTextFits(fitted.font, box, fitted.text, fitted.flags, true))
                    fitted.flags |= Qt::TextWordWrap;
            }
        }
        fitted.height = reportTextHeight(fitted.font, control.width, fitted.text, fitted.flags);
    }

    // The text as it fits the control's box: as it is, without the blank that keeps a
    // right-aligned value off its rule, smaller, or cut, as the control allows.
    QString cut(const ReportControl &control, QString text, ReportFont &font, int flags) const
    {
        if (!control.shrink && !control.elide)
            return text;
        const QSizeF box(control.width, control.height);
        // A stretching text takes the height it needs.
        const bool widthOnly = control.stretch;
        if (reportTextFits(font, box, text, flags, widthOnly))
            return text;
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty() && trimmed != text) {
            text = trimmed;
            if (reportTextFits(font, box, text, flags, widthOnly))
                return text;
        }
        if (control.shrink) {
            font.pointSize = reportFittingPointSize(font, box, {text}, flags, widthOnly);
            if (reportTextFits(font, box, text, flags, widthOnly))
                return text;
        }
        if (!control.elide)
            return text;
        return reportElidedText(font, widthOnly ? QSizeF(box.width(), 1e6) : box, text, flags, control.elideMode);
    }

    QString textOf(const ReportControl &control, int row) const
    {
        QString text = control.field.isEmpty() ? control.text() : report_.rows.value(row, control.field);
        // A line break written as LF CR is one break.
        text.remove(QLatin1Char('\r'));
        return text;
    }

    ReportFont resolvedFont(const ReportControl &control) const
    {
        ReportFont font = control.font;
        font.family = report_.baseFont.family;
        if (font.pointSize <= 0)
            font.pointSize = report_.baseFont.pointSize;
        return font;
    }

    const Report &report_;
    QList<PreparedPage> &pages_;
    double bandWidth_ = 0;
    double margin_ = 0;
    double left_ = 0;
};

double paperWidth(bool landscape)
{
    return landscape ? kA4HeightUnits : kA4WidthUnits;
}

double paperHeight(bool landscape)
{
    return landscape ? kA4WidthUnits : kA4HeightUnits;
}

QPageLayout paperLayout(bool landscape)
{
    return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF());
}

// How far from a band's left edge its enabled controls reach.
double contentWidth(const Report &report)
{
    double right = 0;
    for (const auto &band : report.bands())
        if (band->enabled)
            for (const auto &control : band->controls())
                if (control->enabled)
                    right = std::max(right, control->left + control->width);
    return right;
}

QString noRoomMessage(const Report &report)
{
    return QStringLiteral("Страницата не се събира на лист A4 при зададените полета за печат "
                          "(ляво %1 mm, дясно %2 mm, горе %3 mm, долу %4 mm). Намалете полетата.")
        .arg(report.leftMarginMm)
        .arg(report.rightMarginMm)
        .arg(report.topMarginMm)
        .arg(report.bottomMarginMm);
}

} // namespace

bool PreparedReport::prepare(const Report &report, QString *message)
{
    clear();
    title_ = report.title;
    copies_ = std::max(1, report.copies);

    landscape_ = report.landscape;

    const double width = paperWidth(report.landscape);
    const double top = report.topMarginMm * kReportUnitsPerMm;
    const double bottom = paperHeight(report.landscape) - report.bottomMarginMm * kReportUnitsPerMm;
    const int columns = std::max(1, report.columns);
    const double gap = report.columnGapMm * kReportUnitsPerMm;
    const double bandWidth =
        report.bandWidth > 0
            ? report.bandWidth
            : (width - (report.leftMarginMm + report.rightMarginMm) * kReportUnitsPerMm - gap * (columns - 1))
                  / columns;
    // A band of a fixed width needs room only for what it holds.
    const double lastColumn = report.bandWidth > 0 ? std::min(bandWidth, contentWidth(report)) : bandWidth;
    const double usedWidth = bandWidth * (columns - 1) + gap * (columns - 1) + lastColumn;
    auto enabledBand = [&](ReportBandKind kind) {
        ReportBand *band = report.band(kind);
        return band && band->enabled ? band : nullptr;
    };
    const ReportBand *title = enabledBand(ReportBandKind::Title);
    const ReportBand *header = enabledBand(ReportBandKind::PageHeader);
    const ReportBand *detail = enabledBand(ReportBandKind::Detail);
    const ReportBand *summary = enabledBand(ReportBandKind::Summary);
    const ReportBand *footer = enabledBand(ReportBandKind::PageFooter);
    PageBuilder builder(report, pages_, bandWidth);
    // Title, header and footer print the same on every page.
    const BandLayout titleLayout = title ? builder.layout(*title, -1) : BandLayout();
    const BandLayout headerLayout = header ? builder.layout(*header, -1) : BandLayout();
    const BandLayout footerLayout = footer ? builder.layout(*footer, -1) : BandLayout();
    const double headerHeight = headerLayout.height;
    const double bodyTop = top + headerHeight;
    const double titleHeight = titleLayout.height;
    const double bodyBottom = bottom - footerLayout.height;

    double tallestBody = 0;
    if (detail && report.rows.count() > 0)
        tallestBody = detail->height;
    if (summary)
        tallestBody = std::max(tallestBody, summary->height);
    // Both margins bound the page: what lies between them must hold the bands.
    const double sideMargins = (report.leftMarginMm + report.rightMarginMm) * kReportUnitsPerMm;
    if (sideMargins + usedWidth > width + kFitSlack || bandWidth <= 0
        || bodyTop + titleHeight + tallestBody > bodyBottom + kFitSlack) {
        if (message)
            *message = noRoomMessage(report);
        return false;
    }

    double y = 0;
    double columnTop = 0;
    double lowest = 0;
    int column = 0;
    auto startPage = [&] {
        const bool first = pages_.isEmpty();
        pages_.append(PreparedPage());
        builder.setColumn(0);
        column = 0;
        double bandTop = top;
        if (first && title) {
            builder.placeBand(*title, bandTop, titleLayout);
            bandTop += titleHeight;
        }
        if (header)
            builder.placeBand(*header, bandTop, headerLayout);
        y = columnTop = lowest = bandTop + headerHeight;
    };
    auto finishPage = [&] {
        builder.setColumn(0);
        if (footer)
            builder.placeBand(*footer, bodyBottom, footerLayout);
    };
    auto placeBody = [&](const ReportBand &band, int row, bool inColumns) {
        const BandLayout layout = builder.layout(band, row);
        const double height = std::min(layout.height, bodyBottom - bodyTop);
        if (y + height > bodyBottom + kFitSlack) {
            if (inColumns && column + 1 < columns) {
                builder.setColumn(++column);
                y = columnTop;
            } else {
                finishPage();
                startPage();
            }
        }
        builder.placeBand(band, y, layout);
        y += height;
        lowest = std::max(lowest, y);
    };

    startPage();
    if (detail) {
        const int rows = report.rows.count();
        for (int row = 0; row < rows; ++row) {
            // A totals row never stands alone on a page: where the last row fits but the
            // totals below it do not, the last row goes over with them.
            if (row == rows - 1 && summary && columns == 1 && y > columnTop) {
                const double last = std::min(builder.layout(*detail, row).height, bodyBottom - bodyTop);
                const double both = last + builder.layout(*summary, -1).height;
                if (y + last <= bodyBottom + kFitSlack && y + both > bodyBottom + kFitSlack
                    && both <= bodyBottom - bodyTop + kFitSlack) {
                    finishPage();
                    startPage();
                }
            }
            placeBody(*detail, row, true);
        }
    }
    if (summary) {
        // The summary runs across the page below whatever the columns hold.
        builder.setColumn(0);
        column = columns;
        y = lowest;
        placeBody(*summary, -1, false);
    }
    finishPage();
    return true;
}

void PreparedReport::clear()
{
    pages_.clear();
    title_.clear();
    copies_ = 1;
    landscape_ = false;
}

PreparedReport PreparedReport::pagesOf(int first, int count) const
{
    PreparedReport part;
    part.pages_ = pages_.mid(first, count);
    part.title_ = title_;
    part.copies_ = copies_;
    part.landscape_ = landscape_;
    return part;
}

bool PreparedReport::print(QPrinter &printer, bool withCopies, QString *error) const
{
    printer.setDocName(title_);
    printer.setFullPage(true);
    printer.setPageLayout(paperLayout(landscape_));
    const bool printerCopies = !withCopies || printer.supportsMultipleCopies();
    // A system printer given a file name writes the same PDF to it.
    if (!printer.outputFileName().isEmpty() && printer.paintEngine()->type() == QPaintEngine::Pdf)
        return writePdf(printer.outputFileName(), error, withCopies ? copies_ : 1);
    // A print server's queue is sent the PDF through the server's own library, which
    // says whether the server took the job; Qt's would not.
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.paintEngine()->type() == QPaintEngine::Pdf
        && !printer.printerName().isEmpty())
        return printOnServer(printer, withCopies ? copies_ : printer.copyCount(), error);
    if (withCopies && printerCopies)
        printer.setCopyCount(copies_);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int rounds = printerCopies ? 1 : copies_;
    bool first = true;
    for (int copy = 0; copy < rounds; ++copy)
        for (const PreparedPage &page : pages_) {
            if (!first)
                printer.newPage();
            first = false;
            drawReportPage(painter, page);
        }
    return painter.end();
}

bool PreparedReport::printOnServer(QPrinter &printer, int copies, QString *error) const
{
    PrintServerJob job;
    job.printer = printer.printerName();
    job.title = title_;
    job.copies = copies;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        job.sides = QStringLiteral("one-sided");
        break;
    case QPrinter::DuplexLongSide:
        job.sides = QStringLiteral("two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        job.sides = QStringLiteral("two-sided-short-edge");
        break;
    case QPrinter::DuplexAuto:
        job.sides = landscape_ ? QStringLiteral("two-sided-short-edge") : QStringLiteral("two-sided-long-edge");
        break;
    }
    job.grayscale = printer.colorMode() == QPrinter::GrayScale;
    // The options the printer dialog's properties set, kept by Qt's print engine.
    constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    if (QPrintEngine *engine = printer.printEngine())
        job.options = engine->property(kCupsOptions).toStringList();
    const auto write = [this](const std::function<bool(const QByteArray &)> &out) {
        const bool turned = landscape_;
        PdfPaintDevice device(turned ? kA4HeightMm : kA4WidthMm, turned ? kA4WidthMm : kA4HeightMm, out);
        // A document has at least one page, if an empty one.
        const QList<PreparedPage> pages = pages_.isEmpty() ? QList<PreparedPage>{PreparedPage()} : pages_;
        for (const PreparedPage &page : pages) {
            {
                QPainter painter(&device);
                drawReportPage(painter, page);
            }
            if (device.failed())
                return false;
        }
        return device.finish(title_, QStringLiteral("QTA View"));
    };
    return submitPrintServerJob(job, write, error);
}

bool PreparedReport::writePdf(const QString &path, QString *error, int rounds) const
{
    PdfJobStream stream(path);
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round)
        ok = stream.add(*this, title_, false);
    // A document has at least one page, if an empty one.
    if (ok && pages_.isEmpty()) {
        PreparedReport empty = *this;
        empty.pages_.append(PreparedPage());
        ok = stream.add(empty, title_, false);
    }
    ok = ok && stream.finish();
    if (!ok && error)
        *error = stream.errorText();
    return ok;
}

QByteArray PreparedReport::wmf(int page) const
{
    WmfPaintDevice device(kA4WidthMm, kA4HeightMm);
    {
        QPainter painter(&device);
        drawReportPage(painter, pages_[page]);
    }
    return device.metafile();
}

bool PreparedReport::writeWmf(const QString &path, int page, QString *error) const
{
    if (page < 0 || page >= pages_.size()) {
        if (error)
            *error = QStringLiteral("Няма подготвена страница за запис във файл %1").arg(path);
        return false;
    }
    QString reason;
    if (!replaceFileContents(path, wmf(page), &reason)) {
        if (error)
            *error = fileWriteFailureText(QFileInfo(path).absoluteFilePath(), reason);
        return false;
    }
    return true;
}

PdfJobStream::PdfJobStream(const QString &path) : path_(path) {}

PdfJobStream::~PdfJobStream() = default;

bool PdfJobStream::fail(const QString &reason)
{
    if (!failed_)
        error_ = fileWriteFailureText(QFileInfo(path_).absoluteFilePath(), reason);
    failed_ = true;
    discard();
    return false;
}

bool PdfJobStream::add(const PreparedReport &job, const QString &jobName, bool withCopies)
{
    if (failed_)
        return false;
    if (!device_) {
        file_ = std::make_unique<FileReplacement>(path_);
        if (!file_->begin())
            return fail(file_->errorString());
        title_ = jobName;
        const bool turned = job.landscape();
        FileReplacement *file = file_.get();
        device_ = std::make_unique<PdfPaintDevice>(turned ? kA4HeightMm : kA4WidthMm,
                                                   turned ? kA4WidthMm : kA4HeightMm,
                                                   [file](const QByteArray &bytes) { return file->write(bytes); });
    }
    const int rounds = withCopies ? job.copies() : 1;
    for (int copy = 0; copy < rounds; ++copy) {
        for (const PreparedPage &page : job.pages()) {
            {
                QPainter painter(device_.get());
                drawReportPage(painter, page);
            }
            if (device_->failed())
                return fail(file_->errorString());
            ++pages_;
        }
    }
    return true;
}

bool PdfJobStream::finish()
{
    if (failed_ || !device_)
        return false;
    if (!device_->finish(title_, QStringLiteral("QTA View")))
        return fail(file_->errorString());
    if (!file_->commit())
        return fail(file_->errorString());
    device_.reset();
    file_.reset();
    return true;
}

void PdfJobStream::discard()
{
    device_.reset();
    if (file_)
        file_->discard();
    file_.reset();
}
