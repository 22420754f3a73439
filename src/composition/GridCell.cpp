#include "composition/GridCell.h"

#include "core/forms/ControlTag.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr char kMaxLength[] = "MaxLength";

} // namespace

void prepareGridCell(QLineEdit *cell, const QString &name, int tag, int maxLength)
{
    cell->setObjectName(name);
    setControlTag(cell, tag);
    if (maxLength > 0)
        cell->setProperty(kMaxLength, maxLength);
    cell->setFocusPolicy(Qt::ClickFocus);
}

bool typingLimitReached(const QLineEdit *cell, const QKeyEvent *key)
{
    const QVariant limit = cell->property(kMaxLength);
    if (!limit.isValid() || key->text().size() != 1 || !key->text().at(0).isPrint())
        return false;
    return cell->text().size() - cell->selectedText().size() >= limit.toInt();
}

void setCellColors(QWidget *cell, const QColor &background, const QColor *text)
{
    QPalette palette = cell->palette();
    palette.setColor(QPalette::Base, background);
    if (text)
        palette.setColor(QPalette::Text, *text);
    cell->setPalette(palette);
}

void setCellTextColor(QWidget *cell, const QColor &text)
{
    QPalette palette = cell->palette();
    palette.setColor(QPalette::Text, text);
    cell->setPalette(palette);
}
