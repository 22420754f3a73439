#include "core/forms/FittedLineText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>

namespace {

constexpr char kFitName[] = "LineTextFit";
// QLineEdit keeps this many pixels free on each side of its text, inside the text margins.
constexpr int kLineEditHorizontalMargin = 2;

QStyleOptionFrame frameOption(const QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return option;
}

// Where the edit lays its text out.
QRect textRect(const QLineEdit *edit, const QStyleOptionFrame &option)
{
    QRect rect = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    rect = rect.marginsRemoved(edit->textMargins());
    return rect.adjusted(kLineEditHorizontalMargin, 0, -kLineEditHorizontalMargin, 0);
}

// The edit scrolls once the text and the caret's pixel outgrow its room.
int widthOf(const QFontMetricsF &metrics, const QString &text)
{
    return int(std::ceil(metrics.horizontalAdvance(text))) + 1;
}

// A font by a small number, so that measurements are keyed without its long key text.
int fontNumber(const QString &fontKey)
{
    static auto *numbers = new QHash<QString, int>; // never destroyed, as the measurements
    if (const auto it = numbers->constFind(fontKey); it != numbers->cend())
        return *it;
    const int number = int(numbers->size());
    numbers->insert(fontKey, number);
    return number;
}

// What was measured: a text at a font and, for a fitted size, in a room.
struct MeasureKey {
    int font;
    int room;
    QString text;

    bool operator==(const MeasureKey &) const = default;
};

size_t qHash(const MeasureKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.room, key.text);
}

// What measuring found, shared by all fitted edits: paging shows the same codes, names
// and numbers again and again, and measuring a text shapes it. Emptied when it grows large.
template <typename T>
class Measured {
public:
    template <typename Measure>
    T get(int font, int room, const QString &text, Measure measure)
    {
        MeasureKey key{font, room, text};
        if (const auto it = found_.constFind(key); it != found_.cend())
            return *it;
        if (found_.size() >= kMost)
            found_.clear();
        const T value = measure();
        found_.insert(std::move(key), value);
        return value;
    }

private:
    static constexpr qsizetype kMost = 20000;
    QHash<MeasureKey, T> found_;
};

Measured<int> &measuredWidths()
{
    static auto *widths = new Measured<int>; // never destroyed: an edit may outlive the statics
    return *widths;
}

Measured<double> &fittedSizes()
{
    static auto *sizes = new Measured<double>;
    return *sizes;
}

class LineTextFit : public QObject {
public:
    explicit LineTextFit(QLineEdit *edit)
        : QObject(edit), edit_(edit), base_(edit->font()), baseFont_(fontNumber(base_.key())), baseMetrics_(base_),
          baseToolTip_(edit->toolTip())
    {
        setObjectName(QLatin1String(kFitName));
        edit->installEventFilter(this);
        bind();
        refit();
    }

