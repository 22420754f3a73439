/*
 * Builds the bonitet page from a control table and, on Start, asks for confirmation and runs
 * BonitetIn over the current project folder with the three checkbox options, then shows the
 * collected report lines in the read-only memo. The memo is cleared when the form is shown and
 * when it closes, so each session starts with an empty log. Only-missing starts checked, and its
 * state also chooses which confirmation the user sees.
 */
#include "datamanager/forms/BonitetPage.h"

#include "datamanager/forms/ControlTable.h"

#include "derivations/sitetables/SiteTableRuns.h"

#include "core/app/AppState.h"
#include "core/batch/BatchRun.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using K = ControlKind;

// clang-format off
const ControlRow kControls[] = {
    {K::Group,  "GroupBoxBon", "Определяне и въвеждане на табличен бонитет в сегашен състав", "", 8, 8, 548, 460},
    {K::Memo,   "MemoBon", "", "GroupBoxBon", 12, 24, 524, 320},
    {K::Check,  "chbBonOnlyMarked", "Само в маркирани подотдели", "GroupBoxBon", 12, 352, 400, 20},
    {K::Check,  "chbBonOnlyMissing", "Само за липсващи стойности", "GroupBoxBon", 12, 374, 400, 20},
    {K::Check,  "chbBonCalcAll", "Преизчисли ръчните бонитети", "GroupBoxBon", 12, 396, 400, 20},
    {K::Button, "btnBon", "Старт", "GroupBoxBon", 416, 416, 120, 30},
};
// clang-format on

} // namespace

BonitetPage::BonitetPage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kControls);
    const auto find = [sheet]<class T>(T *&member, const char *name) { member = pageControl<T>(sheet, name); };
    find(MemoBon, "MemoBon");
    find(btnBon, "btnBon");
    find(chbBonOnlyMarked, "chbBonOnlyMarked");
    find(chbBonOnlyMissing, "chbBonOnlyMissing");
    find(chbBonCalcAll, "chbBonCalcAll");
    MemoBon->setReadOnly(true);
    chbBonOnlyMissing->setChecked(true);
    connect(btnBon, &QPushButton::clicked, this, &BonitetPage::btnBonClick);
}

void BonitetPage::formShow()
{
    MemoBon->clear();
}

void BonitetPage::formClose()
{
    MemoBon->clear();
}

void BonitetPage::btnBonClick()
{
    // With only-missing checked the milder question is asked; otherwise the warning says existing
    // values will be overwritten and asks for an archive copy first.
    const bool onlyMissing = chbBonOnlyMissing->isChecked();
    const bool confirmed = onlyMissing
        ? BatchRun::confirm(QStringLiteral("Въвеждане на липсващи бонитети"),
                            QStringLiteral("Въвеждане на таблични бонитети за всички липсващи стойности.\r\n\r\n"
                                           "Сигурни ли сте, че желаете да продължите?"))
        : BatchRun::confirm(QStringLiteral("Въвеждане на таблични бонитети"),
                            QStringLiteral("ВНИМАНИЕ! Въвеждане на таблични бонитети за всички дървесни видове ще "
                                           "препокрие съществуващите стойности, уверете се че сте направили архивно "
                                           "копие на проекта!\r\n\r\nСигурни ли сте, че желаете да продължите?"));
    if (!confirmed)
        return;
    BonitetOptions options;
    options.onlyMissing = onlyMissing;
    options.markedOnly = chbBonOnlyMarked->isChecked();
    options.recalculateManual = chbBonCalcAll->isChecked();
    // BonitetIn appends its report lines to memo; they are joined with newlines and replace the
    // memo's text instead of adding to it.
    QStringList memo;
    BonitetIn(appState().ProjectDir, true, options, memo);
    MemoBon->setPlainText(memo.join(QLatin1Char('\n')));
}
