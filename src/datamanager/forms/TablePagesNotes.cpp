// The commands of the notes page: the full and the one-row import from CSV, the save as
// CSV, the check and the two deletions, all on "notes.dbf" itself, and its grid's looks
// and key filter.
#include "datamanager/forms/TablePages.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "core/forms/GridNavigator.h"
#include "core/forms/SaveAsDialog.h"
#include "core/project/NotesTable.h"
#include "core/project/ProjectTables.h"
#include "core/record/SubcompartmentNames.h"
#include "core/util/DbfGridModel.h"
#include "core/util/TableCsvExport.h"
#include "core/util/Transliteration.h"
#include "datamanager/NotesImport.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "datamanager/forms/TwoLevelHeader.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

#include <algorithm>

namespace {

// The keys the compartment and subcompartment columns take: digits, and in the name also
// "-" and the lower-case letters names are made of.
bool keyAllowed(int column, const QKeyEvent *key)
{
    // Columns past the subcompartment column take every key, and Backspace, Return and Enter pass
    // in every column, so a cell can be cleared or its edit ended. An invalid current index has
    // column -1 and is filtered like the compartment column. Example: "7" passes in both filtered
    // columns; "-" passes only in column 1; "x" passes only in column 1, and only when
    // IsPodotdelKeyLetter accepts it.
    if (column > 1 || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return true;
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return true; // moving keys, not typing
    // Text of more than one character in one event is refused whole rather than checked character
    // by character.
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    if (c >= u'0' && c <= u'9')
        return true;
    return column == 1 && (c == u'-' || IsPodotdelKeyLetter(c));
}

// Refuses, with the warning beep, what keyAllowed refuses, in the grid and in its editors.
class NotesKeyFilter : public QObject {
public:
    NotesKeyFilter(QTableView *grid, QObject *parent) : QObject(parent), grid_(grid) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key presses are judged; every other event goes on to the default handling. The same
        // filter object sits on the grid and on each cell editor, so the column always comes from
        // the grid's current index, also while an editor has the focus.
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        // The grid's visible area is repainted on every key press, whether the key is refused or
        // not.
        grid_->viewport()->update();
        // Returning false lets the key reach the grid or the editor; returning true after the beep
        // consumes it, so a refused character never enters the cell.
        if (keyAllowed(grid_->currentIndex().column(), static_cast<QKeyEvent *>(event)))
            return false;
        QApplication::beep();
        return true;
    }

private:
    QTableView *grid_;
};

// The compartment and subcompartment columns' colours, the name centred; editors get
// the key filter.
class NotesGridDelegate : public QStyledItemDelegate {
public:
    NotesGridDelegate(NotesKeyFilter *keys, QObject *parent) : QStyledItemDelegate(parent), keys_(keys) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Typing inside an editor goes to the editor, not to the grid, so each editor the delegate
        // makes gets the shared filter too. The filter belongs to the pages object, not to the
        // editor, so it outlives every editor.
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor)
            editor->installEventFilter(keys_);
        return editor;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base style is set up first, so the colours and alignment set below are not
        // overwritten by it.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == 0)
            option->backgroundBrush = QColor(224, 255, 255);
        if (index.column() == 1) {
            option->backgroundBrush = QColor(173, 255, 47);
            option->displayAlignment = Qt::AlignCenter;
        }
    }

private:
    NotesKeyFilter *keys_;
};

} // namespace

void TablePages::setupNotesGrid()
{
    // The navigator toolbar is found on page 16 by its object name. Its buttons act on the notes
    // grid, and after each change they call notesTableChanged, which reloads the model and the
    // count in the label.
    auto *navigator = form()->PageControl1->widget(16)->findChild<QToolBar *>(QStringLiteral("DBNaviNotes"));
    navigator->setIconSize(QSize(16, 16));
    using B = NavigatorButton;
    for (QToolButton *button : makeGridNavigator(navigator, DBGridPodotdNotes,
                                                 {B::First, B::Prior, B::Next, B::Last, B::Insert, B::Delete, B::Edit,
                                                  B::Post, B::Cancel, B::Refresh},
                                                 [this] { notesTableChanged(); }))
        navigator->addWidget(button);
    // The header is replaced before sectionClicked is connected below. horizontalHeader() returns
    // the header in place at that moment, so connecting first would tie the title click to the
    // header that is dropped here.
    DBGridPodotdNotes->setHorizontalHeader(new TwoLevelHeader(DBGridPodotdNotes));
    // The key filter is parented to the pages object and shared by the grid and the delegate's
    // editors; the delegate is parented to the grid.
    auto *keys = new NotesKeyFilter(DBGridPodotdNotes, this);
    DBGridPodotdNotes->installEventFilter(keys);
    DBGridPodotdNotes->setItemDelegate(new NotesGridDelegate(keys, DBGridPodotdNotes));
    connect(DBGridPodotdNotes->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TablePages::DBGridPodotdNotesTitleClick);
}

