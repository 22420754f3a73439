#include "core/forms/CutCellTips.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyleOptionViewItem>
#include <QToolTip>

namespace {

QString cellText(const QModelIndex &index)
{
    return index.data(Qt::DisplayRole).toString();
}

bool cut(const QAbstractItemView *view, const QModelIndex &index)
{
    if (!index.isValid() || cellText(index).isEmpty())
        return false;
    const QRect place = view->visualRect(index);
    if (place.isEmpty())
        return false;
    // The width the view's delegate asks for the text, margins included, against the
    // width the cell has: what the delegate cannot fit, it elides.
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.font = view->font();
    option.fontMetrics = view->fontMetrics();
    option.rect = place;
    option.decorationSize = view->iconSize();
    return view->itemDelegateForIndex(index)->sizeHint(option, index).width() > place.width();
}

class CutCellTips : public QObject {
public:
    CutCellTips(QAbstractItemView *view) : QObject(view), view_(view) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip || watched != view_->viewport())
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = view_->indexAt(help->pos());
        if (!index.isValid() || index.data(Qt::ToolTipRole).isValid())
            return false;
        if (!cut(view_, index))
            return false;
        QToolTip::showText(help->globalPos(), cellText(index), view_->viewport(), view_->visualRect(index));
        return true;
    }

private:
    QAbstractItemView *view_;
};

} // namespace

void showCutCellsInTooltips(QAbstractItemView *view)
{
    view->viewport()->installEventFilter(new CutCellTips(view));
}

bool cellTextCut(const QAbstractItemView *view, int row, int column)
{
    return view->model() && cut(view, view->model()->index(row, column, view->rootIndex()));
}
