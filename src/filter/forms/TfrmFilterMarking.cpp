// The "Маркиране" and "Подраст" menus of the search form.

#include "filter/forms/TfrmFilter.h"

#include "filter/FilterStore.h"
#include "filter/MarkingCommands.h"
#include "filter/forms/FilterResultModel.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/project/OldSubcompartmentsTable.h"
#include "core/project/PropertiesTable.h"
#include "core/record/CutStoreys.h"
#include "core/record/SubcompartmentNames.h"

#include <QAction>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>

namespace {

// Builds the caption "operation - project title project year" from the application state; the two
// growth-marker commands use it as the title of their yes/no questions.
QString projectCaption(const QString &operation)
{
    return QStringLiteral("%1 - %2 %3").arg(operation, appState().ProjectTitle, appState().ProjectYear);
}

// The subcompartment name comes from the record's POD code; the property and old-subcompartment
// checks take it together with the record's OTD.
QString recordName(const TPodotdelRec &r)
{
    return PodotdelCodeToName(r.POD);
}

} // namespace

void TfrmFilter::N14Click()
{
    // Only the loaded store's markers change here; the results shown are not reloaded by this
    // command.
    ClearAllMarkers(loadedStore());
    showInformation(QStringLiteral("Маркировката е изчистена!"), windowTitle());
}

void TfrmFilter::N17Click()
{
    InvertMarkers(loadedStore());
    showInformation(QStringLiteral("Маркировката е инвертирана!"), windowTitle());
}

void TfrmFilter::N16Click()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("CSV Comma Separated Values File (*.csv)"));
    if (!path.isEmpty())
        MarkFromListFile(path);
}

void TfrmFilter::MarkFromListFile(const QString &path)
{
    // The filter is initialised and the shown results are emptied before the list is applied, so a
    // file that fails to open leaves an empty table.
    InitFilter();
    TFilterStore &store = loadedStore();
    RxMemTable->clear();
    const MarkListResult marked = MarkFromList(store, path, progressSink());
    // On a file that cannot be opened, the message is the only outcome and LoadMarkers is skipped.
    if (!marked.opened) {
        showMessage(QStringLiteral("Файл %1 неможе да бъде отворен!").arg(path));
        return;
    }
    // Error lines replace whatever the message log held before and are shown in its window; the
    // markers the list did set are still loaded below.
    if (!marked.errors.isEmpty()) {
        MessageLog &log = messageLog();
        log.clear();
        log.setLines(marked.errors);
        log.showWindow();
    }
    LoadMarkers();
}

void TfrmFilter::Menu_MarkOtdeliClick()
{
    bool ok = false;
    const QString answer = QInputDialog::getText(this, QStringLiteral("Маркиране на отдели"),
                                                 QStringLiteral("Ведете номера на отдели (пример: 1,2,7,15-23):"),
                                                 QLineEdit::Normal, QString(), &ok);
    if (ok)
        MarkOtdeliFromText(answer);
}

void TfrmFilter::MarkOtdeliFromText(const QString &answer)
{
    // An empty answer, or one from which ParseOtdelList returns no numbers (for example text with
    // no digits), leaves the markers untouched.
    if (answer.isEmpty())
        return;
    const QList<uint16_t> otdels = ParseOtdelList(answer);
    if (otdels.isEmpty())
        return;
    MarkOtdels(loadedStore(), otdels, progressSink());
    LoadMarkers();
}

void TfrmFilter::markBy(const std::function<bool(const TPodotdelRec &)> &rule, const QString &progressMessage)
{
    // Every rule-based command ends here: MarkByRule applies the rule to the loaded store with
    // progress reporting, and the markers are loaded again. Callers that pass no message rely on
    // the declaration's default.
    MarkByRule(loadedStore(), rule, progressSink(), progressMessage);
    LoadMarkers();
}

void TfrmFilter::markByCalipering(uint8_t method)
{
    TFilterStore &store = loadedStore();
    // FilterKlups is read at the same index as FilterRecs, so the two must stay aligned and
    // FilterKlups at least as long. Every record's MARK is overwritten, so earlier marks are lost.
    for (size_t i = 0; i < store.FilterRecs.size(); ++i) {
        const TFilterKlupRec &entry = store.FilterKlups[i];
        // With method 0, a record counts if either stored method is non-zero. Any other value must
        // equal KLUP_METOD exactly; for example, method 2 ignores a record whose KLUP_METOD2 is 2
        // but whose KLUP_METOD is 1.
        const bool has = method == 0 ? entry.KLUP_METOD != 0 || entry.KLUP_METOD2 != 0 : entry.KLUP_METOD == method;
        store.FilterRecs[i].MARK = has ? 1 : 0;
    }
    // The store is flagged as changed because marks were written directly, not through MarkByRule.
    store.FilterMarkChanged = true;
    LoadMarkers();
}

