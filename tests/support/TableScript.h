#pragma once

// A script of the table layer as the program uses it: the project's notes table open as a
// project holds it, looked up through the notes (as the description form asks them),
// through a second table object on the file (as the data manager's grids hold one) and
// through a table opened for one look-up; the program's own writes, a note saved (over the
// subcompartment's row, or appended) and a row removed; among them another program's
// changes of the file: a note written in place by write(2), by a store through a shared
// map with and without msync or by an asynchronous write (io_submit), a row appended, the
// table cut short, truncated and written again, a deleted row recalled, a row deleted, a
// row moved (written at its new place, then deleted at its old one), the header's count
// rewritten in place with the file's size kept, an older copy renamed into place, a table of
// one field more renamed into place, and a write standing still in the middle of the file.
// Each change lands between two steps of the program, or at a chosen read of the next one
// (the read seam), or, a write standing still, while the program looks up.
//
// Every look-up is held against a plain reading of the states the file went through during
// it: its answer is a subcompartment's note in one of those states, so that a row the file
// holds throughout is found. A save or removal that went through leaves the file as that
// state with only its row changed (a new row after the rows the file holds); one that was
// refused leaves the file as it was and was refused only when the file changed during it.
//
// The choices come from a seed's random numbers (the seeded test) or from a fuzzer's bytes
// (fuzz/fuzz_table_script.cpp), so both run the same script.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace tablescript {

// Where the script's choices come from.
class Choices {
public:
    explicit Choices(quint64 seed) : random_(std::in_place, seed) {}
    // The bytes, in turn; zeros once they are used up.
    Choices(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    // A number from 0 to n - 1.
    quint64 pick(quint64 n);
    bool chance(int percent) { return pick(100) < quint64(percent); }
    template <class T>
    const T &among(std::initializer_list<T> values)
    {
        return values.begin()[pick(values.size())];
    }

private:
    std::optional<std::mt19937_64> random_;
    const uint8_t *data_ = nullptr;
    size_t size_ = 0;
    size_t at_ = 0;
};

// How the tables meet the other program's writes: reported as they end, on this machine's
// disk with no watch or no watch instance to be had, or on a share.
enum class Reports { Local, NoWatchLeft, NoInstanceLeft, OnAShare };
// The file times the tables see: fine, in units of one or two seconds, or those of a real
// ext2 with one-second times.
enum class Times { Fine, OneSecond, TwoSeconds, Ext2 };

struct Setting {
    bool rowByRow = false; // the path of a table too large to hold in memory
    Times times = Times::Fine;
    Reports reports = Reports::Local;
    // The system cannot tell whether a write is under way, as on file systems other than ext4
    // and XFS.
    bool writesUnderWayUnseen = false;
    std::string name() const;
};

// What this machine lets the script do, found once.
struct Machine {
    QString ext2Folder; // on an ext2 with one-second times; empty where none could be mounted
    bool async = false;
    bool mapTimes = false;
    bool mapSyncTimes = false;
    bool standing = false;
    bool standingAsync = false;
    QStringList notTaken;
};
Machine probeMachine(const QString &folder, const QString &ext2Folder);

struct Limits {
    int steps = 50;
    // Pauses past the two seconds a stamp takes to settle, and writes standing still for
    // seconds: the seeded test takes them, a fuzzer that wants many runs a second does not.
    bool longWaits = true;
};

// The setting of the turn-th episode: 64 turns go through every way of meeting the writes, on
// either path, every kind of file times, with and without a write under way seen; any 32 turns
// in a row take each of the first three once.
Setting settingOf(int turn, const Machine &machine);
Setting drawSetting(Choices &choices, const Machine &machine);

// One episode: a notes table of its own, the script's steps drawn from choices, and at the
// end a look-up of every subcompartment the script touched. Answers each answer or write
// found wrong, with the steps before it; none when all were right.
QStringList runEpisode(const Setting &setting, Choices &choices, const Machine &machine, const Limits &limits);

} // namespace tablescript
