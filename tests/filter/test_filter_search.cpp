/*
 * Drives the filter form of a demo project through its real widgets and checks the results against
 * records read straight from the compartment files. Criteria are chosen in combo boxes and edits,
 * the search button or a menu action is fired, and both result models, the status bar and the
 * recorded messages are compared with totals the test works out itself. Marking tests change MARK
 * in the form's store and then close the form, because the markers only reach the files at close.
 * Further tests type into the number, range and purpose edits key by key to check what each edit
 * refuses, keeps or reports, and how the focus moves between refusing edits.
 */
#include "filter/FilterStore.h"
#include "filter/forms/FilterResultModel.h"
#include "filter/forms/TfrmFilter.h"

#include "filter/FilterFormFixture.h"

#include "core/util/AreaText.h"
#include "core/util/CsvText.h"
#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/land/LandAreas.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/project/PropertiesTable.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "data/tools/DemoProject.h"
#include "platform/CodePage.h"

#include "support/TestFiles.h"
#include "support/Unprivileged.h"

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Opens a project, shows the form and waits until it is the active window. Key clicks and focus
// moves in the tests depend on that window being active.
class FilterSearchTest : public FilterFormFixture {
protected:
    void SetUp() override
    {
        openProject(5, 300, 0);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The store has to be loaded, because every test reads or changes filterStore().
        ASSERT_TRUE(filterStore().FilterLoaded);
    }

    // The records as the files hold them, read apart from the form.
    QList<TPodotdelRec> fileRecords() const
    {
        QList<TPodotdelRec> all;
        QList<TPodotdelRec> records;
        // Each file is read on its own and appended, so the list follows the order of
        // listOtdelFiles.
        for (const OtdelFileEntry &file : listOtdelFiles(dir.path())) {
            readOtdelRecords(file.path, records);
            all += records;
        }
        return all;
    }

    // Picks a combo entry by its text.
    void choose(const char *name, const QString &text)
    {
        QComboBox *box = form->findChild<QComboBox *>(QLatin1String(name));
        const int index = box->findText(text);
        // The first entry is excluded, so the choice must be a real entry past it; a failed ASSERT
        // returns only from this helper.
        ASSERT_GT(index, 0) << name;
        box->setCurrentIndex(index);
    }

    // Looks a menu action up by object name; a name that is not there gives nullptr.
    QAction *action(const char *name) { return form->findChild<QAction *>(QLatin1String(name)); }

};

// True when any of the composition rows' DRV slots holds the given code.
bool holdsSpecies(const TPodotdelRec &r, uint16_t species)
{
    for (int i = 0; i < kCompositionRows; ++i) {
        if (r.DRV[i] == species)
            return true;
    }
    return false;
}

TEST_F(FilterSearchTest, SpeciesSearchListsTheHitsWithTheirTotals)
{
    int64_t hits = 0;
    int64_t area = 0;
    int64_t stock = 0;
    std::map<uint16_t, int64_t> stockByOtdel;
    // Works out the expected hits, area, stock and per-compartment stock from the files, apart
    // from the form.
    for (const TPodotdelRec &r : fileRecords()) {
        if (!holdsSpecies(r, 1))
            continue;
        ++hits;
        area += r.AREA;
        for (int i = 0; i < kCompositionRows; ++i) {
            stock += r.V[i];
            // One map key per OTD, so the map's size is the number of rows the grouped view should
            // show.
            stockByOtdel[+r.OTD] += r.V[i];
        }
    }
    ASSERT_GT(hits, 0);

    // The test takes species code 1 to be this entry, since it compares the search with
    // holdsSpecies(r, 1).
    choose("cbDV", QStringLiteral("Бял бор"));
    form->btnSearch->click();
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
    const FilterResultModel &detailed = *form->RxMemTable;
    ASSERT_EQ(detailed.rowCount(), hits);
    EXPECT_EQ(detailed.footerText(FilterResultModel::ZAPAS), QString::number(stock));
    int64_t listedArea = 0;
    // Adds each row's area, so the detailed rows together must match the files' total.
    for (int row = 0; row < detailed.rowCount(); ++row)
        listedArea += detailed.rowSums(row).AREA;
    EXPECT_EQ(listedArea, area);

    const FilterResultModel &grouped = *form->RxMemTable2;
    ASSERT_EQ(grouped.rowCount(), int(stockByOtdel.size()));
    for (int row = 0; row < grouped.rowCount(); ++row)
        EXPECT_EQ(grouped.rowSums(row).ZAPAS, stockByOtdel.at(grouped.rowOtd(row))) << grouped.rowOtd(row);
    // Only the start is fixed; the message goes on past "залесена ".
    EXPECT_TRUE(form->StatusBar1->currentMessage().startsWith(
        QStringLiteral("Намерени %1 подотдела с обща площ %2 xa, от която залесена ").arg(hits).arg(formatTenths(area))))
        << form->StatusBar1->currentMessage().toStdString();

    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS")) {
        // The longest texts the edits take, to see that they show whole.
        form->findChild<QComboBox *>(QStringLiteral("cbNADVIS"))->setCurrentIndex(3);
        form->findChild<QLineEdit *>(QStringLiteral("editNADVIS"))->setText(QStringLiteral("1200-1500"));
        form->findChild<QComboBox *>(QStringLiteral("cbNELES"))->setCurrentIndex(3);
        form->findChild<QLineEdit *>(QStringLiteral("editNELES"))->setText(QStringLiteral("100-100"));
        for (QLineEdit *purpose : form->editPREDN) {
            purpose->setEnabled(true);
            purpose->setText(NameCodeToEkran(QStringLiteral("nzn"), 128));
        }
        form->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/filter.png"));
        // Empties the edits again so the form is left as the search made it.
        for (QLineEdit *purpose : form->editPREDN)
            purpose->clear();
        form->findChild<QLineEdit *>(QStringLiteral("editNADVIS"))->clear();
        form->findChild<QLineEdit *>(QStringLiteral("editNELES"))->clear();
    }

    // The two actions swap which model the one result grid shows.
    action("GroupView")->trigger();
    EXPECT_EQ(form->DBGridEhResult->model(), form->RxMemTable2);
    action("DetailView")->trigger();
    EXPECT_EQ(form->DBGridEhResult->model(), form->RxMemTable);
}

