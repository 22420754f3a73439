#pragma once

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>

// The letter-code table through which a row's damage text is stored as a number: every
// character of the text becomes a two-digit code 11..50.
inline constexpr int kLetterCodeCount = 40;

struct LetterCode {
    QChar character;
    uint8_t code;
};

void InitLetterCodes();
// Until InitLetterCodes has run every look-up answers "not found".
uint8_t LetterToCode(QChar character);
// QChar(0) when no pair has the code.
QChar CodeToLetter(uint8_t code);

// The damage text as the decimal number of its characters' codes. Refused (no value)
// for an empty text, a character without a code and a text too long for 64 bits, where
// the stored number would no longer give the text back.
std::optional<int64_t> ZSTextToValue(const QString &text);

// The text of a damage value. The digits are read two by two (an odd last digit on its
// own); a pair that has no character gives QChar(0) in its place, so the text keeps its
// length - an edit shows it only up to that character. Values of 0 and below, which
// are no damage, give an empty text.
QString ZSValueToText(int64_t value);
