/*
 * Implements the message window as a MessageLog: a plain-text memo holding one line per text
 * block, with menu commands to save, copy, switch font and toggle wrapping. AddLine and SetLines
 * hold the lines under the shared cap by keeping the first and the last ones, with one line
 * between them that counts the rest. leftOut_ carries that count across calls until Clear.
 * emptyLineAdded_ tells an empty memo from one holding a single empty line, and lineCount,
 * HasLines and lines rest on it.
 */
#include "core/forms/TfrmLog.h"

#include "core/app/UserMessages.h"
#include "core/forms/SaveAsDialog.h"
#include "platform/ScreenPlacement.h"
#include "platform/CodePage.h"
#include "platform/FileReplace.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

TfrmLog *frmLog = nullptr;

namespace {

QStringList splitLines(const QString &text)
{
    // CRLF is tried first so it counts as one break: "a\r\nb" gives two lines, and "a\n" gives "a"
    // and an empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

QFont memoFont(const QString &family, QFont::StyleHint hint)
{
    // The style hint picks a sans or fixed family when the named one is not found.
    QFont font(family);
    font.setStyleHint(hint);
    return font;
}

} // namespace

QString logSaveFileName(const QString &chosen)
{
    const QString name = completedSaveName(chosen, {QStringLiteral("txt")}, 0, SaveExtension::AppendUnlessExact).path;
    // Only the whole completed path is compared, so "C:/logs/.txt" keeps its name.
    return name == QLatin1String(".txt") ? QStringLiteral("report_log.txt") : name;
}

TfrmLog::TfrmLog(QWidget *mainWindow) : QMainWindow(mainWindow, Qt::Window)
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Съобщение"));
    // Showing it leaves the active window as it was.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(640, 420);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // No undo history is kept for the lines the program adds.
    Memo1->setUndoRedoEnabled(false);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #D4D0C8; }"));
    setCentralWidget(Memo1);

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    buildMenu();
    // Needs the menu built first, since it checks Menu_StandardFont.
    StandardFontClick();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Started in showEvent and stopped in hideEvent, so it ticks only while the window is shown.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmLog::Timer1Timer);
}

void TfrmLog::buildMenu()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    Menu_SaveAs = file->addAction(QStringLiteral("Запиши като..."));
    file->addSeparator();
    Menu_Exit = file->addAction(QStringLiteral("Изход"));

    Menu_Copy = menuBar()->addAction(QStringLiteral("Копирай"));

    QMenu *settings = menuBar()->addMenu(QStringLiteral("Настройки"));
    Menu_StandardFont = settings->addAction(QStringLiteral("Стандартен шрифт"));
    Menu_FixedFont = settings->addAction(QStringLiteral("Фиксиран шрифт"));
    settings->addSeparator();
    Menu_WordWrap = settings->addAction(QStringLiteral("Пренасяй текста"));

    // Exclusive: checking one font unchecks the other.
    auto *fonts = new QActionGroup(this);
    for (QAction *font : {Menu_StandardFont, Menu_FixedFont}) {
        font->setCheckable(true);
        fonts->addAction(font);
    }
    Menu_StandardFont->setChecked(true);
    Menu_WordWrap->setCheckable(true);
    Menu_WordWrap->setChecked(true);

    const struct {
        QAction *action;
        const char *name;
    } names[] = {
        {Menu_SaveAs, "Menu_SaveAs"}, {Menu_Exit, "Menu_Exit"}, {Menu_Copy, "Menu_Copy"},
        {Menu_StandardFont, "Menu_StandardFont"}, {Menu_FixedFont, "Menu_FixedFont"},
        {Menu_WordWrap, "Menu_WordWrap"},
    };
    for (const auto &n : names)
        n.action->setObjectName(QLatin1String(n.name));

    connect(Menu_SaveAs, &QAction::triggered, this, &TfrmLog::SaveAsClick);
    connect(Menu_Exit, &QAction::triggered, this, &QWidget::close);
    connect(Menu_Copy, &QAction::triggered, this, &TfrmLog::CopyClick);
    connect(Menu_StandardFont, &QAction::triggered, this, &TfrmLog::StandardFontClick);
    connect(Menu_FixedFont, &QAction::triggered, this, &TfrmLog::FixedFontClick);
    connect(Menu_WordWrap, &QAction::triggered, this, &TfrmLog::WordWrapClick);
}

void TfrmLog::Clear()
{
    Memo1->clear();
    emptyLineAdded_ = false;
    leftOut_ = 0;
}

int TfrmLog::lineCount() const
{
    // A document always has one block, so blockCount alone would give 1 when empty. The flag tells
    // an empty memo (0) from one holding one empty line (1).
    if (Memo1->document()->isEmpty() && !emptyLineAdded_)
        return 0;
    return Memo1->document()->blockCount();
}

