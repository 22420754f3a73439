#pragma once

#include <QDialog>

// The subcompartment list: the window with its caption, in its place among the forms created at start.
class TfrmPodotdeliMap : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPodotdeliMap(QWidget *parent = nullptr);
    ~TfrmPodotdeliMap() override;
};

extern TfrmPodotdeliMap *frmPodotdeliMap;
