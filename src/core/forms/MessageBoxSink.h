#pragma once

#include "core/app/UserMessages.h"

// Shows the system's messages as real message boxes, parented to the active window.
class MessageBoxSink : public UserMessages {
public:
    Answer show(const QString &text, const QString &caption, Icon icon, Buttons buttons) override;
};
