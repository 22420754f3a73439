#pragma once

#include "filter/FilterCriteria.h"

#include <QComboBox>
#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class FilterResultModel;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QFrame;
class QHBoxLayout;
class QResizeEvent;
class QScrollArea;
class QKeyEvent;
class QMenu;
class QStandardItemModel;
class QTableView;
class QTableWidget;
class PresentCodeMarks;
struct CriterionRow;
struct FilterResult;
struct TFilterStore;
struct TPodotdelRec;

// A criterion's list. Qt makes a list's drop-down the first time anything asks for it;
// what the form sets on the drop-down waits for its first showing, as some fifty
// drop-downs made with the form would delay its first opening.
class CriterionList : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    // Runs on the list's drop-down right before it is first shown.
    void beforeFirstDropDown(std::function<void(QAbstractItemView *)> step) { dropDownSteps_.push_back(std::move(step)); }
    void showPopup() override;
    // A list asks for the room of its minimum contents length beside an icon, as the
    // policy AdjustToMinimumContentsLengthWithIcon would; Qt makes the drop-down as soon
    // as that policy is set. A list that fits its items asks as QComboBox does.
    void fitToItems() { fitToItems_ = true; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    std::vector<std::function<void(QAbstractItemView *)>> dropDownSteps_;
    bool fitToItems_ = false;
};

// The search form "Филтър": criteria lists, edits and check boxes on the left, the
// result grid on the right. Each showing loads every record of the project; closing
// writes the changed markers back.
class TfrmFilter : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFilter(QWidget *parent = nullptr);
    ~TfrmFilter() override;

    // Resets the form and the criteria, fills the lists.
    void InitFilter();
    void LoadFilterValues();
    // Narrows the lists to the codes the records hold; marked, when given and made over
    // exactly the loaded records, spares the walk over the store.
    void LoadFilterValuesUnique(const PresentCodeMarks *marked = nullptr);
    // Controls → FilterCriteria, FilterAnyCriterion, FilterDescription and the marking
    // mode. A number that cannot be read is reported and answers false.
    bool MakeFilter();
    // The criteria in words from the labels, for the list commands.
    QString GetFilterDescription() const;

    // The control of a criteria table row by its name.
    QComboBox *combo(const char *name) const;

    // The search button: reads the criteria, searches the store, marks and lists.
    void btnSearchClick();
    // "Изчисти".
    void Button1Click();
    // "Проследи маркировката": the marked subcompartments in the result views.
    void LoadMarkers();
    void DetailViewClick();
    void GroupViewClick();
    void AutoFitColClick();
    void N14Click();
    void N17Click();
    // "Маркиране от списък" after its file dialog.
    void MarkFromListFile(const QString &path);
    // "Маркиране на отдели" after its input box.
    void MarkOtdeliFromText(const QString &answer);
    void MarkByZapasMetod(uint8_t mode);
    void MarkByPolzvMetod(uint8_t mode);
    void Menu_Podrast_MarkInZreliClick();
    void Menu_Podrast_MarkClearClick();
    // "Запиши като..." after its dialog: kind 0 ".xls", 1 ".doc", 2 ".csv".
    bool saveResults(const QString &path, int kind);
    // The rows as compartment number and quoted subcompartment name, ", " apart.
    static QString GetPodotdListAsText(const FilterResultModel &model);

    TFilterCriteria FilterCriteria;
    bool FilterAnyCriterion = false;
    QString FilterDescription;

    QMenuBar *MainMenu = nullptr;
    QComboBox *cbMark = nullptr;
    QComboBox *cbAreaMODE = nullptr;
    QLineEdit *editAREA = nullptr;
    QComboBox *cbAREATYPE = nullptr;
    QLineEdit *editZAPAS = nullptr;
    QComboBox *cbZAPASTYPE = nullptr;
    QCheckBox *chbDV1 = nullptr;
    QLineEdit *editAGE = nullptr;
    QComboBox *cbAGETYPE = nullptr;
    QComboBox *cbET = nullptr;
    QLineEdit *editSECH_PRC = nullptr;
    QComboBox *cbSECH_PRC_TYPE = nullptr;
    QLineEdit *editNADVIS = nullptr;
    QComboBox *cbNADVIS = nullptr;
    QLineEdit *editNELES = nullptr;
    QComboBox *cbNELES = nullptr;
    QLineEdit *editNAKLON = nullptr;
    QComboBox *cbNAKLON = nullptr;
    QLineEdit *editIMOT = nullptr;
    QCheckBox *chbPrednInverse = nullptr;
    QRadioButton *rbPredn0 = nullptr;
    QRadioButton *rbPredn1 = nullptr;
    QRadioButton *rbPredn2 = nullptr;
    std::array<QLineEdit *, 10> editPREDN{}; // editPREDN1 .. editPREDN10
    QPlainTextEdit *memoPREDN = nullptr;
    std::array<QLineEdit *, 9> editSECH{}; // editSECH1 .. editSECH9
    QPlainTextEdit *memoSECH = nullptr;
    QCheckBox *chbSECH_BEZ_POLZV = nullptr;
    QCheckBox *chbNovoustoeni = nullptr;
    QCheckBox *chbGrStroej = nullptr;
    QCheckBox *chbLesfond = nullptr;
    QCheckBox *chbMarkirani = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *Button1 = nullptr;
    QTableView *DBGridEhResult = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    FilterResultModel *RxMemTable = nullptr;  // one row per subcompartment
    FilterResultModel *RxMemTable2 = nullptr; // one row per compartment
    QFrame *PanelNamesHelp = nullptr;
    QTableView *DBGridEhNames = nullptr;
    QStandardItemModel *RxMemTableNames = nullptr;
    QString FilterHelpEdit; // the edit the names help was opened for
    QString FilterHelpText;

    QAction *DetailView = nullptr;
    QAction *GroupView = nullptr;
    QAction *AutoFitCol = nullptr;
    QMenu *N12 = nullptr;
    QAction *N13 = nullptr;
    QAction *N14 = nullptr;
    QAction *N16 = nullptr;
    QAction *N17 = nullptr;
    QAction *Menu_MarkOtdeli = nullptr;
    QMenu *N19 = nullptr;
    QMenu *N50 = nullptr;
    QAction *Menu_Podrast_MarkInZreli = nullptr;

    void setVisible(bool visible) override;

protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The form itself reacts to no key: Esc does not close it and lose the criteria.
    void keyPressEvent(QKeyEvent *event) override;

private:
    static constexpr int kFirstWidth = 1030;
    static constexpr int kFirstHeight = 735;
    static constexpr int kSmallestWidth = 750;
    static constexpr int kSmallestHeight = 730;
    // The grid's number, name and area columns.
    static constexpr int kSmallestResultsWidth = 240;
    // The grid's width at the window's first size and above.
    static constexpr int kResultsWidth = 504;

    QWidget *criteriaPanel_ = nullptr;
    QScrollArea *criteriaScroll_ = nullptr;
    QWidget *resultsPanel_ = nullptr;
    QHBoxLayout *bodyLayout_ = nullptr;
    int resultsWidth_ = 0; // the grid's full width

    QWidget *buildCriteria();
    // The width at which an edit shows the text whole.
    static int editWidthFor(const QLineEdit *edit, const QString &text);
    // The purpose and cutting edits as wide as the longest text of their nomenclature.
    void fitEntriesToNomenclature();
    // The first and the smallest size, within the screen.
    void fitWindowToTexts();
    // The result grid as wide as the room beside the criteria allows.
    void fitResultsToWidth();
    void FormShow();
    void FormClose();
    // InitFilter in two: what needs no loaded record, done while the records are read,
    // and what lists the values the records hold.
    void initFilterWithoutRecords();
    void initFilterFromRecords(const PresentCodeMarks *marked = nullptr);
    // The lists narrowed to the project's codes and the fields each reads; the protected
    // sites' fields come last.
    std::pair<std::vector<const CriterionRow *>, std::vector<std::vector<uint16_t (*)(const TPodotdelRec &)>>>
    narrowedLists() const;
    // The hidden window made ready for its first paint while the records are read.
    void prepareFirstPaint();
    // Every edit and memo emptied, every list's font regular.
    void clearEntries();
    // Both result views emptied.
    void clearResults();
    uint16_t listValue(const CriterionRow &row, const QComboBox *box) const;
    void makePurposes(TFilterCriteria &c, QString &description) const;
    bool makeRange(const CriterionRow &row, TFilterCriteria &c, QString &description) const;
    static QString purposeWords(int mode, bool inverse, bool single);
    // A kind list of a range edit changed: the edit's room and text follow it.
    void rangeKindChanged(QLineEdit *edit, const QComboBox *kinds, int singleLength);

    // The store of the open project, loaded when it is not.
    TFilterStore &loadedStore();
    void loadStore();

    // Results and menus.
    void buildMenus();
    void buildMarkingMenus();
    QWidget *buildResults();
    void showResult(FilterResult result);
    FilterResultModel *shownResults() const;
    void updateFooter();
    void syncFooterWidths();
    void applyColumnWidths();
    void widenColumnsToTexts();
    void SaveAsClick();
    void PrintClick();
    void CopyClick();
    void CopyListClick();
    void FindInResultsClick();
    void findInResults();
    void markBy(const std::function<bool(const TPodotdelRec &)> &rule, const QString &progressMessage = QString());
    void N16Click();
    void Menu_MarkOtdeliClick();
    void N45Click();
    // MARK := 1 where the subcompartment has calipering data (method 0: any method).
    void markByCalipering(uint8_t method);

    // The purpose and cutting rows.
    struct EntryRow {
        bool purposes = true;
        std::vector<QLineEdit *> edits;
        QPlainTextEdit *memo = nullptr;
        QString group;
    };
    EntryRow entryRow(bool purposes) const;
    bool isRowEdit(const QObject *object, EntryRow &row, int &k) const;
    static quint16 rowCode(const EntryRow &row, const QString &text);
    static QString rowNormalize(const EntryRow &row, const QString &text, bool fromHelp);
    void ArangeRow(const EntryRow &row);
    void DescriptionRow(const EntryRow &row);
    static bool ExistsInRow(const EntryRow &row, int k, const QString &text);
    void rowEnter(const EntryRow &row, int k, bool fromHelp);
    void rowExit(const EntryRow &row, int k);
    void ShowNamesHelpPanel(const EntryRow &row);
    void LoadNamesHelpPanel(const QString &group, const QString &text);
    void HideNamesHelpPanel();
    void DBGridEhNamesDblClick();
    QWidget *buildNamesHelp();

    // Key checks of the numeric and range edits; true drops the key.
    bool numberKeyRefused(QLineEdit *edit, const QKeyEvent *key);
    static int rangeSideLength(const QLineEdit *edit);
    bool rangeKeyRefused(QLineEdit *edit, const QComboBox *kinds, const QKeyEvent *key);
    bool rangeExitRefused(QLineEdit *edit, const QComboBox *kinds);
    static void setBold(QComboBox *box, bool bold);
    void connectEntries();
    void connectListHighlight(CriterionList *box, bool onDropDown);
    void chbDV1Click();
    void chbPrednInverseClick();
    void showPrednInverse();
    void chbMarkiraniClick();

    bool matureAgesOpen_ = false;
    QLineEdit *rangeEntered_ = nullptr; // the range edit the focus last moved into
    QTableWidget *footer_ = nullptr;
    QList<QComboBox *> dropDownLists_;
};

extern TfrmFilter *frmFilter;