// "Запиши като..." with the CSV choice: the file read back holds the search's words, the
// column titles and every row shown, the last one included, then the totals; the words
// hold the ";" of the purposes and come back whole.
TEST_F(FilterSearchTest, ResultsSavedAsCsvReadBackAsShown)
{
    // A purpose criterion puts a ";" into the search description, which the CSV file must quote.
    form->editPREDN[0]->setText(NameCodeToEkran(QStringLiteral("nzn"), 1));
    form->btnSearch->click();
    const FilterResultModel &shown = *form->RxMemTable;
    ASSERT_GT(shown.rowCount(), 1);
    const QString words = form->GetFilterDescription();
    ASSERT_TRUE(words.contains(u';')) << words.toStdString();

    const QString path = dir.file(QStringLiteral("results.csv"));
    // Runs once the file dialog's own event loop starts, because trigger() below does not return
    // while the dialog is open.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectNameFilter(QStringLiteral("CSV Comma Separated Values (*.csv)"));
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // as the dialog's own button does
    });
    action("MenuSaveAs")->trigger();
    EXPECT_TRUE(recordedMessages().entries.isEmpty()) << recordedMessages().texts().join(u'\n').toStdString();

    // The file is in Windows-1251 and its lines end with CR LF.
    QStringList lines = codepage::decodeWin1251(TestDir::read(path)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.takeLast(), QString()); // every line ends with CR LF
    // One description line, one title line, the rows, then one totals line.
    ASSERT_EQ(lines.size(), shown.rowCount() + 3); // and the totals last
    // The reader trims a line's last field.
    EXPECT_EQ(SplitCsvLine(lines[0], u';'), QStringList{words.trimmed()});
    QStringList titles;
    for (int c = 0; c < FilterResultModel::ColumnCount; ++c)
        titles.append(shown.headerData(c, Qt::Horizontal).toString());
    // The titles are the model's horizontal header texts, in column order.
    EXPECT_EQ(SplitCsvLine(lines[1], u';'), titles);
    for (int row = 0; row < shown.rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < FilterResultModel::ColumnCount; ++c)
            cells.append(shown.data(shown.index(row, c)).toString());
        // A trailing empty cell adds no field when read back.
        if (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        // Data rows start after the description and title lines.
        EXPECT_EQ(SplitCsvLine(lines[row + 2], u';'), cells) << "row " << row;
    }
}

TEST_F(FilterSearchTest, MarkingSearchMarksTheHitsAndWritesThemAtClose)
{
    choose("cbDV", QStringLiteral("Бял бор"));
    // Entry 1 of cbMark marks the hits and clears every other record's marker.
    form->cbMark->setCurrentIndex(1);
    form->btnSearch->click();
    const TFilterStore &store = filterStore();
    EXPECT_TRUE(store.FilterMarkChanged);
    for (const TPodotdelRec &r : store.FilterRecs)
        EXPECT_EQ(r.MARK, holdsSpecies(r, 1) ? 1 : 0);
    // Closing the form writes the changed markers, which the file records then show.
    form->reject();
    for (const TPodotdelRec &r : fileRecords())
        EXPECT_EQ(r.MARK, holdsSpecies(r, 1) ? 1 : 0);
}

