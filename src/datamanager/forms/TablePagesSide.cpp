// The commands of the property and old-subcompartment pages: CSV loads into the staging
// tables, the apply into "imoti.dbf" / "podotd.dbf", the correspondence tests, emptying
// and the saves as CSV and XLS.
#include "datamanager/forms/TablePages.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "core/forms/SaveAsDialog.h"
#include "core/util/ElapsedTime.h"
#include "datamanager/SideTableImports.h"
#include "datamanager/StagingTable.h"
#include "datamanager/forms/ControlTable.h"
#include "datamanager/forms/DigitFilter.h"
#include "datamanager/forms/FileChoosers.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "platform/GridExport.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>

#include <functional>

namespace {

// The filter's text decides the layout in chooseLayoutFile: only a filter whose text starts with
// "CSV (Trelis" gives the intersection layout, so the first entry's text and that test go
// together.
const QString kLayoutFilters = QStringLiteral("CSV (Trelis Intersection) (*.csv);;CSV (Comma delimited) (*.csv)");

// What an apply left out of the table, and why, after the count of what it wrote; short
// enough for the page's status bar.
QString leftOutText(const ApplyResult &result)
{
    // Reasons with a zero count are left out; all but the last are joined by commas, and the last
    // by " и ". Example: repeated 2, outside 0 and unnamed 3 give "; без 2 повторени и 3
    // непопълнени"; only repeated 2 gives "; без 2 повторени"; all zero give an empty text, so the
    // status ends at the time.
    QStringList why;
    if (result.repeated > 0)
        why.append(QStringLiteral("%1 повторени").arg(result.repeated));
    if (result.outsideProject > 0)
        why.append(QStringLiteral("%1 извън проекта").arg(result.outsideProject));
    if (result.unnamed > 0)
        why.append(QStringLiteral("%1 непопълнени").arg(result.unnamed));
    if (why.isEmpty())
        return {};
    const QString last = why.takeLast();
    return QStringLiteral("; без ") + (why.isEmpty() ? last : why.join(QStringLiteral(", ")) + QStringLiteral(" и ") + last);
}

qint64 limitOf(const QLineEdit *edit)
{
    // Empty or non-numeric text reads as 0. The limit edits take digits only and at most 6 or 2
    // characters, so their values fit.
    return edit->text().toLongLong();
}

// The open dialog offering both layouts; the chosen path goes on to the load of its
// layout. A cancelled dialog does nothing.
void chooseLayoutFile(QWidget *parent, const std::function<void(const QString &, SideTableLayout)> &load)
{
    // The dialog fills in the selected filter, and a cancel leaves the path empty. Any filter text
    // other than the intersection one, an empty one included, gives the standard layout.
    QString selected;
    const QString path =
        QFileDialog::getOpenFileName(parent, QStringLiteral("Избор на файл"), QString(), kLayoutFilters, &selected);
    if (path.isEmpty())
        return;
    load(path, selected.startsWith(QLatin1String("CSV (Trelis")) ? SideTableLayout::Intersection
                                                                 : SideTableLayout::Standard);
}

// The side tables' "Запиши като..": SaveDialog2 for CSV (a name without an extension
// gets ".csv"), SaveDialog3 for XLS (".xls" unless the name ends in exactly it).
QString chooseSaveFile(QWidget *parent, bool xls)
{
    SaveAsDialog dialog(parent, QStringLiteral("Запиши като.."),
                        {xls ? SaveAsDialog::Filter{QStringLiteral("XLS файл (*.xls)"), QStringLiteral("xls")}
                             : SaveAsDialog::Filter{QStringLiteral("CSV файл (*.csv)"), QStringLiteral("csv")}},
                        xls ? SaveExtension::AppendUnlessExact : SaveExtension::AppendWhenNone);
    dialog.dialog()->setObjectName(xls ? QStringLiteral("SaveDialog3") : QStringLiteral("SaveDialog2"));
    // The callers write nothing when the returned path is empty.
    return dialog.exec().path;
}

} // namespace