void TablePages::DBGridPodotdNotesTitleClick()
{
    QHeaderView *header = DBGridPodotdNotes->horizontalHeader();
    // Section 0's mode stands for the whole header. Example: the columns are interactive, so
    // automatic is true, giving a minimum width of 50 and every section stretched; the next click
    // finds section 0 stretched and goes back to interactive with a minimum of 20.
    const bool automatic = header->sectionResizeMode(0) != QHeaderView::Stretch;
    header->setMinimumSectionSize(automatic ? 50 : 20);
    header->setSectionResizeMode(automatic ? QHeaderView::Stretch : QHeaderView::Interactive);
}

void TablePages::chbNotesInsertPosClick()
{
    const bool on = chbNotesInsertPos->isChecked();
    cbNotesInsertPos->setEnabled(on);
    QPalette palette = cbNotesInsertPos->palette();
    // The list's button colour follows its state: the base colour of an editable field when the
    // box is checked, the window colour when it is not.
    palette.setColor(QPalette::Button, on ? palette.color(QPalette::Base) : palette.color(QPalette::Window));
    cbNotesInsertPos->setPalette(palette);
}

void TablePages::notesTableChanged()
{
    // The model is reloaded before it is counted, so the label never shows the count from before
    // the change.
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
        // If the table is still not open after the create and the open, the import ends here
        // without a box of its own.
        if (!TableNotes.isOpen())
            return;
    }
    const QString caption = captioned("Въвеждане на допълнителна информация към подотделите");
    // The checkbox picks the one-row import; with it off, the whole file goes in. Example: with it
    // off and an empty table, no question is asked and the import starts at once.
    const bool oneRow = chbNotesInsertPos->isChecked();
    // The one-row import always asks; the full one only when it replaces notes.
    if ((oneRow || TableNotes.rowCount() > 0)
        && !askYesNo(BatchRun::warningText(
                         oneRow ? QStringLiteral("Въвеждането на нови данни за допълнителна информация ще промени "
                                                 "съществуващите данни, уверете се че сте направили архивно копие на "
                                                 "проекта!")
                                : QStringLiteral("Въвеждането на нови данни за допълнителна информация ще препокрие "
                                                 "съществуващите данни, уверете се че сте направили архивно копие на "
                                                 "проекта!")),
                     caption, UserMessages::Icon::Warning))
        return;
    // The caption serves both the question and the guard; without the guard the import ends before
    // the table is touched.
    BatchGuard guard(caption);
    if (!guard.acquired())
        return;
    const bool markedOnly = cbNotesImportInMarkedOnly->isChecked();
    // The one-row import also takes whether the first entry of the position list is chosen; both
    // imports take the project folder and the state of the marked-only box.
    const NotesImportResult result =
        oneRow ? importNotesOneRow(TableNotes, path, appState().ProjectDir, markedOnly, cbNotesInsertPos->currentIndex() == 0)
               : importNotesCsv(TableNotes, path, appState().ProjectDir, markedOnly);
    // The grid and the count are refreshed whatever the result, so whatever the import left in the
    // table is shown.
    notesTableChanged();
    if (!result.message.isEmpty()) {
        // A message clears the file edit, so the edit no longer names the file after an import
        // that reported a problem.
        FilenameEditNotes->clear();
        showWarning(result.message, captioned("Въвеждане на данни от файл"));
    }
    if (result.log.isEmpty())
        return;
    MessageLog &log = messageLog();
    // The import's log replaces whatever earlier commands left in the message window.
    log.clear();
    for (const QString &line : result.log)
        log.addLine(line);
    log.showWindow();
}

void TablePages::btnNotesSaveAsClick()
{
    if (!TableNotes.isOpen())
        return;
    // The suggested name is the project's title and year joined by "_", transliterated, with
    // "_notes.csv" after it.
    const QString name = TransliterateText(appState().ProjectTitle + QLatin1Char('_') + appState().ProjectYear)
                         + QStringLiteral("_notes.csv");
    SaveAsDialog dialog(form(), QStringLiteral("Запиши като.."), {{QStringLiteral("CSV файл (*.csv)"), QStringLiteral("csv")}});
    // The dialog gets the object name SaveDialog2, the same name the side pages' CSV saves use.
    dialog.dialog()->setObjectName(QStringLiteral("SaveDialog2"));
    const SaveFileTarget target = dialog.exec(name);
    if (!target.path.isEmpty())
        saveNotesAs(target.path);
}

void TablePages::saveNotesAs(const QString &chosen)
{
    // ".csv" is appended unless the name already ends in exactly it: "notes" becomes "notes.csv",
    // and "notes.csv" stays as it is.
    const QString path =
        completedSaveName(chosen, {QStringLiteral("csv")}, 0, SaveExtension::AppendUnlessExact).path;
    ExportTableToCsv(TableNotes, path, notesCsvHeader(), false);
}

