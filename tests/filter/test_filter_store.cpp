#include "filter/CaliperingMethods.h"
#include "filter/FilterLoad.h"
#include "filter/FilterStore.h"

#include "core/batch/BatchRun.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/app/ProgressAndLog.h"
#include "data/tools/DemoProject.h"

#include "platform/FileErrors.h"
#include "support/FileSizeLimit.h"
#include "support/KillAt.h"
#include "support/SyncFailure.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FilterStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(BuildPodotdelNames()); }

    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(writeDemoProject({dir.path(), 7, 300}, QStringLiteral(QTA_PROGRAM_DIR), error))
            << error.toStdString();
        files = listOtdelFiles(dir.path());
        ASSERT_FALSE(files.isEmpty());
    }

    TestDir dir;
    QList<OtdelFileEntry> files;
    // Every record of the files unmarked, so that each file needs its markers written.
    void unmarkEveryFile()
    {
        for (const OtdelFileEntry &file : files) {
            QList<TPodotdelRec> records;
            ASSERT_TRUE(readOtdelRecords(file.path, records));
            for (TPodotdelRec &record : records)
                record.MARK = 0;
            ASSERT_TRUE(writeOtdelRecords(file.path, records));
        }
    }

    // The project loaded and every marker set, as a search that marks everything leaves it.
    void loadAndMarkEverything(TFilterStore &store)
    {
        ASSERT_TRUE(LoadData(store, dir.path(), progress).ok);
        ASSERT_GE(store.files.size(), size_t(2));
        for (TPodotdelRec &record : store.FilterRecs)
            record.MARK = 1;
        store.FilterMarkChanged = true;
    }

    // Loads the project, which must take every record of the listed data files; answers
    // what the load said.
    QString loadEveryListedRecord()
    {
        int expected = 0;
        for (const OtdelFileEntry &file : files)
            expected += int(QFileInfo(file.path).size() / kPodotdelRecSize);
        TFilterStore store;
        const LoadDataResult loaded = LoadData(store, dir.path(), progress);
        EXPECT_TRUE(loaded.ok);
        EXPECT_TRUE(store.FilterLoaded);
        EXPECT_EQ(store.FilterRecCount(), expected);
        return loaded.message;
    }

    ProgressSink progress;
};

// A calipering record: only the fields the search reads are set.
QByteArray klupRecord(uint16_t otd, uint16_t pod, uint8_t method, uint8_t method2, int size = kKlupRecSize)
{
    QByteArray bytes(size, '\0');
    bytes[0] = char(otd & 0xFF);
    bytes[1] = char(otd >> 8);
    bytes[2] = char(pod & 0xFF);
    bytes[3] = char(pod >> 8);
    bytes[27] = char(method);
    bytes[28] = char(method2);
    return bytes;
}

TEST(FillDown, RowsWithAParticipationTakeTheValueAbove)
{
    TPodotdelRec r{};
    r.DRV[0] = 1;
    r.UCH[0] = 6;
    r.PYL[0] = 7;
    r.B[0] = 2;
    r.AGE[0] = 80;
    r.PR[0] = 1;
    r.ZS[0] = 1234;
    r.DRV[1] = 11;
    r.UCH[1] = 3;
    r.DRV[2] = 12; // no participation: left alone
    r.DRV[4] = 13; // after the first empty species: never filled
    r.UCH[4] = 1;
    r.BS_DRV[0] = 1;
    r.BS_UCH[0] = 5;
    r.BS_B[0] = 3;
    r.BS_DRV[1] = 11;
    r.BS_UCH[1] = 5;

    TPodotdelRec filled = r;
    FillDownComposition(filled);
    EXPECT_EQ(filled.PYL[1], 7);
    EXPECT_EQ(filled.B[1], 2);
    EXPECT_EQ(filled.AGE[1], 80);
    EXPECT_EQ(filled.PR[1], 1);
    EXPECT_EQ(filled.ZS[1], 1234);
    EXPECT_EQ(filled.BS_B[1], 3);
    EXPECT_EQ(filled.PYL[2], 0);
    EXPECT_EQ(filled.PYL[4], 0);

    TPodotdelRec undamaged = r;
    undamaged.ZS[0] = 0;
    FillDownComposition(undamaged);
    EXPECT_EQ(undamaged.ZS[1], 0);
    EXPECT_EQ(undamaged.PYL[1], 7);

    TPodotdelRec noSpecies = r;
    noSpecies.DRV[0] = 0;
    const TPodotdelRec unchanged = noSpecies;
    FillDownComposition(noSpecies);
    EXPECT_EQ(std::memcmp(&noSpecies, &unchanged, sizeof unchanged), 0);
}