void TablePages::connectSideTablePages()
{
    // The controls are found by object name on pages 10 and 11. EditImotiLimitArea,
    // EditOldpodLimit and EditOldpodLimit2 are not looked up here and must already be set when
    // this runs, since the digit filters and length limits below use them. All three mode
    // checkboxes start checked.
    QWidget *imoti = form()->PageControl1->widget(10);
    QWidget *oldpod = form()->PageControl1->widget(11);
    FilenameEditImoti = pageControl<QLineEdit>(imoti, "FilenameEditImoti");
    FilenameEditOldPod = pageControl<QLineEdit>(oldpod, "FilenameEditOldPod");
    chbImotiKeepData = pageControl<QCheckBox>(imoti, "chbImotiKeepData");
    chbImotiMode = pageControl<QCheckBox>(imoti, "chbImotiMode");
    chbOldPodMode = pageControl<QCheckBox>(oldpod, "chbOldPodMode");
    StatusBarImoti = pageControl<QStatusBar>(imoti, "StatusBarImoti");
    StatusBarOldpod = pageControl<QStatusBar>(oldpod, "StatusBarOldpod");
    for (QCheckBox *box : {chbImotiKeepData, chbImotiMode, chbOldPodMode})
        box->setChecked(true);

    new DigitFilter(EditImotiLimitArea, true);
    new DigitFilter(EditOldpodLimit, true);
    new DigitFilter(EditOldpodLimit2, false);
    // EditImotiLimitArea and EditOldpodLimit take up to 6 digits, EditOldpodLimit2 up to 2.
    EditImotiLimitArea->setMaxLength(6);
    EditOldpodLimit->setMaxLength(6);
    EditOldpodLimit2->setMaxLength(2);
    // The up-down control steps the share limit of the edit beside it.
    auto *upDown = pageControl<QSpinBox>(oldpod, "UpDown1");
    upDown->setRange(0, 100);
    upDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Each spin step writes the value into the edit as text.
    connect(upDown, &QSpinBox::valueChanged, this,
            [this](int value) { EditOldpodLimit2->setText(QString::number(value)); });
    // Typing in the edit moves the spin box with its signals blocked, so valueChanged does not
    // write the number back over what is being typed. Example: typing "07" sets the spin box to 7
    // and leaves "07" in the edit. textEdited fires only for typing, not for the setText above, so
    // the two connections do not loop.
    connect(EditOldpodLimit2, &QLineEdit::textEdited, upDown, [upDown](const QString &text) {
        const QSignalBlocker blocker(upDown);
        upDown->setValue(text.toInt());
    });

    // The chooser buttons beside the two file edits open the dialog that offers both layouts.
    addChooserButton(FilenameEditImoti, this, [this] { chooseImotiFile(); });
    addChooserButton(FilenameEditOldPod, this, [this] { chooseOldpodFile(); });
    connect(pageControl<QLabel>(imoti, "Label50"), &QLabel::linkActivated, this, &TablePages::Label50Click);
    // Each entry names a button on its page and the command its clicked signal runs; the loop
    // below finds each button by object name.
    const struct {
        QWidget *page;
        const char *button;
        void (TablePages::*command)();
    } commands[] = {{imoti, "btnImoti", &TablePages::btnImotiClick},
                    {imoti, "btnImotiTest", &TablePages::btnImotiTestClick},
                    {imoti, "btnImotiEmptyTable", &TablePages::btnImotiEmptyTableClick},
                    {imoti, "btnImotiSaveAsCSV", &TablePages::btnImotiSaveAsCSVClick},
                    {imoti, "btnImotiSaveAsXLS", &TablePages::btnImotiSaveAsXLSClick},
                    {oldpod, "btnOldPod", &TablePages::btnOldPodClick},
                    {oldpod, "btnOldPodTest", &TablePages::btnOldPodTestClick},
                    {oldpod, "btnOldpodEmptyTable", &TablePages::btnOldpodEmptyTableClick},
                    {oldpod, "btnOldpodSaveAsCSV", &TablePages::btnOldpodSaveAsCSVClick},
                    {oldpod, "btnOldpodSaveAsXLS", &TablePages::btnOldpodSaveAsXLSClick}};
    for (const auto &c : commands)
        connect(pageControl<QPushButton>(c.page, c.button), &QPushButton::clicked, this, c.command);
}

