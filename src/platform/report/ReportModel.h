#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A banded report of the kind the old report forms were: bands of fixed height holding
// labels, memos and frame shapes at fixed positions, in layout units of 192 to the inch,
// printed on A4 between the report's margins, portrait unless said otherwise.

inline constexpr double kReportUnitsPerInch = 192.0;
inline constexpr double kReportUnitsPerMm = kReportUnitsPerInch / 25.4;
inline constexpr double kA4WidthMm = 210.0;
inline constexpr double kA4HeightMm = 297.0;
// The smallest size a shrinking text is drawn at: the smallest the page designs use.
inline constexpr double kReportMinPointSize = 6.0;
// The smallest size a growing text shrinks to before it takes more room instead: the
// size the description page itself uses for its longest texts.
inline constexpr double kReportLegiblePointSize = 7.0;

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class ReportControlKind { Label, Memo, Shape };

// Which edges of its box a shape draws. A rectangle draws all four; a rule under a
// heading is a flat box with only its top and bottom edges.
struct ReportFrame {
    bool top = false;
    bool bottom = false;
    bool left = false;
    bool right = false;

    static ReportFrame box() { return {true, true, true, true}; }
    static ReportFrame horizontal() { return {true, false, false, false}; }
    static ReportFrame vertical() { return {false, false, true, false}; }
};

class ReportControl {
public:
    ReportControl(ReportControlKind kind, const QString &name) : kind_(kind), name_(name) {}

    ReportControlKind kind() const { return kind_; }
    QString name() const { return name_; }

    // The report's settings find controls by their tag.
    int tag = 0;
    // A disabled control does not print.
    bool enabled = true;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    // Labels and memos.
    QString caption;
    QStringList lines;
    // A detail band's control prints this column of the row.
    QString field;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    // Grows downwards to show all its text instead of being cut at its height, and moves
    // the band's controls below it down by as much.
    bool stretch = false;
    // A text too big for its box is drawn smaller, down to kReportMinPointSize, before
    // anything of it is cut.
    bool shrink = false;
    // A text still too big for its box is cut at the box's edge and ends in an ellipsis,
    // instead of running into what lies beside or below it.
    bool elide = false;
    Qt::TextElideMode elideMode = Qt::ElideRight;
    // Nothing of the text is ever cut: a wrapping text keeps its size and the box grows
    // to the lines it needs; a line too wide for the box is drawn smaller, down to
    // kReportLegiblePointSize, and then wraps. A grown box moves the band's controls
    // below it down, as a stretching one does.
    bool grow = false;
    // Parts of a band side by side that grow apart: a stretching or growing box moves
    // down the controls below it of its own part, and those of no part (0), but not
    // those of another part. Of no part itself, it moves every control below it.
    int part = 0;
    // The family always follows the report's base font; a size of 0 takes the base size.
    ReportFont font{QString(), 0};

    // Shapes.
    ReportFrame frame;
    QColor penColor = Qt::black;
    int penWidth = 1;

    void setWordWrap(bool on) { wordWrap = on; }
    // A memo's text is its lines; a label's its caption.
    QString text() const;

private:
    ReportControlKind kind_;
    QString name_;
};

// A title band prints once, at the top of the first page; a page header on every page.
enum class ReportBandKind { Title, PageHeader, Detail, Summary, PageFooter };

class ReportBand {
public:
    ReportBand(ReportBandKind kind, const QString &name, double height) : height(height), kind_(kind), name_(name) {}

    ReportBandKind kind() const { return kind_; }
    QString name() const { return name_; }
    double height;
    bool enabled = true;

    ReportControl &add(ReportControlKind kind, const QString &name);
    const std::vector<std::unique_ptr<ReportControl>> &controls() const { return controls_; }

private:
    ReportBandKind kind_;
    QString name_;
    std::vector<std::unique_ptr<ReportControl>> controls_;
};

// The rows a detail band prints, one band per row, in order.
class ReportRows {
public:
    explicit ReportRows(const QStringList &columns = {}) : columns_(columns) {}

    QStringList columns() const { return columns_; }
    int count() const { return int(rows_.size()); }
    void clear() { rows_.clear(); }
    // A new empty row; its texts are set with set().
    int append();
    // A text longer than the column's width is cut to it.
    void set(int row, const QString &column, const QString &text);
    void setWidth(const QString &column, int width);
    QString value(int row, const QString &column) const;

private:
    QStringList columns_;
    QList<int> widths_;
    QList<QStringList> rows_;
};

class Report {
public:
    explicit Report(const QString &name) : name_(name) {}

    QString name() const { return name_; }
    // Becomes the print job's name.
    QString title;
    ReportFont baseFont;
    double leftMarginMm = 20;
    double rightMarginMm = 20;
    double topMarginMm = 10;
    double bottomMarginMm = 10;
    int copies = 1;
    bool landscape = false;
    // Detail bands fill the first column down, then the next; the title, header, footer
    // and summary bands span the page.
    int columns = 1;
    double columnGapMm = 0;
    // 0: the column's width between the margins.
    double bandWidth = 0;
    ReportRows rows;

    ReportBand &addBand(ReportBandKind kind, const QString &name, double height);
    ReportBand *band(ReportBandKind kind) const;
    const std::vector<std::unique_ptr<ReportBand>> &bands() const { return bands_; }

    // nullptr when no band holds a control of that name.
    ReportControl *control(const QString &name) const;
    QList<ReportControl *> controls() const;

private:
    QString name_;
    std::vector<std::unique_ptr<ReportBand>> bands_;
};
