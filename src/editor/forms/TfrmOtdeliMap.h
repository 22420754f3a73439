#pragma once

#include <QDialog>

// The compartment list: the window with its caption, in its place among the forms created at start.
class TfrmOtdeliMap : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOtdeliMap(QWidget *parent = nullptr);
    ~TfrmOtdeliMap() override;
};

extern TfrmOtdeliMap *frmOtdeliMap;