void TablePages::chooseImotiFile()
{
    chooseLayoutFile(form(),
                     [this](const QString &path, SideTableLayout layout) { imotiFileChosen(path, layout); });
}

void TablePages::imotiFileChosen(const QString &path, SideTableLayout layout)
{
    // A path that does not exist is ignored without a message.
    if (!QFileInfo::exists(path))
        return;
    BatchGuard guard(captioned("Импортиране идентификатори на имоти"));
    if (!guard.acquired())
        return;
    // Both flags are cleared before the load and set again only when it ends Loaded with rows, so
    // any other outcome leaves nothing pending to apply or test.
    ImotiDataPresent = ImotiCsvPending = false;
    // The edit's text is kept so that a stopped load can put it back.
    const QString shownBefore = FilenameEditImoti->text();
    FilenameEditImoti->setText(QDir::toNativeSeparators(path));
    // The intersection layout takes the keep-data box and the area limit; the standard layout
    // takes the keep-data box only.
    const StagingLoadResult result =
        layout == SideTableLayout::Intersection
            ? LoadCSVImoti(*RxMemImoti, path, chbImotiKeepData->isChecked(), limitOf(EditImotiLimitArea))
            : LoadCSVImoti_Standart(*RxMemImoti, path, chbImotiKeepData->isChecked());
    switch (result.outcome) {
    // Nothing returns with the new path left in the edit; Empty sets the label to the plain
    // caption, without a count.
    case StagingLoadResult::Outcome::Nothing: return;
    case StagingLoadResult::Outcome::Empty: LabelImoti->setText(QStringLiteral("Данни")); return;
    case StagingLoadResult::Outcome::Stopped:
        // The grid holds what it held: so does the file edit.
        FilenameEditImoti->setText(shownBefore);
        if (!result.message.isEmpty())
            showWarning(result.message, captioned("Импортиране идентификатори на имоти"));
        return;
    case StagingLoadResult::Outcome::Loaded: break;
    }
    LabelImoti->setText(rowCountText(RxMemImoti->rowCount()));
    // Example: a load leaving 250 rows in the staging table shows the count 250 and sets both
    // flags; a load leaving 0 rows leaves both false.
    ImotiDataPresent = ImotiCsvPending = RxMemImoti->rowCount() > 0;
}

void TablePages::Label50Click()
{
    const QString folder =
        BrowseForFolder(form(), QStringLiteral("Изберете директория със TrelisInt CSV файлове"), QString());
    // A cancelled choice reads nothing.
    if (!folder.isEmpty())
        LoadCSVImotiFromDirectory(folder);
}

void TablePages::LoadCSVImotiFromDirectory(const QString &folder)
{
    // Only files directly in the folder whose names match *.csv are taken; subfolders are not
    // searched.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files);
    if (files.isEmpty()) {
        showError(QStringLiteral("Не бяха открити CSV файлове в указаната директория %1").arg(folder),
                  QStringLiteral("Липсват данни"));
        return;
    }
    // The question gives the number of files found; a no reads none of them.
    if (!askYesNo(QStringLiteral("Бяха открити %1 файла, желаете ли да продължите със зареждането на данните?")
                      .arg(files.size()),
                  captioned("Идентификатори на имоти")))
        return;
    // Each file goes through imotiFileChosen as the intersection layout, with its own guard and
    // its own reading of the keep-data box and the area limit, so whether rows from earlier files
    // stay rests on that box. A stopped file shows its warning, and the loop goes on with the next
    // file.
    for (const QString &name : files)
        imotiFileChosen(QDir(folder).filePath(name), SideTableLayout::Intersection);
}

