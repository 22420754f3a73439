/*
 * Implements a horizontal header that reads titles from the model's header data and draws those
 * written as group|section on two rows. The section's own title goes in the lower half, while the
 * group title spans, in the upper half, every adjacent section sharing the same group prefix.
 * Titles without a bar fill the full height, and section widths are measured on the part after the
 * bar.
 */
#include "datamanager/forms/TwoLevelHeader.h"

#include <QPainter>
#include <QStyleOptionHeader>

TwoLevelHeader::TwoLevelHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
}

QString TwoLevelHeader::title(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
}

QSize TwoLevelHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // The height is always two text lines plus 8 pixels, even when no title has a bar.
    size.setHeight(2 * fontMetrics().height() + 8);
    // A section of a group needs room for its own title only; the group's title runs
    // across all its sections.
    const QString text = title(logicalIndex);
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    if (bar >= 0)
        size.setWidth(size.width() - fontMetrics().horizontalAdvance(text) + fontMetrics().horizontalAdvance(text.mid(bar + 1)));
    return size;
}

void TwoLevelHeader::paintSection(QPainter *painter, const QRect &rect, int section) const
{
    const QString text = title(section);
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = section;
    option.textAlignment = Qt::AlignCenter;
    if (bar < 0) {
        option.rect = rect;
        option.text = text;
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        return;
    }
    const QString group = text.left(bar);
    const int half = rect.height() / 2;
    option.rect = QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    option.text = text.mid(bar + 1);
    style()->drawControl(QStyle::CE_Header, &option, painter, this);

    // The group's title is drawn over the whole run of its sections, each section
    // painting the part above itself.
    int first = visualIndex(section);
    int last = first;
    const auto sameGroup = [&](int visual) {
        // The bar is part of the prefix, so group "A" does not match a section titled "AB|x".
        return title(logicalIndex(visual)).startsWith(group + QLatin1Char('|'));
    };
    while (first > 0 && sameGroup(first - 1))
        --first;
    while (last + 1 < count() && sameGroup(last + 1))
        ++last;
    // Viewport positions of the first and last sections of the run give the span of the group
    // title.
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    painter->save();
    // Each section draws the whole group box but keeps only the part above itself, so the pieces
    // line up into one title.
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half));
    option.rect = QRect(left, rect.top(), right - left, half);
    option.text = group;
    // The style draws the group box as a single section, without the start, middle or end joins.
    option.position = QStyleOptionHeader::OnlyOneSection;
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}
