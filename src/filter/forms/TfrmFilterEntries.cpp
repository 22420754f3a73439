// The typed criteria of the search form: the purpose and cutting rows with their names
// help, the numeric and range edits and their key checks, and the small reactions of
// the lists and boxes.

#include "filter/forms/TfrmFilter.h"

#include "core/app/UserMessages.h"
#include "core/forms/TypedPaste.h"
#include "core/forms/TypedText.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/util/CsvText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace {

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

bool isBackspace(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Backspace;
}

// The one character a key types, or a null character: a shortcut (Ctrl+A, Ctrl+V …)
// types nothing, whatever control character it carries.
QChar typedChar(const QKeyEvent *key)
{
    const QString text = key->text();
    if (text.size() != 1 || key->modifiers().testFlag(Qt::ControlModifier) || !text.at(0).isPrint())
        return QChar();
    return text.at(0);
}

bool emptyOrZero(const QString &text)
{
    return text.isEmpty() || text == u"0";
}

} // namespace

// ---- the purpose and cutting rows ----

TfrmFilter::EntryRow TfrmFilter::entryRow(bool purposes) const
{
    EntryRow row;
    row.purposes = purposes;
    if (purposes) {
        row.edits.assign(editPREDN.begin(), editPREDN.end());
        row.memo = memoPREDN;
        row.group = QStringLiteral("nzn");
    } else {
        row.edits.assign(editSECH.begin(), editSECH.end());
        row.memo = memoSECH;
        row.group = QStringLiteral("vs");
    }
    return row;
}

bool TfrmFilter::isRowEdit(const QObject *object, EntryRow &row, int &k) const
{
    for (bool purposes : {true, false}) {
        row = entryRow(purposes);
        for (size_t i = 0; i < row.edits.size(); ++i) {
            if (row.edits[i] == object) {
                k = int(i);
                return true;
            }
        }
    }
    return false;
}

quint16 TfrmFilter::rowCode(const EntryRow &row, const QString &text)
{
    return FindNameCode(row.group, text);
}

QString TfrmFilter::rowNormalize(const EntryRow &row, const QString &text, bool fromHelp)
{
    if (row.purposes || fromHelp)
        return NormalizeNameEntry(row.group, text);
    return NormalizeNameEntry2(row.group, text);
}

void TfrmFilter::ArangeRow(const EntryRow &row)
{
    QStringList texts;
    for (QLineEdit *edit : row.edits) {
        if (!edit->text().isEmpty())
            texts.append(edit->text());
    }
    for (size_t i = 0; i < row.edits.size(); ++i) {
        QLineEdit *edit = row.edits[i];
        edit->setText(i < size_t(texts.size()) ? texts.at(qsizetype(i)) : QString());
        // The filled edits and the one after them stay usable.
        edit->setEnabled(i <= size_t(texts.size()));
    }
    DescriptionRow(row);
}

void TfrmFilter::DescriptionRow(const EntryRow &row)
{
    QStringList names;
    for (QLineEdit *edit : row.edits) {
        const quint16 code = rowCode(row, edit->text());
        if (code != 0)
            names.append(NameCodeToPrint(row.group, code));
    }
    row.memo->setPlainText(names.join(QStringLiteral(", ")).left(255));
    row.memo->moveCursor(QTextCursor::Start);
}

bool TfrmFilter::ExistsInRow(const EntryRow &row, int k, const QString &text)
{
    const quint16 code = rowCode(row, text);
    if (code == 0)
        return false;
    for (size_t i = 0; i < row.edits.size(); ++i) {
        if (int(i) != k && !row.edits[i]->text().isEmpty() && rowCode(row, row.edits[i]->text()) == code)
            return true;
    }
    return false;
}

void TfrmFilter::rowEnter(const EntryRow &row, int k, bool fromHelp)
{
    QLineEdit *edit = row.edits[size_t(k)];
    const int last = int(row.edits.size()) - 1;
    const int next = std::min(k + 1, last);
    if (emptyOrZero(edit->text())) {
        edit->clear();
        int enabled = 0;
        for (QLineEdit *e : row.edits)
            enabled += e->isEnabled();
        if (k + 1 < enabled) {
            row.edits[size_t(next)]->setFocus();
        } else {
            btnSearch->setFocus();
            ArangeRow(row);
        }
        return;
    }
    if (ExistsInRow(row, k, edit->text())) {
        showMessage(QStringLiteral("Код \"%1\" вече е въведен!").arg(edit->text()));
        edit->clear();
        edit->setFocus();
        ArangeRow(row);
        return;
    }
    const QString normal = rowNormalize(row, edit->text(), fromHelp);
    if (normal.isEmpty()) {
        // A purpose chosen in the help panel keeps its text; a cutting edit is emptied.
        if (!(fromHelp && row.purposes))
            edit->clear();
        edit->setFocus();
        return;
    }
    edit->setText(normal);
    if (k == last) {
        btnSearch->setFocus();
        ArangeRow(row);
    } else {
        row.edits[size_t(next)]->setEnabled(true);
        row.edits[size_t(next)]->setFocus();
    }
}

