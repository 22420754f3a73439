// The description form's notes of a subcompartment over a notes table too large to be held
// in memory, after another program swapped two of its rows in place.

#include "EditingForm.h"

#include "core/project/NotesTable.h"
#include "support/CoarseFileTimes.h"
#include "support/TablesOnAShare.h"
#include "support/LargeNotesTable.h"
#include "support/QStringPrinter.h"

#include <QLineEdit>
#include <QToolButton>
#include <QMap>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

class FormNotesTest : public EditingFormTest {
protected:
    void TearDown() override
    {
        ClosePodotdNotesTable();
        EditingFormTest::TearDown();
    }

    static TPodotdelRec recordOf(const QString &name)
    {
        TPodotdelRec r = emptyRecord();
        r.POD = PodotdelNameToCode(name);
        return r;
    }

    void typeNote(const QString &note)
    {
        form->btnNotesClick();
        focus(u"EditNotesRow1"_s);
        edit(u"EditNotesRow1"_s)->selectAll();
        type(u"EditNotesRow1"_s, note);
    }

    void beforeAndAfterTheirWrite(const std::function<void()> &ours, const std::function<void()> &theirs,
                                  const std::function<void()> &check);

    // The notes of the table's first two rows, by their subcompartment, as the file holds them.
    QMap<QString, QString> notesInFile() const
    {
        QMap<QString, QString> notes;
        DbfTable reader;
        EXPECT_TRUE(reader.open(project.file(QStringLiteral("notes.dbf")), DbfTable::Mode::ReadOnly));
        for (int r = 0; r < 2; ++r) {
            const DbfRow row = reader.row(r);
            notes.insert(row.text(u"OTD") + u'/' + row.text(u"POD"), row.text(u"ROW1"));
        }
        return notes;
    }
};

} // namespace

// Notes typed on a subcompartment the file holds are saved with it, also when the save
// shows the record again as the file took it.
TEST_F(FormNotesTest, NotesTypedOnAShownSubcompartmentAreSavedWithIt)
{
    {
        DbfTable notes;
        ASSERT_TRUE(notes.create(project.file(u"notes.dbf"_s), largeNotesFields()));
        for (const auto &[pod, note] : {std::pair{u"а"_s, u"бележка на 5 а"_s}, std::pair{u"б"_s, u"бележка на 5 б"_s}}) {
            DbfRow row = notes.newRow();
            row.setInteger(u"OTD", 5);
            row.setText(u"POD", pod);
            row.setText(u"ROW1", note);
            ASSERT_GE(notes.append(row), 0);
        }
    }
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 5), {recordOf(u"а"_s), recordOf(u"б"_s)}));
    ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
    showDescriptionForm(form);
    ASSERT_EQ(text(u"EditNotesRow1"_s), u"бележка на 5 а"_s);
    typeNote(u"нова бележка"_s);
    ASSERT_TRUE(form->Menu_SaveClick());
    EXPECT_EQ(text(u"EditNotesRow1"_s), u"нова бележка"_s);
    const QMap<QString, QString> expected{{u"5/а"_s, u"нова бележка"_s}, {u"5/б"_s, u"бележка на 5 б"_s}};
    EXPECT_EQ(notesInFile(), expected);
}

// The form showed 5/б, its notes read from a table of 68 MB on a share with times in units
// of two seconds; in that unit another program swapped the rows of 5 а and 5 б. Going back
// to 5/а shows 5 а's notes, and a save of the notes typed there writes 5 а's row only.
TEST_F(FormNotesTest, NotesOfATableTooLargeToHoldFollowASameSecondSwapOfItsRows)
{
    const QString path = project.file(QStringLiteral("notes.dbf"));
    if (!hasRoomForLargeNotes(project.path()))
        GTEST_SKIP() << "no room on the disk for a table of 68 MB";
    ASSERT_TRUE(writeLargeNotesTable(path, {{5, QStringLiteral("а"), QStringLiteral("бележка на 5 а")},
                                            {5, QStringLiteral("б"), QStringLiteral("бележка на 5 б")}}));
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 5), {recordOf(u"а"_s), recordOf(u"б"_s)}));
    // Times in units of two seconds, as FAT keeps them: the coarsest the tables allow for,
    // and the widest window for reading a table this large under a slow build; on a share,
    // where nothing reports the swap.
    TablesOnAShare share;
    CoarseFileTimes coarse(2);
    ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
    showDescriptionForm(form);
    ASSERT_EQ(text(u"editPOD"_s), u"а"_s);
    ASSERT_EQ(text(u"EditNotesRow1"_s), u"бележка на 5 а"_s);

    bool swapped = false;
    bool inTheSecond = false;
    for (int attempt = 0; attempt < 8 && !inTheSecond; ++attempt) {
        form->MovePodotdel(TfrmEdit::kMoveFirst);
        if (swapped) {
            ASSERT_TRUE(swapLargeNotesRows(path, 0, 1));
        }
        swapped = false;
        waitForFreshTimeUnit(2);
        // Another program's write gives the table the times of this second; the form reads
        // it at the next subcompartment it shows.
        ASSERT_TRUE(swapLargeNotesRows(path, 2, 2));
        form->MovePodotdel(TfrmEdit::kMoveNext);
        ASSERT_EQ(text(u"editPOD"_s), u"б"_s);
        ASSERT_EQ(text(u"EditNotesRow1"_s), u"бележка на 5 б"_s);
        inTheSecond = swapFirstRowsWithinTheUnitOfTheRead(path, 2, &swapped);
        ASSERT_TRUE(swapped);
    }
    if (!inTheSecond)
        GTEST_SKIP() << "this machine never read the table within one unit of file times";

    form->MovePodotdel(TfrmEdit::kMoveFirst);
    ASSERT_EQ(text(u"editPOD"_s), u"а"_s);
    EXPECT_EQ(text(u"EditNotesRow1"_s), u"бележка на 5 а"_s);

    typeNote(u"нова бележка"_s);
    ASSERT_TRUE(form->Menu_SaveClick());
    const QMap<QString, QString> expected{{u"5/а"_s, u"нова бележка"_s}, {u"5/б"_s, u"бележка на 5 б"_s}};
    EXPECT_EQ(notesInFile(), expected);
}

