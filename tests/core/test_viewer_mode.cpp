/*
 * Checks what the viewing configuration applied by MainWindowTest::start() does to forms
 * registered in formRegistry(): which commands of a description form stay usable, which fields
 * stay editable, and where the compartment list opens. Each test puts its form into formRegistry()
 * before start(), so the configuration finds it there. FakeEditForm builds tagged menus, a pop-up
 * menu, fields with handlers and a grid. Its counters record which handlers still run after the
 * configuration.
 */
#include "MainWindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTableView>
#include <QTest>

namespace {

// A description form as far as the viewing configuration sees it: tagged menus, a
// pop-up menu, fields with their handlers and the two grids.
class FakeEditForm : public QMainWindow {
public:
    // Only the File menu and its Print action get tag 1. The test expects Print to stay visible
    // and enabled, while the untagged Copy, the pop-up's command and the Imoti_DeleteRecord action
    // end up hidden or disabled.
    FakeEditForm()
    {
        QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
        setControlTag(file->menuAction(), 1);
        print = file->addAction(QStringLiteral("Печат"));
        setControlTag(print, 1);
        QMenu *editing = menuBar()->addMenu(QStringLiteral("Редакция"));
        copy = editing->addAction(QStringLiteral("Копиране"));
        auto *popup = new QMenu(this);
        popup->setObjectName(QStringLiteral("ppmRowsSS"));
        rowCommand = popup->addAction(QStringLiteral("Изтрий ред"));
        auto *deleteRow = new QAction(this);
        deleteRow->setObjectName(QStringLiteral("Imoti_DeleteRecord"));

        auto *central = new QWidget(this);
        for (const char *name : {"editOTD", "editPOD", "editAREA"}) {
            auto *field = new QLineEdit(central);
            field->setObjectName(QString::fromUtf8(name));
            // These counters let the test tell which fields' handlers still fire after the
            // configuration.
            connect(field, &QLineEdit::textChanged, this, [this] { ++changes; });
            connect(field, &QLineEdit::editingFinished, this, [this] { ++exits; });
        }
        auto *combo = new QComboBox(central);
        combo->setObjectName(QStringLiteral("cbKind"));
        combo->setEditable(true);
        connect(combo, &QComboBox::editTextChanged, this, [this] { ++comboEdits; });
        auto *grid = new QTableView(central);
        grid->setObjectName(QStringLiteral("ImotiGrid"));
        setCentralWidget(central);
    }

    QLineEdit *field(const char *name) { return findChild<QLineEdit *>(QString::fromUtf8(name)); }

    QAction *print, *copy, *rowCommand;
    int changes = 0;
    int exits = 0;
    int comboEdits = 0;
};

class ViewerModeTest : public MainWindowTest {};

TEST_F(ViewerModeTest, DescriptionFormKeepsOnlyViewingCommandsAndTheKeyFields)
{
    FakeEditForm edit;
    formRegistry().frmEdit = &edit;
    int currentOtdel = -1;
    // Records the compartment number the configuration sets; the test expects 0.
    formRegistry().setEditCurrentOtdel = [&](int n) { currentOtdel = n; };
    start();

    EXPECT_EQ(currentOtdel, 0);
    EXPECT_TRUE(edit.print->isVisible());
    EXPECT_TRUE(edit.print->isEnabled());
    EXPECT_FALSE(edit.copy->isVisible());
    EXPECT_FALSE(edit.rowCommand->isVisible());
    EXPECT_FALSE(edit.findChild<QAction *>(QStringLiteral("Imoti_DeleteRecord"))->isEnabled());
    EXPECT_EQ(edit.findChild<QTableView *>(QStringLiteral("ImotiGrid"))->editTriggers(),
              QAbstractItemView::NoEditTriggers);

    EXPECT_TRUE(edit.field("editAREA")->isReadOnly());
    // setText still changes a read-only QLineEdit and emits textChanged, so changes staying at 0
    // shows that the handler of editAREA no longer runs, while editOTD and editPOD keep theirs.
    edit.field("editAREA")->setText(QStringLiteral("12"));
    EXPECT_EQ(edit.changes, 0);
    for (const char *name : {"editOTD", "editPOD"}) {
        EXPECT_FALSE(edit.field(name)->isReadOnly()) << name;
        edit.field(name)->setText(QStringLiteral("5"));
    }
    EXPECT_EQ(edit.changes, 2);

    // A combo box is no edit field: it keeps working.
    auto *combo = edit.findChild<QComboBox *>(QStringLiteral("cbKind"));
    EXPECT_FALSE(combo->lineEdit()->isReadOnly());
    combo->lineEdit()->setText(QStringLiteral("бук"));
    EXPECT_EQ(edit.comboEdits, 1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("бук"));
}

TEST_F(ViewerModeTest, CompartmentListOpensBesideTheMainWindow)
{
    QWidget list;
    list.resize(200, 100);
    formRegistry().frmOtdeliMap = &list;
    start();
    // Room for the list on the main window's right, on the test's 800-pixel screen.
    main->setGeometry(20, 80, 500, 300);
    frmOpenProject->OpenProject(makeProject(projects, QStringLiteral("Списък")), false);

    // Triggers the menu item the fixture finds as N11, which shows the list.
    item("N11")->trigger();
    EXPECT_TRUE(list.isVisible());
    // The main window is a bar: the list reaches down to the end of the screen's free
    // area, as high as the main window at least.
    EXPECT_GE(list.height(), main->height());
    EXPECT_EQ(list.frameGeometry().bottom(), main->screen()->availableGeometry().bottom());
    // The main window's frame ends at about x 520 on the 800-pixel screen, so the 200-pixel list
    // fits on its right. It starts one pixel past that frame and is tagged 1.
    EXPECT_EQ(list.x(), main->frameGeometry().right() + 1);
    EXPECT_TRUE(main->screen()->availableGeometry().contains(list.frameGeometry()));
    EXPECT_EQ(controlTag(&list), 1);
}

} // namespace
