// The property and old-subcompartment grids of the description form: the rows of the
// shown subcompartment, the stamp and the drop of empty rows on post, delete, and the
// property count in the grid's title.

#include "core/app/AppState.h"
#include "core/project/PropertiesTable.h"
#include "core/record/CompartmentFiles.h"
#include "core/project/OldSubcompartmentsTable.h"
#include "core/record/SubcompartmentNames.h"
#include "core/app/UserMessages.h"
#include "editor/SubcompartmentRows.h"
#include "editor/forms/PropertyGrids.h"
#include "editor/forms/TfrmEdit.h"
#include "platform/CodePage.h"
#include "support/CoarseFileTimes.h"
#include "support/TablesOnAShare.h"
#include "support/LargeNotesTable.h"
#include "support/PaintedRegion.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QFile>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStorageInfo>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

class PropertyGridsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(BuildPodotdelNames()); }

    void SetUp() override
    {
        recordedMessages().clear();
        ASSERT_TRUE(CreateImotiTable(project.path()));
        ASSERT_TRUE(CreateOldPodotdTable(project.path()));
        addImot(12, "а", "1001");
        addImot(12, "б", "1002");
        addImot(12, "а", "1003");
        addImot(13, "а", "1004");
        CloseImotiTable();
        CloseOldPodotdTable();
    }

    void addImot(int otd, const char *name, const char *number)
    {
        DbfRow row = imotiTable().newRow();
        row.setInteger(u"OTD", otd);
        row.setText(u"POD", QString::fromUtf8(name));
        row.setText(u"IMOT_ID", QString::fromUtf8(number));
        ASSERT_GE(imotiTable().append(row), 0);
    }

    QString imotiPath() const { return project.file(QStringLiteral("imoti.dbf")); }
    QString podotdPath() const { return project.file(QStringLiteral("podotd.dbf")); }

    TestDir project;
};

TEST_F(PropertyGridsTest, RowsOfOneSubcompartmentAreFoundByValue)
{
    SubcompartmentRows imoti(SubcompartmentRows::Kind::Properties);
    ASSERT_TRUE(imoti.open(imotiPath()));
    imoti.filter(12, QStringLiteral("а"));
    ASSERT_EQ(imoti.count(), 2);
    EXPECT_EQ(imoti.table().row(imoti.records()[1]).text(u"IMOT_ID"), QStringLiteral("1003"));
    // A name that would break a filter expression is just a name that matches nothing.
    imoti.filter(12, QStringLiteral("а' OR POD<>'"));
    EXPECT_EQ(imoti.count(), 0);
    EXPECT_EQ(SubcompartmentRows::imotiCaption(2), QStringLiteral("имоти (2)"));
    EXPECT_EQ(SubcompartmentRows::imotiCaption(0), QStringLiteral("имоти"));
}

TEST_F(PropertyGridsTest, PostStampsTheSubcompartmentAndDropsRowsWithoutContent)
{
    SubcompartmentRows imoti(SubcompartmentRows::Kind::Properties);
    ASSERT_TRUE(imoti.open(imotiPath()));
    imoti.filter(12, QStringLiteral("а"));

    DbfRow row = imoti.newRow(QStringLiteral("12"));
    row.setText(u"IMOT_ID", QStringLiteral("2001"));
    auto result = imoti.post(-1, row, QStringLiteral("12"), QStringLiteral("а"));
    ASSERT_TRUE(result.posted);
    EXPECT_EQ(imoti.count(), 3);
    EXPECT_EQ(imoti.table().row(result.record).text(u"POD"), QStringLiteral("а"));

    // Erasing the number of a posted row deletes it.
    DbfRow erased = imoti.table().row(result.record);
    erased.setText(u"IMOT_ID", QString());
    result = imoti.post(result.record, erased, QStringLiteral("12"), QStringLiteral("а"));
    EXPECT_TRUE(result.posted);
    EXPECT_EQ(result.record, -1);
    EXPECT_EQ(imoti.count(), 2);

    // A compartment that is not a number leaves the row unposted.
    DbfRow pending = imoti.newRow(QStringLiteral("1x"));
    pending.setText(u"IMOT_ID", QStringLiteral("2002"));
    result = imoti.post(-1, pending, QStringLiteral("1x"), QStringLiteral("а"));
    EXPECT_FALSE(result.posted);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(imoti.table().rowCount(), 4);
}

