#pragma once

#include "datamanager/forms/DataManagerPage.h"

class QCheckBox;
class QComboBox;
class QPushButton;

// The group " Автоматично въвеждане " of page "Промяна на данни": one site attribute of
// every subcompartment from the site-type table, where it is missing or over what is set.
class AutoInputPage : public DataManagerPage {
    Q_OBJECT

public:
    AutoInputPage(TfrmDataManager *form, QWidget *sheet);

    void btnAutoInputClick();
    void chbAutoInputOnlyWhenMissingClick();
    void chbAutoInputOverwriteExistsValuesClick();

    QComboBox *cbDataTypeAutoInput;
    QPushButton *btnAutoInput;
    QCheckBox *chbAutoInputOnlyWhenMissing, *chbAutoInputOverwriteExistsValues, *chbAutoInputDataMarkedOnly;
};
