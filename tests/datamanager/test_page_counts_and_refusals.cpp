// What the data manager's pages count and whom they name: the rows an apply of the
// properties or old-subcompartments page leaves out and why, the records a run over the
// data files covers when a file needs no write, and the data file a command refuses to
// act without when several cannot be read.

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/project/NotesTable.h"
#include "core/project/OldSubcompartmentsTable.h"
#include "core/project/PropertiesTable.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/record/SubcompartmentRecord.h"
#include "datamanager/SideTableImports.h"
#include "datamanager/forms/HabitatPage.h"
#include "datamanager/forms/TablePages.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/GridKeys.h"
#include "support/QStringPrinter.h"
#include "support/SaveDialogDriver.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <sys/stat.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PageCountsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(LoadNames(QTA_PROGRAM_DIR));
        ASSERT_TRUE(BuildPodotdelNames());
    }

    void SetUp() override
    {
        openTestProject(dir.path());
        appState().ExeDir = QTA_PROGRAM_DIR;
        writeTestOtdel(dir, 1, {u"а"_s});
        pages = manager.findChild<TablePages *>();
        ASSERT_NE(pages, nullptr);
    }

    void TearDown() override { manager.close(); }

    void show(int page)
    {
        manager.PageControl1->setCurrentIndex(page);
        manager.show();
    }

    void click(const char *name)
    {
        QPushButton *button = manager.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QString csv(const char *utf8)
    {
        return dir.write(u"in.csv"_s, codepage::encodeWin1251(QString::fromUtf8(utf8)));
    }

    TestDir dir;
    TfrmDataManager manager;
    TablePages *pages = nullptr;
};

// The properties and old-subcompartments pages, as the tests below drive them.
struct SidePage {
    int index;
    const char *file;
    const char *csv;        // one row, of 1 а
    int textColumn;         // a column of a character field beside the compartment and the name
    const char *textField;
    const char *applyButton;
    const char *testButton;
    QTableView *TablePages::*grid;
    QStatusBar *TablePages::*status;
    QCheckBox *TablePages::*projectOnly;
    void (TablePages::*load)(const QString &, SideTableLayout);
};

const SidePage kSidePages[] = {
    {10, "imoti.dbf", "Отдел;Подотдел;Идентификатор_на_имот\r\n1;а;500.5\r\n", 2, "IMOT_ID", "btnImoti",
     "btnImotiTest", &TablePages::DBGridImoti, &TablePages::StatusBarImoti, &TablePages::chbImotiMode,
     &TablePages::imotiFileChosen},
    {11, "podotd.dbf", "Нов_отдел;Нов_подотдел;Стар_отдел;Стар_подотдел;Забележка\r\n1;а;3;б;стара\r\n", 4, "ZABELEJKA",
     "btnOldPod", "btnOldPodTest", &TablePages::DBGridOldpod, &TablePages::StatusBarOldpod,
     &TablePages::chbOldPodMode, &TablePages::oldpodFileChosen},
};

// Compartment, name and the page's text field of every row of the table.
QStringList tableRows(const QString &path, const char *textField)
{
    DbfTable table;
    if (!table.open(path, DbfTable::Mode::ReadOnly))
        return {u"<cannot be opened>"_s};
    QStringList rows;
    table.forEachRow([&](int, const DbfRow &row) {
        rows << u"%1;%2;%3"_s.arg(row.integer(u"OTD")).arg(row.text(u"POD"), row.text(QString::fromLatin1(textField)));
        return true;
    });
    return rows;
}

} // namespace