TEST_F(PropertyGridsTest, OldSubcompartmentRowNeedsANameOrARemark)
{
    SubcompartmentRows podotd(SubcompartmentRows::Kind::OldSubcompartments);
    ASSERT_TRUE(podotd.open(podotdPath()));
    podotd.filter(12, QStringLiteral("а"));

    DbfRow onlyOtd = podotd.newRow(QStringLiteral("12"));
    EXPECT_EQ(onlyOtd.integer(u"OTD_OLD"), 12);
    EXPECT_TRUE(podotd.post(-1, onlyOtd, QStringLiteral("12"), QStringLiteral("а")).posted);
    EXPECT_EQ(podotd.count(), 0);

    DbfRow remark = podotd.newRow(QStringLiteral("12"));
    remark.setText(u"ZABELEJKA", QStringLiteral("част"));
    const auto kept = podotd.post(-1, remark, QStringLiteral("12"), QStringLiteral("а"));
    EXPECT_GE(kept.record, 0);
    EXPECT_EQ(podotd.count(), 1);

    EXPECT_TRUE(podotd.remove(kept.record));
    EXPECT_EQ(podotd.count(), 0);
    EXPECT_FALSE(podotd.remove(kept.record));
}

// The table at path without its first row, written beside it as "shorter.dbf", as another
// program deleting that row would leave it once put in place.
QString withoutFirstRow(const TestDir &project, const QString &path)
{
    QByteArray file = TestDir::read(path);
    const int headerLength = quint8(file[8]) | quint8(file[9]) << 8;
    const int recordLength = quint8(file[10]) | quint8(file[11]) << 8;
    file.remove(headerLength, recordLength);
    file[4] = char(quint8(file[4]) - 1);
    const QString shorter = project.file(QStringLiteral("shorter.dbf"));
    QFile out(shorter);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    EXPECT_EQ(out.write(file), file.size());
    return shorter;
}

class PropertyGridsFormTest : public PropertyGridsTest {
protected:
    void SetUp() override
    {
        PropertyGridsTest::SetUp();
        appState() = AppState{};
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
        appState().ProjectDir = project.path();
        TPodotdelRec a{};
        a.OTD = 12;
        a.POD = PodotdelNameToCode(QStringLiteral("а"));
        TPodotdelRec v = a;
        v.POD = PodotdelNameToCode(QStringLiteral("в"));
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 12), {a, v}));
        form = std::make_unique<TfrmEdit>();
        ASSERT_TRUE(form->OpenImotiTable(imotiPath()));
        ASSERT_TRUE(form->OpenPodotdTable(podotdPath()));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    void TearDown() override
    {
        form.reset();
        appState() = AppState{};
    }

    std::unique_ptr<TfrmEdit> form;
};

TEST_F(PropertyGridsFormTest, TitleCountsThePropertiesOfTheShownSubcompartment)
{
    EXPECT_EQ(form->LabelImoti->text(), QStringLiteral("имоти (2)"));
    auto *grid = form->findChild<QTableView *>(QStringLiteral("ImotiGrid"));
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("1001"));

    QTest::keyClick(form.get(), Qt::Key_PageDown);
    EXPECT_EQ(form->LabelImoti->text(), QStringLiteral("имоти"));
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    EXPECT_EQ(form->LabelImoti->text(), QStringLiteral("имоти (2)"));

    // Erasing a number and posting drops the row and lowers the count.
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(1, 0), QString()));
    ASSERT_TRUE(form->postPropertyGrids());
    EXPECT_EQ(form->LabelImoti->text(), QStringLiteral("имоти (1)"));

    // A new row typed on the grid's blank line is stamped with the shown subcompartment.
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(1, 0), QStringLiteral("3003")));
    ASSERT_TRUE(form->postPropertyGrids());
    EXPECT_EQ(form->LabelImoti->text(), QStringLiteral("имоти (2)"));

    auto *deleteRow = form->findChild<QAction *>(QStringLiteral("Imoti_DeleteRecord"));
    deleteRow->trigger();
    deleteRow->trigger();
    EXPECT_EQ(form->LabelImoti->text(), QStringLiteral("имоти"));
    // On an empty grid the delete button does nothing.
    deleteRow->trigger();
    EXPECT_EQ(form->propertyGrids()->imoti().table().rowCount(), 2);
}

// Another program changes "imoti.dbf" while the description form keeps it open: the
// next subcompartment shown lists the file's rows as they are now, and an edit of a row
// shown before the change is refused (as the user starts it, the grid then showing the
// file) instead of putting the old row back.
TEST_F(PropertyGridsFormTest, ShowingASubcompartmentReadsTheTableAsItIsNow)
{
    auto *grid = form->findChild<QTableView *>(QStringLiteral("ImotiGrid"));
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("1001"));
    ASSERT_TRUE(changeFileOutside(imotiPath(), TestDir::read(imotiPath()).indexOf("1001"), "7001"));
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, 0), QStringLiteral("5001")));
    EXPECT_TRUE(form->postPropertyGrids());
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("7001"));
    EXPECT_TRUE(TestDir::read(imotiPath()).contains("7001"));
    EXPECT_FALSE(TestDir::read(imotiPath()).contains("5001"));

    QTest::keyClick(form.get(), Qt::Key_PageDown);
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("7001"));
    EXPECT_EQ(form->LabelImoti->text(), QStringLiteral("имоти (2)"));
}

