#pragma once

#include "core/app/ProgressAndLog.h"

#include <QMainWindow>

class QAction;
class QPlainTextEdit;
class QTimer;

// The shared message window: the lines an operation reports, which the user can
// save as text or copy. It is shown modeless and comes to the front without taking
// the keyboard focus from the window the user is typing in.
class TfrmLog : public QMainWindow, public MessageLog {
    Q_OBJECT

public:
    explicit TfrmLog(QWidget *mainWindow = nullptr);

    void Clear();
    void AddLine(const QString &text);
    void SetLines(const QStringList &lines);
    bool HasLines() const;
    int lineCount() const;

    void clear() override { Clear(); }
    void addLine(const QString &text) override { AddLine(text); }
    void setLines(const QStringList &lines) override { SetLines(lines); }
    bool hasLines() const override { return HasLines(); }
    QStringList lines() const override;
    void showWindow() override;

    // Writes the lines as Windows-1251 text; a failure is reported and answers false.
    bool saveLinesToFile(const QString &path);

    QPlainTextEdit *Memo1 = nullptr;
    QTimer *Timer1 = nullptr;
    QAction *Menu_SaveAs = nullptr;
    QAction *Menu_Exit = nullptr;
    QAction *Menu_Copy = nullptr;
    QAction *Menu_StandardFont = nullptr;
    QAction *Menu_FixedFont = nullptr;
    QAction *Menu_WordWrap = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildMenu();
    void SaveAsClick();
    void CopyClick();
    void StandardFontClick();
    void FixedFontClick();
    void WordWrapClick();
    void Timer1Timer();

    // An empty line added to an empty memo leaves its text empty but is a line.
    bool emptyLineAdded_ = false;
    // Lines the cap kept out of the window since it was last emptied.
    int leftOut_ = 0;
};

// The name the log is saved under: ".txt" appended unless the name ends in exactly
// ".txt"; a name that is then just ".txt" becomes "report_log.txt".
QString logSaveFileName(const QString &chosen);

// The one message window of the program; set by the program main.
extern TfrmLog *frmLog;
