#pragma once

#include "core/app/UserMessages.h"

#include <functional>
#include <utility>

// Records the boxes and answers the questions as the recorder does; while the question
// that starts with `question` is on the screen, act runs once: what the disk or another
// program does while the user reads it, after the command has read what it asks about.
// Installed for as long as it lives.
struct AtTheQuestion : RecordingMessages {
    AtTheQuestion(QString question, Answer answer, std::function<void()> act)
        : question_(std::move(question)), act_(std::move(act))
    {
        this->answer = answer;
        setUserMessages(this);
    }
    ~AtTheQuestion() override { setUserMessages(nullptr); }
    AtTheQuestion(const AtTheQuestion &) = delete;
    AtTheQuestion &operator=(const AtTheQuestion &) = delete;

    Answer show(const QString &text, const QString &caption, Icon icon, Buttons buttons) override
    {
        if (act_ && text.startsWith(question_))
            std::exchange(act_, {})();
        return RecordingMessages::show(text, caption, icon, buttons);
    }

    bool acted() const { return !act_; }

private:
    QString question_;
    std::function<void()> act_;
};
