// The names help beside the description form: the entries a coded field may take,
// listed when the field is entered; and the notes panel that shares its place.

#include "editor/forms/TfrmEdit.h"

#include "core/app/AppState.h"
#include "core/forms/ControlTag.h"
#include "core/nomenclature/MainNomenclature.h"
#include "editor/forms/NamesHelpModel.h"

#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

// clang-format off
// The grid's columns and their widths in pixels.
const int kNamesColumnWidths[NamesHelpModel::ColumnCount] = {40, 40, 70, 221};
// clang-format on

} // namespace

// Builds the names grid inside PanelNames over DataSourceNames; the grid only shows the model,
// which ShowNomenclatureHelp refills for each field entered.
void TfrmEdit::buildNamesPanel()
{
    DataSourceNames = new NamesHelpModel(this);
    DataSourceNames->setObjectName(QStringLiteral("DataSourceNames"));
    NamesGrid = new QTableView(PanelNames);
    NamesGrid->setObjectName(QStringLiteral("NamesGrid"));
    // Leaves 2 pixels at the sides and bottom and 20 on top: a 300×200 panel gives a grid at (2,
    // 20) of 296×178.
    NamesGrid->setGeometry(2, 20, PanelNames->width() - 4, PanelNames->height() - 22);
    NamesGrid->setModel(DataSourceNames);
    // The grid only shows: nothing typed or chosen in it goes back into a field.
    NamesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    NamesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    NamesGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Focus comes only by a click and Tab does not move between cells, so tabbing through the
    // form's fields never stops in the grid.
    NamesGrid->setFocusPolicy(Qt::ClickFocus);
    NamesGrid->setTabKeyNavigation(false);
    NamesGrid->verticalHeader()->hide();
    NamesGrid->verticalHeader()->setDefaultSectionSize(17);
    NamesGrid->horizontalHeader()->setHighlightSections(false);
    for (int column = 0; column < NamesHelpModel::ColumnCount; ++column)
        NamesGrid->setColumnWidth(column, kNamesColumnWidths[column]);
    // The last column fills whatever width the first three leave.
    NamesGrid->horizontalHeader()->setStretchLastSection(true);
    // Must follow setModel: the view makes its selection model there, and a connection to an
    // earlier one would never fire.
    connect(NamesGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmEdit::TableNamesAfterScroll);
}

// Hides the notes panel, which shares this place, and lists the field's group; a tag outside
// 1..kNameGroupCount hides the names panel too. The group is stored before that check, for the
// title to read.
void TfrmEdit::ShowNomenclatureHelp(QLineEdit *edit)
{
    const int group = controlTag(edit);
    CurrentNamesGroup = group;
    PanelNotesEdit->hide();
    if (group < 1 || group > kNameGroupCount) {
        PanelNames->hide();
        return;
    }
    PanelNames->show();
    const NamesHelpQuery query = namesHelpQuery(edit->objectName(), group, field(QStringLiteral("editMESTO"))->text(),
                                                field(QStringLiteral("editPOCHVA"))->text());
    // Painting is held while the rows are replaced and the current row is set and scrolled to the
    // top, so the grid is drawn once.
    NamesGrid->setUpdatesEnabled(false);
    DataSourceNames->setRows(namesHelpRows(query));
    // The row matching the field's text, used only when the list has rows.
    const int current = namesHelpCurrentRow(DataSourceNames->rows(), group, edit->text());
    if (DataSourceNames->rowCount() > 0) {
        NamesGrid->setCurrentIndex(DataSourceNames->index(current, 0));
        NamesGrid->scrollTo(NamesGrid->currentIndex(), QAbstractItemView::PositionAtTop);
    }
    NamesGrid->setUpdatesEnabled(true);
    // Called directly so the title follows the new group even when the list is empty and no
    // current row is set to raise the signal.
    TableNamesAfterScroll();
}

// Shows the group's title and the current row's code, 0 when there is no row; a group out of range
// gives an empty title.
void TfrmEdit::TableNamesAfterScroll()
{
    const QModelIndex current = NamesGrid->currentIndex();
    const int code = current.isValid() ? DataSourceNames->rows().at(current.row()).code : 0;
    const QString title = CurrentNamesGroup >= 1 && CurrentNamesGroup <= kNameGroupCount
                              ? NameGroups[size_t(CurrentNamesGroup)].title
                              : QString();
    LabelNamesTitle->setText(QStringLiteral("номенклатура: %1 (%2)").arg(title).arg(code));
    // Resized to the text's width, keeping its height.
    LabelNamesTitle->resize(LabelNamesTitle->sizeHint().width(), LabelNamesTitle->height());
}

void TfrmEdit::btnNotesClick()
{
    // Raised to be drawn over PanelNames, which shares its place.
    PanelNotesEdit->show();
    PanelNotesEdit->raise();
}

void TfrmEdit::EditNotesRow1Change()
{
    // Any change of the notes' first row marks both the notes and the record as changed.
    NotesModified = true;
    DataModified = true;
    refreshModifiedMark();
}
