/*
 * Turns a table of ControlRow entries into Qt widgets: makeControl creates one widget per kind,
 * and buildControls names, parents and places each one at fixed coordinates. A row's parent is
 * looked up by name among controls already built, so a container must come before the rows inside
 * it; a parent name that is not found falls back to the page. Pages then find their controls by
 * the same names.
 */
#include "datamanager/forms/ControlTable.h"

#include "core/forms/CutCellTips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

namespace {

QWidget *makeControl(const ControlRow &row, QWidget *parent)
{
    // A null caption counts as empty, so rows may leave it out.
    const QString caption = QString::fromUtf8(row.caption ? row.caption : "");
    switch (row.kind) {
    case ControlKind::Label: return new QLabel(caption, parent);
    case ControlKind::Link: {
        // A link is a label holding one anchor; the caption is HTML-escaped so its text adds no
        // markup, and pages react to it through linkActivated.
        auto *link = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(caption.toHtmlEscaped()), parent);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        return link;
    }
    case ControlKind::Check: return new QCheckBox(caption, parent);
    case ControlKind::Radio: return new QRadioButton(caption, parent);
    case ControlKind::Edit: return new QLineEdit(caption, parent);
    case ControlKind::ReadOnlyEdit: {
        auto *edit = new QLineEdit(caption, parent);
        edit->setReadOnly(true);
        return edit;
    }
    case ControlKind::Button: return new QPushButton(caption, parent);
    // Combo, spin, image and navigator rows ignore their caption; combos are filled by their pages
    // after building.
    case ControlKind::Combo: return new QComboBox(parent);
    case ControlKind::Spin: return new QSpinBox(parent);
    case ControlKind::Grid: {
        auto *grid = new QTableView(parent);
        // Grid cells whose text is cut off show their full text in a tooltip.
        showCutCellsInTooltips(grid);
        return grid;
    }
    case ControlKind::Navigator: return new QToolBar(parent);
    case ControlKind::Image: return new QLabel(parent);
    case ControlKind::Group: return new QGroupBox(caption, parent);
    case ControlKind::Progress: {
        auto *bar = new QProgressBar(parent);
        // Progress bars start at 0 on a 0 to 100 scale.
        bar->setRange(0, 100);
        bar->setValue(0);
        return bar;
    }
    case ControlKind::StatusBar: {
        auto *bar = new QStatusBar(parent);
        bar->setSizeGripEnabled(false);
        return bar;
    }
    case ControlKind::Memo: return new QPlainTextEdit(parent);
    }
    return nullptr;
}

} // namespace

void buildControls(QWidget *page, std::span<const ControlRow> rows)
{
    for (const ControlRow &row : rows) {
        QWidget *parent = page;
        // A null or empty parent name means the control sits directly on the page.
        if (row.parent && *row.parent)
            parent = pageControl(page, row.parent);
        QWidget *control = makeControl(row, parent ? parent : page);
        control->setObjectName(QString::fromUtf8(row.name));
        control->setGeometry(row.x, row.y, row.width, row.height);
    }
}