// A row the user inserts into the grid and fills only in part is judged by what it
// holds. With only a compartment, or only a name, it is a row like any other: written
// when "само за проекта" is cleared, and left out as outside the project when it is
// ticked (the project has no such subcompartment). With neither, it says nothing the
// table could use: left out as unfilled, ticked or not; so is a new row the user typed
// into, moved off and then emptied again. One never typed into is no row: it goes. The
// status bar's sentence says so, and the grid keeps every other row.
TEST_F(PageCountsTest, AnApplyCountsARowFilledInPartByWhatItHolds)
{
    enum class Fate { ARow, Unfilled, Gone };
    const struct {
        const char *what;
        QStringList cells; // the compartment, the name and the page's text column
        bool emptiedAfterwards;
        Fate fate;
    } cases[] = {
        {"only a compartment", {u"1"_s, QString(), u"само"_s}, false, Fate::ARow},
        {"only a name", {QString(), u"а"_s, u"само"_s}, false, Fate::ARow},
        {"neither a compartment nor a name", {QString(), QString(), u"само"_s}, false, Fate::Unfilled},
        {"typed into, moved off and emptied", {u"7"_s, QString(), QString()}, true, Fate::Unfilled},
        {"never typed into", {QString(), QString(), QString()}, false, Fate::Gone},
    };
    for (const SidePage &page : kSidePages) {
        for (const auto &c : cases) {
            for (const bool projectOnly : {false, true}) {
                SCOPED_TRACE(std::string(page.file) + ", " + c.what + (projectOnly ? ", само за проекта" : ""));
                const QString path = dir.file(QString::fromLatin1(page.file));
                QFile::remove(path);
                show(page.index);
                QTableView *grid = pages->*page.grid;
                (pages->*page.projectOnly)->setChecked(projectOnly);
                std::invoke(page.load, pages, csv(page.csv), SideTableLayout::Standard);
                ASSERT_EQ(grid->model()->rowCount(), 1);

                grid->setFocus();
                grid->setCurrentIndex(grid->model()->index(0, 0));
                QTest::keyClick(grid, Qt::Key_Insert);
                ASSERT_EQ(grid->model()->rowCount(), 2);
                const int row = grid->currentIndex().row();
                QTest::keyClick(keyTarget(grid), Qt::Key_Escape);
                const int columns[] = {0, 1, page.textColumn};
                for (int i = 0; i < 3; ++i) {
                    if (!c.cells[i].isEmpty()) {
                        ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, row, columns[i], c.cells[i]));
                    }
                }
                if (c.emptiedAfterwards) {
                    grid->setCurrentIndex(grid->model()->index(1 - row, 0));
                    ASSERT_EQ(grid->model()->rowCount(), 2);
                    ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, row, 0, QString()));
                }
                QStringList shown = gridRows(grid);
                if (c.fate == Fate::Gone)
                    shown.removeAt(row);

                click(page.applyButton);
                const QString loaded = page.index == 10 ? u"1;а;500.5"_s : u"1;а;стара"_s;
                const QString typed = u"%1;%2;%3"_s.arg(c.cells[0].toInt()).arg(c.cells[1], c.cells[2]);
                const bool written = c.fate == Fate::ARow && !projectOnly;
                // In the order of the grid.
                const QStringList expected = !written ? QStringList{loaded}
                                             : row == 0 ? QStringList{typed, loaded}
                                                        : QStringList{loaded, typed};
                EXPECT_EQ(tableRows(path, page.textField), expected);
                const QString why = c.fate == Fate::Unfilled                     ? u"; без 1 непопълнени"_s
                                    : c.fate == Fate::ARow && projectOnly ? u"; без 1 извън проекта"_s
                                                                          : QString();
                // The status but for the time the apply took.
                const QString status = (pages->*page.status)->currentMessage().remove(QRegularExpression(u" за [^;]*"_s));
                EXPECT_EQ(status, u"Импортирани общо %1 записа"_s.arg(written ? 2 : 1) + why);
                EXPECT_EQ(gridRows(grid), shown);
                manager.close();
            }
        }
    }
}

// "Изтриване на всички площи" covers every record of the project, also those of a file
// that needs no write because its areas are cleared already: the box counts them, and
// run again over files that need no write at all, it counts every record once more, with
// no area left, and leaves every file as it was.
TEST_F(PageCountsTest, TheAreaDeletionCountsEveryRecordAlsoWhereNothingIsLeftToClear)
{
    TPodotdelRec r{};
    r.OTD = 1;
    r.POD = PodotdelNameToCode(u"а"_s);
    r.AREA = 42;
    r.V[0] = 300;
    TPodotdelRec b = r;
    b.POD = PodotdelNameToCode(u"б"_s);
    b.AREA = 8;
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 1), {r, b}));
    TPodotdelRec cleared{};
    cleared.OTD = 3;
    cleared.POD = PodotdelNameToCode(u"а"_s);
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 3), {cleared}));
    const QByteArray third = TestDir::read(OtdelFilePath(dir.path(), 3));
    show(1);

    const QString expected[] = {u"Бяха изтрити площи в 3 подотдела с обща площ 5.0 ха."_s,
                                u"Бяха изтрити площи в 3 подотдела с обща площ 0.0 ха."_s};
    QByteArray first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        recordedMessages().clear();
        click("btnAreaDelete");
        ASSERT_EQ(recordedMessages().texts().size(), 2); // the question, then the closing box
        EXPECT_EQ(recordedMessages().texts().last(), expected[run]);
        EXPECT_EQ(TestDir::read(OtdelFilePath(dir.path(), 3)), third);
        if (run == 0)
            first = TestDir::read(OtdelFilePath(dir.path(), 1));
        else
            EXPECT_EQ(TestDir::read(OtdelFilePath(dir.path(), 1)), first);
    }
    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 1), records));
    EXPECT_EQ(records.value(0).AREA, 0);
    EXPECT_EQ(records.value(1).AREA, 0);
    EXPECT_EQ(records.value(0).V[0], 0);
}