// A share (nothing reports its writes) whose times are coarser than the two seconds the
// tables allow for (six seconds here) lets the stamp of a notes table of 68 MB vouch
// wrongly: the form showed 5/б (its look-up indexing the table) and 5/а, and another
// program then swapped the rows of 5 а and 5 б (which has no notes) in place within that
// unit of file times. Shown again, 5/б has no notes and 5/а its own: the look-up reads
// back the row its index names and finds that it holds another key.
TEST_F(FormNotesTest, ALookUpNeverShowsTheRowItsIndexNamesWithoutReadingItsKeyBack)
{
    const QString path = project.file(QStringLiteral("notes.dbf"));
    if (!hasRoomForLargeNotes(project.path()))
        GTEST_SKIP() << "no room on the disk for a table of 68 MB";
    ASSERT_TRUE(writeLargeNotesTable(path, {{5, QStringLiteral("а"), QStringLiteral("бележка на 5 а")},
                                            {5, QStringLiteral("б"), QString()}}));
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 5), {recordOf(u"а"_s), recordOf(u"б"_s)}));
    const auto hasNotes = [this] { return form->btnNotes->palette().color(QPalette::ButtonText) != QColor(Qt::gray); };
    constexpr int kUnit = 6;
    TablesOnAShare share;
    CoarseFileTimes coarse(kUnit);
    ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
    showDescriptionForm(form);
    ASSERT_EQ(text(u"EditNotesRow1"_s), u"бележка на 5 а"_s);

    bool inTheUnit = false;
    for (int attempt = 0; attempt < 4 && !inTheUnit; ++attempt) {
        waitForFreshTimeUnit(kUnit);
        // Another program's write gives the table the times of this unit: the look-up of
        // 5/б reads the table afresh and indexes it.
        ASSERT_TRUE(swapLargeNotesRows(path, 2, 2));
        form->MovePodotdel(TfrmEdit::kMoveNext);
        ASSERT_FALSE(hasNotes());
        // Two seconds later the stamp vouches for what was read, as it would for times of
        // two-second units.
        QThread::msleep(2100);
        form->MovePodotdel(TfrmEdit::kMoveFirst);
        ASSERT_TRUE(hasNotes());
        ASSERT_EQ(text(u"EditNotesRow1"_s), u"бележка на 5 а"_s);
        const QList<qint64> atIndex = coarseStamp(path, kUnit);
        ASSERT_TRUE(swapLargeNotesRows(path, 0, 1));
        inTheUnit = coarseStamp(path, kUnit) == atIndex;
        if (!inTheUnit) {
            ASSERT_TRUE(swapLargeNotesRows(path, 0, 1));
        }
    }
    if (!inTheUnit)
        GTEST_SKIP() << "this machine never read the table within one unit of file times";

    form->MovePodotdel(TfrmEdit::kMoveNext);
    EXPECT_EQ(text(u"editPOD"_s), u"б"_s);
    EXPECT_FALSE(hasNotes());
    form->MovePodotdel(TfrmEdit::kMoveFirst);
    EXPECT_EQ(text(u"editPOD"_s), u"а"_s);
    EXPECT_TRUE(hasNotes());
    EXPECT_EQ(text(u"EditNotesRow1"_s), u"бележка на 5 а"_s);
}