// Another program deletes the first row of "imoti.dbf" (a shorter table put in place)
// and another reader reads the file while the form shows 12 а: the grid shows only the
// properties of 12 а, never the rows now at the numbers it found before, and a delete by
// such a number is refused. A table gone for a moment is shown again once it is back.
// Another program changes the row the user then edits in a grid: the typed value is not
// written, the status bar says why, and the grid shows the row as the file holds it.
TEST_F(PropertyGridsFormTest, AGridEditOfARowAnotherProgramChangedSaysWhy)
{
    {
        DbfTable podotd;
        ASSERT_TRUE(podotd.open(podotdPath()));
        DbfRow row = podotd.newRow();
        row.setInteger(u"OTD", 12);
        row.setText(u"POD", QStringLiteral("а"));
        row.setInteger(u"OTD_OLD", 6);
        row.setText(u"ZABELEJKA", QStringLiteral("друга"));
        ASSERT_GE(podotd.append(row), 0);
    }
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    const struct {
        const char *grid;
        QString path;
        int column;
        QString shown;
        QString outside;
    } cases[] = {
        {"ImotiGrid", imotiPath(), 0, QStringLiteral("1001"), QStringLiteral("7001")},
        {"PodotdGrid", podotdPath(), 2, QStringLiteral("друга"), QStringLiteral("трета")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grid);
        auto *grid = form->findChild<QTableView *>(QString::fromLatin1(c.grid));
        const QModelIndex cell = grid->model()->index(0, c.column);
        ASSERT_EQ(cell.data().toString(), c.shown);
        const QByteArray file = TestDir::read(c.path);
        ASSERT_TRUE(changeFileOutside(c.path, file.indexOf(codepage::encodeWin1251(c.shown)),
                                      codepage::encodeWin1251(c.outside)));
        const QByteArray changed = TestDir::read(c.path);
        form->ShowStatusMessage(QString(), 0);

        grid->setFocus();
        grid->setCurrentIndex(cell);
        const auto editor = [grid]() -> QLineEdit * {
            for (QLineEdit *edit : grid->findChildren<QLineEdit *>()) {
                if (edit->isVisible())
                    return edit;
            }
            return nullptr;
        };
        if (!editor())
            QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_NE(editor(), nullptr);
        editor()->selectAll();
        QTest::keyClicks(editor(), QStringLiteral("5005"));
        QTest::keyClick(editor(), Qt::Key_Return);
        QCoreApplication::processEvents();

        EXPECT_EQ(form->statusPanelText(2), DbfTable::changedOutsideText(c.path));
        EXPECT_EQ(grid->model()->index(0, c.column).data().toString(), c.outside);
        EXPECT_TRUE(form->postPropertyGrids());
        EXPECT_EQ(TestDir::read(c.path), changed);
    }
}

TEST_F(PropertyGridsFormTest, TheGridFollowsTheTableAnotherReaderReadAfresh)
{
    auto *grid = form->findChild<QTableView *>(QStringLiteral("ImotiGrid"));
    ASSERT_EQ(grid->model()->index(1, 0).data().toString(), QStringLiteral("1003"));
    const QString shorter = withoutFirstRow(project, imotiPath());
    const QByteArray file = TestDir::read(shorter);
    ASSERT_TRUE(QFile::rename(imotiPath(), project.file(QStringLiteral("gone.dbf"))));
    ASSERT_TRUE(QFile::rename(shorter, imotiPath()));
    DbfTable reader;
    ASSERT_TRUE(reader.open(imotiPath(), DbfTable::Mode::ReadOnly));
    ASSERT_EQ(reader.rowCount(), 3);

    // The delete button by the number found before: refused, nothing written.
    form->findChild<QAction *>(QStringLiteral("Imoti_DeleteRecord"))->trigger();
    EXPECT_EQ(TestDir::read(imotiPath()), file);
    QCoreApplication::processEvents();
    const auto shown = [grid] {
        QStringList ids;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            ids << grid->model()->index(row, 0).data().toString();
        return ids;
    };
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("1003"), QString()}));
    EXPECT_EQ(form->LabelImoti->text(), QStringLiteral("имоти (1)"));

    // Gone, and back: the next subcompartment shown lists the rows again.
    ASSERT_TRUE(QFile::rename(imotiPath(), shorter));
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    EXPECT_EQ(form->LabelImoti->text(), QStringLiteral("имоти"));
    ASSERT_TRUE(QFile::rename(shorter, imotiPath()));
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->LabelImoti->text(), QStringLiteral("имоти (1)"));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("1003"), QString()}));
}

