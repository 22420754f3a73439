// The viewing configuration the main window applies once, at its first show, to the
// description form, the data-management form and the land-area form. The forms belong
// to higher libraries; their controls are reached by name.
#include "core/forms/TfrmMain.h"

#include "core/forms/ControlTag.h"
#include "core/forms/FittedLineText.h"
#include "core/forms/FormRegistry.h"
#include "core/forms/TfrmZem.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

namespace {

struct DataManagerPage {
    int page;
    QStringList hidden;
    const char *label;       // moved to the top of labelAnchor
    const char *labelAnchor;
    const char *grid;        // moved to the top of gridAnchor, sized to image top - 50
    const char *gridAnchor;
    const char *image;
};

// clang-format off
const DataManagerPage kDataManagerPages[] = {
    {10, {"Label23", "Label50", "chbImotiKeepData", "FilenameEditImoti", "btnImotiTemplate",
          "btnImotiSaveAsCSV", "btnImotiEmptyTable", "Label25", "EditImotiLimitArea", "chbImotiMode",
          "btnImotiTest", "btnImoti", "btnImotiSaveAsXLS"},
     "LabelImoti", "Label23", "DBGridImoti", "FilenameEditImoti", "Image1"},
    {11, {"LabelOldpodFN", "btnOldpodTemplate", "FilenameEditOldPod", "btnOldpodSaveAsCSV",
          "btnOldpodEmptyTable", "Label27", "EditOldpodLimit", "Label24", "EditOldpodLimit2", "UpDown1",
          "chbOldPodMode", "btnOldPodTest", "btnOldPod", "btnOldpodSaveAsXLS"},
     "LabelOldpod", "LabelOldpodFN", "DBGridOldpod", "FilenameEditOldPod", "ImageInfoCyrFix1"},
    {16, {"Label45", "btnNotesTemplate", "chbNotesInsertPos", "cbNotesInsertPos", "FilenameEditNotes",
          "btnNotesCheck", "btnNotesSaveAs", "DBNaviNotes", "btnNotesEmptyTable",
          "cbNotesImportInMarkedOnly", "btnNotesEmptyTableMarked"},
     "LabelNotes", "Label45", "DBGridPodotdNotes", "FilenameEditNotes", "Image2"},
};

// clang-format on

QWidget *child(const QWidget *form, const QString &name)
{
    return form->findChild<QWidget *>(name);
}

// A grid stops taking edits; an edit control becomes read-only.
void makeReadOnly(QWidget *control)
{
    if (!control)
        return;
    if (auto *view = qobject_cast<QAbstractItemView *>(control))
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    else if (control->metaObject()->indexOfProperty("readOnly") >= 0)
        control->setProperty("readOnly", true);
}

void moveToTopOf(QWidget *control, const QWidget *anchor)
{
    if (control && anchor)
        control->move(control->x(), anchor->y());
}

void configureDataManager(QWidget *manager)
{
    auto *pages = manager->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    if (pages) {
        for (int i = 0; i < pages->count(); ++i)
            pages->setTabVisible(i, false);
        for (const DataManagerPage &page : kDataManagerPages) {
            if (page.page < pages->count())
                pages->setTabVisible(page.page, true);
        }
    }
    for (const DataManagerPage &page : kDataManagerPages) {
        // Anchors are read before they are hidden: a hidden control keeps its place.
        for (const QString &name : page.hidden) {
            if (QWidget *control = child(manager, name))
                control->hide();
        }
        moveToTopOf(child(manager, QString::fromUtf8(page.label)), child(manager, QString::fromUtf8(page.labelAnchor)));
        QWidget *grid = child(manager, QString::fromUtf8(page.grid));
        moveToTopOf(grid, child(manager, QString::fromUtf8(page.gridAnchor)));
        if (grid) {
            if (const QWidget *image = child(manager, QString::fromUtf8(page.image)))
                grid->resize(grid->width(), image->y() - 50);
            makeReadOnly(grid);
        }
    }
}

// The menu items of a form: those of its menu bars and of every menu it holds, pop-up
// menus included, separators included.
QList<QAction *> menuItemsOf(QWidget *form)
{
    QList<QAction *> items;
    const auto collect = [&items](QWidget *menu) {
        for (QAction *item : menu->actions()) {
            if (!items.contains(item))
                items.append(item);
        }
    };
    for (QMenuBar *bar : form->findChildren<QMenuBar *>())
        collect(bar);
    for (QMenu *menu : form->findChildren<QMenu *>())
        collect(menu);
    return items;
}

} // namespace

void TfrmMain::EditMenuControl(bool on)
{
    QWidget *edit = formRegistry().frmEdit;
    if (!edit)
        return;
    for (QAction *item : menuItemsOf(edit)) {
        if (controlTag(item) == 0) {
            item->setEnabled(on);
            item->setVisible(on);
        }
    }
}

void TfrmMain::EditEventControl()
{
    QWidget *edit = formRegistry().frmEdit;
    if (!edit)
        return;
    for (QLineEdit *field : edit->findChildren<QLineEdit *>()) {
        const QString name = field->objectName();
        if (name == QLatin1String("editOTD") || name == QLatin1String("editPOD"))
            continue;
        // Only plain edit fields: the edit inside a combo or spin box is part of that
        // control, which keeps its own wiring.
        if (qobject_cast<QComboBox *>(field->parent()) || qobject_cast<QAbstractSpinBox *>(field->parent()))
            continue;
        // Entry, change and exit handlers go; entering a field still shows its help.
        field->setReadOnly(true);
        QObject::disconnect(field, &QLineEdit::textChanged, nullptr, nullptr);
        QObject::disconnect(field, &QLineEdit::textEdited, nullptr, nullptr);
        QObject::disconnect(field, &QLineEdit::editingFinished, nullptr, nullptr);
        // What the field shows still fits it.
        fitLineEditText(field);
    }
    makeReadOnly(child(edit, QStringLiteral("ImotiGrid")));
    makeReadOnly(child(edit, QStringLiteral("PodotdGrid")));
    for (const char *name : {"Imoti_DeleteRecord", "Podotd_DeleteRecord"}) {
        if (auto *action = edit->findChild<QAction *>(QString::fromUtf8(name)))
            action->setEnabled(false);
    }
}

void TfrmMain::ConfigureViewerMode()
{
    FormRegistry &forms = formRegistry();
    // A data manager not built yet gets the configuration as it is built.
    forms.configureDataManager = configureDataManager;
    if (QWidget *manager = forms.frmDataManager)
        configureDataManager(manager);
    if (frmZem)
        frmZem->ConfigureViewerMode();
}
