#include "core/land/LandCodePass.h"

#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/record/CompartmentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void reportOtdelFileInUse(const QString &path)
{
    showMessage(QStringLiteral("Неможе да бъде отворен файл %1. Вероятно файла е отворен от друг потребител!")
                    .arg(QDir::toNativeSeparators(path)));
}

bool passOverZemRecords(const QString &folder, quint16 lastOtdel, bool rewrite,
                        const std::function<bool(quint16 otdel, TPodotdelRec &record)> &visit)
{
    ProgressSink &progress = progressSink();
    for (int n = 0; n <= lastOtdel; ++n) {
        const QString path = OtdelFilePath(folder, n);
        if (!QFileInfo(path).isFile())
            continue;
        OtdelFileContents contents;
        QList<TPodotdelRec> &records = contents.records;
        // Opened for writing as well when it is to be rewritten, so that a file another
        // program holds is said before anything changes.
        OtdelReadFailure failure = OtdelReadFailure::None;
        if (!readOtdelFile(path, contents, nullptr, rewrite ? OtdelFileOpen::ReadWrite : OtdelFileOpen::ReadOnly,
                           &failure)) {
            const QString skipped = skippedOtdelFileText(path, failure);
            if (skipped.isEmpty())
                reportOtdelFileInUse(path);
            else
                showMessage(skipped);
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
                return false;
            }
        }
        progress.setProgress(n);
        progress.processEvents();
    }
    return true;
}