TEST_F(FilterSearchTest, MarkingWithoutHitsClearsEveryMarker)
{
    // Marks from an earlier search are in the files.
    choose("cbDV", QStringLiteral("Бял бор"));
    form->cbMark->setCurrentIndex(1);
    form->btnSearch->click();
    form->reject();
    int marked = 0;
    for (const TPodotdelRec &r : fileRecords())
        marked += r.MARK;
    // The earlier search must have left markers in the files for the rest of the test to mean
    // anything.
    ASSERT_GT(marked, 0);

    // The same form is shown again after reject(), with the markers it wrote still in the files.
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // An area of 99999 with the chosen area kind is set up to match no record.
    form->findChild<QLineEdit *>(QStringLiteral("editAREA"))->setText(QStringLiteral("99999"));
    form->findChild<QComboBox *>(QStringLiteral("cbAREATYPE"))->setCurrentIndex(1);
    form->cbMark->setCurrentIndex(1);
    form->btnSearch->click();
    // In memory the marking still clears every marker.
    for (const TPodotdelRec &r : filterStore().FilterRecs)
        EXPECT_EQ(r.MARK, 0);
    EXPECT_EQ(form->RxMemTable->rowCount(), 0);
    EXPECT_EQ(form->StatusBar1->currentMessage(),
              QStringLiteral("Не са намерени подотдели отговарящи на зададените критерии!"));
    // Clearing without hits is not a marking change the files take at close.
    EXPECT_FALSE(filterStore().FilterMarkChanged);
    form->reject();
    int stillMarked = 0;
    for (const TPodotdelRec &r : fileRecords())
        stillMarked += r.MARK;
    // The files still hold exactly the earlier count, because nothing was written at close.
    EXPECT_EQ(stillMarked, marked);
}

TEST_F(FilterSearchTest, CumulativeMarkingKeepsEarlierMarkers)
{
    TFilterStore &store = filterStore();
    // Only the last record starts marked, so it is the one non-hit that cumulative marking must
    // keep.
    for (TPodotdelRec &r : store.FilterRecs)
        r.MARK = 0;
    store.FilterRecs.back().MARK = 1;
    choose("cbDV", QStringLiteral("Бял бор"));
    // Entry 2 of cbMark adds the hits' markers to those already set.
    form->cbMark->setCurrentIndex(2);
    form->btnSearch->click();
    for (size_t i = 0; i < store.FilterRecs.size(); ++i) {
        const TPodotdelRec &r = store.FilterRecs[i];
        EXPECT_EQ(r.MARK, holdsSpecies(r, 1) || i + 1 == store.FilterRecs.size() ? 1 : 0);
    }
}

TEST_F(FilterSearchTest, MarkedOnlyTakesAwayTheCumulativeMode)
{
    form->cbMark->setCurrentIndex(2);
    // "Marked only" drops the third mode; the current index falls from 2 to 1.
    form->chbMarkirani->click();
    EXPECT_EQ(form->cbMark->currentIndex(), 1);
    EXPECT_EQ(form->cbMark->count(), 2);
    form->chbMarkirani->click();
    // Clicking again brings back the third entry with its text.
    EXPECT_EQ(form->cbMark->count(), 3);
    EXPECT_EQ(form->cbMark->itemText(2), QStringLiteral("маркирай с натрупване"));
}