void TfrmFilter::MarkByZapasMetod(uint8_t mode)
{
    markBy([mode](const TPodotdelRec &r) { return r.ZAPAS_MODE == mode; });
}

void TfrmFilter::MarkByPolzvMetod(uint8_t mode)
{
    markBy([mode](const TPodotdelRec &r) { return r.POLZV_MODE == mode; });
}

void TfrmFilter::N45Click()
{
    MessageLog &log = messageLog();
    // The log is captured by reference; the lambda only runs during this markBy call, while the
    // log returned by messageLog() is still in use.
    markBy([&log](const TPodotdelRec &r) { return IsZreloNasajdenie(r, log); },
           QStringLiteral("Маркиране на зрели насаждения..."));
}

void TfrmFilter::Menu_Podrast_MarkInZreliClick()
{
    // Answering no leaves the growth markers, including the hand-entered ones, unchanged.
    if (!askYesNo(QStringLiteral("ВНИМАНИЕ! Автоматичното определяне на подраст ще препокрие ръчно въвдените маркери за "
                                 "подраст!\n\nСигурни ли сте, че желаете да продължите?"),
                  projectCaption(QStringLiteral("Маркиране на данни"))))
        return;
    MessageLog &log = messageLog();
    MarkPodrastInMature(loadedStore(), log, progressSink());
    LoadMarkers();
    // The log window opens after every run, whether or not the marking wrote any lines.
    log.showWindow();
}

void TfrmFilter::Menu_Podrast_MarkClearClick()
{
    if (!askYesNo(QStringLiteral("ВНИМАНИЕ! Ще бъдат изтрити всички маркери за подраст!\n\nСигурни ли сте, че желаете да "
                                 "продължите?"),
                  projectCaption(QStringLiteral("Маркиране на данни"))))
        return;
    ClearPodrastMarkers(loadedStore());
    showInformation(QStringLiteral("Маркировката за подраст е изчистена!"), windowTitle());
}

