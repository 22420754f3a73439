#pragma once

#include "composition/CompositionStoreys.h"
#include "composition/Stand.h"
#include "core/app/Options.h"
#include "core/forms/FieldVisits.h"
#include "core/forms/PaletteColours.h"

#include <QList>
#include <QObject>

#include <array>

class QLineEdit;
class QKeyEvent;
class QMenu;
class QWidget;

// The description form's own fields that the composition's calculations read or fill.
struct CompositionFormFields {
    QLineEdit *area = nullptr;              // editArea
    QLineEdit *standKind = nullptr;         // editVP
    QLineEdit *economicClass = nullptr;     // editSK
    QLineEdit *returnPeriod = nullptr;      // editSECHG
    QLineEdit *stockTotal = nullptr;        // editZAPAS
    QLineEdit *stockPerHectare = nullptr;   // editZAPAS_XA
    QLineEdit *stockWithBranches = nullptr; // editZAPAS_K
};

// The current composition of the description form: 11 rows of 16 cells named by column
// prefix and row (editDRV1 .. editPOLZK11), the use totals of row 12 and the mass
// density, all in one panel. It lays the rows out in storeys and colours them, splits
// the area, moves rows, copies the composition, and runs the stock and use calculations
// on its cells. Cells the panel already holds under their names (the form's own layout)
// are taken over; the missing ones are created in the grid's own layout.
class CompositionGrid : public QObject {
    Q_OBJECT

public:
    enum Column { DRV, ARE, UCH, ZS, PR, AGE, PYL, H, B, D, VXA, V, VK, PRC, POLZ, POLZK };
    static constexpr int kColumns = 16;
    // The cells a copy of the composition holds: species to diameter.
    static constexpr int kCopiedColumns = 10;

    explicit CompositionGrid(QWidget *panel);

    QWidget *panel() const { return panel_; }

    static QString prefix(Column column);
    QLineEdit *cell(Column column, int row) const; // row 1..11
    QLineEdit *massDensityEdit() const { return massDensity_; }
    QLineEdit *percentEdit() const { return percent_; }
    QLineEdit *useTotalEdit() const { return useTotal_; }
    QLineEdit *branchUseTotalEdit() const { return branchUseTotal_; }

    void setFormFields(const CompositionFormFields &fields) { form_ = fields; }
    // The editing configuration binds the cell handlers and the row pop-up; the viewing
    // configuration leaves the cells read-only.
    void setEditing(bool editing);
    bool isEditing() const { return editing_; }
    // The storey colours the form took when it was shown.
    void setEditorColors(const StoreyColors &background, const StoreyColors &text);
    // The single-file viewer groups the rows into storeys by its older rule.
    void setSingleFileViewerRules(bool on) { viewerRules_ = on; }

    int stockMode() const { return stockMode_; }
    void setStockMode(int mode);
    int useMode() const { return useMode_; }
    void setUseMode(int mode);
    int bonitetMode() const { return bonitetMode_; }
    void setBonitetMode(int mode);
    void setPrcStorey2(int percent) { prcStorey2_ = percent; }
    void setCutWithoutYield(bool on) { cutWithoutYield_ = on; }

    // The record's rows shown in the cells, the modes taken over, rows coloured.
    void showRecord(const TPodotdelRec &record);
    // Every edit showRecord fills: the cells, the totals and the form's stock fields.
    QList<QLineEdit *> recordEdits() const;
    // The rows, their storeys, the mass density and the modes collected into a record.
    void collectRows(TPodotdelRec &record) const;

    // The cells and the form fields as a stand, and the calculated cells back.
    Stand stand() const;
    void showResults(const Stand &stand);

    StoreyNumbers ComputeStoreys() const;
    int StoreyCount() const;
    RowParticipations participations() const;
    bool CheckSSUchastie() const;
    bool SSEntered() const;
    void FocusIncompleteStorey();

    void ColorSSRows();
    void ColorZapasColumns(int mode);
    void ShowBranchColumns(bool visible);
    void CalcSSAreas();
    void ShowStockTotals();
    void ShowPolzTotal();
    void ShowPolzKTotal();

    // The calculation of the stock mode; it ends in the use and colours the columns.
    void recalcStock();
    void CalcZapasTabular();
    void CalcZapasMassDensity();
    void CalcZapasManualVxa();
    void CalcZapasManualV();
    // "Ръчен от клупиране": the stock mode toggles between 5 and 1; nothing is recalculated.
    void toggleStockFromCalipering();
    // Stand kind without stock: the stock and use cells are emptied and locked.
    void LockZapasFields(bool lock);
    void CalcBonitetTabular();
    void CalcPolzvane();

    // The use-mode commands of the form's menu "Ползване".
    void useStandardPercentage(); // "Стандартно (%)"
    void useRedistribution();     // "Преразпределение (п)"
    void useManual();             // "Ръчна модификация (м)"
    void useFromCalipering();     // "Ръчно от клупиране"
    void SetPolzReadOnly(bool readOnly);
    // The first row 1..11 whose participation holds text; 0 when none does.
    int FirstParticipationRow() const;