TEST_F(FilterSearchTest, MarkingCommandsOfTheMenus)
{
    TFilterStore &store = filterStore();
    // A cut in storey 2 counts only in the first nine slots.
    for (TPodotdelRec &r : store.FilterRecs)
        std::fill(std::begin(r.SECH), std::end(r.SECH), 0);
    store.FilterRecs[0].SECH[2] = 211;
    // Index 9 is the tenth slot, past the first nine, so record 1 must stay unmarked.
    store.FilterRecs[1].SECH[9] = 211;
    // N24 marks from the cut slots and lists only the marked records.
    action("N24")->trigger();
    EXPECT_EQ(store.FilterRecs[0].MARK, 1);
    EXPECT_EQ(store.FilterRecs[1].MARK, 0);
    EXPECT_EQ(form->RxMemTable->rowCount(), 1);
    EXPECT_EQ(recordedMessages().entries.last().caption, QStringLiteral("Маркиране"));

    // Marking by the last record's OTD leaves marked exactly the records with that OTD, as the
    // loop below checks.
    form->MarkOtdeliFromText(QStringLiteral("%1").arg(store.FilterRecs.back().OTD));
    int marked = 0;
    for (const TPodotdelRec &r : store.FilterRecs)
        marked += r.MARK;
    EXPECT_EQ(form->RxMemTable->rowCount(), marked);
    for (const TPodotdelRec &r : store.FilterRecs)
        EXPECT_EQ(r.MARK, r.OTD == store.FilterRecs.back().OTD ? 1 : 0);

    // Calipering by the combined method.
    for (TFilterKlupRec &entry : store.FilterKlups)
        entry = {entry.OTD, entry.POD, 0, 0};
    // The tests take FilterKlups index i to be FilterRecs index i, so entries 2 and 3 stand for
    // records 2 and 3.
    store.FilterKlups[2].KLUP_METOD = 2;
    store.FilterKlups[3].KLUP_METOD2 = 1;
    // N54 picks up only the KLUP_METOD value of entry 2.
    action("N54")->trigger();
    for (size_t i = 0; i < store.FilterRecs.size(); ++i)
        EXPECT_EQ(store.FilterRecs[i].MARK, i == 2 ? 1 : 0) << i;
    // N52 picks up both entries, the one through KLUP_METOD and the one through KLUP_METOD2.
    action("N52")->trigger();
    for (size_t i = 0; i < store.FilterRecs.size(); ++i)
        EXPECT_EQ(store.FilterRecs[i].MARK, i == 2 || i == 3 ? 1 : 0) << i;

    // N17 inverts the markers and reports it; N14 then clears every one.
    action("N17")->trigger();
    EXPECT_EQ(recordedMessages().texts().last(), QStringLiteral("Маркировката е инвертирана!"));
    action("N14")->trigger();
    for (const TPodotdelRec &r : store.FilterRecs)
        EXPECT_EQ(r.MARK, 0);
}

TEST_F(FilterSearchTest, ListFileMarksAndReportsItsBadLines)
{
    const TPodotdelRec first = filterStore().FilterRecs.front();
    // The first line names the first record by its OTD and name; "дума" in the second line is not
    // a number.
    const QString path = dir.write(QStringLiteral("list.csv"),
                                   QStringLiteral("%1;%2\r\nдума;а\r\n").arg(first.OTD).arg(PodotdelCodeToName(first.POD)).toUtf8());
    for (TPodotdelRec &r : filterStore().FilterRecs)
        r.MARK = 0;
    // The log is emptied first so that only this file's lines are counted.
    memoryMessageLog().clear();
    form->MarkFromListFile(path);
    EXPECT_EQ(filterStore().FilterRecs.front().MARK, 1);
    EXPECT_EQ(form->RxMemTable->rowCount(), 1);
    // Exactly one logged line, for the bad second line, while the good line still marks the
    // record.
    EXPECT_EQ(memoryMessageLog().lines().size(), 1);
}

TEST_F(FilterSearchTest, RangeEntryChecks)
{
    QLineEdit *altitude = form->findChild<QLineEdit *>(QStringLiteral("editNADVIS"));
    QComboBox *kinds = form->findChild<QComboBox *>(QStringLiteral("cbNADVIS"));
    // Index 3 is the range kind, "от-до".
    kinds->setCurrentIndex(3);
    altitude->setFocus();
    // The "x" is refused and the rest is taken, giving "700-900".
    QTest::keyClicks(altitude, QStringLiteral("700-x900"));
    EXPECT_EQ(altitude->text(), QStringLiteral("700-900"));
    // A range takes only one dash.
    QTest::keyClicks(altitude, QStringLiteral("-"));
    EXPECT_EQ(altitude->text(), QStringLiteral("700-900"));

    altitude->setText(QStringLiteral("700-"));
    recordedMessages().clear();
    // Moving the focus away from a range with no upper number is refused with one message.
    form->findChild<QComboBox *>(QStringLiteral("cbIZLOJ"))->setFocus();
    EXPECT_EQ(recordedMessages().texts(), QStringList{QStringLiteral("Некоректно въведена стойност за критерий ОТ-ДО!")});

    kinds->setCurrentIndex(0);
    // Back on the single kind, only the first number of the range is kept.
    EXPECT_EQ(altitude->text(), QStringLiteral("700"));

    QLineEdit *area = form->findChild<QLineEdit *>(QStringLiteral("editAREA"));
    area->clear();
    area->setFocus();
    // The decimal separator comes from the system locale, so the test holds in any locale.
    const QString separator = QLocale::system().decimalPoint();
    QTest::keyClicks(area, QStringLiteral("12") + separator + QStringLiteral("55"));
    // Only one digit is taken after the separator: "12.55" stays "12.5".
    EXPECT_EQ(area->text(), QStringLiteral("12") + separator + QStringLiteral("5"));
    QLineEdit *stock = form->findChild<QLineEdit *>(QStringLiteral("editZAPAS"));
    stock->setFocus();
    QTest::keyClicks(stock, QStringLiteral("05") + separator);
    // After a leading zero neither a digit nor the separator is taken.
    EXPECT_EQ(stock->text(), QStringLiteral("0"));
}

