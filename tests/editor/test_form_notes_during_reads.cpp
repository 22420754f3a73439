// The description form's notes of a subcompartment when another program writes the notes
// table in the middle of the form's own reading of it.

#include "EditingForm.h"

#include "core/project/NotesTable.h"
#include "support/DuringRead.h"
#include "support/LargeNotesTable.h"
#include "support/QStringPrinter.h"

using namespace Qt::StringLiterals;

namespace {

class FormNotesDuringReadsTest : public EditingFormTest {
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
};

} // namespace

// The form shows 5/а from a notes table of 68 MB, which is read from the file row by row.
// Another program then writes the table, so that the next subcompartment shown reads it
// afresh and indexes it anew; while that index pass is between the rows of 5 а and 5 б,
// the program swaps the two rows in place. 5/б shows its own notes all the same, and 5/а
// its own when shown again.
TEST_F(FormNotesDuringReadsTest, NotesAreShownWhenAnotherProgramSwapsRowsWhileTheTableIsIndexed)
{
    const QString path = project.file(QStringLiteral("notes.dbf"));
    if (!hasRoomForLargeNotes(project.path()))
        GTEST_SKIP() << "no room on the disk for a table of 68 MB";
    ASSERT_TRUE(writeLargeNotesTable(path, {{5, QStringLiteral("а"), QStringLiteral("бележка на 5 а")},
                                            {5, QStringLiteral("б"), QStringLiteral("бележка на 5 б")}}));
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 5), {recordOf(u"а"_s), recordOf(u"б"_s)}));
    const qint64 secondRow = largeNotesRecordOffset(path, 1);

    ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
    showDescriptionForm(form);
    ASSERT_EQ(text(u"editPOD"_s), u"а"_s);
    ASSERT_EQ(text(u"EditNotesRow1"_s), u"бележка на 5 а"_s);

    // Another program's write elsewhere in the table.
    ASSERT_TRUE(swapLargeNotesRows(path, 2, 2));
    bool swapped = false;
    {
        DuringRead swap(path, [&](const DuringRead::Read &read) {
            if (!swapped && read.offset == secondRow)
                swapped = swapLargeNotesRows(path, 0, 1);
        });
        form->MovePodotdel(TfrmEdit::kMoveNext);
    }
    ASSERT_TRUE(swapped) << "the form never read the row of 5 б";
    ASSERT_EQ(text(u"editPOD"_s), u"б"_s);
    EXPECT_EQ(text(u"EditNotesRow1"_s), u"бележка на 5 б"_s);

    form->MovePodotdel(TfrmEdit::kMoveFirst);
    ASSERT_EQ(text(u"editPOD"_s), u"а"_s);
    EXPECT_EQ(text(u"EditNotesRow1"_s), u"бележка на 5 а"_s);
}
