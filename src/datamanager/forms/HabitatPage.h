#pragma once

#include "datamanager/forms/DataManagerPage.h"

#include "derivations/habitats/HabitatTables.h"

class HabitatListModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTableView;

// Page "Местообитания ": the Natura 2000 habitat type of every forested subcompartment
// for the chosen directorate and forestry unit, the list of the subcompartments with a
// habitat, its report and export, and the import of the codes from a CSV file.
class HabitatPage : public DataManagerPage {
    Q_OBJECT

public:
    HabitatPage(TfrmDataManager *form, QWidget *sheet);

    void formShow() override;
    void formClose() override;
    void pageActivated(int page) override;

    void LoadComboRUG();
    void GetDLbyRUG();
    void btnMestoobStartClick();
    void btnMestoobInfoClick();
    void btnMestoobSaveClick();
    void btnMestoobImportCSVClick();
    void btnMestoobImportCSVHelpClick();
    void cbMestoobMarkedOnlyClick();
    void cbNaturaPossibleMarkClick();

    QComboBox *cbRUG, *cbDL;
    QLabel *LabelMestoob;
    QPushButton *btnMestoobImportCSV, *btnMestoobImportCSVHelp, *btnMestoobInfo, *btnMestoobSave, *btnMestoobStart;
    QCheckBox *cbMestoobNaturaOnly, *cbMestoobMarkedOnly, *cbNaturaPossibleMark;
    QTableView *DBGridEhMesto;
    QStatusBar *StatusBarMestoob;
    HabitatListModel *RxMemMesto;

private:
    // Reads "rugdl.dbf" anew; false (and told) when it cannot be read.
    bool loadUnits();
    void showList(const QList<struct HabitatListRow> &rows);

    ForestUnits units_;
    bool unitsLoaded_ = false;
};
