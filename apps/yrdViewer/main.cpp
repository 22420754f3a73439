#include "core/app/ProgramFolder.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/QtTranslations.h"
#include "core/app/UserMessages.h"
#include "core/forms/MessageBoxSink.h"
#include "core/forms/ProgramStyle.h"
#include "core/forms/TfrmLog.h"
#include "core/forms/TfrmProgress.h"
#include "core/forms/TfrmZem.h"
#include "singleviewer/forms/YrdViewerForm.h"
#include "platform/WriteSignals.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Before anything is written: a file-size limit or a broken lease never ends a save.
    keepWriteSignalsFromEndingProgram();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("YRD Viewer"));
    installQtTranslations(app);
    installProgramStyle();
    MessageBoxSink messageBoxes;
    setUserMessages(&messageBoxes);

    // The four forms, created once in this order; only the description form is shown.
    YrdViewerForm edit;
    TfrmZem zem(&edit);
    TfrmLog log(&edit);
    TfrmProgress progress(&edit);
    frmZem = &zem;
    frmLog = &log;
    frmProgress = &progress;
    setProgressSink(&progress);
    setMessageLog(&log);

    if (!edit.ViewerFormCreate(findProgramFolder(QCoreApplication::applicationDirPath())))
        return 1;
    if (!edit.takeArguments(app.arguments().mid(1)))
        return 0;
    edit.show();
    const int result = edit.startFailed() ? 1 : app.exec();
    setProgressSink(nullptr);
    setMessageLog(nullptr);
    setUserMessages(nullptr);
    return result;
}