// The texts and state of one page's apply.
struct TablePages::ApplyPage {
    const char *caption;
    QString nothingLoaded;
    QString warningWords;
    QString errorCaption;
    // The import itself, called with the staging table, the project folder and the state of the
    // page's mode box.
    ApplyResult (*apply)(StagingTable &, const QString &, bool);
    StagingTable *staging;
    QLabel *label;
    QCheckBox *projectOnly;
    QStatusBar *status;
    // These refer to the page's own flags, so applyStaging updates the TablePages members
    // directly. The value is built as a temporary in each apply call and must not outlive those
    // members.
    bool &csvPending;
    bool &dataPresent;
    bool countTableRows; // the status counts the table's rows rather than the rows written
};

void TablePages::showUnread(const QStringList &unread)
{
    // An empty list leaves the message window and its lines untouched; otherwise the list replaces
    // the window's lines.
    if (unread.isEmpty())
        return;
    MessageLog &log = messageLog();
    log.clear();
    for (const QString &line : unread)
        log.addLine(line);
    log.showWindow();
}

void TablePages::applyStaging(const ApplyPage &page)
{
    const QString caption = captioned(page.caption);
    // With no loaded rows pending, the command only warns; the question, the guard and the table
    // are not reached.
    if (!page.csvPending) {
        showWarning(page.nothingLoaded, caption);
        return;
    }
    if (!askYesNo(BatchRun::warningText(page.warningWords), caption, UserMessages::Icon::Warning))
        return;
    BatchGuard guard(caption);
    if (!guard.acquired())
        return;
    // The start time is taken after the question and the guard, so the status reports the apply's
    // own duration.
    const QDateTime start = QDateTime::currentDateTime();
    const ApplyResult result = page.apply(*page.staging, appState().ProjectDir, page.projectOnly->isChecked());
    // On failure the flags and the label stay as they were, so the loaded rows stay pending and
    // can be applied again; the unread files are shown before the error box.
    if (!result.applied) {
        showUnread(result.unread);
        if (!result.message.isEmpty())
            showError(result.message, page.errorCaption);
        return;
    }
    // Success clears the pending flag, so a second apply of the same load only warns. Data counts
    // as present when the table holds rows after the apply.
    page.csvPending = false;
    page.dataPresent = result.tableRows > 0;
    // The grid keeps the page's rows, those the apply left out too; the status bar says
    // how many went into the table and how many were left out, and why.
    page.label->setText(rowCountText(page.staging->rowCount()));
    // Example on the property page: 120 rows written, 2 repeated and 3 unnamed give "Импортирани
    // общо 120 записа за " with the time, then "; без 2 повторени и 3 непопълнени". The
    // old-subcompartment page puts the table's row count in place of 120.
    const QString status = QStringLiteral("Импортирани общо %1 записа за %2")
                               .arg(page.countTableRows ? result.tableRows : result.written)
                               .arg(FormatElapsedSeconds(QDateTime::currentDateTime(), start))
                           + leftOutText(result);
    page.status->showMessage(status);
    // Large counts may not fit the form's narrowest width.
    page.status->setToolTip(status);
    // The message window opens only when it holds lines after the apply.
    if (messageLog().hasLines())
        messageLog().showWindow();
}

void TablePages::btnImotiClick()
{
    // The last field, false, makes the status report the rows written, not the table's rows.
    applyStaging({"Импортиране идентификатори на имоти",
                  QStringLiteral("Изберете входен CSV файл или директория с данни за идентификатори на имоти!"),
                  QStringLiteral("Въвеждането на идентификатори на имоти ще препокрие съществуващите, уверете се че "
                                 "сте направили архивно копие на проекта!"),
                  QStringLiteral("Импорт на имоти от файл"), ImotiIn, RxMemImoti, LabelImoti, chbImotiMode, StatusBarImoti,
                  ImotiCsvPending, ImotiDataPresent, false});
}

// The test reads the project table, not the staging table: rows loaded and not yet
// applied are left out, and the user is asked first.
static bool confirmCorrespondenceTest(bool dataPresent, bool csvPending, const QString &missingWords,
                                      const QString &caption)
{
    // With no data in the table the test is refused with a warning; with loaded rows not yet
    // applied it runs only after a yes; otherwise it runs without a question.
    if (!dataPresent) {
        showWarning(missingWords + QStringLiteral("\nЗа да извършите теста за съответствие, трябва първо да въведете "
                                                  "данни."),
                    caption);
        return false;
    }
    return !csvPending
           || askYesNo(QStringLiteral("ВНИМАНИЕ! Бяха заредени данни от CSV файл без да бъдат въведени. Теста за "
                                      "съответствие няма да включва тези данни.\nЖелаете ли да продължите с теста?"),
                       caption);
}