TEST_F(FilterSearchTest, RangesAreTypedInTheirNaturalOrder)
{
    const struct {
        const char *edit;
        const char *kinds;
        const char *typed;
        const char *shown;
    } cases[] = {
        {"editNADVIS", "cbNADVIS", "1200-1500", "1200-1500"},
        {"editNAKLON", "cbNAKLON", "15-35", "15-35"},
        {"editNELES", "cbNELES", "100-5", "100-5"},
        // Each number takes the width of the single kind, and no more.
        {"editNADVIS", "cbNADVIS", "12000-15000", "1200-1500"},
        {"editNAKLON", "cbNAKLON", "150-355", "15-35"},
        {"editNAKLON", "cbNAKLON", "15--3", "15-3"},
        {"editNELES", "cbNELES", "0-5", "0-5"},
        {"editNELES", "cbNELES", "05", "0"},
    };
    // Each case turns on the range kind, types the text in one run and clears the edit again.
    for (const auto &c : cases) {
        QLineEdit *edit = form->findChild<QLineEdit *>(QLatin1String(c.edit));
        form->findChild<QComboBox *>(QLatin1String(c.kinds))->setCurrentIndex(3);
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown)) << c.typed;
        edit->clear();
    }

    // The lower number typed after the upper one, and a whole range typed over a selection.
    QLineEdit *slope = form->findChild<QLineEdit *>(QStringLiteral("editNAKLON"));
    slope->setFocus();
    QTest::keyClicks(slope, QStringLiteral("-35"));
    QTest::keyClick(slope, Qt::Key_Home);
    // With the cursor at the start, "155" is cut to the two digits that fit before the dash:
    // "15-35".
    QTest::keyClicks(slope, QStringLiteral("155"));
    EXPECT_EQ(slope->text(), QStringLiteral("15-35"));
    slope->selectAll();
    // Typing over a full selection replaces the whole range.
    QTest::keyClicks(slope, QStringLiteral("20-30"));
    EXPECT_EQ(slope->text(), QStringLiteral("20-30"));
    // None of the typing above leaves a message.
    EXPECT_TRUE(recordedMessages().entries.isEmpty()) << recordedMessages().texts().join(u'\n').toStdString();
}

TEST_F(FilterSearchTest, TwoRefusingRangeEditsDoNotFightForTheFocus)
{
    const QString refusal = QStringLiteral("Некоректно въведена стойност за критерий ОТ-ДО!");
    QLineEdit *altitude = form->findChild<QLineEdit *>(QStringLiteral("editNADVIS"));
    QLineEdit *slope = form->findChild<QLineEdit *>(QStringLiteral("editNAKLON"));
    altitude->setFocus();
    // Both edits get single numbers first, which stop being valid once their kind becomes a range.
    QTest::keyClicks(altitude, QStringLiteral("1200"));
    slope->setFocus();
    QTest::keyClicks(slope, QStringLiteral("15"));
    recordedMessages().clear();

    // Both switched to "от-до": each kind list sends the focus to its edit, so the
    // second takes it from the first, which is now a range without a dash.
    form->findChild<QComboBox *>(QStringLiteral("cbNADVIS"))->setCurrentIndex(3);
    // Switching the kind sends the focus into the altitude edit; nothing is said until that edit
    // is left.
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), altitude);
    form->findChild<QComboBox *>(QStringLiteral("cbNAKLON"))->setCurrentIndex(3);
    // The slope list tries to move the focus, the altitude edit refuses once and keeps it.
    EXPECT_EQ(recordedMessages().texts(), QStringList{refusal});
    EXPECT_EQ(QApplication::focusWidget(), altitude);

    // A click into the other refusing edit: one message, the focus stays.
    recordedMessages().clear();
    QTest::mouseClick(slope, Qt::LeftButton);
    EXPECT_EQ(recordedMessages().texts(), QStringList{refusal});
    EXPECT_EQ(QApplication::focusWidget(), altitude);

    // Once the first is a range, the second is checked when it is left.
    QTest::keyClick(altitude, Qt::Key_End);
    // With "1200-1500" the altitude edit holds a finished range and can be left.
    QTest::keyClicks(altitude, QStringLiteral("-1500"));
    recordedMessages().clear();
    QTest::mouseClick(slope, Qt::LeftButton);
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), slope);
    QTest::mouseClick(altitude, Qt::LeftButton);
    // Now the slope edit holds "15" under the range kind, so it refuses and keeps the focus
    // itself.
    EXPECT_EQ(recordedMessages().texts(), QStringList{refusal});
    EXPECT_EQ(QApplication::focusWidget(), slope);
    EXPECT_EQ(slope->text(), QStringLiteral("15"));
    // Clearing lets the slope edit be left.
    slope->clear();
}