TEST_F(FilterStoreTest, LoadsEveryRecordFilledDownWithItsCaliperingMethods)
{
    // Every record of the project, counted from the files themselves.
    int expected = 0;
    for (const OtdelFileEntry &file : files)
        expected += int(QFileInfo(file.path).size() / kPodotdelRecSize);

    // A record with two rows of participation loses the density of its second row.
    OtdelFileEntry target;
    QList<TPodotdelRec> records;
    int k = -1;
    for (const OtdelFileEntry &file : files) {
        ASSERT_TRUE(readOtdelRecords(file.path, records));
        for (k = 0; k < records.size() && records[k].UCH[1] == 0; ++k) {
        }
        if (k < records.size() && records.size() > 1) {
            target = file;
            break;
        }
    }
    ASSERT_FALSE(target.path.isEmpty());
    const uint8_t density = records[k].PYL[0];
    records[k].PYL[1] = 0;
    ASSERT_TRUE(writeOtdelRecords(target.path, records));
    const QByteArray onDisk = TestDir::read(target.path);

    // Calipering: two records of subcompartment k (the later wins), one of a
    // subcompartment the project does not have, and a last record cut short, which is
    // no record.
    const uint16_t otd = records[k].OTD;
    const uint16_t pod = records[k].POD;
    const uint16_t other = records[(k + 1) % records.size()].POD;
    ASSERT_NE(other, pod);
    dir.write(QStringLiteral("%1/%2.yrdz").arg(otd / 40).arg(otd),
              klupRecord(otd, pod, 2, 0) + klupRecord(otd, 9999, 1, 1) + klupRecord(otd, pod, 3, 2)
                  + klupRecord(otd, other, 1, 1, 40));

    TFilterStore store;
    const LoadDataResult loaded = LoadData(store, dir.path(), progress);
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    EXPECT_TRUE(store.FilterLoaded);
    EXPECT_FALSE(store.FilterMarkChanged);
    EXPECT_EQ(store.FilterRecCount(), expected);
    ASSERT_EQ(store.FilterKlups.size(), store.FilterRecs.size());
    EXPECT_TRUE(loaded.status.startsWith(QStringLiteral("Обща площ "))) << loaded.status.toStdString();
    EXPECT_TRUE(loaded.status.contains(QStringLiteral(" %1 подотдела, %2 отдела за ").arg(expected).arg(files.size())))
        << loaded.status.toStdString();

    int found = -1;
    for (int i = 0; i < store.FilterRecCount(); ++i) {
        if (store.FilterRecs[size_t(i)].OTD == otd && store.FilterRecs[size_t(i)].POD == pod)
            found = i;
    }
    ASSERT_GE(found, 0);
    EXPECT_EQ(store.FilterRecs[size_t(found)].PYL[1], density);
    EXPECT_EQ(store.FilterKlups[size_t(found)].KLUP_METOD, 3);
    EXPECT_EQ(store.FilterKlups[size_t(found)].KLUP_METOD2, 2);
    int withMethods = 0;
    for (const TFilterKlupRec &entry : store.FilterKlups) {
        if (entry.KLUP_METOD != 0 || entry.KLUP_METOD2 != 0)
            ++withMethods;
    }
    EXPECT_EQ(withMethods, 1); // subcompartment k only
    // The filled-down copy stays in memory.
    EXPECT_EQ(TestDir::read(target.path), onDisk);
}

// The calipering methods of the first and of the last compartment with data are both
// loaded: the last one bounds the compartments whose calipering is read.
TEST_F(FilterStoreTest, CaliperingOfTheFirstAndTheLastCompartmentWithDataIsLoaded)
{
    ASSERT_GE(files.size(), 2);
    const struct {
        const OtdelFileEntry &file;
        uint8_t method, method2;
    } cases[] = {{files.front(), 2, 1}, {files.back(), 3, 2}};
    for (const auto &c : cases) {
        QList<TPodotdelRec> records;
        ASSERT_TRUE(readOtdelRecords(c.file.path, records));
        ASSERT_FALSE(records.isEmpty());
        dir.write(QStringLiteral("%1/%2.yrdz").arg(c.file.otdel / 40).arg(c.file.otdel),
                  klupRecord(uint16_t(c.file.otdel), records.first().POD, c.method, c.method2));
    }

    TFilterStore store;
    ASSERT_TRUE(LoadData(store, dir.path(), progress).ok);
    ASSERT_EQ(store.FilterLastOtdel, files.back().otdel);
    for (const auto &c : cases) {
        const auto entry = std::find_if(store.files.begin(), store.files.end(),
                                        [&](const FilterFileEntry &e) { return e.otdel == c.file.otdel; });
        ASSERT_NE(entry, store.files.end()) << c.file.otdel;
        const TFilterKlupRec &klup = store.FilterKlups[size_t(entry->first)];
        EXPECT_EQ(klup.KLUP_METOD, c.method) << "compartment " << c.file.otdel;
        EXPECT_EQ(klup.KLUP_METOD2, c.method2) << "compartment " << c.file.otdel;
    }
}

