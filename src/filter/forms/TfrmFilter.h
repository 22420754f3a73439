#pragma once

#include <QDialog>

// The search form: the window with its caption, in its place among the forms created at start.
class TfrmFilter : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFilter(QWidget *parent = nullptr);
    ~TfrmFilter() override;
};

extern TfrmFilter *frmFilter;
