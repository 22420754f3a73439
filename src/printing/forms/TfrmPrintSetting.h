#pragma once

#include "printing/PrintSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

// The print-settings dialog: margins, fonts and copies of the description page and of
// the compartment summary sheet, the frames of the page's tables, bold values, and the
// printer. Shown modeless and above the other windows; the settings reach the reports
// when applied, and "settings.ini" only when saved as standard.
class TfrmPrintSetting : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintSetting(QWidget *parent = nullptr);
    ~TfrmPrintSetting() override;

    // The file's values into the controls; a missing file or key gives the defaults.
    void LoadSettings(const QString &path);
    // The controls into the two reports.
    void ApplySettings();
    // Both sections into the file, the rest of it kept; false with a message on failure.
    bool SaveSettings(const QString &path, QString *message = nullptr);
    void FillPrinterList();

    // What the controls hold, and setting them.
    PrintSettings controlSettings() const;
    void setControlSettings(const PrintSettings &settings);
    // What the reports were last given.
    PrintSettings settingsInForce() const { return inForce_; }

    // The two layout switches of the description page that this form keeps: the notes
    // block in place of the guidance table, and room for the old-subcompartment line.
    void SetNotesVisible(bool show);
    void SetOldPodLineVisible(bool show);

    QTabWidget *PageControl1 = nullptr;
    QSpinBox *UpDown1 = nullptr, *UpDown2 = nullptr, *UpDown3 = nullptr, *UpDown4 = nullptr, *UpDown5 = nullptr;
    QSpinBox *UpDown6 = nullptr, *UpDown7 = nullptr, *UpDown8 = nullptr, *UpDown9 = nullptr, *UpDown10 = nullptr;
    QComboBox *FontComboBox1 = nullptr, *FontComboBox2 = nullptr;
    QComboBox *ComboBox_FontSize1 = nullptr, *ComboBox_FontSize2 = nullptr;
    QCheckBox *CheckBox_FontBold1 = nullptr;
    QComboBox *ColorComboBox_SS = nullptr, *ColorComboBox_SECHZAL = nullptr;
    QComboBox *ComboBox_SS_Borderwidth = nullptr, *ComboBox_SECHZAL_Borderwidth = nullptr;
    QPushButton *BitBtn4 = nullptr, *BitBtn1 = nullptr;
    QComboBox *cbPrinters = nullptr;
    QPushButton *ButtonPrintSettDialog = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    QCheckBox *CheckBox_SaveAsDefault = nullptr;

    void BitBtn4Click();
    void BitBtn1Click();
    void ButtonPrintSettDialogClick();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildDescriptionTab();
    QWidget *buildFramesTab();
    QWidget *buildSummaryTab();
    QWidget *buildPrinterTab();
    void usePrinterOfList();
    // The printer that "Отмяна" brings back.
    void rememberPrinterInForce();

    PrintSettings inForce_;
    QString printerShownWith_;
    // The file the printer wrote to when the dialog was shown or the system's dialog
    // chose it; empty for a queue.
    QString fileShownWith_;
};

extern TfrmPrintSetting *frmPrintSetting;
