/*
 * Builds the About box in code: a fixed-size, borderless, always-on-top dialog with a painted
 * gradient behind a title, a description and a version label. A press on any of its labels closes
 * it. frmAbout names the box constructed last until that box is destroyed.
 */
#include "core/forms/TfrmAbout.h"

#include "core/app/AppState.h"
#include "platform/ScreenPlacement.h"

#include <QEvent>
#include <QShowEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

TfrmAbout *frmAbout = nullptr;

namespace {

// The dialog's size is fixed at these, so the picture painted at them fills it exactly.
constexpr int kWidth = 420;
constexpr int kHeight = 260;

// The background picture: a forest-green wash painted once.
QPixmap backgroundPicture()
{
    QPixmap picture(kWidth, kHeight);
    QPainter painter(&picture);
    QLinearGradient wash(0, 0, 0, kHeight);
    wash.setColorAt(0.0, QColor(34, 85, 51));
    wash.setColorAt(1.0, QColor(12, 40, 24));
    painter.fillRect(picture.rect(), wash);
    return picture;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    frmAbout = this;
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(kWidth, kHeight);

    // Placed by geometry outside the layout and created before the text labels, so it lies beneath
    // them.
    ImageBackground = new QLabel(this);
    ImageBackground->setObjectName(QStringLiteral("ImageBackground"));
    ImageBackground->setGeometry(0, 0, kWidth, kHeight);
    ImageBackground->setPixmap(backgroundPicture());

    auto *title = new QLabel(QStringLiteral("QTA View"), this);
    title->setObjectName(QStringLiteral("LabelTitle"));
    auto *description = new QLabel(
        QStringLiteral("Програма за преглед на лесоустройствени проекти: таксационните описания на "
                       "подотделите, търсене и маркиране по много признаци, печат на описания, "
                       "предотделни листове и кратки описания, имоти, стари подотдели, допълнителна "
                       "информация и землища."),
        this);
    description->setObjectName(QStringLiteral("LabelDescription"));
    description->setWordWrap(true);
    LabelVersion = new QLabel(this);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));

    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 8);
    titleFont.setBold(true);
    title->setFont(titleFont);
    for (QLabel *label : {title, description, LabelVersion})
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(title);
    layout->addWidget(description, 1);
    layout->addWidget(LabelVersion);

    // The background label is filtered too, so a press on the bare picture closes the box as well.
    for (QLabel *label : {ImageBackground, title, description, LabelVersion})
        label->installEventFilter(this);
    // Runs last, once LabelVersion exists.
    FormCreate();
}

TfrmAbout::~TfrmAbout()
{
    // A later box may have taken the global over; in that case the global is left to it.
    if (frmAbout == this)
        frmAbout = nullptr;
}

void TfrmAbout::FormCreate()
{
    LabelVersion->setText(appState().VersionText);
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred when the program shows it; a show that comes from the window system keeps its place.
    if (!event->spontaneous())
        centreOnScreen(this);
}

bool TfrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        ImageBackgroundClick();
        // The press is eaten; the release and every other event pass through.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAbout::ImageBackgroundClick()
{
    close();
}
