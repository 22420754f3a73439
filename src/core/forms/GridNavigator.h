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