void TfrmFilter::rowExit(const EntryRow &row, int k)
{
    QLineEdit *edit = row.edits[size_t(k)];
    if (emptyOrZero(edit->text()))
        edit->clear();
    else
        edit->setText(rowNormalize(row, edit->text(), false));
    ArangeRow(row);
}

// ---- the names help panel ----

void TfrmFilter::ShowNamesHelpPanel(const EntryRow &row)
{
    LoadNamesHelpPanel(row.group, FilterHelpText);
    QLineEdit *first = row.edits.front();
    const QPoint at = first->mapTo(this, QPoint(0, first->height()));
    PanelNamesHelp->setGeometry(at.x(), at.y(), 473, 100);
    PanelNamesHelp->show();
    PanelNamesHelp->raise();
    DBGridEhNames->setFocus();
}

void TfrmFilter::LoadNamesHelpPanel(const QString &group, const QString &text)
{
    RxMemTableNames->removeRows(0, RxMemTableNames->rowCount());
    int current = 0;
    for (const TNameRec &rec : NameRecs) {
        if (rec.TIP != group || (group == u"vs" ? rec.CODE <= 99 : rec.CODE == 0))
            continue;
        QList<QStandardItem *> items;
        for (const QString &value : {QString::number(rec.CODE), rec.ENT1, rec.ENT2, rec.EKRAN, rec.PRINT})
            items.append(new QStandardItem(value));
        RxMemTableNames->appendRow(items);
        if (current == 0 && !text.isEmpty() && (rec.ENT1 == text || rec.ENT2 == text || rec.EKRAN == text))
            current = RxMemTableNames->rowCount() - 1;
    }
    DBGridEhNames->setCurrentIndex(RxMemTableNames->index(current, 0));
    DBGridEhNames->resizeColumnsToContents();
}

void TfrmFilter::HideNamesHelpPanel()
{
    PanelNamesHelp->hide();
    FilterHelpEdit.clear();
    FilterHelpText.clear();
}

void TfrmFilter::DBGridEhNamesDblClick()
{
    EntryRow row;
    int k = 0;
    QLineEdit *edit = findChild<QLineEdit *>(FilterHelpEdit);
    if (!edit || !isRowEdit(edit, row, k))
        return;
    const int current = DBGridEhNames->currentIndex().row();
    if (current < 0)
        return;
    edit->setText(RxMemTableNames->item(current, 1)->text());
    HideNamesHelpPanel();
    rowEnter(row, k, true);
}

// ---- key checks of the numeric and range edits ----

bool TfrmFilter::numberKeyRefused(QLineEdit *edit, const QKeyEvent *key)
{
    if (isEnter(key)) {
        if (edit == editAREA)
            editZAPAS->setFocus();
        else if (edit == editZAPAS)
            editAGE->setFocus();
        else
            combo("cbDV")->setFocus();
        return true;
    }
    if (isBackspace(key))
        return false;
    const QChar c = typedChar(key);
    if (c.isNull())
        return false; // moving keys are no typing
    const QString text = edit->text();
    const QChar separator = systemDecimalSeparator();
    const bool isArea = edit == editAREA;
    if (!c.isDigit() && !(isArea && c == separator))
        return true;
    if (isArea) {
        const qsizetype at = text.indexOf(separator);
        if (at >= 0 && (c == separator || at + 1 < text.size()))
            return true;
    }
    if (text.startsWith(u'0') && !(isArea && text.size() > 1 && text.at(1) == separator))
        return true;
    return false;
}

int TfrmFilter::rangeSideLength(const QLineEdit *edit)
{
    // Half of the room beside the dash, halves to the even number.
    return int(std::nearbyint((edit->maxLength() - 1) / 2.0));
}

