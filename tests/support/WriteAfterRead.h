#pragma once

#include "core/app/ProgressAndLog.h"

#include <QString>

#include <functional>
#include <utility>

// A progress sink that runs `write` once, the first time window messages are let
// through after a loop over the project showed it was at compartment `otdel` (the
// progress text "отдел <otdel>"): another program's write to that compartment's file
// after the loop read it and before the loop's own write. Set with setProgressSink().
struct WriteAfterRead : ProgressSink {
    WriteAfterRead(int otdel, std::function<void()> write) : otdel(otdel), write(std::move(write)) {}
    void setProgressText(const QString &text) override { reading = text == QStringLiteral("отдел %1").arg(otdel); }
    void processEvents() override
    {
        if (reading && write)
            std::exchange(write, {})();
    }

    int otdel;
    std::function<void()> write;
    bool reading = false;
};
