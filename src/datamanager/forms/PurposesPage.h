#pragma once

#include "datamanager/forms/DataManagerPage.h"

class QCheckBox;
class QComboBox;
class QPushButton;

// Page "Предназначения": deleting one purpose or the repeated ones, replacing one purpose
// by another and adding one, over every subcompartment or the marked ones.
class PurposesPage : public DataManagerPage {
    Q_OBJECT

public:
    PurposesPage(TfrmDataManager *form, QWidget *sheet);

    void formShow() override;

    void cbNZNChange();
    void cbAddNZNChange();
    void btnRemoveNZNClick();
    void btnRemoveDuplicatedNZNClick();
    void btnReplaceNZNClick();
    void btnAddNZNClick();

    QComboBox *cbNZN, *cbNZN1, *cbNZN2, *cbAddNZN;
    QCheckBox *chbNZNMarker, *chbNZNMarker1, *chbNZNMarker2, *chbAddNZNPos;
    QPushButton *btnRemoveNZN, *btnRemoveDuplicatedNZN, *btnReplaceNZN, *btnAddNZN;
};
