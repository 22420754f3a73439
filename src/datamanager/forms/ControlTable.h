#pragma once

#include <QWidget>

#include <span>

// The controls of a data-manager page as a table: kind, name, caption, the name of the
// parent control (empty: the page itself), position and size.
enum class ControlKind { Label, Link, Check, Radio, Edit, ReadOnlyEdit, Button, Combo, Spin, Grid, Navigator,
                         Image, Group, Progress, StatusBar, Memo };

struct ControlRow {
    ControlKind kind;
    const char *name;
    const char *caption;
    const char *parent;
    int x, y, width, height;
};

// Builds the rows on the page, in their order; answers nothing: the controls are found
// by name.
void buildControls(QWidget *page, std::span<const ControlRow> rows);

template <class T = QWidget>
T *pageControl(const QWidget *page, const char *name)
{
    return page->findChild<T *>(QString::fromUtf8(name));
}
