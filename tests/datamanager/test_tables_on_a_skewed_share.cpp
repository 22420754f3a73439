// The project's notes table on a network share whose clock runs ahead of this machine's or
// behind it, with one-second file times: the share gives every write its own time, this
// program's included. Another program's same-size change in the second the table was read
// is shown by the next look-up, and a rewrite of the table keeps it.

#include "core/project/NotesTable.h"
#include "datamanager/NotesImport.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/CoarseFileTimes.h"
#include "support/ShiftedFileTimes.h"
#include "support/TablesOnAShare.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

// A project whose compartment 3 has а and the marked б, each with a note.
struct SharedProject {
    TestDir dir;
    QString notesPath() const { return dir.file(QStringLiteral("notes.dbf")); }

    void write() const
    {
        QByteArray otdel;
        for (const char *name : {"а", "б"}) {
            TPodotdelRec r{};
            r.OTD = 3;
            r.POD = PodotdelNameToCode(QString::fromUtf8(name));
            r.MARK = name == QByteArray("б") ? 1 : 0;
            otdel += podotdelRecordBytes(r);
        }
        dir.write(QStringLiteral("0/3.yrd"), otdel);
        DbfFieldList fields{DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10)};
        for (int r = 1; r <= 4; ++r)
            fields.append(DbfField::character(QStringLiteral("ROW%1").arg(r), 254));
        DbfTable notes;
        ASSERT_TRUE(notes.create(notesPath(), fields));
        for (const char *name : {"а", "б"}) {
            DbfRow row = notes.newRow();
            row.setInteger(u"OTD", 3);
            row.setText(u"POD", QString::fromUtf8(name));
            row.setText(u"ROW1", name == QByteArray("а") ? QStringLiteral("AAAA") : QStringLiteral("за изтриване"));
            ASSERT_GE(notes.append(row), 0);
        }
    }
    qint64 noteOfA() const { return TestDir::read(notesPath()).indexOf("AAAA"); }

    // After "delete the notes of the marked": 3 б's note gone, 3 а keeping "BBBB".
    void expectOnlyTheOtherProgramsNote() const
    {
        const QByteArray file = TestDir::read(notesPath());
        EXPECT_TRUE(file.contains("BBBB"));
        EXPECT_FALSE(file.contains("AAAA"));
        EXPECT_FALSE(file.contains(codepage::encodeWin1251(QStringLiteral("за изтриване"))));
    }
};

} // namespace

