#pragma once

#include "datamanager/forms/DataManagerPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The group " Замяна на данни " of page "Промяна на данни": one code replaced by another
// in a chosen kind of data, over every subcompartment or the marked ones.
class DataReplacePage : public DataManagerPage {
    Q_OBJECT

public:
    DataReplacePage(TfrmDataManager *form, QWidget *sheet);

    void formShow() override;

    void cbDataTypeReplaceChange();
    void cbReplace1Change();
    void cbReplace2Change();
    void btnDataReplaceClick();

    QComboBox *cbDataTypeReplace, *cbReplace1, *cbReplace2;
    QLabel *LabelReplace1, *LabelReplace2;
    QPushButton *btnDataReplace;
    QCheckBox *chbReplaceDataMarker;
};
