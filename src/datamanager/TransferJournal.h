#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One compartment's part of a copy or move: its files of the kinds listed are copied
// from src to dst, then (a move) the source's files are deleted.
struct Transfer {
    int src = 0;
    int dst = 0;
    QList<int> copyKinds;   // indexes into kOtdelFileKinds
    QList<int> deleteKinds; // the source's files deleted afterwards (a move)
};

// The journal of a copy or move of compartments ("qta_otdel_move.ini" in the project
// folder): the whole plan, how far its files are done, which target files the transfer
// being done kept aside, and whether the new side tables are ready. It is a plain ini
// text the user can read, with the count of the plan's transfers and a check line over
// every value, so that a file cut short, garbled by another program or written by an
// older build is known for what it is and never acted on as if it were whole.
struct TransferJournal {
    // What reading the journal found.
    enum class Reading {
        Whole,
        Damaged,    // cut, garbled, not an ini text, or values that do not fit together
        OlderBuild, // the keys of a build that did not check its journal
        Unreadable, // not read at all: no right to read it, a link to nothing, no regular file
    };
    // What a reading that is not whole leaves to say of the file.
    struct Refusal {
        // Why a file was not read, as far as it decides what the user can do about it.
        enum class Cause {
            NoRights,      // the user may not read it
            BrokenLink,    // a link to nothing
            LinkLoop,      // links that lead round in a circle
            NoRegularFile, // a folder, a FIFO or a device
            TooLarge,      // larger than any journal: not the operation's file, or garbled
            ReadError,     // the disk could not read it
            Other,
        };
        QString reason;  // why the file could not be read (Unreadable), in the shared words
        Cause cause = Cause::Other;
        QString planKey; // the key of the plan's line, where a file that was read still has one
    };

    QString projectDir;
    bool move = true;         // false: a copy, whose side-table rows are copied
    bool range = false;       // the message lines of a range move
    QList<Transfer> plan;     // every transfer the operation was asked for
    int done = 0;             // transfers whose files are complete
    bool tablesReady = false; // the new side tables, with the rows of the transfers done
                              // since rowsDone, are written: only their renames are left
    int rowsDone = 0;         // the first transfers whose side-table rows are in place: those a
                              // range move that stopped part-way ended with, before the rest
    QStringList logged;       // lines already in the message window beside their compartments
    int started = -1;         // the transfer whose targets are kept aside (done, or -1)
    QList<int> keptKinds;     // the started transfer's targets that had an old file

    QString path() const;
    // Anything under the journal's name, whether it can be read or not.
    bool exists() const;
    // Writes the journal whole in place of the one before; false with the message.
    bool write(QString *error) const;
    // Reads the journal; only a whole one fills the fields. A FIFO or a device under its
    // name is refused without being opened.
    Reading read(Refusal *refusal = nullptr);
    void remove() const;
};

// "~moved_<table>": the new side table, written whole before it takes the table's place.
QString preparedTablePath(const QString &projectDir, const QString &table);
