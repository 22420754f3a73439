#pragma once

#include "core/app/ReplaceQuestion.h"
#include "platform/SaveFileName.h"

#include <QFileDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The save dialog of every "Запиши като" of the programs. It completes the name the
// user confirmed as the save does (the dialog's own default suffix kept in step with the
// chosen filter, then the save's rule) and asks before any file the save writes is
// replaced, naming it; "Не" returns to the dialog and nothing is written.
class SaveAsDialog {
public:
    struct Filter {
        QString name;      // "Microsoft Excel (*.xls)"
        QString extension; // "xls"
    };

    // The dialog is parented to parent, as a message box would be.
    SaveAsDialog(QWidget *parent, const QString &caption, const QList<Filter> &filters,
                 SaveExtension rule = SaveExtension::AppendUnlessExact);
    ~SaveAsDialog();
    SaveAsDialog(const SaveAsDialog &) = delete;
    SaveAsDialog &operator=(const SaveAsDialog &) = delete;

    QFileDialog *dialog() const { return dialog_; }
    // The caption of the replace question; the dialog's own by default.
    void setQuestionCaption(const QString &caption) { questionCaption_ = caption; }

    // Shows the dialog with the name offered and the first filter chosen; answers the
    // file to write, or an empty path when the user cancelled.
    SaveFileTarget exec(const QString &offeredName = QString());

    // For a save that writes more files than the one named (a file a page): save writes
    // the target and calls mayReplace with every file it is about to write before it
    // writes any; mayReplace answers false when the user would not have one replaced,
    // and the dialog then comes back.
    using ReplaceCheck = std::function<bool(const QStringList &files)>;
    void exec(const QString &offeredName, const std::function<void(const SaveFileTarget &, const ReplaceCheck &)> &save);

private:
    QPointer<QFileDialog> dialog_;
    QList<Filter> filters_;
    SaveExtension rule_;
    QString questionCaption_;
};
