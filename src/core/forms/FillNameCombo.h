#pragma once

#include <QString>

class QComboBox;

// Fills the box with the PRINT texts of a nomenclature group and selects the first
// item ("-"); for "dv" with speciesOrder the fixed species order comes first.
void FillNameCombo(const QString &tip, QComboBox *box, bool speciesOrder);