// Esc on any control of the form leaves it open with its criteria and results.
TEST_F(FilterSearchTest, EscapeNeitherClosesTheFormNorLosesItsWork)
{
    // The entry is found by the printed name of "dv" code 1.
    choose("cbDV", NameCodeToPrint(QStringLiteral("dv"), 1));
    QLineEdit *age = form->findChild<QLineEdit *>(QStringLiteral("editAGE"));
    age->setText(QStringLiteral("40"));
    // The search handler is called directly rather than through the button.
    form->btnSearchClick();
    const int hits = form->RxMemTable->rowCount();
    ASSERT_GT(hits, 0);
    // Escape goes to each kind of control in turn: a number edit, a combo, a button, the result
    // grid and a checkbox.
    for (QWidget *control : std::initializer_list<QWidget *>{age, form->combo("cbDV"), form->btnSearch,
                                                             form->DBGridEhResult, form->chbMarkirani}) {
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible()) << control->objectName().toStdString();
    }
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(age->text(), QStringLiteral("40"));
    EXPECT_EQ(form->combo("cbDV")->currentText(), NameCodeToPrint(QStringLiteral("dv"), 1));
    EXPECT_EQ(form->RxMemTable->rowCount(), hits);
    // The store stays loaded, so Escape did not tear the form down.
    EXPECT_TRUE(filterStore().FilterLoaded);
}

// Select all, copy, cut, paste and undo in every number and range edit; a paste goes
// through the key checks a character at a time.
TEST_F(FilterSearchTest, EditingShortcutsWorkInTheNumberAndRangeEdits)
{
    const QString separator = QLocale::system().decimalPoint();
    const struct {
        const char *edit;
        const char *kinds; // the kind list set to "от-до", or none
        QString typed;     // typed over the text "12" after Ctrl+A and BackSpace
        QString pasted;    // pasted into the emptied edit
        QString result;
    } cases[] = {
        {"editAREA", nullptr, QStringLiteral("250"), QStringLiteral("3") + separator + QStringLiteral("75x"),
         QStringLiteral("3") + separator + QStringLiteral("7")},
        {"editZAPAS", nullptr, QStringLiteral("1500"), QStringLiteral("12a5"), QStringLiteral("125")},
        {"editAGE", nullptr, QStringLiteral("120"), QStringLiteral("0120"), QStringLiteral("0")},
        {"editSECH_PRC", nullptr, QStringLiteral("35"), QStringLiteral("1234"), QStringLiteral("123")},
        {"editNELES", nullptr, QStringLiteral("100"), QStringLiteral("-50"), QStringLiteral("50")},
        {"editNELES", "cbNELES", QStringLiteral("5-100"), QStringLiteral("5--10"), QStringLiteral("5-10")},
        {"editNADVIS", "cbNADVIS", QStringLiteral("1200-1500"), QStringLiteral("900-1x100"),
         QStringLiteral("900-1100")},
        {"editNAKLON", "cbNAKLON", QStringLiteral("15-35"), QStringLiteral("150-355"), QStringLiteral("15-35")},
    };
    for (const auto &c : cases) {
        // Kept as a std::string so it can be streamed into each failure.
        const std::string name = c.edit;
        QLineEdit *edit = form->findChild<QLineEdit *>(QLatin1String(c.edit));
        if (c.kinds)
            form->findChild<QComboBox *>(QLatin1String(c.kinds))->setCurrentIndex(3);
        edit->clear();
        edit->setFocus();
        // "12" is fit for every edit, so SelectAll and Copy find it whole.
        QTest::keyClicks(edit, QStringLiteral("12"));
        QTest::keySequence(edit, QKeySequence::SelectAll);
        EXPECT_EQ(edit->selectedText(), QStringLiteral("12")) << name;
        QTest::keySequence(edit, QKeySequence::Copy);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("12")) << name;
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text(), c.typed) << name;

        QTest::keySequence(edit, QKeySequence::SelectAll);
        QTest::keySequence(edit, QKeySequence::Cut);
        EXPECT_EQ(edit->text(), QString()) << name;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.typed) << name;
        // Undo brings back what Cut removed.
        QTest::keySequence(edit, QKeySequence::Undo);
        EXPECT_EQ(edit->text(), c.typed) << name;

        edit->clear();
        // The paste runs through the same key checks, so e.g. "3.75x" loses the second decimal and
        // the "x".
        QGuiApplication::clipboard()->setText(c.pasted);
        QTest::keySequence(edit, QKeySequence::Paste);
        EXPECT_EQ(edit->text(), c.result) << name;
        edit->clear();
        // Each case sets its kind list back to the single kind, so the next case starts the same
        // way.
        if (c.kinds)
            form->findChild<QComboBox *>(QLatin1String(c.kinds))->setCurrentIndex(0);
    }
    // The range edit takes no drops, so text cannot reach it past the key checks.
    EXPECT_FALSE(form->findChild<QLineEdit *>(QStringLiteral("editNADVIS"))->acceptDrops());
}

