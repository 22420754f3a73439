#pragma once

#include <QString>

class PreparedReport;
class QPrinter;
class QWidget;

// The preview window of prepared pages: page by page or side by side, zoom, page set-up
// and printing from the window. Modal; kept above the other windows.
void previewPreparedReport(const PreparedReport &report, QPrinter &printer, QWidget *parent,
                           const QString &caption);