TEST_F(PropertyGridsFormTest, NewSubcompartmentDisablesTheGridsUntilARecordIsShown)
{
    form->NewPodotdel();
    EXPECT_FALSE(form->findChild<QTableView *>(QStringLiteral("ImotiGrid"))->isEnabled());
    EXPECT_FALSE(form->findChild<QTableView *>(QStringLiteral("PodotdGrid"))->isEnabled());
    form->MovePodotdel(TfrmEdit::kMoveFirst);
    EXPECT_TRUE(form->findChild<QTableView *>(QStringLiteral("ImotiGrid"))->isEnabled());
}

// Going to a name the compartment lacks opens the file on the way, which shows its first
// record: the new subcompartment still lists only its own properties, none.
TEST_F(PropertyGridsFormTest, ANewSubcompartmentShowsNoPropertyOfTheOneBefore)
{
    ASSERT_EQ(form->LabelImoti->text(), QStringLiteral("имоти (2)"));
    form->GoToOtdelPodotdel(12, QStringLiteral("ж"));
    ASSERT_TRUE(form->IsNewPodotdel);
    EXPECT_EQ(form->field(QStringLiteral("editPOD"))->text(), QStringLiteral("ж"));
    EXPECT_EQ(form->LabelImoti->text(), QStringLiteral("имоти"));
    auto *grid = form->findChild<QTableView *>(QStringLiteral("ImotiGrid"));
    EXPECT_FALSE(grid->isEnabled());
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        EXPECT_TRUE(grid->model()->index(row, 0).data().toString().isEmpty()) << row;
}

// The grids skip their resets while no table is open; closing the tables with rows shown
// must still empty them, and opening them again must bring the rows back.
TEST_F(PropertyGridsFormTest, ClosedTablesEmptyTheGridsAndOpenedOnesFillThemAgain)
{
    auto *grid = form->findChild<QTableView *>(QStringLiteral("ImotiGrid"));
    ASSERT_EQ(grid->verticalHeader()->count(), 3); // two properties and the blank line
    form->CloseProjectTables();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(grid->verticalHeader()->count(), 0);
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    EXPECT_EQ(grid->verticalHeader()->count(), 0);

    ASSERT_TRUE(form->OpenImotiTable(imotiPath()));
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    EXPECT_EQ(grid->verticalHeader()->count(), 3);
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), QStringLiteral("1003"));
}

