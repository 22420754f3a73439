// The menus of the description form and the row pop-up of the current composition.
// Tag 0 marks the editing commands that the viewing configuration hides.

#include "editor/forms/TfrmEdit.h"

#include "composition/CompositionGrid.h"
#include "core/forms/ControlTag.h"

#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <vector>

namespace {

enum class Item { Menu, Command, Separator, Radio, Check };

// One row of kMenus; buildMenus walks the rows in order, so a row's parent must be a Menu row
// placed earlier in the table, because the parent is looked up only among menus already built.
struct MenuRow {
    Item kind;
    // Holds the object name of a Menu row, not a caption.
    const char *parent; // null: the menu bar
    const char *name;
    const char *caption;
    // Stored on the action with setControlTag; the menu rows in the table use 1 or 0.
    int tag;
    // Starting visibility only; checked is applied only to Radio and Check rows and is ignored for
    // the rest.
    bool shown;
    bool checked;
};

// clang-format off
const MenuRow kMenus[] = {
    {Item::Menu,      nullptr, "N1", "Файл", 1, true, false},
    {Item::Command,   "N1", "Menu_NewPodotd", "Нов подотдел", 0, false, false},
    {Item::Separator, "N1", "N1Sep1", nullptr, 0, false, false},
    {Item::Command,   "N1", "Menu_Save", "Запис    F2", 1, false, false},
    {Item::Separator, "N1", "N1Sep2", nullptr, 0, false, false},
    {Item::Command,   "N1", "N21", "Печат", 1, true, false},
    {Item::Command,   "N1", "N12", "Печат с избор на принтер", 1, true, false},
    {Item::Command,   "N1", "N36", "Преглед за печат", 1, true, false},
    {Item::Command,   "N1", "N13", "Настройки печат", 1, true, false},
    {Item::Separator, "N1", "N1Sep3", nullptr, 1, true, false},
    {Item::Command,   "N1", "N16", "Информация за съхранение на данни", 0, false, false},
    {Item::Command,   "N1", "RTF1", "Експорт на таксационно описание", 1, true, false},
    {Item::Separator, "N1", "N1Sep4", nullptr, 1, true, false},
    {Item::Command,   "N1", "N4", "Изход", 1, true, false},

    {Item::Menu,      nullptr, "N5", "Подотдел", 1, true, false},
    {Item::Command,   "N5", "N7", "Списък на подотделите", 1, true, false},
    {Item::Command,   "N5", "N14", "Списък на отделите", 1, true, false},
    {Item::Command,   "N5", "NMenu_MarkedData", "Списък маркирани подотдели", 1, true, false},
    {Item::Separator, "N5", "N5Sep1", nullptr, 1, true, false},
    {Item::Command,   "N5", "Menu_MoveToPrevMarkedPodotdel", "Предишен маркиран подотдел   F6", 1, true, false},
    {Item::Command,   "N5", "Menu_MoveToNextMarkedPodotdel", "Следващ маркиран подотдел     F7", 1, true, false},
    {Item::Separator, "N5", "N5Sep2", nullptr, 1, true, false},
    {Item::Command,   "N5", "Menu_PrevOTD_F4", "Предишен отдел           F4", 1, true, false},
    {Item::Command,   "N5", "Menu_PrevPOD_PageUp", "Предишен подотдел     Page Up", 1, true, false},
    {Item::Command,   "N5", "Menu_NextPOD_PageDown", "Следващ подотдел       Page Down", 1, true, false},
    {Item::Command,   "N5", "Menu_NextOTD_F5", "Следващ отдел             F5", 1, true, false},
    {Item::Separator, "N5", "N5Sep3", nullptr, 1, true, false},
    {Item::Command,   "N5", "Menu_BeginPOD", "Начало на подотдела", 1, true, false},
    {Item::Command,   "N5", "Menu_EndPOD", "Край на подотдела", 1, true, false},
    {Item::Separator, "N5", "N5Sep4", nullptr, 0, false, false},
    {Item::Command,   "N5", "N6", "Изтриване", 0, false, false},

    {Item::Menu,      nullptr, "N31", "Редакция", 0, false, false},
    {Item::Command,   "N31", "Menu_Copy_SS", "Копирай сегашен състав", 0, true, false},
    {Item::Command,   "N31", "Menu_Paste_SS", "Постави сегашен състав", 0, true, false},
    {Item::Separator, "N31", "N31Sep1", nullptr, 0, true, false},
    {Item::Command,   "N31", "Menu_Copy_Podotdel", "Копирай подотдела", 0, true, false},
    {Item::Command,   "N31", "Menu_Paste_Podotdel", "Постави подотдела", 0, true, false},

    {Item::Menu,      nullptr, "N15", "Запас", 0, false, false},
    {Item::Radio,     "N15", "Menu_ZapasStandart", "Табличен", 0, true, true},
    {Item::Radio,     "N15", "Menu_ZapasMasovaPyln", "Масова пълнота", 0, true, false},
    {Item::Radio,     "N15", "Menu_ZapasManualVxa", "Ръчен Vxa", 0, true, false},
    {Item::Radio,     "N15", "Menu_ZapasManualV", "Ръчен V", 0, true, false},
    {Item::Radio,     "N15", "Menu_ZapasManualKlup", "Ръчен от клупиране", 0, true, false},

    {Item::Menu,      nullptr, "N18", "Ползване", 0, false, false},
    {Item::Radio,     "N18", "NPOLZ1", "Стандартно (%)", 0, true, true},
    {Item::Radio,     "N18", "NPOLZ2", "Преразпределение (п)      F11", 0, true, false},
    {Item::Radio,     "N18", "NPOLZ3", "Ръчна модификация (м)    F12", 0, true, false},
    {Item::Radio,     "N18", "Menu_PolzvManualKlup", "Ръчно от клупиране", 0, true, false},

    {Item::Menu,      nullptr, "N19", "Бонитет", 0, false, false},
    {Item::Radio,     "N19", "N17", "Табличен", 0, true, true},
    {Item::Radio,     "N19", "Menu_BonManualKlup", "Ръчен от клупиране", 0, true, false},

    {Item::Menu,      nullptr, "N20", "Изглед", 0, false, false},
    {Item::Check,     "N20", "Menu_ZapasPolzvKloni", "Запас и ползване с клони", 0, true, true},

    {Item::Command,   nullptr, "N29", "Помощ", 1, true, false},
    {Item::Command,   nullptr, "ServizInfo1", "Service Info", 0, false, false},
};

// clang-format on

QAction *addRow(QWidget *menu, const MenuRow &row, QObject *owner, QHash<QString, QActionGroup *> &groups)
{
    // Owned by the form rather than the menu, so the form's findChild reaches every item by name.
    auto *action = new QAction(owner);
    // A separator also gets a name and a tag, so it can be found and shown or hidden like any
    // command.
    if (row.kind == Item::Separator) {
        action->setSeparator(true);
    } else {
        action->setText(QString::fromUtf8(row.caption));
        // An ampersand in a caption is a letter, not a mnemonic marker.
        action->setIconVisibleInMenu(false);
    }
    // buildMenus and wireLists look items up by this name, so each name in kMenus has to be unique
    // or findChild may return a different item.
    action->setObjectName(QString::fromUtf8(row.name));
    setControlTag(action, row.tag);
    if (row.kind == Item::Radio || row.kind == Item::Check) {
        action->setCheckable(true);
        action->setChecked(row.checked);
    }
    // Radio rows are grouped by parent name, so all radio items of one menu share one group: the
    // five stock items of N15 form one group, the four use items of N18 another, and the two
    // bonitet items of N19 a third.
    if (row.kind == Item::Radio) {
        QActionGroup *&group = groups[QString::fromUtf8(row.parent)];
        if (!group) {
            group = new QActionGroup(owner);
            // The calipering items are toggled off by their own commands.
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        }
        group->addAction(action);
    }
    // Visibility is set last, after the group and check state, and hides only this item, not its
    // group.
    action->setVisible(row.shown);
    menu->addAction(action);
    return action;
}

} // namespace

