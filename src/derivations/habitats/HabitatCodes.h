#pragma once

#include <QString>
#include <QtGlobal>

// Habitat codes as users type them and as the nomenclature group "mesto" keeps them.

// The code with every Cyrillic letter that looks like a Latin one replaced by that
// Latin letter: "91Е0" typed with a Cyrillic Е reads as "91E0".
QString latinLookalikes(const QString &code);

// The "mesto" code of the first entry whose ENT1, ENT2 or EKRAN is the habitat code,
// look-alike letters on either side read as Latin; 0 when none.
quint16 habitatNameCode(const QString &code);
