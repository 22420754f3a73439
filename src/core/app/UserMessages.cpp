/*
 * Sends every message box and question to one sink: the installed one, or otherwise a recorder
 * that lives as long as the program. The show helpers fix the icon and buttons, and the ask
 * helpers turn the answer into true or false.
 */
#include "core/app/UserMessages.h"

#include <QCoreApplication>

namespace {

// Not owned; while null, userMessages() falls back to the recorder.
UserMessages *installedSink = nullptr;

} // namespace

UserMessages::Answer RecordingMessages::show(const QString &text, const QString &caption, Icon icon, Buttons buttons)
{
    entries.append({text, caption, icon, buttons});
    // The recorder's single answer is mapped onto the box's buttons: with answer Ok a YesNo box
    // answers Yes, with Cancel it answers No; YesNoCancel passes Cancel, Yes and No through and
    // turns Ok into Yes.
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return answer == Answer::Cancel || answer == Answer::No ? Answer::Cancel : Answer::Ok;
    case Buttons::YesNo:
        return answer == Answer::No || answer == Answer::Cancel ? Answer::No : Answer::Yes;
    case Buttons::YesNoCancel:
        return answer == Answer::Ok ? Answer::Yes : answer;
    }
    return answer;
}

QStringList RecordingMessages::texts() const
{
    QStringList list;
    for (const Entry &e : entries)
        list.append(e.text);
    return list;
}

RecordingMessages &recordedMessages()
{
    // Built on first use, so the program and tests share one instance.
    static RecordingMessages recorder;
    return recorder;
}

UserMessages &userMessages()
{
    // Checked on every call, so a sink installed or removed later takes effect at once.
    return installedSink ? *installedSink : recordedMessages();
}

void setUserMessages(UserMessages *sink)
{
    installedSink = sink;
}

void showMessage(const QString &text)
{
    userMessages().show(text, QCoreApplication::applicationName(), UserMessages::Icon::None,
                        UserMessages::Buttons::Ok);
}

void showError(const QString &text, const QString &caption)
{
    userMessages().show(text, caption, UserMessages::Icon::Error, UserMessages::Buttons::Ok);
}

void showWarning(const QString &text, const QString &caption)
{
    userMessages().show(text, caption, UserMessages::Icon::Warning, UserMessages::Buttons::Ok);
}

void showInformation(const QString &text, const QString &caption)
{
    userMessages().show(text, caption, UserMessages::Icon::Information, UserMessages::Buttons::Ok);
}

bool askYesNo(const QString &text, const QString &caption, UserMessages::Icon icon)
{
    return userMessages().show(text, caption, icon, UserMessages::Buttons::YesNo) == UserMessages::Answer::Yes;
}

bool askOkCancel(const QString &text, const QString &caption, UserMessages::Icon icon)
{
    return userMessages().show(text, caption, icon, UserMessages::Buttons::OkCancel) == UserMessages::Answer::Ok;
}