// Two projects on the share each time: the description form's look-up reads the notes of
// one, the data manager's "delete the notes of the marked" rewrites the other's. In the
// second the tables were read another program writes "BBBB" over 3 а's "AAAA"; two seconds
// later the rewrite keeps it and the look-up shows it.
TEST(TablesOnASkewedShare, ASameSecondChangeIsShownAndKeptWhateverTheShareClock)
{
    ASSERT_TRUE(BuildPodotdelNames());
    const struct {
        const char *name;
        qint64 seconds;
    } shares[] = {
        {"a share an hour ahead", 3600},
        {"a share five seconds ahead", 5},
        {"a share a second ahead", 1},
        {"a share five seconds behind", -5},
    };
    // No other machine's write to a share is reported: the tables follow the stamp alone.
    TablesOnAShare onAShare;
    for (const auto &share : shares) {
        SCOPED_TRACE(share.name);
        ShiftedFileTimes shifted(share.seconds);
        CoarseFileTimes coarse(1);
        SharedProject shown;
        SharedProject rewritten;
        openTestProject(rewritten.dir.path());
        DbfTable managerNotes;
        bool withinTheSecond = false;
        // A change meant to fall in the second of the read may miss it on a loaded machine:
        // then all is done again, in a fresh second.
        for (int attempt = 0; attempt < 4 && !withinTheSecond; ++attempt) {
            ClosePodotdNotesTable();
            managerNotes.close();
            shown.write();
            rewritten.write();
            waitForFreshTimeUnit(1);
            // The other program's writes that give the tables the times of this second.
            ASSERT_TRUE(writeInPlace(shown.notesPath(), shown.noteOfA(), "AAAA"));
            ASSERT_TRUE(writeInPlace(rewritten.notesPath(), rewritten.noteOfA(), "AAAA"));
            ASSERT_TRUE(OpenPodotdNotesTable(shown.dir.path()));
            ASSERT_TRUE(managerNotes.open(rewritten.notesPath()));
            ASSERT_EQ(GetPodotdNotesText(3, QStringLiteral("а")), QStringLiteral("AAAA"));
            ASSERT_EQ(GetPodotdNotesText(3, QStringLiteral("а")), QStringLiteral("AAAA"));
            ASSERT_EQ(managerNotes.rowCount(), 2);
            const QList<qint64> atRead[] = {coarseStamp(shown.notesPath(), 1), coarseStamp(rewritten.notesPath(), 1)};
            ASSERT_TRUE(writeInPlace(shown.notesPath(), shown.noteOfA(), "BBBB"));
            ASSERT_TRUE(writeInPlace(rewritten.notesPath(), rewritten.noteOfA(), "BBBB"));
            withinTheSecond = coarseStamp(shown.notesPath(), 1) == atRead[0]
                && coarseStamp(rewritten.notesPath(), 1) == atRead[1];
        }
        ASSERT_TRUE(withinTheSecond) << "the changes never fell in the second of the read";
        QThread::msleep(2000);

        QString error;
        EXPECT_EQ(deleteNotes(managerNotes, rewritten.dir.path(), true, &error), 1) << error.toStdString();
        rewritten.expectOnlyTheOtherProgramsNote();

        EXPECT_EQ(GetPodotdNotesText(3, QStringLiteral("а")), QStringLiteral("BBBB"));
        ClosePodotdNotesTable();
    }
}

// A file system whose times are coarser than the two seconds the tables allow for (six
// seconds here) lets the stamp vouch wrongly for the notes the data manager read, and
// another program writes "BBBB" over 3 а's "AAAA" within that unit of file times. Deleting
// the notes of the marked subcompartments rewrites the table from the file as it is at the
// write: 3 а keeps "BBBB".
TEST(TablesOnASkewedShare, ARewriteTakesItsRowsFromTheFileWhateverTheStampSays)
{
    ASSERT_TRUE(BuildPodotdelNames());
    constexpr int kUnit = 6;
    TablesOnAShare share;
    CoarseFileTimes coarse(kUnit);
    SharedProject project;
    openTestProject(project.dir.path());
    DbfTable notes;
    bool withinTheUnit = false;
    for (int attempt = 0; attempt < 4 && !withinTheUnit; ++attempt) {
        notes.close();
        project.write();
        waitForFreshTimeUnit(kUnit);
        ASSERT_TRUE(writeInPlace(project.notesPath(), project.noteOfA(), "AAAA"));
        ASSERT_TRUE(notes.open(project.notesPath()));
        ASSERT_EQ(notes.rowCount(), 2);
        // Two seconds later the stamp vouches for what was read, as it would for times of
        // two-second units.
        QThread::msleep(2100);
        ASSERT_EQ(notes.rowCount(), 2);
        const QList<qint64> atRead = coarseStamp(project.notesPath(), kUnit);
        ASSERT_TRUE(writeInPlace(project.notesPath(), project.noteOfA(), "BBBB"));
        withinTheUnit = coarseStamp(project.notesPath(), kUnit) == atRead;
    }
    if (!withinTheUnit)
        GTEST_SKIP() << "this machine never wrote within the unit of file times of the read";

    QString error;
    EXPECT_EQ(deleteNotes(notes, project.dir.path(), true, &error), 1) << error.toStdString();
    project.expectOnlyTheOtherProgramsNote();
}
