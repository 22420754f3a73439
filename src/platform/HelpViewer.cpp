/*
 * Shows HTML help pages, one file per context number in a help folder, in a single dialog built on
 * first use and reused afterwards. showHelpPage builds the page path and answers false before any
 * window exists when the file is missing; otherwise it gets the dialog from ensureWindow, points
 * its browser at the page and brings the dialog forward. The dialog deletes itself when closed,
 * the guarded pointer then reads null, and the next call builds a fresh dialog.
 */
#include "platform/HelpViewer.h"

#include "platform/ScreenPlacement.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// QPointer clears itself when the dialog is deleted on close, so ensureWindow rebuilds it and
// helpWindow answers null until it is shown again.
QPointer<QDialog> window;

QDialog *ensureWindow(QWidget *parent)
{
    if (!window) {
        // Owned by the parent's top-level window rather than by the widget itself.
        window = new QDialog(parent ? parent->window() : nullptr);
        window->setObjectName(QStringLiteral("frmHelp"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("Помощ"));
        auto *browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("HelpBrowser"));
        browser->setOpenLinks(true);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        // Sized once at creation, to fit the screen; the filter installed next recentres it over
        // its owner at each showing.
        resizeWithinScreen(window, QSize(640, 520));
        centreOnOwnerAtEveryShowing(window);
    }
    return window;
}

} // namespace

QString helpPagePath(const QString &helpFolder, int context)
{
    // For example, folder "help" and context 12 give "help/12.html".
    return QDir(helpFolder).filePath(QString::number(context) + QStringLiteral(".html"));
}

bool showHelpPage(const QString &helpFolder, int context, QWidget *parent)
{
    const QString page = helpPagePath(helpFolder, context);
    if (!QFileInfo(page).isFile())
        return false;
    QDialog *help = ensureWindow(parent);
    // The browser is found by the object name given to it in ensureWindow.
    help->findChild<QTextBrowser *>(QStringLiteral("HelpBrowser"))->setSource(QUrl::fromLocalFile(page));
    help->show();
    help->raise();
    return true;
}

QWidget *helpWindow()
{
    return window;
}
