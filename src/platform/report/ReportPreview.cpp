#include "platform/report/ReportPreview.h"

#include "platform/report/PreparedReport.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

void previewPreparedReport(const PreparedReport &report, QPrinter &printer, QWidget *parent,
                           const QString &caption)
{
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(caption);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report](QPrinter *target) { report.print(*target, false); });
    dialog.resize(900, 1000);
    dialog.exec();
}