// The store holds every record byte of the files in file order, filled down and nothing
// else: a store loaded again over one whose records were scribbled on holds no byte of
// the old contents. A calipering file whose extension is in capitals is read as well.
TEST_F(FilterStoreTest, TheStoreHoldsTheFilesRecordsByteForByte)
{
    std::vector<TPodotdelRec> expected;
    for (const OtdelFileEntry &file : files) {
        QList<TPodotdelRec> records;
        ASSERT_TRUE(readOtdelRecords(file.path, records));
        for (TPodotdelRec record : records) {
            FillDownComposition(record);
            expected.push_back(record);
        }
    }
    const TPodotdelRec &first = expected.front();
    dir.write(QStringLiteral("%1/%2.YRDZ").arg(first.OTD / 40).arg(first.OTD), klupRecord(first.OTD, first.POD, 1, 2));

    TFilterStore store;
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(LoadData(store, dir.path(), progress).ok);
        ASSERT_EQ(store.FilterRecs.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(std::memcmp(&store.FilterRecs[i], &expected[i], sizeof(TPodotdelRec)), 0) << "record " << i;
        EXPECT_EQ(store.FilterKlups[0].KLUP_METOD, 1);
        EXPECT_EQ(store.FilterKlups[0].KLUP_METOD2, 2);
        for (TPodotdelRec &record : store.FilterRecs)
            std::memset(static_cast<void *>(&record), 0xA5, sizeof record);
    }
}

// The calls a load makes on the progress window, in order.
class ProgressCalls : public ProgressSink {
public:
    void start(const QString &message, const QString &, int maximum) override
    {
        calls.append(QStringLiteral("start %1 %2").arg(message).arg(maximum));
    }
    void showWindow() override { calls.append(QStringLiteral("show")); }
    void closeWindow() override { calls.append(QStringLiteral("close")); }
    QStringList calls;
};

// A data file that cannot be opened in the middle of the project (a link to nothing
// in its place) stops the load there: nothing is loaded, also over a store loaded
// before, the file is named, and the progress window is closed. Once the file is back
// the project loads again.
TEST_F(FilterStoreTest, ADataFileThatCannotBeOpenedStopsTheLoadAndIsNamed)
{
    TFilterStore store;
    ASSERT_TRUE(LoadData(store, dir.path(), progress).ok);
    ASSERT_GT(store.FilterRecCount(), 0);
    const QString broken = files[files.size() / 2].path;
    const QByteArray kept = TestDir::read(broken);
    ASSERT_TRUE(QFile::remove(broken));
    ASSERT_EQ(::symlink(QFile::encodeName(dir.file(QStringLiteral("nowhere"))).constData(),
                        QFile::encodeName(broken).constData()),
              0);

    ProgressCalls calls;
    const LoadDataResult loaded = LoadData(store, dir.path(), calls);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.message, QStringLiteral("Неможе да бъде отворен файл %1. %2")
                                  .arg(QDir::toNativeSeparators(broken), fileErrorReason(ENOENT)));
    EXPECT_FALSE(store.FilterLoaded);
    EXPECT_EQ(store.FilterRecCount(), 0);
    EXPECT_TRUE(store.files.empty());
    EXPECT_EQ(calls.calls, QStringList({QStringLiteral("start Зареждане на данни... %1").arg(files.size()),
                                        QStringLiteral("show"), QStringLiteral("close")}));

    ASSERT_TRUE(QFile::remove(broken));
    dir.write(QDir(dir.path()).relativeFilePath(broken), kept);
    calls.calls.clear();
    ASSERT_TRUE(LoadData(store, dir.path(), calls).ok);
    EXPECT_TRUE(store.FilterLoaded);
    EXPECT_EQ(store.files.size(), size_t(files.size()));
    EXPECT_EQ(calls.calls, QStringList({QStringLiteral("start Зареждане на данни... %1").arg(files.size()),
                                        QStringLiteral("show"),
                                        QStringLiteral("start Зареждане на данни от клупиране... %1").arg(files.back().otdel),
                                        QStringLiteral("close")}));
}

