// The keys the description form sees before its controls, and the one-key navigation
// panel of the editing configuration.

#include "editor/forms/TfrmEdit.h"

#include "composition/CompositionGrid.h"
#include "core/app/AppState.h"
#include "core/app/Help.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

constexpr int kHelpContextForm = 1317;

struct LegendRow {
    const char *key;
    const char *meaning;
};

// clang-format off
const LegendRow kLegend[] = {
    {"b", "- бонитет"},            {"a", "- табличен бонитет "},
    {"v", "- запас на хектар"},    {"V", "- запас"},
    {"т", "- табличен запас"},     {"з", "- повреди"},
    {"в", "- вид гори"},           {"п", "- площ"},
    {"у", "- гту"},                {"П", "- подпояс"},
    {"%", "- процент ползване"},   {"с", "- ползване"},
    {"1", "- насока залесяване"},  {"2", "- схема"},
    {"3", "- склопеност"},         {"4", "- нелесопригодност"},
    {"5", "- ерозия"},             {"6", "- отдел"},
    {"Esc", "- изход"},            {"F2 / Интервал", "- запис"},
};

// The one-key commands that only move the focus: the keys (Latin and Cyrillic) and the field.
struct FocusKey {
    const char *keys;
    const char *field;
};
const FocusKey kFocusKeys[] = {
    {"bб", "editB1"},
    {"v", "editVXA1"},
    {"V", "editV1"},
    {"zз", "editZS1"},
    {"в", "editVG"},
    {"п", "editArea"},
    {"у", "editGTU"},
    {"П", "editPODPOIAS"},
    {"%", "editPRC12"},
    {"с", "editPOLZ1"},
    {"1", "editNASOKA"},
    {"2", "editSHEMA"},
    {"3", "editSKLOP"},
    {"4", "editNELES"},
    {"6", "editOTD"},
};
// clang-format on

constexpr int kLegendRows = 10;

} // namespace

void TfrmEdit::buildNavigationPanel()
{
    PanelNavigation = new QFrame(centralWidget());
    PanelNavigation->setObjectName(QStringLiteral("PanelNavigation"));
    PanelNavigation->resize(376, 176);
    PanelNavigation->setFrameShape(QFrame::Box);
    PanelNavigation->setAutoFillBackground(true);

    MemoShorkeys = new QPlainTextEdit(PanelNavigation);
    MemoShorkeys->setObjectName(QStringLiteral("MemoShorkeys"));
    MemoShorkeys->setReadOnly(true);
    MemoShorkeys->setFrameShape(QFrame::NoFrame);
    MemoShorkeys->setGeometry(1, 1, 374, 174);
    MemoShorkeys->viewport()->setCursor(Qt::ArrowCursor);
    MemoShorkeys->setBackgroundRole(QPalette::Button);
    MemoShorkeys->viewport()->setBackgroundRole(QPalette::Button);
    MemoShorkeys->setContextMenuPolicy(Qt::NoContextMenu);

    // The legend lies over the memo and lets the mouse through, so the memo keeps the keys.
    auto *legend = new QFrame(PanelNavigation);
    legend->setObjectName(QStringLiteral("PanelDesscription"));
    legend->setGeometry(4, 4, 368, 168);
    legend->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (int i = 0; i < int(std::size(kLegend)); ++i) {
        const int column = i / kLegendRows;
        const int top = 4 + (i % kLegendRows) * 16;
        const int keyLeft = column == 0 ? 4 : 160;
        const int keyWidth = column == 0 ? 24 : 92;
        auto *key = new QLabel(QString::fromUtf8(kLegend[i].key), legend);
        QFont bold = key->font();
        bold.setBold(true);
        key->setFont(bold);
        key->setGeometry(keyLeft, top, keyWidth, 15);
        auto *meaning = new QLabel(QString::fromUtf8(kLegend[i].meaning), legend);
        meaning->setGeometry(keyLeft + keyWidth, top, column == 0 ? 132 : 112, 15);
    }
}

void TfrmEdit::InitNavigationPanel()
{
    PanelNavigation->move(627, 341);
    PanelNavigation->hide();
    PanelNavigation->setFrameShape(QFrame::NoFrame);
    MemoShorkeys->setCursorWidth(0);
}

void TfrmEdit::ShowNavigationPanel()
{
    PanelNavigation->show();
    PanelNavigation->raise();
    // The field left for the panel runs its exit while the menus still say what it was
    // entered with: a cut's exit reads the use-mode items as the cuts left them.
    MemoShorkeys->setFocus(Qt::OtherFocusReason);
    MemoShorkeys->setCursorWidth(0);
    // A field that refuses its value keeps the focus: the panel then does not open.
    if (focusWidget() != MemoShorkeys) {
        HideNavigationPanel();
        return;
    }
    SetAllMenusEnabled(false);
}

void TfrmEdit::HideNavigationPanel()
{
    PanelNavigation->hide();
    SetAllMenusEnabled(true);
}

void TfrmEdit::focusField(const QString &name)
{
    if (QLineEdit *edit = field(name))
        edit->setFocus(Qt::OtherFocusReason);
}

