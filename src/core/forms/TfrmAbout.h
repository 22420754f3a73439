#pragma once

#include <QDialog>

class QLabel;

// The About box: a borderless window over a background picture; a click anywhere on it
// closes it.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
    ~TfrmAbout() override;

    // Fills the version label from the program's version.
    void FormCreate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ImageBackgroundClick();

    QLabel *ImageBackground = nullptr;
    QLabel *LabelVersion = nullptr;
};

extern TfrmAbout *frmAbout;
