/*
 * Builds the fire-danger group from kControls and runs KlasPojarIn with the method chosen in the
 * combo, either per subcompartment or for the mean class only; the report lines land in the
 * read-only memo. The method combo governs the rest: index 0 disables both options and the
 * mean-class panel, index 1 offers classes 1 to 3 and the roads option, and index 2 offers classes
 * 1 to 5. In the panel, one compartment's mean class is saved through UpdateSredenKlasPojar. The
 * page filters the keys of the compartment edit itself. formShow returns everything to method 0
 * with an empty memo.
 */
#include "datamanager/forms/FireDangerPage.h"

#include "datamanager/forms/ControlTable.h"

#include "derivations/firedanger/FireDangerRun.h"

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using K = ControlKind;

// clang-format off
const ControlRow kControls[] = {
    {K::Group,  "GroupBoxPojar", "Определяне клас на пожарна опасност", "", 8, 8, 548, 460},
    {K::Label,  "LabelPojarMetod", "Метод на определяне", "GroupBoxPojar", 12, 24, 160, 18},
    {K::Combo,  "comboKlasPojarMetod", "", "GroupBoxPojar", 12, 44, 300, 24},
    {K::Check,  "chbKlasPojar3", "3-ти клас пожарна опасност за вид потодел: пътища и просеки", "GroupBoxPojar", 12, 74, 520, 20},
    {K::Check,  "chbKlasPojarGT", "Само за горски територии", "GroupBoxPojar", 12, 96, 520, 20},
    {K::Button, "btnPojar", "Старт", "GroupBoxPojar", 432, 42, 104, 28},
    {K::Memo,   "memoPojar", "", "GroupBoxPojar", 12, 122, 524, 200},
    {K::Group,  "panelPojarSredenKlas", "", "GroupBoxPojar", 12, 330, 524, 84},
    {K::Label,  "LabelSrKlasPojar", "Промяна на среден клас пожарна опасност", "panelPojarSredenKlas", 10, 8, 400, 18},
    {K::Label,  "LabelSrKlasPojarOtdel", "Отдел", "panelPojarSredenKlas", 10, 32, 60, 18},
    {K::Edit,   "editOtdelSrKlasPojar", "", "panelPojarSredenKlas", 10, 52, 80, 24},
    {K::Label,  "LabelSrKlasPojarKlas", "Клас", "panelPojarSredenKlas", 110, 32, 60, 18},
    {K::Combo,  "comboKlasPojar", "", "panelPojarSredenKlas", 110, 52, 80, 24},
    {K::Button, "btnSaveSrKlasPojar", "Запис", "panelPojarSredenKlas", 200, 50, 80, 28},
    {K::Button, "btnPojarSreden", "Определяне на среден клас пожарна опасност за всички отдели", "GroupBoxPojar", 12, 422, 524, 28},
};
// clang-format on

const QString kMethods[] = {QStringLiteral("-"), QStringLiteral("Нова наредба (класове от 1 до 3)"),
                            QStringLiteral("Стара наредба (класове от 1 до 5)")};

} // namespace

