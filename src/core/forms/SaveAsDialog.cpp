#include "core/forms/SaveAsDialog.h"

#include <QFileInfo>
#include <QHash>

namespace {

// The folder a file of each kind (its extension) was last saved in, in this session.
QHash<QString, QString> &lastFolders()
{
    static QHash<QString, QString> folders;
    return folders;
}

// Where the dialog opens: the folder of the last file of its first kind, else of another
// of its kinds; empty when none was saved yet.
QString lastFolderOf(const QStringList &extensions)
{
    for (const QString &extension : extensions) {
        const QString folder = lastFolders().value(extension.toLower());
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return {};
}

} // namespace

SaveAsDialog::SaveAsDialog(QWidget *parent, const QString &caption, const QList<Filter> &filters, SaveExtension rule)
    : dialog_(new QFileDialog(parent, caption)), filters_(filters), rule_(rule), questionCaption_(caption)
{
    dialog_->setObjectName(QStringLiteral("SaveDialog"));
    dialog_->setAcceptMode(QFileDialog::AcceptSave);
    QStringList names;
    for (const Filter &filter : filters_)
        names.append(filter.name);
    dialog_->setNameFilters(names);
    // The dialog would ask about the name as confirmed, before the save completes it; the
    // question is asked once, below, about the files the save writes.
    dialog_->setOption(QFileDialog::DontConfirmOverwrite);
    // A name typed without an extension comes back with the chosen filter's.
    QObject::connect(dialog_, &QFileDialog::filterSelected, dialog_, [this](const QString &name) {
        for (const Filter &filter : std::as_const(filters_))
            if (filter.name == name)
                dialog_->setDefaultSuffix(filter.extension);
    });
}

SaveAsDialog::~SaveAsDialog()
{
    delete dialog_.data();
}

SaveFileTarget SaveAsDialog::exec(const QString &offeredName)
{
    SaveFileTarget chosen;
    exec(offeredName, [&chosen](const SaveFileTarget &target, const ReplaceCheck &mayReplace) {
        if (mayReplace({target.path}))
            chosen = target;
    });
    return chosen;
}

void SaveAsDialog::exec(const QString &offeredName,
                        const std::function<void(const SaveFileTarget &, const ReplaceCheck &)> &save)
{
    if (!filters_.isEmpty()) {
        dialog_->selectNameFilter(filters_.constFirst().name);
        dialog_->setDefaultSuffix(filters_.constFirst().extension);
    }
    QStringList extensions;
    for (const Filter &filter : std::as_const(filters_))
        extensions.append(filter.extension);
    // An offered name with its folder opens there; a bare name in the folder last used.
    if (const QString folder = lastFolderOf(extensions); !folder.isEmpty() && !offeredName.contains(u'/'))
        dialog_->setDirectory(folder);
    dialog_->selectFile(offeredName);
    while (dialog_->exec() == QDialog::Accepted && !dialog_->selectedFiles().isEmpty()) {
        const QString answered = dialog_->selectedFiles().constFirst();
        const int chosen = int(qMax<qsizetype>(0, dialog_->nameFilters().indexOf(dialog_->selectedNameFilter())));
        bool declined = false;
        const ReplaceCheck mayReplace = [&](const QStringList &files) {
            declined = !mayReplaceFiles(files, questionCaption_);
            return !declined;
        };
        const SaveFileTarget target = completedSaveName(answered, extensions, chosen, rule_);
        save(target, mayReplace);
        if (!declined) {
            lastFolders().insert(extensions.value(target.filter).toLower(), QFileInfo(target.path).absolutePath());
            return;
        }
        // "Не" goes back to the dialog, as the dialog's own question would.
        dialog_->selectFile(answered);
    }
}