// Three data files that cannot be read, among readable ones: a FIFO at 2, a sparse file
// over 256 MB at 3 and a FIFO at 5. Every command that stops on them stops at the first:
// its box names compartment 2 and its file, the message window lists all three in the
// order of the compartments, and nothing is changed.
TEST_F(PageCountsTest, ACommandStoppedBySeveralUnreadableDataFilesNamesTheFirst)
{
    writeTestOtdel(dir, 4, {u"а"_s});
    const auto fifo = [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); };
    const QString second = OtdelFilePath(dir.path(), 2);
    const QString third = OtdelFilePath(dir.path(), 3);
    const QString fifth = OtdelFilePath(dir.path(), 5);
    fifo(second);
    ASSERT_TRUE(writeOtdelRecords(third, {TPodotdelRec{}}));
    ASSERT_TRUE(QFile::resize(third, qint64(300) << 20));
    fifo(fifth);
    const QStringList unread = {u"Пропуснат е файл %1, който не е обикновен файл."_s.arg(QDir::toNativeSeparators(second)),
                                u"Пропуснат е файл %1, който е по-голям от 256 MB."_s.arg(QDir::toNativeSeparators(third)),
                                u"Пропуснат е файл %1, който не е обикновен файл."_s.arg(QDir::toNativeSeparators(fifth))};
    const QString stopped = u"Операцията е прекъсната при отдел 2: не може да бъде прочетен файл %1 ("_s.arg(second);

    // The three tables, each with a row of 1 а.
    const struct {
        const char *file;
        bool (*create)(const QString &);
        const char16_t *textField;
    } tables[] = {{"imoti.dbf", CreateImotiTable, u"IMOT_ID"},
                  {"podotd.dbf", CreateOldPodotdTable, u"ZABELEJKA"},
                  {"notes.dbf", CreatePodotdNotesTable, u"ROW1"}};
    for (const auto &t : tables) {
        ASSERT_TRUE(t.create(dir.path()));
        DbfTable table;
        ASSERT_TRUE(table.open(dir.file(QString::fromLatin1(t.file))));
        DbfRow row = table.newRow();
        row.setInteger(u"OTD", 1);
        row.setText(u"POD", u"а"_s);
        row.setText(t.textField, u"стара"_s);
        ASSERT_GE(table.append(row), 0);
    }
    const char *notesCsv = "Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n1;а;нова 1;;;\r\n2;а;нова 2;;;\r\n";
    // The apply of a row loaded from a file, and the correspondence test of the table's row.
    const auto sideCommand = [this](const SidePage &page, bool test) {
        return [this, &page, test] {
            show(page.index);
            (pages->*page.projectOnly)->setChecked(true);
            if (!test)
                std::invoke(page.load, pages, csv(page.csv), SideTableLayout::Standard);
            click(test ? page.testButton : page.applyButton);
        };
    };
    const struct {
        const char *command;
        std::function<void()> run;
        bool namesTheFile; // its box names where it stopped; else the message window alone does
    } commands[] = {
        {"the properties apply", sideCommand(kSidePages[0], false), true},
        {"the properties test", sideCommand(kSidePages[0], true), true},
        {"the old-subcompartments apply", sideCommand(kSidePages[1], false), true},
        {"the old-subcompartments test", sideCommand(kSidePages[1], true), true},
        {"the notes import",
         [&] {
             show(16);
             pages->notesFileChosen(csv(notesCsv));
         },
         true},
        {"the one-row notes import",
         [&] {
             show(16);
             pages->chbNotesInsertPos->setChecked(true);
             pages->notesFileChosen(csv(notesCsv));
             pages->chbNotesInsertPos->setChecked(false);
         },
         true},
        {"the delete of the marked notes",
         [&] {
             show(16);
             click("btnNotesEmptyTableMarked");
         },
         true},
        {"the habitat import",
         [&] {
             show(3);
             auto *page = manager.findChild<HabitatPage *>();
             ASSERT_NE(page, nullptr);
             const QString file = csv("ОТДЕЛ;ПОДОТДЕЛ;МЕСТООБИТАНИЕ\r\n2;а;91E0\r\n");
             const auto dialog = answerSaveDialog(0, file);
             page->btnMestoobImportCSVClick();
             dialog->finished = true;
         },
         false},
    };
    // The tables the commands would write, created as the pages are first shown, and the
    // readable data files.
    for (const int page : {10, 11, 16})
        show(page);
    manager.close();
    const auto files = [&] {
        QStringList bytes;
        for (const QString &name : {u"notes.dbf"_s, u"imoti.dbf"_s, u"podotd.dbf"_s, u"0/1.yrd"_s, u"0/4.yrd"_s})
            bytes << name + u' ' + QString::fromLatin1(TestDir::read(dir.file(name)).toHex());
        return bytes;
    };
    const QStringList before = files();
    for (const auto &command : commands) {
        SCOPED_TRACE(command.command);
        recordedMessages().clear();
        memoryMessageLog().clear();
        memoryMessageLog().shownCount = 0;
        command.run();
        const QStringList boxes = recordedMessages().texts();
        if (command.namesTheFile) {
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const QString &box) { return box.startsWith(stopped); }))
                << boxes.join(u'\n').toStdString();
        }
        for (const QString &box : boxes) {
            EXPECT_FALSE(box.contains(third) || box.contains(fifth)) << box.toStdString();
        }
        QStringList named = memoryMessageLog().lines();
        named.removeIf([](const QString &line) { return !line.startsWith(u"Пропуснат е файл "_s); });
        EXPECT_EQ(named, unread);
        EXPECT_GT(memoryMessageLog().shownCount, 0);
        EXPECT_EQ(files(), before);
        manager.close();
    }
}
