#pragma once

#include "core/land/LandImportStaging.h"

#include <QDialog>

class DbfGridModel;
class GridEditActions;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;

// The land-area window "Землища": the project's land-area list with its checks and
// commands, and the two import pages (CSV and ARE files). The main window shows it
// modally; the viewing configuration leaves a read-only list.
class TfrmZem : public QDialog {
    Q_OBJECT

public:
    explicit TfrmZem(QWidget *parent = nullptr);

    // The viewer's read-only configuration: import pages, checks, updates, tools,
    // export, print, copy, name correction and navigator hidden; the grid read-only.
    void ConfigureViewerMode();

    // Takes the list afresh after the project's table was opened or rewritten.
    void TitleGrid();

    void ZemIdDuplicationCheck();
    void UpdateEknmData();
    void Load_ARE_Files();
    bool Check_Zem();
    void Input_Zem(const QString &folder, bool writeRecords);
    void Load_CSV_File(const QString &fileName);
    bool Check_Zem_fromCSV();
    void Input_Zem_fromCSV(const QString &folder, bool writeRecords);
    void Input_ZemNames_fromCSV(const QString &fileName);
    // "1. Добави файл" after its dialog.
    void AddAreFiles(const QStringList &paths);
    // "Запиши като..." after its dialog: the first filter ".xls", the second ".doc".
    bool SaveGridAs(const QString &fileName, bool asXls);

    bool zemListChanged() const { return ZemListChanged; }
    quint16 zemLastOtdel() const { return ZemLastOtdel; }

    QMenuBar *MainMenu = nullptr;
    QAction *Menu_CheckZem = nullptr;
    QAction *Menu_UpdateZem = nullptr;
    QAction *N6 = nullptr;
    QAction *N7 = nullptr;
    QAction *N2 = nullptr;
    QMenu *Menu_EditZem = nullptr;
    QAction *N9 = nullptr;
    QAction *N12 = nullptr;
    QMenu *Menu_ToolsZem = nullptr;
    QAction *Menu_Import_ZemNamesEKNM = nullptr;

    QTabWidget *PageControl1 = nullptr;
    QTableView *DBGridEhZEM = nullptr;
    QWidget *DBNavigator1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    QLineEdit *FilenameEditCSV = nullptr;
    QLabel *LabelDataCSV = nullptr;
    QTableView *DBGridCSV = nullptr;
    QPushButton *btnZemInCSV = nullptr;

    QPushButton *Button1 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QGroupBox *GroupBoxOrder = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QLabel *LabelARE = nullptr;
    QTableView *DBGridARE = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    QWidget *buildListPage();
    QWidget *buildCsvPage();
    QWidget *buildArePage();
    QWidget *buildNavigator();

    void FormShow();
    void FormClose();
    // Answers true when the key is dropped.
    bool DBGridEhZEMKeyPress(QKeyEvent *event, QWidget *editor);
    void showRecordCount();
    void fitZemColumns();
    void rowEdited();
    void reportWriteFailure(const QString &message);

    void N6Click();
    void N7Click();
    void N9Click();
    void N12Click();
    void Menu_Import_ZemNamesEKNMClick();
    void Button1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Button3Click();
    void btnZemInCSVClick();
    void FilenameEditCSVDialog();
    void renumberAreFiles(int selected);
    void updateAreButtons();
    // The common end of both "Въвеждане" commands.
    void inputStaged(ZemStaging &staging, DbfGridModel *model);

    ZemStaging stagingAre_{ZemStaging::Source::Are};
    ZemStaging stagingCsv_{ZemStaging::Source::Csv};
    GridEditActions *gridActions_ = nullptr;
    DbfGridModel *zemModel_ = nullptr;
    DbfGridModel *areModel_ = nullptr;
    DbfGridModel *csvModel_ = nullptr;
    bool ZemListChanged = false;
    quint16 ZemLastOtdel = 0;
};

// The one land-area window of the program; set by the program main.
extern TfrmZem *frmZem;
