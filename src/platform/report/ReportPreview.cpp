#include "platform/report/ReportPreview.h"

#include "platform/report/PreparedReport.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

void paintPreviewRequest(const PreparedReport &report, QPrinter &target,
                         const std::function<void(const QString &)> &fileNotWritten)
{
    QString error;
    if (!report.print(target, false, &error) && !error.isEmpty() && fileNotWritten)
        fileNotWritten(error);
}

void previewPreparedReport(const PreparedReport &report, QPrinter &printer, QWidget *parent,
                           const QString &caption, const std::function<void(const QString &)> &fileNotWritten)
{
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(caption);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter *target) { paintPreviewRequest(report, *target, fileNotWritten); });
    dialog.resize(900, 1000);
    dialog.exec();
}
