#pragma once

#include "platform/DbfTable.h"

#include <QString>
#include <QStringList>

#include <array>

// "notes.dbf": four lines of additional information per subcompartment. Only the
// subcompartment's first row counts.
DbfTable &podotdNotesTable();

using PodotdNotesRows = std::array<QString, 4>;
inline constexpr int kPodotdNotesRowWidth = 254;

bool OpenPodotdNotesTable(const QString &folder);
bool CreatePodotdNotesTable(const QString &folder);
void ClosePodotdNotesTable();

bool HasPodotdNotes(quint16 otd, const QString &name);
QString GetPodotdNotesText(quint16 otd, const QString &name);
QStringList GetPodotdNotesList(quint16 otd, const QString &name);
PodotdNotesRows GetPodotdNotesRows(quint16 otd, const QString &name);
// Answers false after showing why the rows could not be stored.
bool SavePodotdNotes(quint16 otd, const QString &name, const PodotdNotesRows &rows);
