#pragma once

#include <QString>
#include <QStringList>

// Decides grazing (PASHA 1 allowed, 2 forbidden) for every record of the project, or only
// where it is missing, with the ban tables of the program folder and the project's
// mature-stand ages; a table that is missing or unreadable is reported and nothing
// changes. The tab's memo text (areas allowed and forbidden) comes back in memo.
bool PashaIn(const QString &programDir, const QString &projectDir, bool onlyWhereMissing, QStringList &memo,
             bool write = true);
QString pashaConfirmationCaption();
