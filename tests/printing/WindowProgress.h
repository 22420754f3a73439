#pragma once

#include "core/app/ProgressAndLog.h"

// The progress window as a run sees it: whether it is on screen, and the gauge.
class WindowProgress : public ProgressSink {
public:
    void start(const QString &, const QString &, int max) override { maximum = max; }
    void showWindow() override
    {
        shown = true;
        ++shows;
    }
    void setProgress(int at) override { position = at; }
    void closeWindow() override { shown = false; }
    bool shown = false;
    int shows = 0;
    int maximum = 0;
    int position = 0;
};