// A load started and dropped before it finished (a form closed meanwhile) stops its
// reader and leaves the store empty, not half-filled; the next load fills it.
TEST_F(FilterStoreTest, ALoadNotFinishedLeavesTheStoreEmpty)
{
    TFilterStore store;
    ASSERT_TRUE(LoadData(store, dir.path(), progress).ok);
    const int expected = store.FilterRecCount();
    {
        FilterLoad dropped(store, dir.path(), progress);
        EXPECT_FALSE(store.FilterLoaded);
        EXPECT_EQ(store.FilterRecCount(), 0);
    }
    EXPECT_FALSE(store.FilterLoaded);
    EXPECT_EQ(store.FilterRecCount(), 0);
    FilterLoad load(store, dir.path(), progress);
    EXPECT_EQ(store.FilterRecCount(), 0);
    EXPECT_TRUE(load.finish().ok);
    EXPECT_EQ(store.FilterRecCount(), expected);
}

TEST_F(FilterStoreTest, WriteBackPatchesOnlyTheMarkerBytes)
{
    QMap<QString, QByteArray> before;
    for (const OtdelFileEntry &file : files)
        before.insert(file.path, TestDir::read(file.path));

    TFilterStore store;
    ASSERT_TRUE(LoadData(store, dir.path(), progress).ok);
    ASSERT_GE(store.files.size(), size_t(2));
    const FilterFileEntry first = store.files.front();
    const FilterFileEntry last = store.files.back();
    TPodotdelRec &a = store.FilterRecs[size_t(first.first)];
    TPodotdelRec &b = store.FilterRecs[size_t(last.first + last.count - 1)];
    a.MARK = a.MARK ? 0 : 1;
    b.PODRAST = 1;
    store.FilterMarkChanged = true;

    const UpdateMarkersResult written = UpdateMarkerData(store, progress);
    EXPECT_TRUE(written.messages.isEmpty()) << written.messages.join(u'\n').toStdString();

    for (const OtdelFileEntry &file : files) {
        QByteArray expected = before.value(file.path);
        if (file.path == first.path)
            expected[qsizetype(offsetof(TPodotdelRec, MARK))] = char(a.MARK);
        if (file.path == last.path)
            expected[qsizetype((last.count - 1) * kPodotdelRecSize + offsetof(TPodotdelRec, PODRAST))] = 1;
        EXPECT_EQ(TestDir::read(file.path), expected) << file.path.toStdString();
    }
}

// Marks taken while a batch run or an import holds the project are not written over the
// run's files: the write says why, and can be made once the run is over.
TEST_F(FilterStoreTest, WriteBackWaitsForARun)
{
    QMap<QString, QByteArray> before;
    for (const OtdelFileEntry &file : files)
        before.insert(file.path, TestDir::read(file.path));
    TFilterStore store;
    loadAndMarkEverything(store);
    {
        BatchGuard run(QStringLiteral("Промяна на данни"));
        ASSERT_TRUE(run.acquired());
        const UpdateMarkersResult refused = UpdateMarkerData(store, progress);
        EXPECT_EQ(refused.messages, QStringList{BatchRun::busyText()});
        EXPECT_EQ(refused.filesWritten, 0);
        for (const OtdelFileEntry &file : files)
            EXPECT_EQ(TestDir::read(file.path), before.value(file.path));
    }
    const UpdateMarkersResult written = UpdateMarkerData(store, progress);
    EXPECT_TRUE(written.messages.isEmpty()) << written.messages.join(u'\n').toStdString();
    EXPECT_GT(written.filesWritten, 0);
}

