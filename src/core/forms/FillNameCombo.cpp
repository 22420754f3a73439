#include "core/forms/FillNameCombo.h"

#include "core/nomenclature/MainNomenclature.h"

#include <QComboBox>

void FillNameCombo(const QString &tip, QComboBox *box, bool speciesOrder)
{
    box->clear();
    box->addItems(NameComboItems(tip, speciesOrder));
    box->setCurrentIndex(0);
}
