#include "editor/forms/EditStatusBar.h"

#include "core/forms/ProgramStyle.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionFrame>

EditStatusBar::EditStatusBar(QList<int> widths, QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    setFixedHeight(19);
    // The bar paints all of itself: the form need not paint what lies beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int width : widths)
        panels_.append(Panel{width, false, QString()});
}

QString EditStatusBar::panelText(int panel) const
{
    return panel >= 0 && panel < panels_.size() ? panels_[panel].text : QString();
}

void EditStatusBar::setPanelText(int panel, const QString &text)
{
    if (panel < 0 || panel >= panels_.size() || panels_[panel].text == text)
        return;
    panels_[panel].text = text;
    update(panelRect(panel));
}

QRect EditStatusBar::panelRect(int panel) const
{
    int total = 0;
    for (const Panel &each : panels_)
        total += each.width;
    const int excess = total - width();
    const auto widthOf = [&](int i) {
        if (i == yielding_ && excess > 0)
            return qMax(0, panels_[i].width - excess);
        return panels_[i].width;
    };
    int left = 0;
    for (int i = 0; i < panel && i < panels_.size(); ++i)
        left += widthOf(i);
    if (panel < 0 || panel >= panels_.size())
        return QRect(left, 0, 0, height());
    // The last panel takes what is left of the bar, wider or narrower than its width.
    const int width = panel == panels_.size() - 1 ? qMax(0, this->width() - left) : widthOf(panel);
    return QRect(left, 0, width, height());
}

void EditStatusBar::setOwnerDrawn(int panel, bool ownerDrawn)
{
    if (panel >= 0 && panel < panels_.size())
        panels_[panel].ownerDrawn = ownerDrawn;
}

void EditStatusBar::paintEvent(QPaintEvent *event)
{
    // Paging changes one or two panels; the others' texts need not be laid out again.
    // Two panels apart make a region whose bounding rectangle holds all the panels.
    const QRegion &dirty = event->region();
    QPainter painter(this);
    for (const QRect &rect : dirty)
        painter.fillRect(rect, palette().window());
    for (int i = 0; i < panels_.size(); ++i) {
        const QRect area = panelRect(i).adjusted(0, 1, -2, 0);
        if (!dirty.intersects(area))
            continue;
        if (panels_[i].ownerDrawn && draw_) {
            painter.save();
            draw_(painter, i, area);
            painter.restore();
            continue;
        }
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = area;
        frame.lineWidth = 1;
        frame.state |= QStyle::State_Sunken;
        // Over the bar's own colour: the style strokes the bevel with a path, on every paint.
        const auto *programStyle = dynamic_cast<const ProgramStyle *>(style());
        if (!programStyle
            || !programStyle->paintCachedFrame(QStyle::PE_Frame, frame, painter, this, palette().window()))
            style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, panels_[i].text);
    }
}
