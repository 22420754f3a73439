#include "core/forms/TfrmProgress.h"

#include "platform/ScreenPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TfrmProgress *frmProgress = nullptr;

TfrmProgress::TfrmProgress(QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setFixedSize(420, 86);
    setAttribute(Qt::WA_ShowWithoutActivating);

    LabelMessage = new QLabel(this);
    LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
    LabelMessage->setAlignment(Qt::AlignCenter);

    myGauge = new QProgressBar(this);
    myGauge->setObjectName(QStringLiteral("myGauge"));
    myGauge->setTextVisible(false);
    myGauge->setRange(0, 0);
    myGauge->setFixedHeight(24);
    myGauge->setStyleSheet(QStringLiteral(
        "QProgressBar { background: #F0F0F0; border: 1px solid #A0A0A0; }"
        "QProgressBar::chunk { background: #008000; }"));

    // Over the gauge, in white on the green bar.
    LabelProgress = new QLabel(myGauge);
    LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    LabelProgress->setAlignment(Qt::AlignCenter);
    LabelProgress->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    auto *overGauge = new QHBoxLayout(myGauge);
    overGauge->setContentsMargins(0, 0, 0, 0);
    overGauge->addWidget(LabelProgress);

    btnStop = new QPushButton(QStringLiteral("Прекъсване"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setFocusPolicy(Qt::NoFocus); // the window takes no keyboard focus
    btnStop->hide();
    connect(btnStop, &QPushButton::clicked, this, [this] {
        stopRequested_ = true;
        btnStop->setEnabled(false);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->addWidget(LabelMessage);
    layout->addWidget(myGauge);
    layout->addWidget(btnStop, 0, Qt::AlignHCenter);
    setStyleSheet(QStringLiteral("TfrmProgress { border: 1px solid #808080; }"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmProgress::Timer1Timer);
}

void TfrmProgress::Reset()
{
    positionPending_ = textPending_ = false;
    stopRequested_ = false;
    btnStop->hide();
    setFixedSize(420, 86);
    myGauge->setRange(0, 0);
    myGauge->setValue(0);
    LabelMessage->clear();
    LabelProgress->clear();
}

void TfrmProgress::Start(const QString &message, const QString &progressText, int maximum)
{
    textPending_ = false;
    myGauge->setMaximum(maximum);
    LabelMessage->setText(message);
    LabelProgress->setText(progressText);
}

void TfrmProgress::showWindow()
{
    // Over the window whose run it shows (the screen's centre without one), kept on the
    // screen.
    centreOnOwner(this);
    showPending();
    show();
    raise();
    QApplication::processEvents();
    pacer_.restart();
}

void TfrmProgress::setProgress(int position)
{
    pendingPosition_ = position;
    positionPending_ = true;
}

void TfrmProgress::setProgressText(const QString &text)
{
    pendingText_ = text;
    textPending_ = true;
}

// The gauge holds a position outside its range at the nearest end, as the old gauge
// did; a bare progress bar would keep its previous position instead.
void TfrmProgress::offerStop()
{
    stopRequested_ = false;
    btnStop->setEnabled(true);
    btnStop->show();
    setFixedSize(420, 120);
}

void TfrmProgress::showPending()
{
    if (positionPending_)
        myGauge->setValue(std::clamp(pendingPosition_, myGauge->minimum(), myGauge->maximum()));
    if (textPending_)
        LabelProgress->setText(pendingText_);
    positionPending_ = textPending_ = false;
}

void TfrmProgress::processEvents()
{
    if (!pacer_.due())
        return;
    showPending();
    QApplication::processEvents();
}

void TfrmProgress::closeWindow()
{
    showPending();
    hide();
    // The next run offers its own way to stop, or none.
    btnStop->hide();
    setFixedSize(420, 86);
}

void TfrmProgress::showEvent(QShowEvent *event)
{
    myGauge->setValue(0);
    Timer1->start();
    QWidget::showEvent(event);
}

void TfrmProgress::hideEvent(QHideEvent *event)
{
    Timer1->stop();
    QWidget::hideEvent(event);
}

// Keeps the window in front of the form the operation runs over; it does not take
// the keyboard focus, so nothing the user types lands in it. A message box the
// operation shows stays in front of it.
void TfrmProgress::Timer1Timer()
{
    if (!qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
        raise();
}
