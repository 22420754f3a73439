#pragma once

#include <QDialog>

// The print-settings dialog: the window with its caption, in its place among the forms created at start.
class TfrmPrintSetting : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintSetting(QWidget *parent = nullptr);
    ~TfrmPrintSetting() override;
};

extern TfrmPrintSetting *frmPrintSetting;