void TfrmFilter::buildMarkingMenus()
{
    N12 = MainMenu->addMenu(QStringLiteral("Маркиране"));
    N12->setObjectName(QStringLiteral("N12"));
    // Each command is created with its object name and wired to its handler. The generic handler
    // parameter lets every distinct lambda type pass through the one helper.
    auto add = [this](QMenu *menu, const char *name, const QString &caption, auto handler) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // Reloads the markers without changing them.
    N13 = add(N12, "N13", QStringLiteral("Проследи маркировката"), [this] { LoadMarkers(); });
    N14 = add(N12, "N14", QStringLiteral("Изчисти всички маркери"), [this] { N14Click(); });
    N17 = add(N12, "N17", QStringLiteral("Инвертирай маркировката"), [this] { N17Click(); });
    N12->addSeparator();
    N16 = add(N12, "N16", QStringLiteral("Маркиране от списък"), [this] { N16Click(); });
    Menu_MarkOtdeli = add(N12, "Menu_MarkOtdeli", QStringLiteral("Маркиране на отдели"), [this] { Menu_MarkOtdeliClick(); });
    N12->addSeparator();
    N19 = N12->addMenu(QStringLiteral("Маркирай..."));
    N19->setObjectName(QStringLiteral("N19"));
    // The commands of the form's definition that no one enabled.
    N16->setEnabled(false);
    Menu_MarkOtdeli->setEnabled(false);
    N19->setEnabled(false);

    add(N19, "N23", QStringLiteral("Подотдели с надлесни"), [this] {
        // Marks a record when the first DRV entry is set and the first UCH entry is zero.
        markBy([](const TPodotdelRec &r) { return r.DRV[0] != 0 && r.UCH[0] == 0; });
    });
    add(N19, "N27", QStringLiteral("Подотдели с подраст"), [this] {
        markBy([](const TPodotdelRec &r) { return r.PODRAST == 1; });
    });
    add(N19, "N45", QStringLiteral("Подотдели със зрели насаждения"), [this] { N45Click(); });
    add(N19, "N48", QStringLiteral("Подотдели с месторастене"), [this] {
        markBy([](const TPodotdelRec &r) { return r.MESTO != 0; }, QStringLiteral("Маркиране на месторастения..."));
    });
    N19->addSeparator();
    add(N19, "N20", QStringLiteral("Подотдели с проектирана сеч"), [this] {
        markBy([](const TPodotdelRec &r) {
            int sum = 0;
            // The ten SECH values are summed, and any non-zero total counts as a projected cut.
            for (int j = 0; j < 10; ++j)
                sum += r.SECH[j];
            return sum != 0;
        });
    });
    add(N19, "N24", QStringLiteral("Подотдели с проектирана сеч във втори етаж"), [this] {
        markBy([](const TPodotdelRec &r) { return hasStorey2Cuts(recordCutCodes(r)); });
    });
    N19->addSeparator();
    const std::pair<const char *, const char16_t *> zapas[] = {
        {"N21", u"Подотдели със стандартен табличен запас"},
        {"N37", u"Подотдели със запас спрямо масова пълнота"},
        {"N38", u"Подотдели с ръчно въведен запас на хектар"},
        {"N39", u"Подотдели с ръчно въведен запас"},
        {"N40", u"Подотдели с ръчно въведен запас от клупиране"},
    };
    // The stock-method numbers follow the table's order: N21 is mode 1 and N40 is mode 5.
    uint8_t mode = 1;
    for (const auto &[name, caption] : zapas) {
        // The mode is captured by value, so each action keeps the number it had when created and
        // not the value after the loop's increments.
        add(N19, name, QString::fromUtf16(caption), [this, mode] { MarkByZapasMetod(mode); });
        ++mode;
    }
    add(N19, "N49", QStringLiteral("Подотдели със запас във втори етаж"), [this] {
        markBy(
            [](const TPodotdelRec &r) {
                // A record qualifies as soon as one composition row lies above the first storey
                // (ETAJ greater than 1) and has a non-zero V.
                for (int i = 0; i < kCompositionRows; ++i) {
                    if (r.ETAJ[i] > 1 && r.V[i] != 0)
                        return true;
                }
                return false;
            },
            QStringLiteral("Маркиране на запас във втори етаж..."));
    });
    N19->addSeparator();
    // Unlike the stock table, these modes are given explicitly: 4 is not used, and N43 selects
    // mode 5.
    const std::tuple<const char *, const char16_t *, uint8_t> polzv[] = {
        {"N22", u"Подотдели със стандартно ползване спрямо %", 1},
        {"N41", u"Подотдели с ръчно преразпределено ползване", 2},
        {"N42", u"Подотдели с ръчно модифицирано ползване", 3},
        {"N43", u"Подотдели с ръчно ползване от клупиране", 5},
    };
    for (const auto &[name, caption, useMode] : polzv)
        add(N19, name, QString::fromUtf16(caption), [this, m = useMode] { MarkByPolzvMetod(m); });
    N19->addSeparator();
    // The calipering methods kept beside the records: any method, or one of the three.
    const std::tuple<const char *, const char16_t *, uint8_t> calipering[] = {
        {"N52", u"Подотдели с данни от клупиране", 0},
        {"N53", u"Подотдели с данни от клупиране (Пълно клупиране)", 1},
        {"N54", u"Подотдели с данни от клупиране (Комбиниран метод)", 2},
        {"N55", u"Подотдели с данни от клупиране (Битерлих метод)", 3},
    };
    // Method 0 goes to markByCalipering's any-method branch; 1 to 3 each select one exact
    // KLUP_METOD.
    for (const auto &[name, caption, method] : calipering)
        add(N19, name, QString::fromUtf16(caption), [this, m = method] { markByCalipering(m); });
    N19->addSeparator();
    add(N19, "N33", QStringLiteral("Подотдели без имоти"), [this] {
        // Marks the subcompartments for which HasImoti finds no property under the record's OTD
        // and name.
        markBy([](const TPodotdelRec &r) { return !HasImoti(r.OTD, recordName(r)); },
               QStringLiteral("Данните се макират..."));
    });
    add(N19, "N34", QStringLiteral("Подотдели без стари подотдели"), [this] {
        markBy([](const TPodotdelRec &r) { return !HasOldPodotd(r.OTD, recordName(r)); },
               QStringLiteral("Данните се макират..."));
    });

    N50 = MainMenu->addMenu(QStringLiteral("Подраст"));
    N50->setObjectName(QStringLiteral("N50"));
    // The growth menu and its actions are built, but the menu bar entry stays hidden.
    N50->menuAction()->setVisible(false);
    Menu_Podrast_MarkInZreli = add(N50, "Menu_Podrast_MarkInZreli",
                                   QStringLiteral("Определяне и маркиране на подраст в зрели насаждения"),
                                   [this] { Menu_Podrast_MarkInZreliClick(); });
    add(N50, "Menu_Podrast_MarkClear", QStringLiteral("Изчисти всички маркери за подраст"),
        [this] { Menu_Podrast_MarkClearClick(); });
}
