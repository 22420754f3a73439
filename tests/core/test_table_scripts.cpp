// The table layer as the program uses it, under the seeded script of support/TableScript.h:
// the project's notes looked up, saved and removed among another program's changes of the
// file by every path the system has, on tables held in memory and read row by row, on fine,
// one- and two-second file times and a real ext2 where one can be mounted, with the system's
// write reports, without a watch or a watch instance, and on a share, where the system can
// tell that a write is under way and where it cannot. Every look-up is held
// against a plain reading of the states the file went through during it, and every write
// against the file it leaves.
//
// Seeded: seed s runs the episodes 4s to 4s + 3, whose settings go in turn through every way
// of meeting the writes, so that the fixed seeds 0 to 7 take each path, kind of file times and
// way of meeting the writes together once, half of them where no write under way can be seen;
// CI runs them and every episode that ever failed, and a failure names its seed and episode.
// QTA_SCRIPT_SEED=<seed> (or <first>-<last>) runs those seeds alone, QTA_SCRIPT_EPISODE=<n>
// episode n alone; QTA_TEST_SEEDS (comma-separated, each a seed or a range) adds other seeds;
// QTA_SCRIPT_PART=<k>/<n> takes every n-th of the episodes from the k-th on, so that CI runs
// them as n entries side by side; QTA_SCRIPT_LOG=all shows every step before a failure.

#include "support/CoarseFileTimes.h"
#include "support/QStringPrinter.h"
#include "support/TableScript.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <time.h>

namespace {

constexpr int kEpisodesPerSeed = 4;
// The fixed seeds, whose episodes go through every setting.
constexpr quint64 kSeeds[] = {0, 1, 2, 3, 4, 5, 6, 7};
// And every episode that ever failed, of its seed (episode / 4): a row moved to an earlier place
// between the reads of a look-up's pass over the file (113); the same where nothing can show
// that the file changed during the pass, by stores through a map, write(2) or io_submit on
// coarse times without reports or on a share (4877, 5739, 9055, 9499, 10263, 10791, 11309,
// 12403, 12707, 15373, 15567, 16383); the script's own: two programs' writes that together
// left no whole table (9375, 10008, 14669; 204561, before the script had kept any whole copy
// to put back), a row served from a file another program was writing again whole (14057).
constexpr int kEpisodesThatFailed[] = {113,   4877,  5739,  9055,  9499,  10263, 10791, 11309, 12403, 12707,
                                       15373, 15567, 16383, 9375,  10008, 14669, 14057, 204561};

void addSeeds(std::vector<int> &episodes, const QString &list)
{
    for (const QString &item : list.split(u',', Qt::SkipEmptyParts)) {
        const QStringList ends = item.trimmed().split(u'-');
        const quint64 first = ends.first().toULongLong();
        const quint64 last = ends.size() > 1 ? ends.last().toULongLong() : first;
        for (quint64 seed = first; seed <= last; ++seed) {
            for (int i = 0; i < kEpisodesPerSeed; ++i)
                episodes.push_back(int(seed) * kEpisodesPerSeed + i);
        }
    }
}

std::vector<int> episodesToRun()
{
    std::vector<int> episodes;
    if (const QString alone = qEnvironmentVariable("QTA_SCRIPT_SEED"); !alone.isEmpty()) {
        addSeeds(episodes, alone);
    } else {
        for (const quint64 seed : kSeeds)
            addSeeds(episodes, QString::number(seed));
        episodes.insert(episodes.end(), std::begin(kEpisodesThatFailed), std::end(kEpisodesThatFailed));
        addSeeds(episodes, qEnvironmentVariable("QTA_TEST_SEEDS"));
    }
    if (const QString only = qEnvironmentVariable("QTA_SCRIPT_EPISODE"); !only.isEmpty())
        episodes = {only.toInt()};
    if (const QStringList part = qEnvironmentVariable("QTA_SCRIPT_PART").split(u'/'); part.size() == 2) {
        const int k = part.first().toInt();
        const int n = qMax(1, part.last().toInt());
        std::vector<int> mine;
        for (size_t i = 0; i < episodes.size(); ++i) {
            if (int(i % size_t(n)) == k - 1)
                mine.push_back(episodes[i]);
        }
        episodes = mine;
    }
    return episodes;
}

double secondsSince(const timespec &start)
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9;
}

} // namespace

TEST(TableScripts, EveryLookUpAnswersFromAStateTheFileWasInAndEveryWriteLandsOnTheRowItFound)
{
    TestDir folder;
    CoarseTimesMount ext2;
    const tablescript::Machine machine
        = tablescript::probeMachine(folder.path(), ext2.isMounted() ? ext2.path() : QString());
    if (!machine.notTaken.isEmpty())
        std::printf("Not taken on this system: %s\n", qPrintable(machine.notTaken.join(QStringLiteral("; "))));
    tablescript::Limits limits;
#if defined(__SANITIZE_ADDRESS__)
    // Each step is some times slower under the address sanitizer: fewer keep its time.
    limits.steps = 30;
#endif
    for (const int episode : episodesToRun()) {
        const quint64 seed = quint64(episode / kEpisodesPerSeed);
        SCOPED_TRACE("seed " + std::to_string(seed) + " (QTA_SCRIPT_SEED=" + std::to_string(seed) + " runs it alone)");
        const tablescript::Setting setting = tablescript::settingOf(episode, machine);
        SCOPED_TRACE("episode " + std::to_string(episode) + " (QTA_SCRIPT_EPISODE=" + std::to_string(episode)
                     + " runs it alone): " + setting.name());
        std::printf("seed %llu, episode %d: %s\n", static_cast<unsigned long long>(seed), episode, setting.name().c_str());
        std::fflush(stdout);
        timespec start {};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        tablescript::Choices choices{quint64(episode)};
        for (const QString &failure : tablescript::runEpisode(setting, choices, machine, limits))
            ADD_FAILURE() << failure.toStdString();
        std::printf("%6.2f s\n", secondsSince(start));
        std::fflush(stdout);
    }
}
