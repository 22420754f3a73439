#pragma once

#include <QString>

class QWidget;

// Stand-in for the compiled HTML help: one page per context number,
// "<help folder>/<context>.html", shown in one help window that stays open beside the
// forms, as the system's help viewer did.
QString helpPagePath(const QString &helpFolder, int context);

// Shows the page of the context; answers false, showing nothing, when it is missing.
bool showHelpPage(const QString &helpFolder, int context, QWidget *parent);

// The help window, once it has been shown; for tests.
QWidget *helpWindow();
