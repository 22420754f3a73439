#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

// The settings dialog: automatic loading of the last project, the filter's
// unique-value switches and the colours of the composition rows and stock modes.
// Colour changes wait for "ОК"; the automatic-loading box and the default-colours
// button act at once.
class TfrmSettings : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSettings(QWidget *mainWindow = nullptr);

    void LoadSettings(const QString &settingsPath);
    void SaveSettings(const QString &settingsPath);
    void ShowColors();
    void ReadColors();
    void SetDefaultColors();
    void EnableGroup(QGroupBox *group, bool on);

    // Colour lines 0..16 of the colour page.
    static constexpr int kColorLines = 17;

    QTabWidget *PageControl1 = nullptr;
    QCheckBox *chbAutoLoadLastProject = nullptr;
    QCheckBox *chbFilterValuesUniq = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QCheckBox *chbFilter[16] = {}; // by criterion 1..15
    QToolButton *bgr[kColorLines] = {};
    QToolButton *txt[kColorLines] = {};
    QLineEdit *editDEMO[kColorLines] = {};
    QPushButton *btnSetDefaultEtajColors = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildMainPage();
    QWidget *buildFilterPage();
    QWidget *buildColorPage();
    void setSquare(int line, const QColor &background, const QColor &text);
    void paintSquare(QToolButton *square, const QColor &color);
    void pickSquareColor(QToolButton *square);
    void paintSample(int line);

    void chbAutoLoadLastProjectClick();
    void chbFilterValuesUniqClick();
    void bgr12MouseUp();
    void txt12MouseUp();
    void Button1Click();
};

// The one settings dialog of the program; set by the program main.
extern TfrmSettings *frmSettings;
