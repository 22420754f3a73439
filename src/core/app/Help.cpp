/*
 * Opens the help page of a context number from the program folder's "help" folder and reports the
 * page's native path as missing when it cannot be shown.
 */
#include "core/app/Help.h"

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "platform/HelpViewer.h"

#include <QDir>

void ShowHelpContext(int context, QWidget *parent)
{
    const QString folder = QDir(appState().ExeDir).filePath(QStringLiteral("help"));
    if (!showHelpPage(folder, context, parent))
        showMessage(QStringLiteral("Липсва файл ") + QDir::toNativeSeparators(helpPagePath(folder, context)));
}