// A kind chosen while its list is dropped down sends the focus into the range edit as the
// drop-down closes (the focus comes back from a popup); an unfinished range is still said
// when the edit is then left for another drop-down list.
TEST_F(FilterSearchTest, AnUnfinishedRangeIsSaidWhenTheEditIsLeftForADropDownList)
{
    const QString refusal = QStringLiteral("Некоректно въведена стойност за критерий ОТ-ДО!");
    QComboBox *kinds = form->findChild<QComboBox *>(QStringLiteral("cbNELES"));
    QLineEdit *unfit = form->findChild<QLineEdit *>(QStringLiteral("editNELES"));
    QComboBox *next = form->findChild<QComboBox *>(QStringLiteral("cbNADVIS"));
    // The text is set while the single kind is chosen, then the kind turns it into a range.
    unfit->setText(QStringLiteral("5-20"));
    kinds->setCurrentIndex(3);
    next->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), next);
    // PopupFocusReason stands for the focus coming back as the drop-down closes.
    unfit->setFocus(Qt::PopupFocusReason);
    unfit->selectAll();
    // Typing over the selection leaves just "5", a range with no dash.
    QTest::keyClicks(unfit, QStringLiteral("5"));
    recordedMessages().clear();
    next->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(recordedMessages().texts(), QStringList{refusal});
    // The refusal keeps the focus in the edit and keeps its text.
    EXPECT_EQ(QApplication::focusWidget(), unfit);
    EXPECT_EQ(unfit->text(), QStringLiteral("5"));

    // A drop-down of its own, or a message box, takes the focus for a while only.
    recordedMessages().clear();
    QFocusEvent popupOut(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(unfit, &popupOut);
    QFocusEvent windowOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(unfit, &windowOut);
    // Focus lost to a popup or to another window is not a leave, so nothing is said.
    EXPECT_TRUE(recordedMessages().entries.isEmpty());

    // A finished range leaves the edit without a word.
    QTest::keyClick(unfit, Qt::Key_End);
    QTest::keyClicks(unfit, QStringLiteral("-20"));
    next->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
    // With "5-20" again the focus moves on freely.
    EXPECT_EQ(QApplication::focusWidget(), next);
    unfit->clear();
}

