// A notes table over 64 MB, which the tables read row by row instead of holding it, while
// another program writes into its first row faster than a pass over the whole table takes:
// every look-up answers with the notes the file holds, never with none because the file
// kept changing.

#include "core/project/NotesTable.h"
#include "core/record/SubcompartmentNames.h"
#include "support/LargeNotesTable.h"
#include "support/QStringPrinter.h"
#include "support/RepeatedWriter.h"
#include "support/TestFiles.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Writes 8 bytes into the first row's note every `period` until stopped, from its own
// descriptor, as another program does.
class FirstRowWriter : public RepeatedWriter {
public:
    FirstRowWriter(const QString &path, std::chrono::milliseconds period)
        : RepeatedWriter(path, period, [note = largeNotesRecordOffset(path, 0) + 1 + 11 + 10](int fd, int i) {
            return ::pwrite(fd, i % 2 ? "ABCDEFGH" : "abcdefgh", 8, off_t(note)) == 8;
        })
    {
    }
};

// The records whose notes are looked up: 50 subcompartments over the whole table.
std::vector<int> lookedUpRecords()
{
    std::vector<int> records;
    for (int k = 0; k < 50; ++k)
        records.push_back(1 + k * (kLargeNotesRows - 2) / 49);
    return records;
}

QString expectedNote(int record)
{
    return QStringLiteral("бележка %1").arg(record);
}

} // namespace

// 66,000 rows (68 MB); another program writes 8 bytes into the first row every 20 ms or
// every 200 ms; the program looks 50 subcompartments' notes up, one every 100 ms for 3 s,
// and the first row's own note between them. Each look-up answers the note the row holds.
TEST(LargeNotesBesideAWriter, EveryLookUpAnswersWhileAnotherProgramWritesFasterThanAPassOverTheTable)
{
    ASSERT_TRUE(BuildPodotdelNames());
    TestDir project;
    if (!hasRoomForLargeNotes(project.path()))
        GTEST_SKIP() << "no room on the disk for a table of 68 MB";
    const QString path = project.file(QStringLiteral("notes.dbf"));
    ASSERT_TRUE(writeLargeNotesTable(path, {}));
    const std::vector<int> records = lookedUpRecords();
    for (const auto period : {20ms, 200ms}) {
        SCOPED_TRACE("a write every " + std::to_string(period.count()) + " ms");
        ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
        QElapsedTimer quiet;
        quiet.start();
        ASSERT_EQ(GetPodotdNotesText(quint16(1000 + records[0]), QStringLiteral("а")), expectedNote(records[0]));
        const qint64 firstNs = quiet.nsecsElapsed();
        quiet.restart();
        ASSERT_EQ(GetPodotdNotesText(quint16(1000 + records[1]), QStringLiteral("а")), expectedNote(records[1]));
        const qint64 quietNs = quiet.nsecsElapsed();

        std::vector<qint64> costs;
        int wrong = 0;
        {
            const FirstRowWriter writer(path, period);
            QElapsedTimer during;
            during.start();
            for (size_t i = 0; during.elapsed() < 3000; ++i) {
                const int record = records[i % records.size()];
                QElapsedTimer one;
                one.start();
                const QString note = GetPodotdNotesText(quint16(1000 + record), QStringLiteral("а"));
                costs.push_back(one.nsecsElapsed());
                if (note != expectedNote(record)) {
                    ++wrong;
                    ADD_FAILURE() << "record " << record << " answered \"" << note.toStdString() << "\"";
                }
                const QString first = GetPodotdNotesText(1000, QStringLiteral("а"));
                EXPECT_TRUE(first.startsWith(QStringLiteral("abcdefgh")) || first.startsWith(QStringLiteral("ABCDEFGH"))
                            || first == expectedNote(0))
                    << first.toStdString();
                std::this_thread::sleep_for(100ms);
            }
            EXPECT_GT(writer.writes(), 5);
        }
        std::sort(costs.begin(), costs.end());
        std::printf("writes every %d ms: %zu look-ups, %d wrong; first look-up %.1f ms, a quiet one %.3f ms, beside "
                    "the writer median %.1f ms, longest %.1f ms\n",
                    int(period.count()), costs.size(), wrong, double(firstNs) / 1e6, double(quietNs) / 1e6,
                    double(costs[costs.size() / 2]) / 1e6, double(costs.back()) / 1e6);
        ClosePodotdNotesTable();
    }
}
