// The commands of the notes page: the full import from CSV, the save as CSV, the check
// and the two deletions, all on "notes.dbf" itself.
#include "datamanager/forms/TablePages.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "core/project/NotesTable.h"
#include "core/project/ProjectTables.h"
#include "core/util/DbfGridModel.h"
#include "core/util/TableCsvExport.h"
#include "core/util/Transliteration.h"
#include "datamanager/NotesImport.h"
#include "datamanager/forms/TfrmDataManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

namespace {

QString notesCaption(const char *words)
{
    return QString::fromUtf8(words) + projectCaptionSuffix();
}

} // namespace

void TablePages::notesTableChanged()
{
    notesModel->reload();
    LabelNotes->setText(QStringLiteral("Данни (%1 записа)").arg(notesModel->rowCount()));
}

void TablePages::chooseNotesFile()
{
    const QString path = QFileDialog::getOpenFileName(form(), QStringLiteral("Избор на файл"), QString(),
                                                      QStringLiteral("CSV (Comma delimited) (*.csv)"));
    if (path.isEmpty())
        return;
    FilenameEditNotes->setText(QDir::toNativeSeparators(path));
    notesFileChosen(path);
}

void TablePages::notesFileChosen(const QString &path)
{
    // An import into a project without the table makes it first.
    if (!TableNotes.isOpen()) {
        if (!QFileInfo::exists(projectFilePath(appState().ProjectDir, QStringLiteral("notes.dbf"))))
            CreatePodotdNotesTable(appState().ProjectDir);
        openNotes();
        if (!TableNotes.isOpen())
            return;
    }
    const QString caption = notesCaption("Въвеждане на допълнителна информация към подотделите");
    if (TableNotes.rowCount() > 0
        && !askYesNo(BatchRun::warningText(QStringLiteral(
                         "Въвеждането на нови данни за допълнителна информация ще препокрие съществуващите данни, "
                         "уверете се че сте направили архивно копие на проекта!")),
                     caption, UserMessages::Icon::Warning))
        return;
    BatchGuard guard(caption);
    if (!guard.acquired())
        return;
    const NotesImportResult result =
        importNotesCsv(TableNotes, path, appState().ProjectDir, cbNotesImportInMarkedOnly->isChecked());
    notesTableChanged();
    if (!result.message.isEmpty()) {
        FilenameEditNotes->clear();
        showWarning(result.message, notesCaption("Въвеждане на данни от файл"));
    }
    if (result.log.isEmpty())
        return;
    MessageLog &log = messageLog();
    log.clear();
    for (const QString &line : result.log)
        log.addLine(line);
    log.showWindow();
}

void TablePages::btnNotesSaveAsClick()
{
    if (!TableNotes.isOpen())
        return;
    const QString name = TransliterateText(appState().ProjectTitle + QLatin1Char('_') + appState().ProjectYear)
                         + QStringLiteral("_notes.csv");
    const QString path = QFileDialog::getSaveFileName(form(), QStringLiteral("Запиши като.."), name,
                                                      QStringLiteral("CSV файл (*.csv)"));
    if (!path.isEmpty())
        saveNotesAs(path);
}

void TablePages::saveNotesAs(const QString &chosen)
{
    QString path = chosen;
    if (QFileInfo(path).suffix() != QLatin1String("csv"))
        path += QStringLiteral(".csv");
    ExportTableToCsv(TableNotes, path, notesCsvHeader(), false);
}

void TablePages::btnNotesCheckClick()
{
    if (!TableNotes.isOpen() || TableNotes.rowCount() == 0)
        return;
    MessageLog &log = messageLog();
    log.clear();
    QSet<QString> seen;
    int number = 0;
    TableNotes.forEachRow([&](int, const DbfRow &row) {
        ++number;
        const QString key = row.text(u"OTD") + QLatin1Char(':') + row.text(u"POD");
        if (seen.contains(key.toLower()))
            log.addLine(QStringLiteral("Дублирана информация за подотдел %1 в ред %2").arg(key).arg(number));
        seen.insert(key.toLower());
        if (row.integer(u"OTD") == 0 || row.text(u"POD").isEmpty())
            log.addLine(QStringLiteral("Некоректно име на подотдел в ред %1").arg(number));
        bool empty = true;
        for (int r = 1; r <= 4; ++r)
            empty = empty && row.text(QStringLiteral("ROW%1").arg(r)).trimmed().isEmpty();
        if (empty)
            log.addLine(QStringLiteral("Липсва информация в ред %1").arg(number));
        return true;
    });
    if (log.hasLines())
        log.showWindow();
    else
        showInformation(QStringLiteral("Данните са коректни!"), QStringLiteral("Проверка"));
}

bool TablePages::confirmNotesDeletion(const QString &words)
{
    return askYesNo(BatchRun::warningText(words), notesCaption("Изтриване на допълнителна информация"),
                    UserMessages::Icon::Warning)
           && TableNotes.isOpen();
}

void TablePages::btnNotesEmptyTableClick()
{
    if (!confirmNotesDeletion(QStringLiteral("Ще бъдат изтрити всички съществуващи данни за допълнителната информация "
                                             "към подотделите, уверете се че сте направили архивно копие на проекта!")))
        return;
    BatchGuard guard(notesCaption("Изтриване на допълнителна информация"));
    if (!guard.acquired())
        return;
    deleteNotes(TableNotes, appState().ProjectDir, false);
    notesTableChanged();
}

void TablePages::btnNotesEmptyTableMarkedClick()
{
    if (!confirmNotesDeletion(QStringLiteral("Ще бъдат изтрити съществуващи данни с допълнителната информация за "
                                             "маркираните подотдели, уверете се че сте направили архивно копие на "
                                             "проекта!")))
        return;
    const QString caption = notesCaption("Изтриване на допълнителна информация");
    BatchGuard guard(caption);
    if (!guard.acquired())
        return;
    bool anyMarked = false;
    for (const ProjectPodotdel &p : projectPodotdels(appState().ProjectDir))
        anyMarked = anyMarked || p.marked;
    if (!anyMarked) {
        showInformation(QStringLiteral("Не бяха открити маркирани данни!"), caption);
        return;
    }
    const int deleted = deleteNotes(TableNotes, appState().ProjectDir, true);
    notesTableChanged();
    if (deleted > 0)
        showInformation(QStringLiteral("Бяха изтрити %1 записа за допълнителна информация!").arg(deleted), caption);
    else
        showInformation(QStringLiteral("Не бяха открити данни изтриване на допълнителна информация!"), caption);
}