bool TfrmFilter::rangeKeyRefused(QLineEdit *edit, const QComboBox *kinds, const QKeyEvent *key)
{
    if (isEnter(key)) {
        if (edit == editNELES)
            editNADVIS->setFocus();
        else if (edit == editNADVIS)
            combo("cbIZLOJ")->setFocus();
        else
            combo("cbRELEF")->setFocus();
        return true;
    }
    if (isBackspace(key))
        return false;
    const QChar c = typedChar(key);
    if (c.isNull())
        return false;
    const QString text = edit->text();
    const int caret = edit->cursorPosition();
    if (kinds->currentIndex() != TFilterCriteria::Range)
        return !c.isDigit() || (c == u'0' && caret == 0);
    if (!c.isDigit() && c != u'-')
        return true;
    if (text.startsWith(u'0') && !(text.size() > 1 && text.at(1) == u'-'))
        return c != u'-';
    // The number before the dash and the one after it each take the width, whichever
    // is typed first; the key is judged by the text as it would read with it.
    const QString typed = textWithKey(edit, c);
    if (typed.count(u'-') > 1)
        return true;
    const qsizetype dash = typed.indexOf(u'-');
    const int side = rangeSideLength(edit);
    const qsizetype before = dash < 0 ? typed.size() : dash;
    const qsizetype after = dash < 0 ? 0 : typed.size() - dash - 1;
    return before > side || after > side;
}

bool TfrmFilter::rangeExitRefused(QLineEdit *edit, const QComboBox *kinds)
{
    const QString text = edit->text();
    if (kinds->currentIndex() != TFilterCriteria::Range || text.isEmpty())
        return false;
    const qsizetype dash = text.indexOf(u'-');
    if (dash > 0 && dash < text.size() - 1 && text.size() > 2)
        return false;
    edit->setFocus();
    showMessage(QStringLiteral("Некоректно въведена стойност за критерий ОТ-ДО!"));
    return true;
}

// ---- the events of the typed criteria ----