void TfrmLog::AddLine(const QString &text)
{
    const QStringList added = splitLines(text);
    QTextDocument *document = Memo1->document();
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    // The first line goes into the lone empty block; each later one starts a new block.
    if (lineCount() > 0)
        end.insertBlock();
    // insertText turns each \n into a block break, so a text of three lines adds three blocks.
    end.insertText(added.join(QLatin1Char('\n')));
    // Set even for empty text, so adding "" to an empty memo counts as one line.
    emptyLineAdded_ = true;
    // Under the cap with nothing yet left out, there is nothing to trim.
    if (leftOut_ == 0 && lineCount() <= kMessageLogLineCap + 1)
        return;
    // Past the cap, as appendCappedLines does on a list: the lines after the first ones
    // give way, one line there counts them, and the latest lines stay.
    if (leftOut_ == 0) {
        // The first time past the cap, splitting the block after the kept first lines leaves an
        // empty block there to become the counting line.
        QTextCursor cut(document->findBlockByNumber(kMessageLogKeptFirst));
        cut.insertBlock();
    }
    // Say 10 first and 20 last lines are kept: 35 lines give 35 − (10 + 1 + 20) = 4 to drop,
    // leaving 31.
    const int drop = lineCount() - (kMessageLogKeptFirst + 1 + kMessageLogKeptLast);
    if (drop > 0) {
        // Selected from the line after the counting line to the start of the first line that
        // stays, so their breaks go with them.
        QTextCursor taken(document->findBlockByNumber(kMessageLogKeptFirst + 1));
        taken.setPosition(document->findBlockByNumber(kMessageLogKeptFirst + 1 + drop).position(),
                          QTextCursor::KeepAnchor);
        taken.removeSelectedText();
        // Summed across calls since the last Clear.
        leftOut_ += drop;
    }
    // The counting line is rewritten whole with the running total.
    QTextCursor cut(document->findBlockByNumber(kMessageLogKeptFirst));
    cut.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cut.insertText(messageLogCutLine(leftOut_));
}

void TfrmLog::SetLines(const QStringList &lines)
{
    Clear();
    if (lines.isEmpty())
        return;
    QStringList all;
    for (const QString &line : lines)
        all.append(splitLines(line));
    QStringList kept;
    // The same cap is applied to the whole list at once, with leftOut_ starting from the zero
    // Clear left.
    appendCappedLines(kept, leftOut_, all);
    Memo1->setPlainText(kept.join(QLatin1Char('\n')));
    emptyLineAdded_ = true;
}

bool TfrmLog::HasLines() const
{
    return lineCount() > 0;
}

QStringList TfrmLog::lines() const
{
    // Without this, an empty memo would give one empty line from its lone block.
    if (lineCount() == 0)
        return {};
    QStringList result;
    for (QTextBlock block = Memo1->document()->begin(); block.isValid(); block = block.next())
        result.append(block.text());
    return result;
}

void TfrmLog::showWindow()
{
    if (!isVisible()) {
        // Centred on the main window, kept on the screen: a main window near an edge would
        // put the title bar out of reach. Once more when shown, with the window's frame.
        const bool placed = parentWidget() != nullptr;
        if (placed)
            centreOnOwner(this);
        show();
        if (placed)
            centreOnOwner(this);
    }
    // Raised even when already open, so a new report brings it to the front.
    raise();
}

bool TfrmLog::saveLinesToFile(const QString &path)
{
    QString text;
    for (const QString &line : lines())
        text += line + QStringLiteral("\r\n");
    QString reason;
    if (!replaceFileContents(path, codepage::encodeWin1251(text), &reason)) {
        showError(fileWriteFailureText(path, reason), windowTitle());
        return false;
    }
    return true;
}

void TfrmLog::SaveAsClick()
{
    SaveAsDialog dialog(this, windowTitle(), {{QStringLiteral("Text File (*.txt)"), QStringLiteral("txt")}});
    dialog.dialog()->setObjectName(QStringLiteral("SaveDialog1"));
    const SaveFileTarget target = dialog.exec();
    if (!target.path.isEmpty())
        saveLinesToFile(target.path);
}

void TfrmLog::CopyClick()
{
    QApplication::clipboard()->setText(Memo1->toPlainText());
}

void TfrmLog::StandardFontClick()
{
    Memo1->setFont(memoFont(QStringLiteral("MS Sans Serif"), QFont::SansSerif));
    Menu_StandardFont->setChecked(true);
}

void TfrmLog::FixedFontClick()
{
    Memo1->setFont(memoFont(QStringLiteral("Courier"), QFont::TypeWriter));
    Menu_FixedFont->setChecked(true);
}

void TfrmLog::WordWrapClick()
{
    const bool wrap = Menu_WordWrap->isChecked();
    // Wrapped lines never pass the edge; unwrapped ones can, so the bar then shows as needed.
    Memo1->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void TfrmLog::showEvent(QShowEvent *event)
{
    // Raised once a second while shown, each time without taking the focus.
    Timer1->start();
    QMainWindow::showEvent(event);
}

void TfrmLog::hideEvent(QHideEvent *event)
{
    Timer1->stop();
    QMainWindow::hideEvent(event);
}

// Brings the window to the front without activating it, so typing goes on where it was.
void TfrmLog::Timer1Timer()
{
    raise();
}
