/*
 * Helpers for the data manager's file choices. One adds an open-folder action to a line edit, one
 * shows a folder dialog that starts at the home folder when no folder is given, and one shows a
 * save dialog that writes a CSV template.
 */
#include "datamanager/forms/FileChoosers.h"

#include "core/app/UserMessages.h"
#include "core/forms/SaveAsDialog.h"
#include "datamanager/CsvTemplates.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QStyle>

void addChooserButton(QLineEdit *edit, QObject *receiver, const std::function<void()> &choose)
{
    const QIcon open = edit->style()->standardIcon(QStyle::SP_DirOpenIcon);
    // The receiver is the connection's context object, so the action stops calling choose once the
    // receiver is destroyed.
    QObject::connect(edit->addAction(open, QLineEdit::TrailingPosition), &QAction::triggered, receiver, choose);
}

QString BrowseForFolder(QWidget *parent, const QString &title, const QString &initialFolder)
{
    return QFileDialog::getExistingDirectory(parent, title,
                                             initialFolder.isEmpty() ? QDir::homePath() : initialFolder);
}

void saveCsvTemplate(QWidget *parent, const QString &kind)
{
    SaveAsDialog dialog(parent, QStringLiteral("Запиши като.."), {{QStringLiteral("CSV файл (*.csv)"), QStringLiteral("csv")}},
                        SaveExtension::AppendWhenNone);
    const SaveFileTarget target = dialog.exec(csvTemplateFileName(kind));
    // An empty path means the dialog was cancelled, and nothing is written.
    if (target.path.isEmpty())
        return;
    QString message;
    if (!GetCsvTemplate(kind, target.path, &message))
        showError(message, QStringLiteral("Запиши като.."));
}
