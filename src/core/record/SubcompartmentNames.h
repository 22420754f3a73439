#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The subcompartment names: the record's POD is an index into this list. The order of
// the list is a file format and must not change.
inline constexpr int kPodotdelNameCount = 22893;

// The 32 letters that subcompartment names use, in their order.
extern const QString kPodotdelLetters;
// Whether a letter can be typed into a subcompartment name: а … ъ, ю and я, not ы, ь
// or э, which only stand in the list.
bool IsPodotdelKeyLetter(QChar c);

bool BuildPodotdelNames();
void FreePodotdelNames();
const QStringList &PodotdelNames();

// The code of the entry equal to the text (exact, letter case counts); 0 when none.
uint16_t PodotdelNameToCode(const QString &name);
// "-" for code 0 and for a code past the list.
QString PodotdelCodeToName(uint16_t code);

// The all-numeric names: "1" … "99" and "1-1" … "99-99".
bool IsNumericPodotdelCode(uint16_t code);

// Records of a compartment file are kept in this order: the all-numeric names follow
// every lettered one.
uint16_t PodotdelCodeToSortKey(uint16_t code);
uint16_t PodotdelNameToSortKey(const QString &name);