// A data file with a second name, as a backup by hard links leaves every file of the
// project, takes its markers as the batch runs take their changes; the backup's name
// keeps the old contents.
TEST_F(FilterStoreTest, WriteBackReplacesADataFileWithOtherNamesAndLeavesThemAsTheyWere)
{
    const QString linked = files.front().path;
    const QString backup = dir.file(QStringLiteral("backup.yrd"));
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(), QFile::encodeName(backup).constData()), 0);
    const QByteArray before = TestDir::read(linked);

    TFilterStore store;
    loadAndMarkEverything(store);
    const UpdateMarkersResult written = UpdateMarkerData(store, progress);
    EXPECT_TRUE(written.messages.isEmpty()) << written.messages.join(u'\n').toStdString();
    const QByteArray after = TestDir::read(linked);
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype at = 0; at < after.size(); at += kPodotdelRecSize)
        EXPECT_EQ(after[at + qsizetype(offsetof(TPodotdelRec, MARK))], 1) << at / kPodotdelRecSize;
    EXPECT_EQ(TestDir::read(backup), before);
}

TEST_F(FilterStoreTest, AFileChangedSinceLoadingIsReportedAndLeftAlone)
{
    // What another program does to the first file while the form is open.
    const struct {
        const char *name;
        void (*change)(QList<TPodotdelRec> &);
    } changes[] = {
        {"a record inserted at the front",
         [](QList<TPodotdelRec> &records) {
             TPodotdelRec inserted = records.first();
             inserted.MARK = 0;
             inserted.AREA = 1;
             records.prepend(inserted);
         }},
        // The same size: only the contents tell.
        {"one record rewritten in place", [](QList<TPodotdelRec> &records) { records.last().AREA += 1; }},
    };
    for (const auto &c : changes) {
        TFilterStore store;
        ASSERT_NO_FATAL_FAILURE(loadAndMarkEverything(store));
        const FilterFileEntry changed = store.files.front();
        const FilterFileEntry kept = store.files.back();

        QList<TPodotdelRec> records;
        ASSERT_TRUE(readOtdelRecords(changed.path, records));
        c.change(records);
        ASSERT_TRUE(writeOtdelRecords(changed.path, records));
        const QByteArray changedBytes = TestDir::read(changed.path);

        memoryMessageLog().clear();
        const UpdateMarkersResult written = UpdateMarkerData(store, progress);
        EXPECT_TRUE(written.messages.isEmpty()) << c.name;
        EXPECT_EQ(written.leftAlone, 1) << c.name;
        // Said in the list of the files left alone, not in a box of its own.
        const QStringList listed = memoryMessageLog().lines();
        EXPECT_EQ(listed.filter(QDir::toNativeSeparators(changed.path)).size(), 1) << c.name;
        EXPECT_EQ(listed.last(), QStringLiteral("Маркерите не са записани в 1 файла с данни.")) << c.name;
        EXPECT_EQ(TestDir::read(changed.path), changedBytes) << c.name;

        QList<TPodotdelRec> after;
        ASSERT_TRUE(readOtdelRecords(kept.path, after));
        for (const TPodotdelRec &record : after)
            EXPECT_EQ(record.MARK, 1) << c.name;
    }
}

TEST_F(FilterStoreTest, AFifoUnderADataFileNameIsReportedAndPassed)
{
    // A FIFO takes the data file's and the calipering file's names of a compartment
    // without data. Neither may hold the load.
    int otdel = 1;
    while (std::any_of(files.begin(), files.end(), [&](const OtdelFileEntry &f) { return f.otdel == otdel; }))
        ++otdel;
    const QString stem = QStringLiteral("%1/%2").arg(otdel / 40).arg(otdel);
    QDir().mkpath(dir.file(QString::number(otdel / 40)));
    const QString fifo = dir.file(stem + QStringLiteral(".yrd"));
    const QString caliperingFifo = dir.file(stem + QStringLiteral(".yrdz"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(caliperingFifo).constData(), 0600), 0);
    EXPECT_EQ(loadEveryListedRecord().split(u'\n'),
              QStringList({QStringLiteral("Пропуснат е файл %1, който не е обикновен файл.").arg(QDir::toNativeSeparators(fifo)),
                           QStringLiteral("Пропуснат е файл %1, който не е обикновен файл.")
                               .arg(QDir::toNativeSeparators(caliperingFifo))}));
}

// A calipering file of 64 GB (sparse) beside a compartment with data: its 687,194
// records' method bytes would be read one by one. It is said and passed; the records
// are all loaded.
TEST_F(FilterStoreTest, ACaliperingFileLargerThanAnyIsReportedAndPassed)
{
    const QString calipering = OtdelFilePath(dir.path(), files.front().otdel, QStringLiteral("yrdz"));
    dir.write(QDir(dir.path()).relativeFilePath(calipering), QByteArray());
    ASSERT_TRUE(QFile::resize(calipering, qint64(64) << 30));
    EXPECT_EQ(loadEveryListedRecord(),
              QStringLiteral("Пропуснат е файл %1, който е по-голям от 256 MB.").arg(QDir::toNativeSeparators(calipering)));
}

