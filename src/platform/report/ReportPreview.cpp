/*
 * Shows a prepared report in a modal print preview dialog and answers each of the dialog's page
 * requests by printing the report onto the printer it hands over. previewPreparedReport builds the
 * dialog, connects paintRequested to paintPreviewRequest, sizes and places the dialog, then blocks
 * in exec. paintPreviewRequest passes a failed print's reason to fileNotWritten, and a completed
 * print to a PDF file to fileWritten.
 */
#include "platform/report/ReportPreview.h"

#include "platform/ScreenPlacement.h"
#include "platform/report/PreparedReport.h"

#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>

void paintPreviewRequest(const PreparedReport &report, QPrinter &target,
                         const std::function<void(const QString &)> &fileNotWritten,
                         const PreviewFileWritten &fileWritten)
{
    // The preview draws with an engine of its own; the printer's PDF engine writes the file.
    const bool toFile = !target.outputFileName().isEmpty() && target.paintEngine()->type() == QPaintEngine::Pdf;
    const QString file = target.outputFileName();
    QString error;
    // A failure is passed on only when it comes with a reason, so a failure without one stays
    // silent. fileWritten is called only when the target's own PDF engine wrote a named file,
    // never for drawing into the preview.
    if (!report.print(target, false, &error)) {
        if (!error.isEmpty() && fileNotWritten)
            fileNotWritten(error);
    } else if (toFile && fileWritten) {
        fileWritten(file, report.pageCount());
    }
}

void previewPreparedReport(const PreparedReport &report, QPrinter &printer, QWidget *parent,
                           const QString &caption, const std::function<void(const QString &)> &fileNotWritten,
                           const PreviewFileWritten &fileWritten)
{
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(caption);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The lambda captures the report and callbacks by reference; they stay valid because exec does
    // not return until the dialog has closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter *target) { paintPreviewRequest(report, *target, fileNotWritten, fileWritten); });
    placePreviewWindow(dialog);
    dialog.exec();
}

void placePreviewWindow(QPrintPreviewDialog &dialog)
{
    resizeWithinScreen(&dialog, QSize(900, 1000));
    centreOnOwnerAtEveryShowing(&dialog);
}
