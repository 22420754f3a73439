#pragma once

#include <QString>

#include <functional>

class PreparedReport;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

// The preview window of prepared pages: page by page or side by side, zoom, page set-up
// and printing from the window. Modal; kept above the other windows. A print to a file
// that could not be written is handed to fileNotWritten with the reason, one that was to
// fileWritten with the file and the pages written.
using PreviewFileWritten = std::function<void(const QString &file, int pages)>;
void previewPreparedReport(const PreparedReport &report, QPrinter &printer, QWidget *parent,
                           const QString &caption,
                           const std::function<void(const QString &)> &fileNotWritten = {},
                           const PreviewFileWritten &fileWritten = {});

// What the preview does when it asks for the pages: draws them into the preview, or
// prints them.
void paintPreviewRequest(const PreparedReport &report, QPrinter &target,
                         const std::function<void(const QString &)> &fileNotWritten,
                         const PreviewFileWritten &fileWritten = {});

// The size and place of every preview window: a page's height where the screen has
// room for it, within the screen's free area, centred on its owner at each showing.
void placePreviewWindow(QPrintPreviewDialog &dialog);
