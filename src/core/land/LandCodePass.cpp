#include "core/land/LandCodePass.h"

#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "core/batch/RefusedFiles.h"
#include "core/record/CompartmentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool passOverZemRecords(const QString &folder, quint16 lastOtdel, bool rewrite,
                        const std::function<bool(quint16 otdel, TPodotdelRec &record)> &visit)
{
    ProgressSink &progress = progressSink();
    const QString caption = QStringLiteral("Землища") + projectCaptionSuffix();
    RefusedFiles refused(caption, QStringLiteral("Неможе да бъде отворен файл %1. Вероятно файла е отворен от друг потребител!"));
    const auto finish = [&](bool completed) {
        refused.report(caption, QStringLiteral("%1 файла с данни не са променени."));
        return completed;
    };
    for (int n = 0; n <= lastOtdel; ++n) {
        const QString path = OtdelFilePath(folder, n);
        // Anything under the name is looked at, so that a FIFO or a link loop is named, not
        // passed over without a word; a missing file reads as no records.
        if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
            continue;
        OtdelFileContents contents;
        QList<TPodotdelRec> &records = contents.records;
        // Opened for writing as well when it is to be rewritten, so that a file that
        // cannot take the change is said, with its reason, before anything changes.
        OtdelReadFailure failure = OtdelReadFailure::None;
        QString reason;
        if (!readOtdelFile(path, contents, &reason, rewrite ? OtdelFileOpen::ReadWrite : OtdelFileOpen::ReadOnly,
                           &failure)) {
            const QString skipped = skippedOtdelFileText(path, failure);
            if (!skipped.isEmpty())
                refused.leaveAlone(skipped);
            else if (!refused.refuse(path, reason))
                return finish(false);
            continue;
        }
        // The old program counted the records in 16 bits.
        const int count = records.size() & 0xFFFF;
        if (count > 0) {
            progress.setProgressText(QStringLiteral("отдел ") + QString::number(n));
            bool changed = false;
            for (int i = 0; i < count; ++i) {
                changed = visit(quint16(n), records[i]) || changed;
                progress.processEvents();
            }
            QString error;
            if (rewrite && changed && !writeOtdelFile(path, contents, &error)) {
                showMessage(QStringLiteral("Операцията е прекъсната при отдел %1: %2.\n\n"
                                           "Файловете на предходните отдели са записани, на следващите не са променени.")
                                .arg(n)
                                .arg(error));
                return finish(false);
            }
        }
        progress.setProgress(n);
        progress.processEvents();
    }
    return finish(true);
}