FireDangerPage::FireDangerPage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kControls);
    // Fetches each control that buildControls created, by its object name, so every name must
    // match a row of kControls.
    const auto find = [sheet]<class T>(T *&member, const char *name) { member = pageControl<T>(sheet, name); };
    find(memoPojar, "memoPojar");
    find(comboKlasPojarMetod, "comboKlasPojarMetod");
    find(comboKlasPojar, "comboKlasPojar");
    find(chbKlasPojar3, "chbKlasPojar3");
    find(chbKlasPojarGT, "chbKlasPojarGT");
    find(btnPojar, "btnPojar");
    find(btnSaveSrKlasPojar, "btnSaveSrKlasPojar");
    find(btnPojarSreden, "btnPojarSreden");
    find(panelPojarSredenKlas, "panelPojarSredenKlas");
    find(editOtdelSrKlasPojar, "editOtdelSrKlasPojar");

    memoPojar->setReadOnly(true);
    for (const QString &method : kMethods)
        comboKlasPojarMetod->addItem(method);
    // Both options stay unusable until a method above index 0 is chosen in
    // comboKlasPojarMetodChange.
    chbKlasPojar3->setEnabled(false);
    chbKlasPojarGT->setEnabled(false);
    panelPojarSredenKlas->setEnabled(false);
    // At most four characters, so any number typed fits the quint16 read in
    // btnSaveSrKlasPojarClick.
    editOtdelSrKlasPojar->setMaxLength(4);
    // The page filters the edit's keys in its own eventFilter below.
    editOtdelSrKlasPojar->installEventFilter(this);
    btnSaveSrKlasPojar->setFlat(true);
    // These items last only until formShow or a method change, which clear the list or refill it.
    for (int k = 1; k <= 5; ++k)
        comboKlasPojar->addItem(QString::number(k));

    connect(btnPojar, &QPushButton::clicked, this, &FireDangerPage::btnPojarClick);
    connect(btnPojarSreden, &QPushButton::clicked, this, &FireDangerPage::btnPojarSredenClick);
    connect(btnSaveSrKlasPojar, &QPushButton::clicked, this, &FireDangerPage::btnSaveSrKlasPojarClick);
    connect(comboKlasPojarMetod, &QComboBox::currentIndexChanged, this, &FireDangerPage::comboKlasPojarMetodChange);
}

void FireDangerPage::formShow()
{
    memoPojar->clear();
    // If the index is already 0, no change signal fires, so the panel is also switched off
    // explicitly on the next line.
    comboKlasPojarMetod->setCurrentIndex(0);
    PanelPojarSredenKlasActiv(false);
}

void FireDangerPage::formClose()
{
    memoPojar->clear();
}

void FireDangerPage::PanelPojarSredenKlasActiv(bool active)
{
    panelPojarSredenKlas->setEnabled(active);
    for (QLabel *label : panelPojarSredenKlas->findChildren<QLabel *>())
        label->setEnabled(active);
    btnSaveSrKlasPojar->setEnabled(active);
    comboKlasPojar->setEnabled(active);
    // The Base color of both fields is painted with the application's Base color when active and
    // with Midlight when inactive, so a disabled field looks grey.
    const QPalette::ColorRole role = active ? QPalette::Base : QPalette::Midlight;
    for (QWidget *field : {static_cast<QWidget *>(editOtdelSrKlasPojar), static_cast<QWidget *>(comboKlasPojar)}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, QApplication::palette().color(role));
        field->setPalette(palette);
    }
    // An inactive panel keeps no classes to choose from.
    if (!active)
        comboKlasPojar->clear();
}

void FireDangerPage::comboKlasPojarMetodChange()
{
    const int method = comboKlasPojarMetod->currentIndex();
    PanelPojarSredenKlasActiv(method > 0);
    // Clears items left over from an earlier method before refilling. For example, method 1 gives
    // 1, 2, 3 and method 2 gives 1 to 5.
    comboKlasPojar->clear();
    if (method == 1 || method == 2) {
        for (int k = 1; k <= (method == 1 ? 3 : 5); ++k)
            comboKlasPojar->addItem(QString::number(k));
        comboKlasPojar->setCurrentIndex(0);
        // The roads option is offered only for method 1. run reads isChecked even on a disabled
        // box, so switching to method 2 unchecks it first.
        if (method == 2)
            chbKlasPojar3->setChecked(false);
        chbKlasPojar3->setEnabled(method == 1);
        chbKlasPojarGT->setEnabled(true);
    } else {
        // Index 0, or -1 on an emptied combo, unchecks and disables both options so run cannot
        // pass them.
        chbKlasPojar3->setChecked(false);
        chbKlasPojarGT->setChecked(false);
        chbKlasPojar3->setEnabled(false);
        chbKlasPojarGT->setEnabled(false);
    }
}

void FireDangerPage::btnPojarClick()
{
    run(false);
}

void FireDangerPage::btnPojarSredenClick()
{
    run(true);
}