namespace {

// The notes of 5 а and 5 б in a new table at path, written by this program.
void writeTwoNotes(const QString &path, const QString &noteOfA, const QString &noteOfB)
{
    DbfTable notes;
    ASSERT_TRUE(notes.create(path, largeNotesFields()));
    for (const auto &[pod, note] : {std::pair{u"а"_s, noteOfA}, std::pair{u"б"_s, noteOfB}}) {
        DbfRow row = notes.newRow();
        row.setInteger(u"OTD", 5);
        row.setText(u"POD", pod);
        row.setText(u"ROW1", note);
        ASSERT_GE(notes.append(row), 0);
    }
}

// How the tables meet other programs' writes: on this machine's disk, where the system
// reports them, or on a share, where only the stamp can tell them; with file times in
// whole seconds or in two.
struct WriterCase {
    bool onAShare;
    int seconds;
    std::string name() const
    {
        return std::string(onAShare ? "on a share" : "on this machine's disk") + ", times in units of "
            + std::to_string(seconds) + " s";
    }
};

constexpr WriterCase kWriterCases[] = {{false, 1}, {false, 2}, {true, 1}, {true, 2}};

} // namespace

// For each way of meeting other programs' writes, over and over, each time in a fresh unit
// of file times, until another program's write (theirs) leaves the notes table's file times
// and size as they were: the notes of 5 а and 5 б written afresh, the form showing 5/а,
// then what this program does (ours) and theirs; then what the user sees next (check).
void FormNotesTest::beforeAndAfterTheirWrite(const std::function<void()> &ours, const std::function<void()> &theirs,
                                             const std::function<void()> &check)
{
    const QString path = project.file(u"notes.dbf"_s);
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 5), {recordOf(u"а"_s), recordOf(u"б"_s)}));
    for (const WriterCase &c : kWriterCases) {
        SCOPED_TRACE(c.name());
        std::optional<TablesOnAShare> share;
        if (c.onAShare)
            share.emplace();
        CoarseFileTimes coarse(c.seconds);
        bool inTheUnit = false;
        for (int attempt = 0; attempt < 4 && !inTheUnit; ++attempt) {
            form.reset();
            ClosePodotdNotesTable();
            if (attempt > 0)
                waitForFreshTimeUnit(c.seconds);
            writeTwoNotes(path, u"бележка на 5 а"_s, u"BBBB"_s);
            ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
            showDescriptionForm(form);
            ASSERT_EQ(text(u"EditNotesRow1"_s), u"бележка на 5 а"_s);
            ours();
            const QList<qint64> before = coarseStamp(path, c.seconds);
            theirs();
            inTheUnit = coarseStamp(path, c.seconds) == before;
        }
        ASSERT_TRUE(inTheUnit) << "the other program's write never fell in the unit of file times";
        check();
    }
}

// The form saved the notes typed on 5/а (this program's write to notes.dbf), and right after
// it, within the same unit of file times, another program changed 5 б's note in place,
// keeping the table's size: the stamp after the save is the stamp after that change. Moving
// to 5/б shows the other program's note.
TEST_F(FormNotesTest, AnotherProgramsChangeRightAfterASaveIsShownAtTheNextStep)
{
    const QString path = project.file(u"notes.dbf"_s);
    beforeAndAfterTheirWrite(
        [this] {
            typeNote(u"нова бележка"_s);
            ASSERT_TRUE(form->Menu_SaveClick());
        },
        [&path] { ASSERT_TRUE(writeInPlace(path, TestDir::read(path).indexOf("BBBB"), "CCCC")); },
        [this] {
            form->MovePodotdel(TfrmEdit::kMoveNext);
            ASSERT_EQ(text(u"editPOD"_s), u"б"_s);
            EXPECT_EQ(text(u"EditNotesRow1"_s), u"CCCC"_s);
            form->MovePodotdel(TfrmEdit::kMoveFirst);
            EXPECT_EQ(text(u"EditNotesRow1"_s), u"нова бележка"_s);
        });
}

// The form showed 5/а, and within the same unit of file times another program saved the
// notes by writing a new file and renaming it over notes.dbf: the same size, 5 б's note
// changed. Only which file the name leads to tells the change. Moving to 5/б shows the new
// file's note.
TEST_F(FormNotesTest, NotesAnotherProgramSavedAsANewFileAreShownAtTheNextStep)
{
    const QString path = project.file(u"notes.dbf"_s);
    const QString saved = project.file(u"notes.new"_s);
    beforeAndAfterTheirWrite(
        [] {},
        [&] {
            QByteArray other = TestDir::read(path);
            other.replace("BBBB", "CCCC");
            QFile file(saved);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(other) == other.size());
            file.close();
            ASSERT_EQ(std::rename(QFile::encodeName(saved).constData(), QFile::encodeName(path).constData()), 0);
        },
        [this] {
            form->MovePodotdel(TfrmEdit::kMoveNext);
            ASSERT_EQ(text(u"editPOD"_s), u"б"_s);
            EXPECT_EQ(text(u"EditNotesRow1"_s), u"CCCC"_s);
        });
}