// The tooltip the grid shows over the cell, as when the mouse rests on it; empty for none.
QString tooltipOver(QTableView *grid, int row, int column)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QHelpEvent event(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// A property number, an old name or a remark at its full field width is cut at the cell's
// width: resting the mouse on it shows the whole text; a text shown whole has no tooltip.
TEST_F(PropertyGridsFormTest, ACutCellShowsItsWholeTextInATooltip)
{
    auto *imoti = form->findChild<QTableView *>(QStringLiteral("ImotiGrid"));
    auto *podotd = form->findChild<QTableView *>(QStringLiteral("PodotdGrid"));
    ASSERT_TRUE(imoti && podotd);
    EXPECT_EQ(tooltipOver(imoti, 0, 0), QString());

    const QString number = QStringLiteral("16496.501.1234.5.7/ЖЖ-2026-0001A");
    const QString oldName = QStringLiteral("ЖЖЖЖ-ЖЖЖЖЖ");
    const QString remark = QStringLiteral("ШШШШШШШШШШ");
    ASSERT_EQ(number.size(), 32);
    ASSERT_TRUE(imoti->model()->setData(imoti->model()->index(0, 0), number));
    ASSERT_TRUE(podotd->model()->setData(podotd->model()->index(0, 0), QStringLiteral("12")));
    ASSERT_TRUE(podotd->model()->setData(podotd->model()->index(0, 1), oldName));
    ASSERT_TRUE(podotd->model()->setData(podotd->model()->index(0, 2), remark));
    ASSERT_TRUE(form->postPropertyGrids());
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    ASSERT_EQ(imoti->model()->index(0, 0).data().toString(), number);
    ASSERT_EQ(podotd->model()->index(0, 2).data().toString(), remark);

    EXPECT_EQ(tooltipOver(imoti, 0, 0), number);
    EXPECT_EQ(tooltipOver(podotd, 0, 1), oldName);
    EXPECT_EQ(tooltipOver(podotd, 0, 2), remark);
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        form->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/grid-tooltip.png"));
    QToolTip::hideText();
    QTest::qWait(400);
    EXPECT_EQ(tooltipOver(imoti, 1, 0), QString()) << "1003 is shown whole";
}


// The next subcompartment has as many properties: the grid keeps its rows and only their
// cells change, yet it shows the new values; a cell open in an editor is closed and a
// current cell dropped as a reset does.
TEST_F(PropertyGridsFormTest, AsManyRowsOfTheNextSubcompartmentShowTheirOwnValues)
{
    DbfTable &table = form->propertyGrids()->imoti().table();
    for (const char *number : {"2001", "2002"}) {
        DbfRow row = table.newRow();
        row.setInteger(u"OTD", 12);
        row.setText(u"POD", QStringLiteral("в"));
        row.setText(u"IMOT_ID", QString::fromUtf8(number));
        ASSERT_GE(table.append(row), 0);
    }
    auto *grid = form->findChild<QTableView *>(QStringLiteral("ImotiGrid"));
    QAbstractItemModel *model = grid->model();
    ASSERT_EQ(model->rowCount(), 3); // 1001, 1003 and the blank line

    const QRegion painted = paintedAfter(grid->viewport(), [this] { QTest::keyClick(form.get(), Qt::Key_PageDown); });
    ASSERT_EQ(form->field(QStringLiteral("editPOD"))->text(), QStringLiteral("в"));
    EXPECT_EQ(form->LabelImoti->text(), QStringLiteral("имоти (2)"));
    EXPECT_EQ(grid->verticalHeader()->count(), 3);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("2001"));
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("2002"));
    EXPECT_TRUE(painted.contains(grid->visualRect(model->index(0, 0))));
    EXPECT_TRUE(painted.contains(grid->visualRect(model->index(1, 0))));

    // The editable grid opens the current cell in an editor: paging back closes it.
    grid->setCurrentIndex(model->index(0, 0));
    const QPointer<QLineEdit> editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor && editor->isVisible());
    ASSERT_EQ(editor->text(), QStringLiteral("2001"));
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    ASSERT_EQ(form->field(QStringLiteral("editPOD"))->text(), QStringLiteral("а"));
    EXPECT_TRUE(!editor || !editor->isVisible());
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("1001"));
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("1003"));

    // A read-only grid keeps a current cell without an editor: the next subcompartment
    // has none, as after a reset.
    form->propertyGrids()->setReadOnly(true);
    ASSERT_EQ(model->rowCount(), 2);
    grid->setCurrentIndex(model->index(1, 0));
    ASSERT_TRUE(grid->currentIndex().isValid());
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("2002"));
    EXPECT_FALSE(grid->currentIndex().isValid());
    EXPECT_TRUE(grid->selectionModel()->selectedIndexes().isEmpty());
}

// The next subcompartment has fewer rows: the grid is laid out again with the record shown
// and painted once, not a second time when its deferred layout runs.
TEST_F(PropertyGridsFormTest, AGridThatLosesRowsIsPaintedOnce)
{
    auto *grid = form->findChild<QTableView *>(QStringLiteral("ImotiGrid"));
    ASSERT_EQ(grid->verticalHeader()->count(), 3); // two properties and the blank line
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } count;
    QTest::qWait(50);
    grid->viewport()->installEventFilter(&count);
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    // Long enough for any deferred layout or update of the grid to have run.
    QTest::qWait(100);
    grid->viewport()->removeEventFilter(&count);
    ASSERT_EQ(form->field(QStringLiteral("editPOD"))->text(), QStringLiteral("в"));
    EXPECT_EQ(grid->verticalHeader()->count(), 1);
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(count.paints, 1);
}

// The old-subcompartment grid (its notes) on 12 а: another program rewrites "podotd.dbf"
// with its first row gone before the user types into the first row shown. The edit is
// refused, nothing is written, and the grid shows the table as it is now; the next edit
// goes onto the row shown.
TEST_F(PropertyGridsFormTest, AnOldSubcompartmentEditAfterAnotherProgramRewroteTheTableIsRefused)
{
    {
        DbfTable podotd;
        ASSERT_TRUE(podotd.open(podotdPath()));
        for (const auto &[otdOld, note] : {std::pair{6, "друга"}, std::pair{7, "трета"}}) {
            DbfRow row = podotd.newRow();
            row.setInteger(u"OTD", 12);
            row.setText(u"POD", QStringLiteral("а"));
            row.setInteger(u"OTD_OLD", otdOld);
            row.setText(u"ZABELEJKA", QString::fromUtf8(note));
            ASSERT_GE(podotd.append(row), 0);
        }
    }
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    auto *grid = form->findChild<QTableView *>(QStringLiteral("PodotdGrid"));
    QAbstractItemModel *model = grid->model();
    ASSERT_EQ(model->index(0, 2).data().toString(), QStringLiteral("друга"));

    const QString shorter = withoutFirstRow(project, podotdPath());
    const QByteArray file = TestDir::read(shorter);
    ASSERT_TRUE(QFile::remove(podotdPath()));
    ASSERT_TRUE(QFile::rename(shorter, podotdPath()));

    EXPECT_FALSE(model->setData(model->index(0, 2), QStringLiteral("нова")));
    EXPECT_TRUE(form->postPropertyGrids());
    EXPECT_EQ(TestDir::read(podotdPath()), file);
    ASSERT_EQ(model->index(0, 2).data().toString(), QStringLiteral("трета"));

    ASSERT_TRUE(model->setData(model->index(0, 2), QStringLiteral("нова")));
    ASSERT_TRUE(form->postPropertyGrids());
    DbfTable reader;
    ASSERT_TRUE(reader.open(podotdPath(), DbfTable::Mode::ReadOnly));
    ASSERT_EQ(reader.rowCount(), 1);
    EXPECT_EQ(reader.row(0).text(u"ZABELEJKA"), QStringLiteral("нова"));
    EXPECT_EQ(reader.row(0).integer(u"OTD_OLD"), 7);
}