TEST_F(FilterStoreTest, ADataFileReplacedByAFifoSinceLoadingIsReportedNotWaitedOn)
{
    TFilterStore store;
    ASSERT_NO_FATAL_FAILURE(loadAndMarkEverything(store));
    const FilterFileEntry replaced = store.files.front();
    const FilterFileEntry kept = store.files.back();
    ASSERT_TRUE(QFile::remove(replaced.path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(replaced.path).constData(), 0600), 0);

    memoryMessageLog().clear();
    const UpdateMarkersResult written = UpdateMarkerData(store, progress);
    EXPECT_TRUE(written.messages.isEmpty());
    EXPECT_EQ(written.leftAlone, 1);
    EXPECT_TRUE(memoryMessageLog().lines().contains(
        QStringLiteral("Файл %1 е променен след зареждането на данните. Маркерите в него не са записани!")
            .arg(QDir::toNativeSeparators(replaced.path))));
    QList<TPodotdelRec> after;
    ASSERT_TRUE(readOtdelRecords(kept.path, after));
    for (const TPodotdelRec &record : after)
        EXPECT_EQ(record.MARK, 1);
}

// A disk that fills up during the write-back: one message names the first file that
// could not be written, the reason and how many files kept their old markers, whether
// room runs out at once or after some files; those written before stay written.
TEST_F(FilterStoreTest, AFailedWriteBackIsSaidOnceWithTheFilesNotWritten)
{
    ASSERT_NO_FATAL_FAILURE(unmarkEveryFile());
    TFilterStore store;
    ASSERT_NO_FATAL_FAILURE(loadAndMarkEverything(store));
    QList<FilterFileEntry> bySize(store.files.begin(), store.files.end());
    std::sort(bySize.begin(), bySize.end(), [](const FilterFileEntry &a, const FilterFileEntry &b) { return a.size < b.size; });
    const qint64 smallest = bySize.first().size;
    const qint64 largest = bySize.last().size;
    ASSERT_LT(smallest, largest);
    // No file fits, or the smaller files fit and the largest do not.
    for (const qint64 room : {qint64(100), largest - 1}) {
        SCOPED_TRACE(room);
        QMap<QString, QByteArray> before;
        for (const FilterFileEntry &entry : store.files)
            before.insert(entry.path, TestDir::read(entry.path));
        UpdateMarkersResult written;
        {
            FileSizeLimit full{rlim_t(room)};
            written = UpdateMarkerData(store, progress);
        }
        const FilterFileEntry *first = nullptr;
        int tooLarge = 0;
        for (const FilterFileEntry &entry : store.files) {
            if (entry.size > room) {
                ++tooLarge;
                first = first ? first : &entry;
            }
        }
        ASSERT_TRUE(first);
        int unchanged = 0;
        for (const FilterFileEntry &entry : store.files)
            unchanged += TestDir::read(entry.path) == before.value(entry.path) ? 1 : 0;
        ASSERT_EQ(written.messages.size(), 1) << written.messages.join(u'\n').toStdString();
        EXPECT_EQ(written.messages.first(),
                  QStringLiteral("Грешка при запис във файл %1: %2.\nМаркерите не са записани в %3 файла с данни.")
                      .arg(QDir::toNativeSeparators(first->path), fileErrorReason(EFBIG))
                      .arg(unchanged));
        EXPECT_GE(unchanged, tooLarge);
        EXPECT_EQ(written.filesWritten, int(store.files.size()) - unchanged);
        for (QDirIterator it(dir.path(), {QStringLiteral("~*")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            ADD_FAILURE() << "left beside the files: " << it.next().toStdString();
    }
}

// Another program writes a data file in place after the write-back read it, when the new
// files are already on the disk and before they take the old ones' place: that file keeps
// the other program's write, and the write-back says it stopped there.
TEST_F(FilterStoreTest, AWriteOfAnotherProgramBeforeTheRenamesIsKept)
{
    ASSERT_NO_FATAL_FAILURE(unmarkEveryFile());
    TFilterStore store;
    ASSERT_NO_FATAL_FAILURE(loadAndMarkEverything(store));
    const QString changed = store.files.front().path;
    QMap<QString, QByteArray> before;
    for (const FilterFileEntry &entry : store.files)
        before.insert(entry.path, TestDir::read(entry.path));
    QByteArray other = before.value(changed);
    other[qsizetype(offsetof(TPodotdelRec, AREA))] = char(other[qsizetype(offsetof(TPodotdelRec, AREA))] + 1);

    UpdateMarkersResult written;
    {
        bool done = false;
        AfterSync afterSync([&](const std::string &) {
            if (std::exchange(done, true))
                return;
            QFile file(changed);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(other) == other.size());
        });
        written = UpdateMarkerData(store, progress);
    }
    ASSERT_EQ(written.messages.size(), 1) << written.messages.join(u'\n').toStdString();
    EXPECT_EQ(written.messages.first(),
              QStringLiteral("Грешка при запис във файл %1: файлът е променен, след като операцията го прочете.\n"
                             "Маркерите не са записани в %2 файла с данни.")
                  .arg(QDir::toNativeSeparators(changed))
                  .arg(store.files.size()));
    EXPECT_EQ(written.filesWritten, 0);
    for (const FilterFileEntry &entry : store.files)
        EXPECT_EQ(TestDir::read(entry.path), entry.path == changed ? other : before.value(entry.path)) << entry.path.toStdString();
    for (QDirIterator it(dir.path(), {QStringLiteral("~*")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        ADD_FAILURE() << "left beside the files: " << it.next().toStdString();
}

// The write-back killed at any moment, between files or inside one, leaves every data
// file with all its old markers or all its new ones.
TEST_F(FilterStoreTest, AKilledWriteBackLeavesEachFileOldOrNew)
{
    TFilterStore store;
    ASSERT_NO_FATAL_FAILURE(loadAndMarkEverything(store));
    QMap<QString, QByteArray> before;
    for (const FilterFileEntry &entry : store.files)
        before.insert(entry.path, TestDir::read(entry.path));
    ASSERT_TRUE(UpdateMarkerData(store, progress).messages.isEmpty());
    QMap<QString, QByteArray> after;
    for (const FilterFileEntry &entry : store.files)
        after.insert(entry.path, TestDir::read(entry.path));
    ASSERT_NE(after, before);

    const int pauses = int(store.files.size());
    const struct {
        int pause;
        rlim_t sizeLimit;
    } kills[] = {{1, RLIM_INFINITY}, {pauses / 2, RLIM_INFINITY}, {pauses, RLIM_INFINITY}, {INT_MAX, 150}};
    for (const auto &kill : kills) {
        SCOPED_TRACE(kill.pause);
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            dir.write(QDir(dir.path()).relativeFilePath(it.key()), it.value());
        ASSERT_TRUE(runKilled([&] { UpdateMarkerData(store, progressSink()); }, kill.pause, kill.sizeLimit));
        int unchanged = 0;
        for (const FilterFileEntry &entry : store.files) {
            const QByteArray bytes = TestDir::read(entry.path);
            EXPECT_TRUE(bytes == before.value(entry.path) || bytes == after.value(entry.path)) << entry.path.toStdString();
            unchanged += bytes != after.value(entry.path) ? 1 : 0;
        }
        EXPECT_GT(unchanged, 0) << "the run was killed before its end";
    }
}

TEST_F(FilterStoreTest, MarkerLookUpAnswersTheFirstTwin)
{
    TFilterStore store;
    ASSERT_TRUE(LoadData(store, dir.path(), progress).ok);
    TPodotdelRec &record = store.FilterRecs[5];
    record.MARK = 1;
    record.PODRAST = 1;
    EXPECT_EQ(GetMarkerValue(store, record.OTD, record.POD), 257);
    EXPECT_EQ(GetMarkerValue(store, 10000, 1), 0);
}

int openFileCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Far more files than are opened ahead of the reading: the records come in file order as
// a plain read of each file gives them, a file that cannot be opened deep in the list
// still stops the load, and no load, finished, failed or dropped, leaves a file open.
TEST(FilterStoreLoad, ManyFilesLoadInOrderAndNoneIsLeftOpen)
{
    ASSERT_TRUE(BuildPodotdelNames());
    TestDir dir;
    QString error;
    ASSERT_TRUE(writeDemoProject({dir.path(), 3, 2000}, QStringLiteral(QTA_PROGRAM_DIR), error)) << error.toStdString();
    const QList<OtdelFileEntry> files = listOtdelFiles(dir.path());
    ASSERT_GT(files.size(), 300);
    const int openBefore = openFileCount();

    TFilterStore store;
    ProgressSink progress;
    ASSERT_TRUE(LoadData(store, dir.path(), progress).ok);
    EXPECT_EQ(openFileCount(), openBefore);
    ASSERT_EQ(store.files.size(), size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const FilterFileEntry &entry = store.files[size_t(i)];
        ASSERT_EQ(entry.path, files[i].path);
        const QByteArray bytes = TestDir::read(files[i].path);
        ASSERT_EQ(qsizetype(entry.count) * kPodotdelRecSize, bytes.size()) << entry.path.toStdString();
        for (int r = 0; r < entry.count; ++r) {
            TPodotdelRec expected;
            std::memcpy(static_cast<void *>(&expected), bytes.constData() + qsizetype(r) * kPodotdelRecSize,
                        kPodotdelRecSize);
            FillDownComposition(expected);
            ASSERT_EQ(std::memcmp(&expected, &store.FilterRecs[size_t(entry.first + r)], kPodotdelRecSize), 0)
                << entry.path.toStdString() << " record " << r;
        }
    }

    const QString broken = files[files.size() - 40].path;
    ASSERT_TRUE(QFile::remove(broken));
    ASSERT_EQ(::symlink(QFile::encodeName(dir.file(QStringLiteral("nowhere"))).constData(),
                        QFile::encodeName(broken).constData()),
              0);
    const LoadDataResult failed = LoadData(store, dir.path(), progress);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.message.contains(QDir::toNativeSeparators(broken))) << failed.message.toStdString();
    EXPECT_EQ(store.FilterRecCount(), 0);
    EXPECT_EQ(openFileCount(), openBefore);

    { FilterLoad dropped(store, dir.path(), progress); }
    EXPECT_EQ(store.FilterRecCount(), 0);
    EXPECT_EQ(openFileCount(), openBefore);
}

// A process allowed few open files opens fewer ahead of the reading, down to one: every
// file is still read, in order.
TEST(FilterStoreLoad, FewOpenFilesAllowedStillLoadEveryFile)
{
    ASSERT_TRUE(BuildPodotdelNames());
    TestDir dir;
    QString error;
    ASSERT_TRUE(writeDemoProject({dir.path(), 5, 600}, QStringLiteral(QTA_PROGRAM_DIR), error)) << error.toStdString();
    TFilterStore store;
    ProgressSink progress;
    ASSERT_TRUE(LoadData(store, dir.path(), progress).ok);
    const std::vector<FilterFileEntry> expected = store.files;
    const FilterRecordList records = store.FilterRecs;

    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    for (const int spare : {10, 24, 40, 80}) {
        rlimit low = saved;
        low.rlim_cur = rlim_t(openFileCount() + spare);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        const bool loaded = LoadData(store, dir.path(), progress).ok;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        ASSERT_TRUE(loaded) << spare;
        ASSERT_EQ(store.files.size(), expected.size()) << spare;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(store.files[i].path, expected[i].path) << spare;
        ASSERT_EQ(store.FilterRecs.size(), records.size()) << spare;
        EXPECT_EQ(std::memcmp(store.FilterRecs.data(), records.data(), records.size() * sizeof(TPodotdelRec)), 0) << spare;
    }
}

TEST(FilterStoreLoad, MissingFolderLoadsNothing)
{
    TestDir dir;
    TFilterStore store;
    ProgressSink progress;
    const QString folder = dir.file(QStringLiteral("missing"));
    const LoadDataResult loaded = LoadData(store, folder, progress);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.message, QStringLiteral("Неможе да бъде намеренa директория %1").arg(QDir::toNativeSeparators(folder)));
    EXPECT_EQ(store.FilterRecCount(), 0);
    EXPECT_FALSE(store.FilterLoaded);
}

TEST(CaliperingMethods, OnlyWholeRecordsAreRead)
{
    TestDir dir;
    // The last record is torn one byte short of its size.
    const QString path =
        dir.write(QStringLiteral("1.yrdz"), klupRecord(1, 2, 3, 1) + klupRecord(1, 4, 1, 2, kKlupRecSize - 1));
    QList<CaliperingMethods> methods;
    ASSERT_TRUE(readCaliperingMethods(path, methods));
    ASSERT_EQ(methods.size(), 1);
    EXPECT_EQ(methods[0].POD, 2);
    EXPECT_EQ(methods[0].KLUP_METOD, 3);
    EXPECT_EQ(methods[0].KLUP_METOD2, 1);
}

} // namespace
