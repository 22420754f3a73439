#pragma once

#include "datamanager/forms/DataManagerPage.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
struct ForestTypeSettings;

// Page "Видове гори": the forest type of every forested subcompartment, with the
// altitude thresholds and the participation limit the user may change first.
class ForestTypePage : public DataManagerPage {
    Q_OBJECT

public:
    ForestTypePage(TfrmDataManager *form, QWidget *sheet);

    void formShow() override;

    void btnVidoveGoriClick();
    void btnVidoveGoriSettingsClick();
    void btnOkSettingsClick();
    // The thresholds and the limit as the controls hold them.
    ForestTypeSettings settings() const;

    QPlainTextEdit *memoVidoveGori;
    QCheckBox *chbVidoveGoriOnlyWhenMissing, *chbVidoveGoriOnlyMarkedPodotd;
    QPushButton *btnVidoveGoriSettings, *btnVidoveGori, *btnOkSettings;
    QGroupBox *GroupBoxVgSettings;
    std::array<QSpinBox *, 9> RxSpinEditNadmVis{};
    QComboBox *cbUchVG25;
};
