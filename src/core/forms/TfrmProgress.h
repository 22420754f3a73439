#pragma once

#include "core/app/EventPacer.h"
#include "core/app/ProgressAndLog.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The shared progress window: the operation, the current item over a green gauge.
// Long operations run inline on the GUI thread and let events through between steps;
// while the window is shown its timer keeps it in front.
//
// A run may report every record: the position and the item it gives are shown, and
// events let through, only when the pacer's interval has passed, when the window is
// shown, and the last ones when it closes.
class TfrmProgress : public QWidget, public ProgressSink {
    Q_OBJECT

public:
    explicit TfrmProgress(QWidget *owner = nullptr);

    void Reset();
    void Start(const QString &message, const QString &progressText, int maximum);

    void reset() override { Reset(); }
    void start(const QString &message, const QString &progressText, int maximum) override
    {
        Start(message, progressText, maximum);
    }
    void showWindow() override;
    void setProgress(int position) override;
    void setProgressText(const QString &text) override;
    void processEvents() override;
    void closeWindow() override;
    void offerStop() override;
    bool stopRequested() const override { return stopRequested_; }

    QLabel *LabelMessage = nullptr;
    QProgressBar *myGauge = nullptr;
    QLabel *LabelProgress = nullptr;
    QTimer *Timer1 = nullptr;
    // "Прекъсване": shown only for runs that can be stopped.
    QPushButton *btnStop = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Timer1Timer();
    void showPending();

    EventPacer pacer_;
    int pendingPosition_ = 0;
    bool positionPending_ = false;
    QString pendingText_;
    bool textPending_ = false;
    bool stopRequested_ = false;
};

// The one progress window of the program; set by the program main.
extern TfrmProgress *frmProgress;