void TablePages::btnNotesCheckClick()
{
    // A closed or empty table is not checked and gives no message.
    if (!TableNotes.isOpen() || TableNotes.rowCount() == 0)
        return;
    MessageLog &log = messageLog();
    log.clear();
    QSet<QString> seen;
    // Rows are numbered from 1 in the order forEachRow visits them, and the messages give that
    // number.
    int number = 0;
    TableNotes.forEachRow([&](int, const DbfRow &row) {
        ++number;
        // Duplicates are found on compartment and name joined by ":", compared in lower case, and
        // only the later occurrences are reported. Example: rows 3 and 8 hold compartment 5 with
        // names "a" and "A"; only row 8 gets a line, showing "5:A".
        const QString key = row.text(u"OTD") + QLatin1Char(':') + row.text(u"POD");
        if (seen.contains(key.toLower()))
            log.addLine(QStringLiteral("Дублирана информация за подотдел %1 в ред %2").arg(key).arg(number));
        seen.insert(key.toLower());
        // Compartment 0 or an empty name is reported as a wrong name; such a row has still taken
        // part in the duplicate check above.
        if (row.integer(u"OTD") == 0 || row.text(u"POD").isEmpty())
            log.addLine(QStringLiteral("Некоректно име на подотдел в ред %1").arg(number));
        bool empty = true;
        // The row counts as empty only when ROW1 to ROW4 are all blank after trimming.
        for (int r = 1; r <= 4; ++r)
            empty = empty && row.text(QStringLiteral("ROW%1").arg(r)).trimmed().isEmpty();
        if (empty)
            log.addLine(QStringLiteral("Липсва информация в ред %1").arg(number));
        return true;
    });
    // Any line found opens the message window; only a pass with no lines gives the information
    // box.
    if (log.hasLines())
        log.showWindow();
    else
        showInformation(QStringLiteral("Данните са коректни!"), QStringLiteral("Проверка"));
}

bool TablePages::confirmNotesDeletion(const QString &words)
{
    // The question comes first and the open table is checked only after a yes, so a closed table
    // ends the deletion after the question, with nothing deleted and no further message.
    return askYesNo(BatchRun::warningText(words), captioned("Изтриване на допълнителна информация"),
                    UserMessages::Icon::Warning)
           && TableNotes.isOpen();
}

void TablePages::btnNotesEmptyTableClick()
{
    if (!confirmNotesDeletion(QStringLiteral("Ще бъдат изтрити всички съществуващи данни за допълнителната информация "
                                             "към подотделите, уверете се че сте направили архивно копие на проекта!")))
        return;
    const QString caption = captioned("Изтриване на допълнителна информация");
    BatchGuard guard(caption);
    if (!guard.acquired())
        return;
    QString error;
    // Passing false is what separates this from the marked-only deletion, which passes true. A
    // negative count means failure, with its text in error; the grid is reloaded either way.
    const int deleted = deleteNotes(TableNotes, appState().ProjectDir, false, &error);
    notesTableChanged();
    if (deleted < 0)
        showError(error, caption);
}

void TablePages::btnNotesEmptyTableMarkedClick()
{
    if (!confirmNotesDeletion(QStringLiteral("Ще бъдат изтрити съществуващи данни с допълнителната информация за "
                                             "маркираните подотдели, уверете се че сте направили архивно копие на "
                                             "проекта!")))
        return;
    const QString caption = captioned("Изтриване на допълнителна информация");
    BatchGuard guard(caption);
    if (!guard.acquired())
        return;
    // Both refusals below show the unread files in the message window first and then the refusal
    // text in an error box.
    const auto refuseUnread = [&](const QStringList &unread, const QString &refusal) {
        showUnread(unread);
        showError(refusal, caption);
    };
    // A data file that cannot be read may hold marked subcompartments: "none marked" is
    // not said of a project whose files were not all read.
    const ProjectPodotdels project = projectPodotdels(appState().ProjectDir);
    if (!project.unread.isEmpty()) {
        refuseUnread(project.unread, project.refusal);
        return;
    }
    // The marks are read from the project's subcompartments before the table is touched, so with
    // none marked the table stays as it is and only the information box appears.
    const bool anyMarked =
        std::any_of(project.list.begin(), project.list.end(), [](const ProjectPodotdel &p) { return p.marked; });
    if (!anyMarked) {
        showInformation(QStringLiteral("Не бяха открити маркирани данни!"), caption);
        return;
    }
    QString error;
    QStringList unread;
    // This call can report unread files too; they are checked before the count is looked at, with
    // error as the refusal text.
    const int deleted = deleteNotes(TableNotes, appState().ProjectDir, true, &error, &unread);
    notesTableChanged();
    // Example: 4 notes deleted gives the box with the count 4; 0 gives the box saying nothing was
    // found; a negative count gives the error text.
    if (!unread.isEmpty())
        refuseUnread(unread, error);
    else if (deleted < 0)
        showError(error, caption);
    else if (deleted > 0)
        showInformation(QStringLiteral("Бяха изтрити %1 записа за допълнителна информация!").arg(deleted), caption);
    else
        showInformation(QStringLiteral("Не бяха открити данни изтриване на допълнителна информация!"), caption);
}