enum class GridChange { SameSize, Swap, OtherColumn };

struct GridCase {
    GridChange change;
    bool inTheSecondOfTheRead;
};

std::string gridCaseName(const GridCase &c)
{
    const char *changes[] = {"SameSizeChange", "RowsSwapped", "OtherColumn"};
    return std::string(changes[int(c.change)]) + (c.inTheSecondOfTheRead ? "InTheSecond" : "Later");
}

std::string gridCaseName(const testing::TestParamInfo<GridCase> &info)
{
    return gridCaseName(info.param);
}

void PrintTo(const GridCase &c, std::ostream *out)
{
    *out << gridCaseName(c);
}

// The form on 12 в, its rows after 12 а's in neither table: another program writes the
// tables, the form reads them (a page step), and in the same second of file times or a
// later one the program changes the rows in place, keeping the sizes; the tables see
// times in whole seconds.
class CoarseTimesGridTest : public PropertyGridsFormTest, public testing::WithParamInterface<GridCase> {
protected:
    void SetUp() override
    {
        PropertyGridsFormTest::SetUp();
        DbfTable imoti;
        ASSERT_TRUE(imoti.open(imotiPath()));
        for (const auto &[pod, id] : {std::pair{"в", "02676.287.30"}, std::pair{"а", "02676.43.12"}}) {
            DbfRow row = imoti.newRow();
            row.setInteger(u"OTD", 12);
            row.setText(u"POD", QString::fromUtf8(pod));
            row.setText(u"IMOT_ID", QString::fromUtf8(id));
            ASSERT_GE(imoti.append(row), 0);
        }
        DbfTable podotd;
        ASSERT_TRUE(podotd.open(podotdPath()));
        for (const auto &[pod, otdOld, note] : {std::tuple{"в", 5, "част"}, std::tuple{"а", 6, "друга"}}) {
            DbfRow row = podotd.newRow();
            row.setInteger(u"OTD", 12);
            row.setText(u"POD", QString::fromUtf8(pod));
            row.setInteger(u"OTD_OLD", otdOld);
            row.setText(u"POD_OLD", QStringLiteral("б"));
            row.setText(u"ZABELEJKA", QString::fromUtf8(note));
            ASSERT_GE(podotd.append(row), 0);
        }
        QTest::keyClick(form.get(), Qt::Key_PageDown);
        ASSERT_EQ(form->field(QStringLiteral("editPOD"))->text(), QStringLiteral("в"));
    }

    static qint64 offsetOf(const QByteArray &file, int record)
    {
        const int headerLength = quint8(file[8]) | quint8(file[9]) << 8;
        const int recordLength = quint8(file[10]) | quint8(file[11]) << 8;
        return headerLength + qint64(record) * recordLength;
    }