static void showCorrespondence(const CorrespondenceResult &result, const QString &caption)
{
    // The unread files come first. A message then ends the display, as an error or as a warning
    // according to result.error, and the report is not shown. An empty report shows nothing at
    // all, not even a box saying the data match.
    TablePages::showUnread(result.unread);
    if (!result.message.isEmpty()) {
        if (result.error)
            showError(result.message, caption);
        else
            showWarning(result.message, caption);
        return;
    }
    if (result.report.isEmpty())
        return;
    MessageLog &log = messageLog();
    log.clear();
    log.setLines(result.report);
    log.showWindow();
}

void TablePages::btnImotiTestClick()
{
    if (confirmCorrespondenceTest(ImotiDataPresent, ImotiCsvPending,
                                  QStringLiteral("Липсват въведени данни за идентификатори на имоти!"),
                                  captioned("Тест за съответствие на идентификатори на имоти")))
        showCorrespondence(ImotiTest(appState().ProjectDir), QStringLiteral("Имоти - Тест за съответствие"));
}

void TablePages::btnImotiEmptyTableClick()
{
    if (!askYesNo(BatchRun::warningText(QStringLiteral(
                      "Изтриването на идентификатори на имоти ще изтрие всички съществуващи записи, уверете се че "
                      "сте направили архивно копие на проекта!")),
                  captioned("Изтриване идентификатори на имоти"), UserMessages::Icon::Warning))
        return;
    QString message;
    // A failure shows the message and leaves the flags and the label as they were.
    if (!emptySideTable(*RxMemImoti, appState().ProjectDir, QStringLiteral("imoti.dbf"), &message)) {
        showError(message, QStringLiteral("Изтриване на имоти"));
        return;
    }
    // The rows others wrote after the page read the table stay in it: the page shows them.
    LabelImoti->setText(rowCountText(RxMemImoti->rowCount()));
    // The flags follow the rows left in the staging table after the emptying; nothing loaded stays
    // pending.
    ImotiDataPresent = RxMemImoti->rowCount() > 0;
    ImotiCsvPending = false;
}

bool TablePages::saveStagingAs(StagingTable *staging, const QString &chosen, bool xls, bool imoti)
{
    // The file holds what the page shows, the table as it is at the save.
    if (!(imoti ? LoadCurrentImoti() : LoadCurrentOldpod()))
        return false;
    QString path = chosen;
    QString error;
    bool saved = false;
    if (xls) {
        // Only the XLS name is completed here, with the same rule the dialog uses, so a name
        // already ending in exactly ".xls" stays unchanged. The CSV name is written as chosen; the
        // dialog has already added ".csv" to a name without an extension.
        path = completedSaveName(path, {QStringLiteral("xls")}, 0, SaveExtension::AppendUnlessExact).path;
        saved = exportModelAsXls(*staging, path, &error);
    } else {
        saved = imoti ? saveImotiCsv(*staging, path, &error) : saveOldpodCsv(*staging, path, &error);
    }
    if (!saved)
        showError(error, QStringLiteral("Запиши като.."));
    return saved;
}

bool TablePages::saveImotiAs(const QString &path, bool xls)
{
    return saveStagingAs(RxMemImoti, path, xls, true);
}

bool TablePages::saveOldpodAs(const QString &path, bool xls)
{
    return saveStagingAs(RxMemOldpod, path, xls, false);
}

void TablePages::btnImotiSaveAsCSVClick()
{
    const QString path = chooseSaveFile(form(), false);
    if (!path.isEmpty())
        saveImotiAs(path, false);
}

void TablePages::btnImotiSaveAsXLSClick()
{
    const QString path = chooseSaveFile(form(), true);
    if (!path.isEmpty())
        saveImotiAs(path, true);
}