TEST_F(FilterSearchTest, PurposeRowTakesCodesAndPacks)
{
    QLineEdit *first = form->editPREDN[0];
    first->setFocus();
    first->setText(QStringLiteral("дрв"));
    // Return turns the typed code into the screen text of "nzn" code 1, enables the next edit and
    // moves the focus there.
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(first->text(), NameCodeToEkran(QStringLiteral("nzn"), 1));
    EXPECT_TRUE(form->editPREDN[1]->isEnabled());
    EXPECT_TRUE(form->editPREDN[1]->hasFocus());
    // The memo lists the printed names of the entered codes.
    EXPECT_EQ(form->memoPREDN->toPlainText(), NameCodeToPrint(QStringLiteral("nzn"), 1));

    form->editPREDN[1]->setText(QStringLiteral("дрв"));
    recordedMessages().clear();
    QTest::keyClick(form->editPREDN[1], Qt::Key_Return);
    // A code already entered is refused by name and the edit is emptied.
    EXPECT_EQ(recordedMessages().texts(), QStringList{QStringLiteral("Код \"дрв\" вече е въведен!")});
    EXPECT_TRUE(form->editPREDN[1]->text().isEmpty());

    form->editPREDN[1]->setText(QStringLiteral("прз"));
    QTest::keyClick(form->editPREDN[1], Qt::Key_Return);
    // Printed names are joined with ", " in the order they were entered.
    EXPECT_EQ(form->memoPREDN->toPlainText(),
              NameCodeToPrint(QStringLiteral("nzn"), 1) + QStringLiteral(", ") + NameCodeToPrint(QStringLiteral("nzn"), 3));
    // Emptying the first edit and leaving it moves the second up.
    first->setFocus();
    first->clear();
    form->btnSearch->setFocus();
    EXPECT_EQ(first->text(), NameCodeToEkran(QStringLiteral("nzn"), 3));
    EXPECT_TRUE(form->editPREDN[1]->text().isEmpty());
    // Only one code is left, so the third edit is disabled again.
    EXPECT_FALSE(form->editPREDN[2]->isEnabled());
    EXPECT_EQ(form->memoPREDN->toPlainText(), NameCodeToPrint(QStringLiteral("nzn"), 3));
}

// Marking a compartment writes only the files whose markers change: a data file the user
// may not write that holds no mark and gets none is neither asked about nor counted.
TEST_F(FilterSearchTest, MarkingCompartmentsAsksNothingAboutAnUnwritableFileWhoseMarkersStay)
{
    const TFilterStore &store = filterStore();
    // A file is unmarked when none of its records, entry.count of them from entry.first in
    // FilterRecs, has a marker.
    const auto unmarked = [&store](const FilterFileEntry &entry) {
        for (int r = 0; r < entry.count; ++r) {
            if (store.FilterRecs[size_t(entry.first + r)].MARK != 0)
                return false;
        }
        return true;
    };
    const auto readOnly = std::find_if(store.files.begin(), store.files.end(), unmarked);
    ASSERT_NE(readOnly, store.files.end());
    // The other file must be a different compartment, so marking it leaves the read-only file
    // untouched.
    const auto marked = std::find_if(store.files.begin(), store.files.end(),
                                     [&](const FilterFileEntry &entry) { return entry.otdel != readOnly->otdel; });
    ASSERT_NE(marked, store.files.end());
    const QString readOnlyPath = readOnly->path;
    const QString markedPath = marked->path;
    const uint16_t markedOtdel = marked->otdel;
    const QByteArray readOnlyBefore = TestDir::read(readOnlyPath);
    // Only read bits stay on, so writing the file would fail.
    ASSERT_TRUE(QFile::setPermissions(readOnlyPath, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    // The body runs as an unprivileged user with access to the project folder, so the cleared
    // write bits apply to it.
    runAsUnprivilegedUser({dir.path()}, [&] {
        recordedMessages().clear();
        memoryMessageLog().clear();
        // "Маркиране на отдели" asks for the compartments in an input box.
        QTimer::singleShot(0, [markedOtdel] {
            auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Маркиране на отдели"));
            box->setTextValue(QString::number(markedOtdel));
            box->accept();
        });
        // The form's definition leaves the command disabled; its handler is the one run.
        action("Menu_MarkOtdeli")->setEnabled(true);
        action("Menu_MarkOtdeli")->trigger();
        // The store must record a marking change, or nothing would be written at close.
        ASSERT_TRUE(filterStore().FilterMarkChanged);
        form->reject(); // the markers are written when the form closes

        // The marking's own report is all that is said.
        for (const RecordingMessages::Entry &said : recordedMessages().entries) {
            // No Yes/No question is asked, and no message names the read-only file.
            EXPECT_NE(said.buttons, UserMessages::Buttons::YesNo) << said.text.toStdString();
            EXPECT_FALSE(said.text.contains(QDir::toNativeSeparators(readOnlyPath))) << said.text.toStdString();
        }
        EXPECT_TRUE(memoryMessageLog().lines().isEmpty()) << memoryMessageLog().lines().join(u'\n').toStdString();
        // The read-only file keeps its bytes exactly.
        EXPECT_EQ(TestDir::read(readOnlyPath), readOnlyBefore);
        QList<TPodotdelRec> records;
        ASSERT_TRUE(readOtdelRecords(markedPath, records));
        ASSERT_FALSE(records.isEmpty());
        // Every record read back from the marked file now carries a marker.
        for (const TPodotdelRec &record : records)
            EXPECT_EQ(record.MARK, 1);
    });
}

} // namespace
