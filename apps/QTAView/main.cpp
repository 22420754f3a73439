#include "ProgramForms.h"

#include "core/app/ProgramFolder.h"
#include "core/app/QtTranslations.h"
#include "core/app/UserMessages.h"
#include "core/forms/MessageBoxSink.h"
#include "core/forms/ProgramStyle.h"
#include "core/forms/TfrmMain.h"
#include "platform/WriteSignals.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Before anything is written: a file-size limit or a broken lease never ends a save.
    keepWriteSignalsFromEndingProgram();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QTA View"));
    installQtTranslations(app);
    installProgramStyle();
    MessageBoxSink messageBoxes;
    setUserMessages(&messageBoxes);

    ProgramForms forms(findProgramFolder(QCoreApplication::applicationDirPath()), app.arguments().mid(1));
    if (!forms.create())
        return 1;
    forms.mainWindow()->show();
    const int result = app.exec();
    // Nothing said while the forms go is shown any more.
    setUserMessages(nullptr);
    return result;
}