    // Once: bound again after something took the edit's change handlers away.
    void bind() { connect(edit_, &QLineEdit::textChanged, this, &LineTextFit::textChanged, Qt::UniqueConnection); }
    bool elided() const { return elided_; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
            // A font the form sets is the one the text fits from.
            if (!applying_) {
                base_ = edit_->font();
                baseFont_ = fontNumber(base_.key());
                baseMetrics_ = QFontMetricsF(base_);
                room_ = -1;
                fitted_ = false;
                refit();
            }
            break;
        case QEvent::ToolTipChange:
            if (!applying_)
                baseToolTip_ = edit_->toolTip();
            break;
        case QEvent::Resize:
        case QEvent::StyleChange:
            room_ = -1;
            fitted_ = false;
            refit();
            break;
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
            // The user at work in the field sees its whole text, to select or edit it.
            showWhole(true);
            break;
        case QEvent::FocusOut:
            showWhole(false);
            refit();
            break;
        case QEvent::Paint:
            if (elided_ && !(showWhole_ && edit_->hasFocus())) {
                paintElided();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A text the program sets (a record shown, a value normalised) is fitted at once,
    // also in the field that has the focus; only typing waits for the focus to leave.
    void textChanged()
    {
        if (edit_->hasFocus() && edit_->isModified()) {
            showWhole(true);
            return;
        }
        showWhole(false);
        refit();
    }

    void showWhole(bool whole)
    {
        if (showWhole_ == whole)
            return;
        showWhole_ = whole;
        if (elided_)
            edit_->update();
    }

    // The width the edit lays its text out in, kept until its size, style or font changes.
    int room()
    {
        if (room_ < 0)
            room_ = textRect(edit_, frameOption(edit_)).width();
        return room_;
    }

    // The largest size, in half points below the edit's own, that holds the text; 0 when
    // even the smallest does not.
    double fittingSize(const QString &text, int baseWidth)
    {
        const double base = base_.pointSizeF();
        const double floor = qMin(base, kMinimumFittedPointSize);
        // Widths grow about in step with the size: start where the text should just fit.
        double size = qMax(floor, qMin(base - 0.5, std::floor(base * room() / baseWidth * 2) / 2));
        QFont font = base_;
        const auto holds = [&](double points) {
            font.setPointSizeF(points);
            return widthOf(QFontMetricsF(font), text) <= room();
        };
        while (size >= floor && !holds(size))
            size -= 0.5;
        if (size < floor)
            return 0;
        while (size + 0.5 < base && holds(size + 0.5))
            size += 0.5;
        return size;
    }

    void refit()
    {
        const QString text = edit_->text();
        // Paging shows the same texts in most fields again, and most fields empty.
        if (fitted_ && text == fittedText_)
            return;
        fittedText_ = text;
        fitted_ = true;
        QFont font = base_;
        const int baseWidth =
            text.isEmpty() ? 0 : measuredWidths().get(baseFont_, -1, text, [&] { return widthOf(baseMetrics_, text); });
        bool whole = baseWidth <= room();
        if (!whole && base_.pointSizeF() > 0) {
            const double size =
                fittedSizes().get(baseFont_, room(), text, [&] { return fittingSize(text, baseWidth); });
            whole = size > 0;
            font.setPointSizeF(whole ? size : qMin(base_.pointSizeF(), kMinimumFittedPointSize));
        }
        applying_ = true;
        if (edit_->font() != font)
            edit_->setFont(font);
        const QString tip = whole ? baseToolTip_ : text;
        if (edit_->toolTip() != tip)
            edit_->setToolTip(tip);
        applying_ = false;
        if (elided_ != !whole) {
            elided_ = !whole;
            edit_->update();
        }
    }

    void paintElided()
    {
        QPainter painter(edit_);
        const QStyleOptionFrame option = frameOption(edit_);
        edit_->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, edit_);
        const QRect rect = textRect(edit_, option);
        const QPalette::ColorGroup group = edit_->isEnabled() ? QPalette::Active : QPalette::Disabled;
        painter.setPen(edit_->palette().color(group, QPalette::Text));
        painter.setFont(edit_->font());
        const QString shown = edit_->fontMetrics().elidedText(edit_->text(), Qt::ElideRight, rect.width());
        painter.drawText(rect, int(edit_->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, shown);
    }

    QLineEdit *edit_;
    QFont base_;
    int baseFont_;
    QFontMetricsF baseMetrics_;
    QString baseToolTip_;
    int room_ = -1;
    QString fittedText_;
    bool fitted_ = false;
    bool applying_ = false;
    bool elided_ = false;
    bool showWhole_ = false;
};

} // namespace

void fitLineEditText(QLineEdit *edit)
{
    if (!edit)
        return;
    // Only a LineTextFit carries that name.
    if (QObject *fit = edit->findChild<QObject *>(QLatin1String(kFitName), Qt::FindDirectChildrenOnly))
        static_cast<LineTextFit *>(fit)->bind();
    else
        new LineTextFit(edit);
}

bool lineEditTextElided(const QLineEdit *edit)
{
    // Only a LineTextFit carries that name.
    const QObject *fit = edit ? edit->findChild<QObject *>(QLatin1String(kFitName), Qt::FindDirectChildrenOnly) : nullptr;
    return fit && static_cast<const LineTextFit *>(fit)->elided();
}
