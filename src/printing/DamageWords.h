#pragma once

#include <QString>

// The words of one damage code as the composition rows print it (the text of a row's
// damage value): its degree or shares and its kinds.
QString PovrToText(const QString &code);