// Builds the menu bar from kMenus, then caches the items the form keeps as members and connects
// every command; the lookups work only after the loop has created the actions.
void TfrmEdit::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QHash<QString, QMenu *> menus;
    QHash<QString, QActionGroup *> groups;
    for (const MenuRow &row : kMenus) {
        // A row with no parent goes on the bar itself; Menu rows and Command rows such as N29 can
        // both sit there.
        QWidget *parent = row.parent ? static_cast<QWidget *>(menus.value(QString::fromUtf8(row.parent))) : bar;
        if (row.kind == Item::Menu) {
            auto *menu = new QMenu(QString::fromUtf8(row.caption), this);
            menu->setObjectName(QString::fromUtf8(row.name));
            // The submenu's own action carries the name, tag and visibility, so hiding it hides
            // the whole submenu on its parent, and findChild<QAction *> finds the menu by the same
            // name as a command.
            QAction *item = menu->menuAction();
            item->setObjectName(QString::fromUtf8(row.name));
            setControlTag(item, row.tag);
            item->setVisible(row.shown);
            parent->addAction(item);
            // Registered only once built, which is why child rows must follow their Menu row.
            menus.insert(QString::fromUtf8(row.name), menu);
            continue;
        }
        addRow(parent, row, this, groups);
    }

    const auto item = [this](const char *name) { return findChild<QAction *>(QString::fromUtf8(name)); };
    Menu_NewPodotd = item("Menu_NewPodotd");
    Menu_Save = item("Menu_Save");
    N21 = item("N21");
    N12 = item("N12");
    N36 = item("N36");
    N13 = item("N13");
    N16 = item("N16");
    RTF1 = item("RTF1");
    N4 = item("N4");
    N6 = item("N6");
    NPOLZ1 = item("NPOLZ1");
    NPOLZ2 = item("NPOLZ2");
    NPOLZ3 = item("NPOLZ3");
    Menu_PolzvManualKlup = item("Menu_PolzvManualKlup");
    Menu_ZapasPolzvKloni = item("Menu_ZapasPolzvKloni");
    N29 = item("N29");
    ServizInfo1 = item("ServizInfo1");

    // Ctrl+P is the only key bound here; the keys named in the other captions are just text in the
    // caption.
    N21->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));

    connect(N21, &QAction::triggered, this, &TfrmEdit::N21Click);
    connect(N12, &QAction::triggered, this, &TfrmEdit::N12Click);
    connect(N36, &QAction::triggered, this, &TfrmEdit::N36Click);
    connect(N13, &QAction::triggered, this, &TfrmEdit::N13Click);
    connect(N16, &QAction::triggered, this, &TfrmEdit::N16Click);
    connect(RTF1, &QAction::triggered, this, &TfrmEdit::RTF1Click);
    connect(N4, &QAction::triggered, this, &TfrmEdit::N4Click);
    connect(Menu_Save, &QAction::triggered, this, &TfrmEdit::Menu_SaveClick);
    connect(N6, &QAction::triggered, this, &TfrmEdit::N6Click);
    connect(Menu_NewPodotd, &QAction::triggered, this, &TfrmEdit::Menu_NewPodotdClick);
    connect(N29, &QAction::triggered, this, &TfrmEdit::N29Click);
    connect(ServizInfo1, &QAction::triggered, this, &TfrmEdit::ServizInfo1Click);

    // The move commands, which the keys named in their captions run too.
    connect(item("Menu_PrevOTD_F4"), &QAction::triggered, this, [this] { moveToOtherOtdel(false); });
    connect(item("Menu_NextOTD_F5"), &QAction::triggered, this, [this] { moveToOtherOtdel(true); });
    connect(item("Menu_PrevPOD_PageUp"), &QAction::triggered, this, [this] { askThenMove(kMovePrevious); });
    connect(item("Menu_NextPOD_PageDown"), &QAction::triggered, this, [this] { askThenMove(kMoveNext); });
    connect(item("Menu_BeginPOD"), &QAction::triggered, this, [this] { askThenMove(kMoveFirst); });
    connect(item("Menu_EndPOD"), &QAction::triggered, this, [this] { askThenMove(kMoveLast); });
    // Must run after Menu_ZapasPolzvKloni is assigned above, because it connects that member
    // directly.
    connectCompositionCommands();
    connect(item("Menu_Copy_Podotdel"), &QAction::triggered, this, &TfrmEdit::Menu_Copy_PodotdelClick);
    connect(item("Menu_Paste_Podotdel"), &QAction::triggered, this, &TfrmEdit::Menu_Paste_PodotdelClick);
    connect(item("Menu_MoveToPrevMarkedPodotdel"), &QAction::triggered, this,
            &TfrmEdit::Menu_MoveToPrevMarkedPodotdelClick);
    connect(item("Menu_MoveToNextMarkedPodotdel"), &QAction::triggered, this,
            &TfrmEdit::Menu_MoveToNextMarkedPodotdelClick);
    wireLists();
}