void FireDangerPage::run(bool meanOnly)
{
    const int method = comboKlasPojarMetod->currentIndex();
    // Covers both the "-" entry and a combo with no selection (-1).
    if (method <= 0) {
        showInformation(QStringLiteral("Изберете метод на определяне на клас пожарна опасност!"),
                        QStringLiteral("Определяне на клас пожарна опасност") + projectCaptionSuffix());
        return;
    }
    const QString question = meanOnly
        ? QStringLiteral("ВНИМАНИЕ! Определянето на СРЕДЕН КЛАС пожарна опасност ще препокрие съществуващите стойности, "
                         "уверете се че сте направили архивно копие на проекта!\r\n\r\nОпределянето на стойности за "
                         "СРЕДЕН КЛАС на пожарна опасност няма да промени данните за клас на пожарна опасност по "
                         "подотдели.\r\n\r\nСигурни ли сте, че желаете да продължите?")
        : QStringLiteral("ВНИМАНИЕ! Определянето на клас пожарна опасност ще препокрие съществуващите стойности, "
                         "уверете се че сте направили архивно копие на проекта!\r\n\r\nСигурни ли сте, че желаете да "
                         "продължите?");
    // Nothing is computed unless the user confirms the warning that existing values are
    // overwritten.
    if (!BatchRun::confirm(meanOnly ? QStringLiteral("Определяне на среден клас пожарна опасност")
                                    : QStringLiteral("Определяне на клас пожарна опасност"),
                           question))
        return;
    FireDangerOptions options;
    options.method = method;
    options.roadsClass3 = chbKlasPojar3->isChecked();
    options.forestOnly = chbKlasPojarGT->isChecked();
    options.meanOnly = meanOnly;
    QStringList memo;
    // KlasPojarIn appends report lines to memo. When it returns none, the memo keeps its previous
    // text.
    KlasPojarIn(appState().ProjectDir, true, options, memo);
    if (!memo.isEmpty()) {
        memoPojar->setPlainText(memo.join(QLatin1Char('\n')));
        // Puts the view back at the top, so the report reads from its first line.
        memoPojar->moveCursor(QTextCursor::Start);
    }
}

void FireDangerPage::btnSaveSrKlasPojarClick()
{
    // An empty compartment number is refused, and focus returns to the edit for retyping.
    if (editOtdelSrKlasPojar->text().isEmpty()) {
        showError(QStringLiteral("Въведете номер на отдел!"), QStringLiteral("Среден клас на пожарна опасност"));
        editOtdelSrKlasPojar->setFocus();
        return;
    }
    const quint16 otd = quint16(editOtdelSrKlasPojar->text().toUInt());
    // The class text is one of the numbers put into comboKlasPojar, so the conversion yields 1 to
    // 5.
    const quint8 klas = quint8(comboKlasPojar->currentText().toUInt());
    QString error, caption;
    // On failure the call fills both error and caption, which are shown as they come.
    // chbKlasPojarGT is passed as the forest-only flag.
    if (!UpdateSredenKlasPojar(appState().ProjectDir, otd, klas, chbKlasPojarGT->isChecked(), error, caption)) {
        showError(error, caption);
        return;
    }
    showInformation(QStringLiteral("Среден клас на пожарна опасност %1 беше обновен успешно за отдел %2.").arg(klas).arg(otd),
                    QStringLiteral("Промяна на среден клас пожарна опасност"));
}

bool FireDangerPage::eventFilter(QObject *watched, QEvent *event)
{
    // Other objects and event types go on to the base class unchanged.
    if (watched != editOtdelSrKlasPojar || event->type() != QEvent::KeyPress)
        return DataManagerPage::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Enter moves on to the class combo instead of reaching the edit.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        comboKlasPojar->setFocus();
        return true;
    }
    if (key->key() == Qt::Key_Backspace)
        return false;
    const QString text = key->text();
    const bool digit = text.size() == 1 && text.at(0).isDigit();
    // The same rule as DigitFilter: a 0 at position 0 is refused, so "07" cannot be typed, but
    // "70" can.
    if (digit && !(text == QLatin1String("0") && editOtdelSrKlasPojar->cursorPosition() == 0))
        return false;
    // A key that has text, or whose code lies below Qt::Key_Escape (the character keys), is
    // refused with a beep. Keys from Escape upward with no text, such as arrows, reach the edit.
    if (!text.isEmpty() || key->key() < Qt::Key_Escape) {
        QApplication::beep();
        return true;
    }
    return false; // navigation keys
}
