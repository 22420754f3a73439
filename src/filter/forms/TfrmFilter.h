#pragma once

#include "filter/FilterCriteria.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableView;
struct CriterionRow;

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
    void LoadFilterValuesUnique();
    // Controls → FilterCriteria, FilterAnyCriterion, FilterDescription and the marking
    // mode. A number that cannot be read is reported and answers false.
    bool MakeFilter();
    // The criteria in words from the labels, for the list commands.
    QString GetFilterDescription() const;

    // The control of a criteria table row by its name.
    QComboBox *combo(const char *name) const;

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

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QWidget *buildCriteria();
    void FormShow();
    void FormClose();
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

    bool matureAgesOpen_ = false;
};

extern TfrmFilter *frmFilter;