bool TfrmFilter::eventFilter(QObject *watched, QEvent *event)
{
    // The criteria's texts and fonts settle when the window is polished and shown.
    if (watched == criteriaPanel_ && event->type() == QEvent::LayoutRequest)
        fitResultsToWidth();
    EntryRow row;
    int k = 0;
    if (isRowEdit(watched, row, k)) {
        if (event->type() == QEvent::FocusIn) {
            HideNamesHelpPanel();
        } else if (event->type() == QEvent::FocusOut) {
            rowExit(row, k);
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            FilterHelpEdit = watched->objectName();
            FilterHelpText = row.edits[size_t(k)]->text();
            ShowNamesHelpPanel(row);
            return true;
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (isEnter(key)) {
                rowEnter(row, k, false);
                return true;
            }
            if (key->key() == Qt::Key_F1) {
                FilterHelpEdit = watched->objectName();
                FilterHelpText = row.edits[size_t(k)]->text();
                ShowNamesHelpPanel(row);
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                HideNamesHelpPanel();
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }
    if (watched == DBGridEhNames) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            HideNamesHelpPanel();
            return true;
        }
        if (event->type() == QEvent::FocusOut)
            HideNamesHelpPanel();
        return QDialog::eventFilter(watched, event);
    }
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        bool refused = false;
        if (edit == editAREA || edit == editZAPAS || edit == editAGE || edit == editSECH_PRC)
            refused = numberKeyRefused(edit, key);
        else if (edit == editNELES)
            refused = rangeKeyRefused(edit, cbNELES, key);
        else if (edit == editNADVIS)
            refused = rangeKeyRefused(edit, cbNADVIS, key);
        else if (edit == editNAKLON)
            refused = rangeKeyRefused(edit, cbNAKLON, key);
        if (refused) {
            if (!isEnter(key))
                QApplication::beep();
            return true;
        }
    }
    const bool rangeEdit = edit && (edit == editNELES || edit == editNADVIS || edit == editNAKLON);
    if (rangeEdit && event->type() == QEvent::FocusIn) {
        // However the focus came (also back from a drop-down that a kind list's choice
        // sent it from), the edit is entered.
        rangeEntered_ = edit;
    } else if (rangeEdit && event->type() == QEvent::FocusOut) {
        // Only a move to another control of the form leaves the edit, a drop-down list
        // among them: not a message box or a list's drop-down taking the focus for a
        // while.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool move = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (move && rangeEntered_ == edit) {
            // An edit that loses the focus before it got it (the form took it back for
            // another edit's check) was never left: two refusing edits cannot fight.
            rangeEntered_ = nullptr;
            rangeExitRefused(edit, edit == editNELES ? cbNELES : edit == editNADVIS ? cbNADVIS : cbNAKLON);
        }
    }
    // A list shows its value in bold; while it is dropped down, in regular. Only a list's
    // own drop-down is asked for its window: asking any other list would make its drop-down.
    if (event->type() == QEvent::Show) {
        auto *box = qobject_cast<QComboBox *>(watched->parent());
        if (box && dropDownLists_.contains(box) && box->view()->window() == watched)
            setBold(box, false);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmFilter::setBold(QComboBox *box, bool bold)
{
    // A list changes its font, and lays its popup out again, only when the weight
    // changes: every fill of the lists passes its index through -1 and 0.
    if (box->font().bold() == bold)
        return;
    QFont font = box->font();
    font.setBold(bold);
    box->setFont(font);
}

void TfrmFilter::connectEntries()
{
    for (QLineEdit *edit : editPREDN)
        edit->installEventFilter(this);
    for (QLineEdit *edit : editSECH)
        edit->installEventFilter(this);
    for (QLineEdit *edit : {editAREA, editZAPAS, editAGE, editSECH_PRC, editNELES, editNADVIS, editNAKLON}) {
        edit->installEventFilter(this);
        // A paste is typed through the key checks above.
        pasteAsTyping(edit);
    }
    DBGridEhNames->installEventFilter(this);
    connect(DBGridEhNames, &QTableView::doubleClicked, this, [this] { DBGridEhNamesDblClick(); });

    // The storey list and the red caption follow their boxes however they change: a
    // click, "Изчисти", a new showing or a restored criterion.
    connect(chbDV1, &QCheckBox::toggled, this, [this] { chbDV1Click(); });
    connect(chbPrednInverse, &QCheckBox::toggled, this, [this] { showPrednInverse(); });
    connect(chbPrednInverse, &QCheckBox::clicked, this, [this] { chbPrednInverseClick(); });
    connect(chbMarkirani, &QCheckBox::toggled, this, [this] { chbMarkiraniClick(); });
}

void TfrmFilter::connectListHighlight(CriterionList *box, bool onDropDown)
{
    connect(box, &QComboBox::currentIndexChanged, this, [this, box](int index) { setBold(box, index > 0); });
    if (onDropDown) {
        dropDownLists_.append(box);
        box->beforeFirstDropDown([this](QAbstractItemView *view) { view->window()->installEventFilter(this); });
    }
}

void TfrmFilter::chbDV1Click()
{
    if (chbDV1->isChecked()) {
        cbET->setCurrentIndex(0);
        cbET->setEnabled(false);
        setBold(cbET, false);
    } else {
        cbET->setEnabled(true);
    }
}

void TfrmFilter::chbPrednInverseClick()
{
    showPrednInverse();
    editPREDN[0]->setFocus();
}

void TfrmFilter::showPrednInverse()
{
    QPalette palette = chbPrednInverse->palette();
    palette.setColor(QPalette::WindowText, chbPrednInverse->isChecked() ? Qt::red : QApplication::palette().color(QPalette::WindowText));
    chbPrednInverse->setPalette(palette);
}

void TfrmFilter::chbMarkiraniClick()
{
    const QString cumulative = QStringLiteral("маркирай с натрупване");
    if (chbMarkirani->isChecked()) {
        if (cbMark->currentIndex() == 2)
            cbMark->setCurrentIndex(1);
        if (cbMark->count() > 2)
            cbMark->removeItem(2);
    } else if (cbMark->findText(cumulative) < 0) {
        cbMark->addItem(cumulative);
    }
}

QWidget *TfrmFilter::buildNamesHelp()
{
    // The colours of the nomenclature help of the old form (Windows BGR values).
    const QColor panelColor(0xFF, 0xE4, 0xB5);
    const QColor fixedColor(0xDE, 0xB8, 0x87);
    PanelNamesHelp = new QFrame(this);
    PanelNamesHelp->setObjectName(QStringLiteral("PanelNamesHelp"));
    PanelNamesHelp->setFrameShape(QFrame::Box);
    PanelNamesHelp->setAutoFillBackground(true);
    QPalette palette = PanelNamesHelp->palette();
    palette.setColor(QPalette::Window, panelColor);
    palette.setColor(QPalette::Base, panelColor);
    palette.setColor(QPalette::Button, fixedColor);
    PanelNamesHelp->setPalette(palette);

    RxMemTableNames = new QStandardItemModel(0, 5, this);
    RxMemTableNames->setObjectName(QStringLiteral("RxMemTableNames"));
    RxMemTableNames->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("вход1"), QStringLiteral("вход2"),
                                                QStringLiteral("екран"), QStringLiteral("печат")});
    DBGridEhNames = new QTableView(PanelNamesHelp);
    DBGridEhNames->setObjectName(QStringLiteral("DBGridEhNames"));
    DBGridEhNames->setModel(RxMemTableNames);
    DBGridEhNames->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEhNames->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEhNames->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEhNames->verticalHeader()->hide();
    DBGridEhNames->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    auto *layout = new QVBoxLayout(PanelNamesHelp);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(DBGridEhNames);
    PanelNamesHelp->hide();
    return PanelNamesHelp;
}
