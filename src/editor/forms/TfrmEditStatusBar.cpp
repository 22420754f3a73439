// The status bar of the description form: position, compartment area, the last message
// coloured by its kind, the stock mode (not in yrdViewer's older build) and the modified
// mark.

#include "editor/forms/TfrmEdit.h"

#include "core/forms/ControlTag.h"
#include "editor/forms/EditStatusBar.h"

#include <QPainter>

namespace {

constexpr int kMessagePanel = 2;

QColor messageColor(int kind, bool withNewKind)
{
    switch (kind) {
    case 0: return QColor(0, 128, 0);   // stored
    case 1: return QColor(255, 0, 0);   // error
    case 2: return QColor(0, 0, 255);   // updated
    case 3: return withNewKind ? QColor(255, 128, 0) : QColor(); // new subcompartment
    default: return QColor();
    }
}

} // namespace

int TfrmEdit::modifiedMarkPanel() const
{
    return build_ == Build::yrdViewer ? 3 : 4;
}

void TfrmEdit::buildStatusBar()
{
    // The older viewer build has no stock-mode panel: its modified mark is the fourth.
    const QList<int> widths = build_ == Build::yrdViewer ? QList<int>{150, 150, 720, 50}
                                                         : QList<int>{155, 172, 495, 200, 50};
    StatusBar1 = new EditStatusBar(widths, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // The panels are wider together than the form: the message gives way, so the
    // modified mark keeps its full width.
    StatusBar1->setYieldingPanel(kMessagePanel);
    StatusBar1->setOwnerDrawn(kMessagePanel, true);
    StatusBar1->setOwnerDrawn(modifiedMarkPanel(), true);
    StatusBar1->setDrawPanel([this](QPainter &painter, int panel, const QRect &rect) {
        StatusBar1DrawPanel(painter, panel, rect);
    });
    setStatusBar(StatusBar1);
}

void TfrmEdit::StatusBar1DrawPanel(QPainter &painter, int panel, const QRect &rect)
{
    QFont font = StatusBar1->font();
    QColor background = StatusBar1->palette().color(QPalette::Window);
    QColor text = StatusBar1->palette().color(QPalette::WindowText);
    if (panel == kMessagePanel) {
        const QColor kind = messageColor(controlTag(StatusBar1), build_ == Build::QTAView);
        if (kind.isValid()) {
            font.setBold(true);
            text = kind;
        }
    } else if (panel == modifiedMarkPanel()) {
        markPaintedModified_ = DataModified && RecordShown;
        if (markPaintedModified_)
            background = QColor(255, 0, 0);
        text = Qt::white;
        font.setBold(true);
    }
    const Qt::Alignment across =
        build_ == Build::yrdViewer && panel == modifiedMarkPanel() ? Qt::AlignHCenter : Qt::AlignLeft;
    painter.fillRect(rect, background);
    painter.setFont(font);
    painter.setPen(text);
    painter.drawText(rect.adjusted(2, -1, 0, 0), across | Qt::AlignVCenter, StatusBar1->panelText(panel));
}

void TfrmEdit::ShowStatusMessage(const QString &text, int kind)
{
    setControlTag(StatusBar1, kind);
    StatusBar1->setPanelText(kMessagePanel, text);
    // The same text of another kind changes its colour.
    StatusBar1->update(StatusBar1->panelRect(kMessagePanel));
}

void TfrmEdit::ClearStatusMessage()
{
    StatusBar1->setPanelText(kMessagePanel, QString());
}

QString TfrmEdit::statusPanelText(int panel) const
{
    return StatusBar1->panelText(panel);
}

void TfrmEdit::setStatusPanelText(int panel, const QString &text)
{
    StatusBar1->setPanelText(panel, text);
}

void TfrmEdit::refreshModifiedMark()
{
    // Every record shown asks; a repaint pending, or none, shows the state as it is then.
    if (markPaintedModified_ != (DataModified && RecordShown))
        StatusBar1->update(StatusBar1->panelRect(modifiedMarkPanel()));
}
