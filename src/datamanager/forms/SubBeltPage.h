#pragma once

#include "datamanager/forms/DataManagerPage.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// Page "Подпояс": the sub-belt of every subcompartment whose site type allows exactly one.
class SubBeltPage : public DataManagerPage {
    Q_OBJECT

public:
    SubBeltPage(TfrmDataManager *form, QWidget *sheet);

    void formShow() override;
    void btnPodpoiasInClick();

    QPlainTextEdit *MemoPodpoias;
    QPushButton *btnPodpoiasIn;
    QCheckBox *chbPodpoiasOnlyMissig, *chbPodpoiasOnlyMarked;
};
