#pragma once

#include <QDialog>

// The data-management form: its twenty pages, and on the pages of the properties, the old
// subcompartments and the additional information the controls that the viewing
// configuration hides, moves or makes read-only.
class TfrmDataManager : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDataManager(QWidget *parent = nullptr);
    ~TfrmDataManager() override;
};

extern TfrmDataManager *frmDataManager;
