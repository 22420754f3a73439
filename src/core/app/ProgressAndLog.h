#pragma once

#include <QString>
#include <QStringList>

// The progress window as long operations see it. TfrmProgress implements it; without
// it installed, progress goes nowhere.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void reset() {}
    virtual void start(const QString &message, const QString &progressText, int maximum)
    {
        (void)message, (void)progressText, (void)maximum;
    }
    virtual void showWindow() {}
    virtual void setProgress(int position) { (void)position; }
    virtual void setProgressText(const QString &text) { (void)text; }
    // Lets pending window messages through between steps.
    virtual void processEvents() {}
    virtual void closeWindow() {}
    // Offers the user a way to stop the run until the next reset; the run asks
    // stopRequested() after letting events through and, when it answers true, ends
    // leaving what it would have replaced as it was.
    virtual void offerStop() {}
    virtual bool stopRequested() const { return false; }
};

// The message window as operations see it: lines in, shown when the operation ends.
// TfrmLog implements it; the default keeps the lines in memory under the same cap.
class MessageLog {
public:
    virtual ~MessageLog() = default;
    virtual void clear() = 0;
    virtual void addLine(const QString &text) = 0;
    virtual void setLines(const QStringList &lines) = 0;
    virtual bool hasLines() const = 0;
    virtual QStringList lines() const = 0;
    virtual void showWindow() {}
};

class MemoryMessageLog : public MessageLog {
public:
    void clear() override
    {
        lines_.clear();
        leftOut_ = 0;
    }
    void addLine(const QString &text) override;
    void setLines(const QStringList &lines) override;
    bool hasLines() const override { return !lines_.isEmpty(); }
    QStringList lines() const override { return lines_; }
    void showWindow() override { ++shownCount; }
    int shownCount = 0;

private:
    QStringList lines_;
    int leftOut_ = 0;
};

// The message window accepts a line while it holds this many lines or fewer.
inline constexpr int kMessageLogLineCap = 15000;
// Past the cap the list keeps its first lines and its last ones, where a run says how it
// ended: the lines left out are taken from between them.
inline constexpr int kMessageLogKeptLast = 2000;
inline constexpr int kMessageLogKeptFirst = kMessageLogLineCap - kMessageLogKeptLast;
// The line that stands where the cap left lines out, so that neither the window nor a
// saved list passes for the whole of it.
QString messageLogCutLine(int leftOut);
// Appends lines to a list under the cap. Once over it, the list holds its first
// kMessageLogKeptFirst lines, the cut line with leftOut, and the latest
// kMessageLogKeptLast lines; leftOut counts the lines taken out from the middle.
void appendCappedLines(QStringList &lines, int &leftOut, const QStringList &added);

ProgressSink &progressSink();
void setProgressSink(ProgressSink *sink);     // not owned; nullptr restores the silent default
MessageLog &messageLog();
void setMessageLog(MessageLog *log);          // not owned; nullptr restores the memory default
MemoryMessageLog &memoryMessageLog();         // the default, for tests
// Lines written before the message window was installed (the taxation tables are read
// while the main window is created) move into it, and it is shown for them.
void showEarlyMessages();
