#pragma once

// A data grid driven from the keyboard as the user drives it, and its rows as shown.
// Header only: the tests that use it link Qt Widgets and GoogleTest.

#include <QCoreApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

// Where the user's keys go in the grid: the cell editor open in it, or the grid itself.
inline QWidget *keyTarget(QTableView *grid)
{
    for (QLineEdit *editor : grid->findChildren<QLineEdit *>()) {
        if (editor->isVisible())
            return editor;
    }
    return grid;
}

// Every row of the grid, its cells joined by ";".
inline QStringList gridRows(const QTableView *grid)
{
    QStringList rows;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            cells << grid->model()->index(row, column).data().toString();
        rows << cells.join(u';');
    }
    return rows;
}

// Types the text into the grid's cell as the user does: F2, the text (or Delete, for none),
// Enter.
inline void typeIntoCell(QTableView *grid, int row, int column, const QString &text)
{
    const QModelIndex cell = grid->model()->index(row, column);
    grid->setCurrentIndex(cell);
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit *editor = nullptr;
    for (QLineEdit *edit : grid->findChildren<QLineEdit *>()) {
        if (edit->isVisible())
            editor = edit;
    }
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the grid takes the value after the key
    ASSERT_EQ(cell.data().toString(), text);
}