void TfrmEdit::MemoShorkeysKeyPress(const QString &key)
{
    if (key.size() != 1)
        return;
    const QChar c = key.at(0);
    // The focus moves before the panel hides: hiding the focused memo would first hand
    // the focus to a field whose exit handler then runs for nothing.
    if (c == QChar(27)) {
        focusField(QStringLiteral("editSK"));
        HideNavigationPanel();
        return;
    }
    if (c == QLatin1Char(' ')) {
        // A value the record cannot hold keeps its field focused for mending.
        if (valuesFitRecord()) {
            // A description the save check refused keeps the focus on the field it named.
            const bool saved = saveFromNavigationPanel();
            if (saved || focusWidget() == MemoShorkeys)
                focusField(QStringLiteral("editSK"));
        }
        HideNavigationPanel();
        return;
    }
    for (const FocusKey &entry : kFocusKeys) {
        if (QString::fromUtf8(entry.keys).contains(c)) {
            focusField(QString::fromUtf8(entry.field));
            HideNavigationPanel();
            return;
        }
    }
    if (c == QLatin1Char('5')) {
        QLineEdit *erosion = field(QStringLiteral("editEROZ_ST"));
        focusField(erosion && !erosion->isReadOnly() ? QStringLiteral("editEROZ_ST") : QStringLiteral("editSK"));
        HideNavigationPanel();
        return;
    }
    if (c == QLatin1Char('a') || c == QChar(0x0430)) { // Latin a, Cyrillic а
        runCalculation(Calculation::BonitetTabular);
        HideNavigationPanel();
        return;
    }
    if (c == QLatin1Char('t') || c == QChar(0x0442)) { // Latin t, Cyrillic т
        runCalculation(Calculation::ZapasTabular);
        HideNavigationPanel();
    }
}

void TfrmEdit::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    const bool readOnly = appState().ReadOnlyMode;
    if (build_ == Build::yrdViewer) {
        // The single-file viewer's form knows the four move keys only, and moves without asking.
        switch (key) {
        case Qt::Key_PageUp: MovePodotdel(kMovePrevious); break;
        case Qt::Key_PageDown: MovePodotdel(kMoveNext); break;
        case Qt::Key_F4: openOtherOtdel(false); break;
        case Qt::Key_F5: openOtherOtdel(true); break;
        default: break;
        }
        return;
    }
    switch (key) {
    case Qt::Key_F1:
        ShowHelpContext(kHelpContextForm, this);
        break;
    case Qt::Key_F3:
        if (!IsNewPodotdel)
            focusField(QStringLiteral("editPOD"));
        break;
    case Qt::Key_F4:
        moveToOtherOtdel(false);
        break;
    case Qt::Key_F5:
        moveToOtherOtdel(true);
        break;
    case Qt::Key_F6:
        Menu_MoveToPrevMarkedPodotdelClick();
        break;
    case Qt::Key_F7:
        Menu_MoveToNextMarkedPodotdelClick();
        break;
    case Qt::Key_PageUp:
        askThenMove(kMovePrevious);
        break;
    case Qt::Key_PageDown:
        askThenMove(kMoveNext);
        break;
    case Qt::Key_Escape:
        if (!readOnly)
            ShowNavigationPanel();
        break;
    case Qt::Key_F2:
        // As the panel's legend says: F2 saves as Space in the panel does.
        if (!readOnly) {
            ShowNavigationPanel();
            if (PanelNavigation->isVisible())
                MemoShorkeysKeyPress(QStringLiteral(" "));
        }
        break;
    case Qt::Key_F11:
        if (!readOnly && NPOLZ2->isEnabled())
            NPOLZ2->trigger();
        break;
    case Qt::Key_F12:
        if (!readOnly && NPOLZ3->isEnabled())
            NPOLZ3->trigger();
        break;
    default:
        break;
    }
}

bool TfrmEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        if (widget && widget->window() == this && !isPropagationOfPreviewedKey(widget, key)) {
            previewedKey_ = key;
            previewedReceiver_ = widget;
            FormKeyDown(key->key(), key->modifiers());
            if (watched == MemoShorkeys)
                MemoShorkeysKeyPress(key->key() == Qt::Key_Escape ? QString(QChar(27)) : key->text());
        }
    } else if (event->type() == QEvent::FocusOut && watched == MemoShorkeys && PanelNavigation->isVisible()) {
        HideNavigationPanel();
    } else if (event->type() == QEvent::FocusOut) {
        // A field left shows its text from the beginning, once its exit handler has run; a
        // box over the field leaves its caret and selection as they are, also the box of an
        // exit that gave its field the focus back.
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (edit && edit->window() == this &&
            !isWindowFocusReason(static_cast<QFocusEvent *>(event)->reason())) {
            QTimer::singleShot(0, edit, [this, edit] {
                if (focusWidget() != edit)
                    edit->setCursorPosition(0);
            });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// A key a control ignores goes on to its parents with the same event; the form has
// already seen it at the first receiver.
bool TfrmEdit::isPropagationOfPreviewedKey(const QWidget *receiver, const QKeyEvent *key) const
{
    return key == previewedKey_ && previewedReceiver_ && receiver != previewedReceiver_ &&
           receiver->isAncestorOf(previewedReceiver_);
}

bool TfrmEdit::saveFromNavigationPanel()
{
    return Menu_SaveClick();
}

void TfrmEdit::runCalculation(Calculation calculation)
{
    if (calculation == Calculation::BonitetTabular)
        gridSS->CalcBonitetTabular();
    else
        gridSS->CalcZapasTabular();
}
