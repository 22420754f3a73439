// The current and future composition grids on their panels, tied to the form's fields,
// menus and status bar.

#include "editor/forms/TfrmEdit.h"

#include "composition/CompositionGrid.h"
#include "composition/FutureCompositionGrid.h"
#include "core/app/AppState.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QAbstractButton>

void TfrmEdit::createCompositionGrids()
{
    // The grids lay their cells, totals, titles and the copy button out on the panels.
    gridSS = new CompositionGrid(PanelSS);
    gridBS = new FutureCompositionGrid(PanelBS);
    gridBS->setCurrentComposition(gridSS);
    ppmRowsSS = gridSS->rowMenu();
    btnCopySsToBs = gridBS->copyButton();
}

void TfrmEdit::wireCompositionGrids()
{
    CompositionFormFields fields;
    fields.area = field(QStringLiteral("editArea"));
    fields.standKind = field(QStringLiteral("editVP"));
    fields.economicClass = field(QStringLiteral("editSK"));
    fields.returnPeriod = field(QStringLiteral("editSECHG"));
    fields.stockTotal = field(QStringLiteral("editZAPAS"));
    fields.stockPerHectare = field(QStringLiteral("editZAPAS_XA"));
    fields.stockWithBranches = field(QStringLiteral("editZAPAS_K"));
    gridSS->setFormFields(fields);
    gridBS->setAreaField(fields.area);
    // The form as created is the editing configuration.
    gridSS->setEditing(true);
    gridBS->setEditing(true);

    connect(gridSS, &CompositionGrid::statusMessage, this, &TfrmEdit::ShowStatusMessage);
    connect(gridBS, &FutureCompositionGrid::statusMessage, this, &TfrmEdit::ShowStatusMessage);
    connect(gridSS, &CompositionGrid::modified, this, &TfrmEdit::compositionModified);
    connect(gridBS, &FutureCompositionGrid::modified, this, &TfrmEdit::compositionModified);
    connect(gridBS, &FutureCompositionGrid::copiedFromCurrent, this, &TfrmEdit::futureCopiedFromCurrent);
}

// A typed change in a grid marks a shown record modified.
void TfrmEdit::compositionModified()
{
    if (!RecordShown || appState().ReadOnlyMode)
        return;
    DataModified = true;
    refreshModifiedMark();
}

// The copied future composition goes into the shown record in memory as well, so that a
// printout or export made next shows what the screen shows; nothing is saved by it.
void TfrmEdit::futureCopiedFromCurrent()
{
    if (RecordShown)
        FormToRecord();
}