    void ClearCompositionRow(int row);
    void DeleteCompositionRow(int row);
    void RemoveEmptySSRows();
    // Rows left without a species, however they were emptied, are closed up and the area
    // split and the stock worked out again for the stand that is left; true when a row
    // moved. The save runs it, so no gap row is ever stored.
    bool CloseUpEmptyRows();
    // The area split over the rows and the stock of the stock mode, as leaving a
    // participation works them out.
    void SplitAreaAndStock();
    void InsertCompositionRow(int row);
    void AddCompositionRowAfter(int row);
    // "Изтрий всички редове" after the user's confirmation.
    void clearAllRows();

    // Copy and paste of the composition inside the program, and the clipboard table.
    void copyComposition();
    void pasteComposition();
    void copyCompositionAsTable();
    // The text the clipboard table holds.
    QString compositionTableText() const;
    static bool compositionCopied();
    // The copy lives while the form stays open.
    static void forgetCopiedComposition();

    QMenu *rowMenu() const { return rowMenu_; }
    // The form's own row pop-up: its items (N24, N22, N27, N23, N33, N34, N38, found by
    // name) run the grid's commands in place of the grid's own pop-up.
    void attachRowMenu(QMenu *menu);

Q_SIGNALS:
    void modified();
    void statusMessage(const QString &text, int kind);
    void stockModeChanged(int mode);
    void bonitetModeChanged(int mode);
    void useModeChanged(int mode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct CellPlace {
        Column column;
        int row;
    };

    QLineEdit *takeOrCreate(const QString &name, const QRect &place, int tag, int maxLength,
                            bool *created);
    void buildCells();
    void buildRowMenu();
    void setRowColors(int row, const QColor &background, const QColor *text);
    void runOnStand(void (*routine)(Stand &));
    void moveRowTexts(int from, int to);
    // The rows below row move up one and the last is emptied, with nothing shown again.
    void shiftRowsUp(int row);
    // The rows coloured by storey and the totals worked out from what the rows hold.
    void showRowsAgain();
    bool rowInsertAllowed(int row) const;
    void insertEmptyRow(int guardRow, int emptyRow);
    CellPlace placeOf(const QObject *cell) const;
    void focusCell(Column column, int row);
    void focusNamed(const QString &name);

    // Cell entry (CompositionCellEntry.cpp).
    bool keyPressed(CellPlace place, QLineEdit *edit, QKeyEvent *key);
    bool enterPressed(CellPlace place, QLineEdit *edit);
    void cellLeft(CellPlace place, QLineEdit *edit);
    // A visit to a cell, the mass density or the percentage ended.
    void editLeft(QLineEdit *edit);
    void cellEntered(CellPlace place);
    bool rowValid(int row) const;
    int refreshedStoreyCount();
    int firstRowOf(int storey) const;
    bool storeyWalk(Column column, Column next, int row, bool filled);
    void diameterEnter(int row, bool filled);
    bool heightKeyAccepted(QLineEdit *edit, const QKeyEvent *key);
    bool massDensityKeyAccepted(const QKeyEvent *key) const;
    void stockStep();
    void storeyBonitet(int row);
    bool stockKeyPressed(CellPlace place, QLineEdit *edit, QKeyEvent *key);
    void stockLeft(CellPlace place, QLineEdit *edit);
    void moveOnFromStock(Column column, int row);
    void useLeft(int row, QLineEdit *edit);
    void areaMissing();
    bool percentKey(QKeyEvent *key);
    void percentLeft();

    std::array<std::array<QLineEdit *, kCompositionRows>, kColumns> cells_{};
    QWidget *panel_ = nullptr;
    std::array<QWidget *, kColumns> titles_{};
    QLineEdit *percent_ = nullptr;
    QLineEdit *useTotal_ = nullptr;
    QLineEdit *branchUseTotal_ = nullptr;
    QLineEdit *massDensity_ = nullptr;
    // The colours this grid last gave each cell, and each of the totals and the mass density.
    std::array<std::array<HeldPaletteColours, kCompositionRows>, kColumns> heldColours_;
    std::array<HeldPaletteColours, 4> heldTotalColours_;
    QMenu *rowMenu_ = nullptr;
    QLineEdit *menuCell_ = nullptr;
    CompositionFormFields form_;
    StoreyColors editorBg_ = BgColors;
    StoreyColors editorText_ = TextColors;
    StoreyNumbers rowStoreys_{};
    bool editing_ = false;
    bool viewerRules_ = false;
    int stockMode_ = 1;
    int useMode_ = 1;
    int bonitetMode_ = 0;
    int prcStorey2_ = 0;
    bool cutWithoutYield_ = false;
    FieldVisits visits_;
    // The row whose cells the exit of its emptied species cleared, until its
    // participation is left: that exit closes the gap even when the user typed nothing
    // there, the cell having been emptied before the visit began. 0 when none.
    int speciesClearedRow_ = 0;
};
