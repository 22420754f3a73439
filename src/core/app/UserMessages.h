#pragma once

#include <QString>
#include <QStringList>

// How routines below the forms speak to the user: every message box of the system
// goes through here. The program installs a sink that shows real message boxes
// parented to the active window; without one, messages are recorded (tests read them)
// and questions get the answer set on the recorder.
class UserMessages {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~UserMessages() = default;
    virtual Answer show(const QString &text, const QString &caption, Icon icon, Buttons buttons) = 0;
};

// Records every message and answers with a fixed answer; the default sink.
class RecordingMessages : public UserMessages {
public:
    struct Entry {
        QString text;
        QString caption;
        Icon icon;
        Buttons buttons;
    };

    Answer show(const QString &text, const QString &caption, Icon icon, Buttons buttons) override;

    QList<Entry> entries;
    // Answer to questions; Ok is taken as Yes for Yes/No boxes.
    Answer answer = Answer::Ok;

    QStringList texts() const;
    void clear() { entries.clear(); }
};

UserMessages &userMessages();
// Installs a sink (not owned); nullptr restores the recording default.
void setUserMessages(UserMessages *sink);
// The recording default, for tests.
RecordingMessages &recordedMessages();

// The platform's plain message box (application title as caption).
void showMessage(const QString &text);
// An error box with a caption.
void showError(const QString &text, const QString &caption);
void showWarning(const QString &text, const QString &caption);
void showInformation(const QString &text, const QString &caption);
// Yes/No question; true for Yes.
bool askYesNo(const QString &text, const QString &caption, UserMessages::Icon icon = UserMessages::Icon::Question);
// OK/Cancel; true for OK.
bool askOkCancel(const QString &text, const QString &caption, UserMessages::Icon icon = UserMessages::Icon::Error);
