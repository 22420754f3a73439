#pragma once

#include <QMainWindow>

// The description form: the window with its caption, in its place among the forms created at start.
class TfrmEdit : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmEdit(QWidget *parent = nullptr);
    ~TfrmEdit() override;
};

extern TfrmEdit *frmEdit;
