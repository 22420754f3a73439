#pragma once

#include <QList>
#include <QString>

#include <functional>

class QTableView;
class QWidget;
class QToolButton;

// The buttons of a table navigator under a grid: first, prior, next, last, new (a row
// appended at the end, its first cell in edit), delete (after a question), edit, post,
// cancel and refresh, each with its hint. The delete question is captioned with the
// grid's window title. Only the listed buttons are made, in the
// fixed order, as tool buttons of the parent named "nbFirst", "nbPrior" ….
enum class NavigatorButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

QList<QToolButton *> makeGridNavigator(QWidget *parent, QTableView *grid, const QList<NavigatorButton> &buttons,
                                       const std::function<void()> &refresh);

// A new row put into the grid's model at the row given, its first cell open in an editor.
void insertGridRow(QTableView *grid, int row);
// The grid's current row deleted from its model once the user says so, in a question
// captioned with the grid's window title.
void deleteCurrentGridRow(QTableView *grid);