// The stock, use and bonitet commands of the menus run on the current composition, and
// the grid's mode ticks its item.
void TfrmEdit::connectCompositionCommands()
{
    // Maps menu items to CompositionGrid commands; gridSS has to exist before buildMenus runs,
    // since the commands are connected to it.
    const auto item = [this](const char *name) { return findChild<QAction *>(QString::fromUtf8(name)); };
    const struct {
        const char *item;
        void (CompositionGrid::*command)();
    } commands[] = {
        {"Menu_ZapasStandart", &CompositionGrid::CalcZapasTabular},
        {"Menu_ZapasManualVxa", &CompositionGrid::CalcZapasManualVxa},
        {"Menu_ZapasManualV", &CompositionGrid::CalcZapasManualV},
        {"Menu_ZapasManualKlup", &CompositionGrid::toggleStockFromCalipering},
        {"NPOLZ1", &CompositionGrid::useStandardPercentage},
        {"NPOLZ2", &CompositionGrid::useRedistribution},
        {"NPOLZ3", &CompositionGrid::useManual},
        {"Menu_PolzvManualKlup", &CompositionGrid::useFromCalipering},
        {"N17", &CompositionGrid::CalcBonitetTabular},
        {"Menu_Copy_SS", &CompositionGrid::copyComposition},
        {"Menu_Paste_SS", &CompositionGrid::pasteComposition},
    };
    // triggered carries a bool that these argument-less members do not take; Qt drops the extra
    // argument, so each click just runs the command on gridSS.
    for (const auto &entry : commands)
        connect(item(entry.item), &QAction::triggered, gridSS, entry.command);
    connect(item("Menu_ZapasMasovaPyln"), &QAction::triggered, this,
            [this] { gridSS->massDensityEdit()->setFocus(Qt::OtherFocusReason); });
    // Checking the manual calipering item sets bonitet mode 5, and unchecking it sets 0;
    // ExclusiveOptional lets the user uncheck it.
    connect(item("Menu_BonManualKlup"), &QAction::triggered, this,
            [this](bool checked) { gridSS->setBonitetMode(checked ? 5 : 0); });
    // Tied to toggled rather than triggered, so a programmatic setChecked on this item also shows
    // or hides the branch columns.
    connect(Menu_ZapasPolzvKloni, &QAction::toggled, gridSS, &CompositionGrid::ShowBranchColumns);

    // Builds a slot that checks the item whose mode equals the one the grid reports and unchecks
    // the others. For example, stockModeChanged(3) checks Menu_ZapasManualVxa and clears the other
    // four. A mode with no entry, such as use mode 4, leaves every item in that list unchecked.
    // setChecked does not emit triggered, so ticking never runs the commands again.
    const auto tick = [item](std::vector<std::pair<int, const char *>> items) {
        return [item, items = std::move(items)](int mode) {
            for (const auto &[itemMode, name] : items)
                item(name)->setChecked(itemMode == mode);
        };
    };
    connect(gridSS, &CompositionGrid::stockModeChanged, this,
            tick({{1, "Menu_ZapasStandart"}, {2, "Menu_ZapasMasovaPyln"}, {3, "Menu_ZapasManualVxa"},
                  {4, "Menu_ZapasManualV"}, {5, "Menu_ZapasManualKlup"}}));
    // Use mode 4 has no menu item in this list.
    connect(gridSS, &CompositionGrid::useModeChanged, this,
            tick({{1, "NPOLZ1"}, {2, "NPOLZ2"}, {3, "NPOLZ3"}, {5, "Menu_PolzvManualKlup"}}));
    // Only the calipering item follows the bonitet mode; N17 is not touched here, so with mode 0
    // it keeps whatever check state it already has.
    connect(gridSS, &CompositionGrid::bonitetModeChanged, this, [item](int mode) {
        item("Menu_BonManualKlup")->setChecked(mode == 5);
    });
}

// Enables or disables every command without touching visibility, so items hidden by the
// configuration stay hidden when enabled again.
void TfrmEdit::SetAllMenusEnabled(bool enabled)
{
    // Covers the bar's direct items, including the submenu actions and the bar-level commands N29
    // and ServizInfo1.
    for (QAction *action : menuBar()->actions())
        action->setEnabled(enabled);
    // findChildren searches recursively, so this reaches every QMenu under the form, the
    // separators in them and the submenu actions again; setting the same state twice does no harm.
    for (QMenu *menu : findChildren<QMenu *>()) {
        for (QAction *action : menu->actions())
            action->setEnabled(enabled);
    }
}