    // The program's change: in imoti.dbf on records 4 (12 в) and 5 (12 а), in podotd.dbf
    // on records 0 (12 в) and 1 (12 а).
    void change(GridChange how)
    {
        const QByteArray imoti = TestDir::read(imotiPath());
        const QByteArray podotd = TestDir::read(podotdPath());
        const qint64 length = offsetOf(imoti, 1) - offsetOf(imoti, 0);
        const qint64 podotdLength = offsetOf(podotd, 1) - offsetOf(podotd, 0);
        switch (how) {
        case GridChange::SameSize:
            ASSERT_TRUE(writeInPlace(imotiPath(), imoti.indexOf("02676.287.30"), "02676.287.31"));
            ASSERT_TRUE(writeInPlace(podotdPath(), podotd.indexOf(codepage::encodeWin1251(QStringLiteral("част"))),
                                     codepage::encodeWin1251(QStringLiteral("цяло"))));
            break;
        case GridChange::Swap:
            ASSERT_TRUE(writeInPlace(imotiPath(), offsetOf(imoti, 4),
                                     imoti.mid(offsetOf(imoti, 5), length) + imoti.mid(offsetOf(imoti, 4), length)));
            ASSERT_TRUE(writeInPlace(podotdPath(), offsetOf(podotd, 0),
                                     podotd.mid(offsetOf(podotd, 1), podotdLength) + podotd.mid(offsetOf(podotd, 0), podotdLength)));
            break;
        case GridChange::OtherColumn: {
            // OTD_OLD of 12 в's row, 5 to 7; the property table keeps its rows.
            const qint64 otdOld = offsetOf(podotd, 0) + 1 + 11 + 10;
            ASSERT_EQ(podotd.mid(otdOld, 11).trimmed(), "5");
            ASSERT_TRUE(writeInPlace(podotdPath(), otdOld + 10, "7"));
            break;
        }
        }
    }

    // Another program's write that leaves the tables' bytes as they are and their times
    // in this second.
    void touchTables()
    {
        for (const QString &path : {imotiPath(), podotdPath()}) {
            const QByteArray bytes = TestDir::read(path);
            ASSERT_TRUE(writeInPlace(path, 0, bytes.left(4)));
        }
    }

    void pageAwayAndBack()
    {
        QTest::keyClick(form.get(), Qt::Key_PageUp);
        QTest::keyClick(form.get(), Qt::Key_PageDown);
        QCoreApplication::processEvents();
    }

    // On a share, where nothing reports the other program's change: only the stamp can tell.
    TablesOnAShare share;
    CoarseFileTimes coarse{1};
};

