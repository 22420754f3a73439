#pragma once

#include "datamanager/forms/DataManagerPage.h"

#include "platform/DbfTable.h"

#include <QStringList>

class DbfGridModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTableView;
class StagingTable;
enum class SideTableLayout;

// The pages of the properties, the old subcompartments and the additional information
// (pages 10, 11 and 16): their grids over "imoti.dbf", "podotd.dbf" and "notes.dbf", the
// controls the viewing configuration hides, moves or makes read-only by name, and the
// repair of damaged Cyrillic text in the three tables, which stays live in the viewing
// configuration.
class TablePages : public DataManagerPage {
    Q_OBJECT

public:
    TablePages(TfrmDataManager *form, QWidget *sheet);
    ~TablePages() override;

    void formShow() override;
    void formClose() override;
    void pageActivated(int page) override;

    // The staging table over the project's table as it is now; rows loaded or edited and
    // not yet written stay. False, the copy as it was, when the table cannot be read.
    bool LoadCurrentImoti();
    bool LoadCurrentOldpod();
    // "notes.dbf" of the project in the grid, when the file exists.
    void openNotes();

    // The property page's commands.
    void chooseImotiFile();
    void imotiFileChosen(const QString &path, SideTableLayout layout);
    void Label50Click();
    void LoadCSVImotiFromDirectory(const QString &folder);
    void btnImotiClick();
    void btnImotiTestClick();
    void btnImotiEmptyTableClick();
    void btnImotiSaveAsCSVClick();
    void btnImotiSaveAsXLSClick();
    // The old-subcompartment page's commands.
    void chooseOldpodFile();
    void oldpodFileChosen(const QString &path, SideTableLayout layout);
    void btnOldPodClick();
    void btnOldPodTestClick();
    void btnOldpodEmptyTableClick();
    void btnOldpodSaveAsCSVClick();
    void btnOldpodSaveAsXLSClick();
    // Writes the staging table of the page, over the table as it is now, to a file chosen
    // in the save dialog.
    bool saveImotiAs(const QString &path, bool xls);
    bool saveOldpodAs(const QString &path, bool xls);

    // The notes page's commands on "notes.dbf".
    void chooseNotesFile();
    // The full import of the chosen file, after the question when the table holds notes.
    void notesFileChosen(const QString &path);
    void btnNotesSaveAsClick();
    void saveNotesAs(const QString &path);
    void btnNotesCheckClick();
    // The position list is live only while the one-row import is chosen.
    void chbNotesInsertPosClick();
    // A click on a column title switches the grid's automatic column widths.
    void DBGridPodotdNotesTitleClick();
    void btnNotesEmptyTableClick();
    void btnNotesEmptyTableMarkedClick();

    void LabelCyrFix_ImotiClick();
    void LabelCyrFix_OldPodClick();
    void LabelCyrFix_NotesClick();
    void ImageInfoCyrFix1Click();

    StagingTable *RxMemImoti = nullptr;
    StagingTable *RxMemOldpod = nullptr;
    DbfTable TableNotes;
    DbfGridModel *notesModel = nullptr;
    bool ImotiDataPresent = false;
    bool ImotiCsvPending = false;
    bool OldpodDataPresent = false;
    bool OldpodCsvPending = false;

    QTableView *DBGridImoti, *DBGridOldpod, *DBGridPodotdNotes;
    QLabel *LabelImoti, *LabelOldpod, *LabelNotes;
    QLineEdit *EditImotiLimitArea, *EditOldpodLimit, *EditOldpodLimit2, *FilenameEditNotes;
    QLineEdit *FilenameEditImoti, *FilenameEditOldPod;
    QCheckBox *chbImotiKeepData, *chbImotiMode, *chbOldPodMode;
    QStatusBar *StatusBarImoti, *StatusBarOldpod;
    QCheckBox *chbNotesInsertPos, *cbNotesImportInMarkedOnly;
    QComboBox *cbNotesInsertPos = nullptr;
    QLabel *LabelCyrFix_Imoti, *LabelCyrFix_OldPod, *LabelCyrFix_Notes;
    QLabel *Image1, *ImageInfoCyrFix1, *Image2;

    // The data files a command could not read, in the message window before its box says
    // that it changed nothing.
    static void showUnread(const QStringList &unread);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // "Данни (%d записа)" of the pages' row counts.
    static QString rowCountText(int rows);
    // The words followed by the project's title and year, as the pages' captions are.
    static QString captioned(const char *words);

    struct ApplyPage;
    void applyStaging(const ApplyPage &page);
    void connectSideTablePages();
    bool saveStagingAs(StagingTable *staging, const QString &path, bool xls, bool imoti);
    void setupNotesGrid();
    void notesTableChanged();
    bool confirmNotesDeletion(const QString &words);
    using ReadSideTable = bool (*)(StagingTable &, const QString &projectDir, QString *message);
    bool loadStaging(StagingTable *staging, ReadSideTable read, QLabel *label, bool &dataPresent,
                     const QString &openCaption);
    bool repairTable(const QString &fileName);
};