void TablePages::chooseOldpodFile()
{
    chooseLayoutFile(form(),
                     [this](const QString &path, SideTableLayout layout) { oldpodFileChosen(path, layout); });
}

void TablePages::oldpodFileChosen(const QString &path, SideTableLayout layout)
{
    if (!QFileInfo::exists(path))
        return;
    const QString caption = captioned("Импортиране на стари подотдели");
    BatchGuard guard(caption);
    if (!guard.acquired())
        return;
    // Unlike the property page, only the intersection layout clears the pending flag before the
    // load, and no load here changes OldpodDataPresent.
    const bool intersection = layout == SideTableLayout::Intersection;
    if (intersection)
        OldpodCsvPending = false;
    const QString shownBefore = FilenameEditOldPod->text();
    FilenameEditOldPod->setText(QDir::toNativeSeparators(path));
    const StagingLoadResult result =
        intersection ? LoadCSV_Oldpod_TrelisInt(*RxMemOldpod, path, limitOf(EditOldpodLimit), limitOf(EditOldpodLimit2))
                     : LoadCSV_Oldpod_Manual(*RxMemOldpod, path);
    switch (result.outcome) {
    case StagingLoadResult::Outcome::Nothing: return;
    case StagingLoadResult::Outcome::Empty: LabelOldpod->setText(QStringLiteral("Данни")); return;
    case StagingLoadResult::Outcome::Stopped:
        // A stopped load puts the earlier file name back and shows its warning.
        FilenameEditOldPod->setText(shownBefore);
        showWarning(result.message, caption);
        return;
    case StagingLoadResult::Outcome::Loaded: break;
    }
    LabelOldpod->setText(rowCountText(RxMemOldpod->rowCount()));
    // Only the pending flag follows the row count; OldpodDataPresent changes only through an
    // apply.
    OldpodCsvPending = RxMemOldpod->rowCount() > 0;
}

void TablePages::btnOldPodClick()
{
    // The last field, true, makes the status count the table's rows after the apply rather than
    // the rows written.
    applyStaging({"Импортиране на стари подотдели",
                  QStringLiteral("Изберете входен CSV файл с данни за стари подотдели!"),
                  QStringLiteral("Въвеждането на стари подотдели от файл ще ДОБАВИ данни към съществуващите, уверете "
                                 "се че сте направили архивно копие на проекта!"),
                  QStringLiteral("Импорт на стари подотдели от файл"), Oldpod_In, RxMemOldpod, LabelOldpod, chbOldPodMode,
                  StatusBarOldpod, OldpodCsvPending, OldpodDataPresent, true});
}

void TablePages::btnOldPodTestClick()
{
    if (confirmCorrespondenceTest(OldpodDataPresent, OldpodCsvPending,
                                  QStringLiteral("Липсват въведени данни за стари подотдели!"),
                                  captioned("Тест за съответствие на стари подотдели")))
        showCorrespondence(Oldpod_Test(appState().ProjectDir), QStringLiteral("Стари подотдели - Тест за съответствие"));
}

void TablePages::btnOldpodEmptyTableClick()
{
    if (!askYesNo(BatchRun::warningText(QStringLiteral(
                      "Изтриването на стари подотдели ще изтрие всички съществуващи записи, уверете се че сте "
                      "направили архивно копие на проекта!")),
                  captioned("Изтриване на стари подотдели"), UserMessages::Icon::Warning))
        return;
    QString message;
    if (!emptySideTable(*RxMemOldpod, appState().ProjectDir, QStringLiteral("podotd.dbf"), &message)) {
        showError(message, QStringLiteral("Изтриване на стари подотдели"));
        return;
    }
    // As on the property page; the flags stay as they were.
    LabelOldpod->setText(rowCountText(RxMemOldpod->rowCount()));
}

void TablePages::btnOldpodSaveAsCSVClick()
{
    const QString path = chooseSaveFile(form(), false);
    if (!path.isEmpty())
        saveOldpodAs(path, false);
}

void TablePages::btnOldpodSaveAsXLSClick()
{
    const QString path = chooseSaveFile(form(), true);
    if (!path.isEmpty())
        saveOldpodAs(path, true);
}