TEST_P(CoarseTimesGridTest, TheGridsShowTheFileAtTheNextStepAndDeleteTheShownRows)
{
    const GridCase c = GetParam();
    if (c.inTheSecondOfTheRead) {
        // The change is meant to fall in the second of the read; where a loaded machine
        // misses it, the rows are put back and all is done again in a fresh second.
        bool inTheSecond = false;
        for (int attempt = 0; attempt < 4 && !inTheSecond; ++attempt) {
            const QByteArray imoti = TestDir::read(imotiPath());
            const QByteArray podotd = TestDir::read(podotdPath());
            waitForFreshTimeUnit(1);
            touchTables();
            pageAwayAndBack();
            const QList<qint64> imotiAtRead = coarseStamp(imotiPath(), 1);
            const QList<qint64> podotdAtRead = coarseStamp(podotdPath(), 1);
            change(c.change);
            inTheSecond = coarseStamp(imotiPath(), 1) == imotiAtRead && coarseStamp(podotdPath(), 1) == podotdAtRead;
            if (!inTheSecond) {
                ASSERT_TRUE(writeInPlace(imotiPath(), 0, imoti));
                ASSERT_TRUE(writeInPlace(podotdPath(), 0, podotd));
            }
        }
        ASSERT_TRUE(inTheSecond) << "the change never fell in the second of the read";
    } else {
        waitForFreshTimeUnit(1);
        touchTables();
        pageAwayAndBack();
        waitForFreshTimeUnit(1);
        change(c.change);
    }

    pageAwayAndBack();
    auto *imotiGrid = form->findChild<QTableView *>(QStringLiteral("ImotiGrid"));
    auto *podotdGrid = form->findChild<QTableView *>(QStringLiteral("PodotdGrid"));
    const auto cell = [](QTableView *grid, int row, int column) {
        return grid->model()->index(row, column).data().toString();
    };
    EXPECT_EQ(cell(imotiGrid, 0, 0),
              c.change == GridChange::SameSize ? QStringLiteral("02676.287.31") : QStringLiteral("02676.287.30"));
    EXPECT_EQ(cell(podotdGrid, 0, 0), c.change == GridChange::OtherColumn ? QStringLiteral("7") : QStringLiteral("5"));
    EXPECT_EQ(cell(podotdGrid, 0, 2), c.change == GridChange::SameSize ? QStringLiteral("цяло") : QStringLiteral("част"));
    EXPECT_EQ(imotiGrid->model()->rowCount(), 2); // the property and the blank line
    EXPECT_EQ(podotdGrid->model()->rowCount(), 2);
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        form->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/grids-%1.png").arg(QString::fromStdString(gridCaseName(c))));

    form->findChild<QAction *>(QStringLiteral("Imoti_DeleteRecord"))->trigger();
    form->findChild<QAction *>(QStringLiteral("Podotd_DeleteRecord"))->trigger();
    // 12 в's rows are gone, 12 а's stay.
    const auto liveRows = [](const QString &path, const char *field) {
        DbfTable reader;
        EXPECT_TRUE(reader.open(path, DbfTable::Mode::ReadOnly));
        QStringList live;
        reader.forEachRow([&live, field](int, const DbfRow &row) {
            live << row.text(QString::fromLatin1(field));
            return true;
        });
        return live;
    };
    EXPECT_EQ(liveRows(imotiPath(), "IMOT_ID"), (QStringList{QStringLiteral("1001"), QStringLiteral("1002"),
                                                              QStringLiteral("1003"), QStringLiteral("1004"),
                                                              QStringLiteral("02676.43.12")}));
    EXPECT_EQ(liveRows(podotdPath(), "ZABELEJKA"), QStringList{QStringLiteral("друга")});
    EXPECT_TRUE(podotdGrid->model()->index(0, 2).data().toString().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(CoarseFileTimes, CoarseTimesGridTest,
                         testing::Values(GridCase{GridChange::SameSize, true}, GridCase{GridChange::Swap, true},
                                         GridCase{GridChange::OtherColumn, true}, GridCase{GridChange::SameSize, false},
                                         GridCase{GridChange::Swap, false}, GridCase{GridChange::OtherColumn, false}),
                         [](const testing::TestParamInfo<GridCase> &info) { return gridCaseName(info); });

} // namespace

// "podotd.dbf" of 70 MB, too large for the tables to hold (another program keeps four wide
// columns of its own in it): the rows of 12 а and 12 в are its first two. The
// old-subcompartment grid shows 12 а's row; another program then swaps the two rows in
// place. As the grid paints, it shows 12 а's row where it is now, or none, never 12 в's,
// and a delete from the grid never takes 12 в's row.
TEST_F(PropertyGridsFormTest, AGridOverATableTooLargeToHoldNeverShowsAnotherSubcompartmentsRow)
{
    constexpr int kRows = 66'000;
    if (QStorageInfo(project.path()).bytesAvailable() < qint64(kRows) * 1069 * 3)
        GTEST_SKIP() << "no room on the disk for a table of 70 MB";
    DbfFieldList fields;
    {
        DbfTable small;
        ASSERT_TRUE(small.open(podotdPath(), DbfTable::Mode::ReadOnly));
        fields = small.fields();
    }
    for (int f = 1; f <= 4; ++f)
        fields.append(DbfField::character(QStringLiteral("DOP%1").arg(f), 254));
    const auto number = [](qint64 n) { return QByteArray::number(n).rightJustified(11, ' '); };
    const auto text = [](const QString &t) { return codepage::encodeWin1251(t).leftJustified(10, ' '); };
    const QByteArray otherName = text(QStringLiteral("б"));
    const QString grown = project.file(QStringLiteral("grown.dbf"));
    ASSERT_TRUE(writeLargeTable(grown, fields, kRows, [&](int r) {
        if (r < 2) {
            const QString name = r == 0 ? QStringLiteral("а") : QStringLiteral("в");
            return number(12) + text(name) + number(7 + r) + text(name) + text(QStringLiteral("на 12 ") + name);
        }
        return number(1000 + r / 20) + otherName + number(r % 9999) + otherName;
    }));
    ASSERT_TRUE(QFile::remove(podotdPath()));
    ASSERT_TRUE(QFile::rename(grown, podotdPath()));
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    auto *grid = form->findChild<QTableView *>(QStringLiteral("PodotdGrid"));
    const auto remark = [grid] { return grid->model()->index(0, 2).data().toString(); };
    ASSERT_EQ(remark(), QStringLiteral("на 12 а"));
    ASSERT_EQ(grid->model()->rowCount(), 2); // the row and the blank line

    ASSERT_TRUE(swapLargeNotesRows(podotdPath(), 0, 1));
    const QString painted = remark();
    EXPECT_TRUE(painted.isEmpty() || painted == QStringLiteral("на 12 а")) << painted.toStdString();
    QCoreApplication::processEvents(); // the grid finds its rows again
    EXPECT_EQ(remark(), QStringLiteral("на 12 а"));
    grid->model()->index(0, 1).data(); // painted again after the new filter
    EXPECT_EQ(remark(), QStringLiteral("на 12 а"));

    grid->setCurrentIndex(grid->model()->index(0, 0));
    form->findChild<QAction *>(QStringLiteral("Podotd_DeleteRecord"))->trigger();
    DbfTable reader;
    ASSERT_TRUE(reader.open(podotdPath(), DbfTable::Mode::ReadOnly));
    const DbfRow first = reader.row(0);
    EXPECT_EQ(first.text(u"ZABELEJKA"), QStringLiteral("на 12 в"));
    EXPECT_FALSE(first.isDeleted());
}
