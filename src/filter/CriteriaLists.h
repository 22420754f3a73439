#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <bitset>
#include <span>
#include <vector>

struct TNameRec;

// The texts by which a criteria list names a nomenclature entry.
enum class ListText {
    Print,        // PRINT
    Ekran,        // EKRAN
    CodeAndPrint, // "(code) PRINT"
};

// The entries of a group with a non-zero code, in table order; accept narrows them.
QStringList nomenclatureListItems(const QString &group, ListText text, bool (*accept)(const TNameRec &) = nullptr);

// The text of one code as a narrowed list shows it: "-" (or an empty EKRAN) when the
// nomenclature has no entry for it.
QString nomenclatureItemText(const QString &group, uint16_t code, ListText text);

// A record field that a narrowed list looks at.
using CodeField = uint16_t (*)(const TPodotdelRec &);

// The distinct non-zero codes that the records hold in any of the fields, ascending.
QList<uint16_t> presentCodes(std::span<const TPodotdelRec> records, std::initializer_list<CodeField> fields);

// The same for several lists at once, each with its own fields, in one pass over the
// records: a record is far larger than the codes a list reads from it.
std::vector<QList<uint16_t>> presentCodesOfLists(std::span<const TPodotdelRec> records,
                                                 const std::vector<std::vector<CodeField>> &lists);

// The codes of several lists marked a record at a time, so that a reader can mark each
// record while it is still in the cache instead of a second walk over the whole store.
class PresentCodeMarks {
public:
    explicit PresentCodeMarks(std::vector<std::vector<CodeField>> lists);

    void mark(const TPodotdelRec &record)
    {
        for (size_t list = 0; list < lists_.size(); ++list) {
            for (CodeField field : lists_[list])
                present_[list].set(field(record));
        }
        ++marked_;
    }
    const std::vector<std::vector<CodeField>> &lists() const { return lists_; }
    size_t markedRecords() const { return marked_; }
    // Each list's distinct non-zero codes, ascending.
    std::vector<QList<uint16_t>> codes() const;

private:
    std::vector<std::vector<CodeField>> lists_;
    std::vector<std::bitset<65536>> present_;
    size_t marked_ = 0;
};

// Sorts list texts as a Bulgarian user expects them.
void sortListItems(QStringList &items);
