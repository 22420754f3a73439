#pragma once

#include "composition/CompositionStoreys.h"
#include "core/app/Options.h"
#include "core/forms/FieldVisits.h"
#include "core/forms/PaletteColours.h"
#include "core/record/SubcompartmentRecord.h"

#include <QList>
#include <QObject>

#include <array>

class CompositionGrid;
class QLineEdit;
class QAbstractButton;
class QKeyEvent;
class QWidget;

// The future composition of the description form: 11 rows of species, participation,
// bonitet, area, a disabled cell and the afforestation area (editBS_DRV1 ..
// editBS_ZALES11), the afforestation total editBS_ZALES and the button btnCopySsToBs that
// copies the first storey of the current composition into it, all in one panel. Cells
// and the button the panel already holds are taken over, the missing ones created.
class FutureCompositionGrid : public QObject {
    Q_OBJECT

public:
    enum Column { DRV, UCH, B, ARE, Z, ZALES };
    static constexpr int kColumns = 6;

    explicit FutureCompositionGrid(QWidget *panel);

    QLineEdit *cell(Column column, int row) const; // row 1..11
    QLineEdit *afforestationTotal() const { return zalesTotal_; }
    // Every edit showRecord fills: the cells and the total.
    QList<QLineEdit *> recordEdits() const;
    QAbstractButton *copyButton() const { return copyButton_; }

    // The current composition the copy button reads, and the subcompartment area.
    void setCurrentComposition(CompositionGrid *current) { current_ = current; }
    void setAreaField(QLineEdit *area) { area_ = area; }
    void setEditing(bool editing);
    void setEditorColors(const StoreyColors &background, const StoreyColors &text);

    void showRecord(const TPodotdelRec &record);
    void collectRows(TPodotdelRec &record) const;

    RowParticipations participations() const;
    StoreyNumbers ComputeFutureStoreys() const;
    bool CheckBSUchastie() const;
    bool BSEntered() const;

    void ColorBSRows();
    void CalcBSAreas();
    void ClearBSRow(int row);
    void DeleteBSRow(int row);
    void RemoveEmptyBSRows();
    // Rows left without a species are closed up and the area split again; true when a
    // row moved. The save runs it, so no gap row is ever stored.
    bool CloseUpEmptyRows();
    // "копирай от сег.съст.": the species and participations of the current first storey.
    void copyFromCurrent();

    // Soil-preparation area (editPP_AREA1 + editPP_AREA2) and afforestation of rows 1..6,
    // in tenths of a hectare.
    int SumPPArea() const;
    int SumBSZales() const;
    // The afforestation against the soil preparation and the area; false with an error.
    bool CheckZalesAreas(QLineEdit *entered);

Q_SIGNALS:
    void modified();
    // The copy button has rewritten the grid from the current composition.
    void copiedFromCurrent();
    void statusMessage(const QString &text, int kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The rows below row move up one and the last is emptied, with nothing coloured again.
    void shiftRowsUp(int row);
    struct CellPlace {
        Column column;
        int row;
    };
    CellPlace placeOf(const QObject *object) const;
    QLineEdit *takeOrCreate(const QString &name, const QRect &place, int tag, int maxLength,
                            bool *created);
    bool keyPressed(CellPlace place, QLineEdit *edit, QKeyEvent *key);
    void cellLeft(CellPlace place, QLineEdit *edit);
    void focusNamed(const QString &name);
    QLineEdit *formEdit(const QString &name) const;
    void afforestationEnter(int row, QLineEdit *edit);
    void afforestationLeft(int row, QLineEdit *edit);

    std::array<std::array<QLineEdit *, kCompositionRows>, kColumns> cells_{};
    QLineEdit *zalesTotal_ = nullptr;
    // The colours this grid last gave each cell and the total.
    std::array<std::array<HeldPaletteColours, kCompositionRows>, kColumns> heldColours_;
    HeldPaletteColours heldTotalColours_;
    QAbstractButton *copyButton_ = nullptr;
    QWidget *panel_ = nullptr;
    CompositionGrid *current_ = nullptr;
    QLineEdit *area_ = nullptr;
    StoreyColors editorBg_ = BgColors;
    StoreyColors editorText_ = TextColors;
    bool editing_ = false;
    FieldVisits visits_;
};
