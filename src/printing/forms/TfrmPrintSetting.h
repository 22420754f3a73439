#pragma once

#include <QDialog>

// The print-settings dialog: the window with its caption, in its place among the forms created at start.
class TfrmPrintSetting : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintSetting(QWidget *parent = nullptr);
    ~TfrmPrintSetting() override;

    // The two layout switches of the description page that this form keeps: the notes
    // block in place of the guidance table, and room for the old-subcompartment line.
    void SetNotesVisible(bool show);
    void SetOldPodLineVisible(bool show);
};

extern TfrmPrintSetting *frmPrintSetting;
