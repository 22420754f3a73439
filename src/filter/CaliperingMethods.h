#pragma once

#include "core/record/CompartmentFiles.h"

#include <QList>
#include <QString>

#include <cstdint>

// What the search needs of a compartment's calipering file ("yrdz", 100,000-byte
// records): whose record it is and the two method bytes.
struct CaliperingMethods {
    uint16_t OTD = 0;
    uint16_t POD = 0;
    uint8_t KLUP_METOD = 0;
    uint8_t KLUP_METOD2 = 0;
};

inline constexpr int kKlupRecSize = kOtdelYrdz.recordSize;

// The method bytes of every whole record in file order; a last record cut short is
// none. The file is opened as a data file is (openOtdelFileToRead), so that neither a
// FIFO nor a file larger than any compartment's holds the search. False with the error
// and its kind when the file cannot be read, is no regular file or is too large.
bool readCaliperingMethods(const QString &path, QList<CaliperingMethods> &methods, QString *error = nullptr,
                           OtdelReadFailure *failure = nullptr);
