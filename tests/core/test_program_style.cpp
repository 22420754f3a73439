/*
 * Tests ProgramStyle, a style built over a Fusion base style. Its scroll bars must come out pixel
 * for pixel as the base style paints them, also when the painter is clipped to an exposed region,
 * and a tall bar must paint without waiting for Qt's global thread pool. paintLineEditsOpaque must
 * mark line edits to paint opaquely while they still show the panel beneath, leaving a combo box's
 * own edit unmarked. paintBar builds a scroll bar's style option by hand and paints it into an
 * image, so the two styles can be compared on equal input.
 */
#include "core/forms/ProgramStyle.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSemaphore>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One bar to paint: orientation, size, range maximum, value, extra state bits and the active
// sub-control, the one hovered or pressed.
struct BarCase {
    Qt::Orientation orientation;
    QSize size;
    int maximum;
    int value;
    QStyle::State extraState;
    QStyle::SubControls active;
};

// Paints one bar with the given style into a fresh image; an empty clip region means no clip at
// all.
QImage paintBar(const QStyle &style, const BarCase &c, const QRegion &clip = {})
{
    QScrollBar bar(c.orientation);
    bar.resize(c.size);
    bar.setRange(0, c.maximum);
    // The page step is fixed at 20, so the slider's length depends only on the range and the bar's
    // size.
    bar.setPageStep(20);
    bar.setValue(c.value);
    // State_ReadOnly stands for disabled: the bar is disabled before initFrom, so the option lacks
    // State_Enabled, and the bit itself is stripped below.
    bar.setEnabled(!(c.extraState & QStyle::State_ReadOnly));
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = c.orientation;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = false;
    if (c.orientation == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.state |= c.extraState & ~QStyle::State_ReadOnly;
    option.activeSubControls = c.active;

    QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
    // A background no style paints, so untouched pixels can be told apart.
    image.fill(QColor(0x12, 0x34, 0x56));
    QPainter painter(&image);
    if (!clip.isEmpty())
        painter.setClipRegion(clip);
    style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &bar);
    return image;
}

std::unique_ptr<QStyle> fusion()
{
    // QStyleFactory::create returns a new style the caller owns, held here by the unique_ptr.
    return std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
}

} // namespace

TEST(ProgramStyle, ScrollBarsGetTheBaseStylesPixels)
{
    const auto base = fusion();
    // ProgramStyle gets its own Fusion instance, separate from the base used for the expected
    // pixels.
    ProgramStyle banded(QStyleFactory::create(QStringLiteral("Fusion")));
    const int band = ProgramStyle::kBandHeight;
    // Disabled is carried in State_ReadOnly here and turned into a disabled bar.
    const BarCase cases[] = {
        {Qt::Vertical, QSize(16, 40), 100, 0, {}, {}},
        {Qt::Vertical, QSize(16, band), 100, 50, {}, {}},
        {Qt::Vertical, QSize(16, band + 1), 100, 100, {}, {}},
        {Qt::Vertical, QSize(16, 95), 1000, 500, {}, {}},
        {Qt::Vertical, QSize(16, 96), 1000, 999, {}, {}},
        {Qt::Vertical, QSize(17, 2 * band), 0, 0, {}, {}},
        {Qt::Vertical, QSize(16, 531), 50'000, 12'345, {}, {}},
        {Qt::Vertical, QSize(16, 531), 50'000, 12'345, QStyle::State_MouseOver, QStyle::SC_ScrollBarSlider},
        {Qt::Vertical, QSize(16, 400), 300, 150, QStyle::State_Sunken, QStyle::SC_ScrollBarSlider},
        {Qt::Vertical, QSize(16, 400), 300, 10, QStyle::State_Sunken, QStyle::SC_ScrollBarSubLine},
        {Qt::Vertical, QSize(16, 400), 300, 150, QStyle::State_ReadOnly, {}},
        {Qt::Horizontal, QSize(600, 16), 300, 150, {}, {}},
    };
    for (const BarCase &c : cases) {
        const QImage expected = paintBar(*base, c);
        EXPECT_EQ(paintBar(banded, c), expected) << c.size.width() << "x" << c.size.height() << " at " << c.value;
    }

    // A repaint of part of a bar, as an exposure asks for: the same pixels inside, none
    // outside (the base style's own faint lines may stray outside a painter's clip).
    const BarCase tall = cases[6];
    // Two rectangles: the full width for rows 30 to 229, and the left 8 pixels for rows 300 to
    // 399.
    const QRegion exposed = QRegion(0, 30, 16, 200) + QRegion(0, 300, 8, 100);
    const QImage part = paintBar(banded, tall, exposed);
    const QImage whole = paintBar(*base, tall);
    const QRgb background = qRgb(0x12, 0x34, 0x56);
    int wrong = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x)
            wrong += part.pixel(x, y) != (exposed.contains(QPoint(x, y)) ? whole.pixel(x, y) : background);
    }
    EXPECT_EQ(wrong, 0);
}

// Qt's raster engine hands a tall fill to its global thread pool and waits for it; with
// the pool's only thread held, such a paint waits until the thread is let go.
TEST(ProgramStyle, ATallScrollBarPaintsWithoutWaitingForThePool)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // One thread only, so a single held task blocks the whole pool.
    pool->setMaxThreadCount(1);
    const BarCase tall{Qt::Vertical, QSize(16, 600), 1000, 400, QStyle::State_MouseOver, QStyle::SC_ScrollBarSlider};

    const auto timedWhileThePoolIsHeld = [&](const QStyle &style) {
        QSemaphore release;
        QSemaphore started;
        // The task holds the thread for at most 1500 ms, so a paint that waits for the pool takes
        // about that long instead of hanging.
        pool->start([&] {
            started.release();
            release.tryAcquire(1, 1500);
        });
        // Timing starts only once the task runs, so the pool thread is surely taken.
        started.acquire();
        QElapsedTimer timer;
        timer.start();
        paintBar(style, tall);
        const qint64 elapsed = timer.elapsed();
        release.release();
        // Release and wait, so the next measurement starts with an idle pool.
        pool->waitForDone();
        return elapsed;
    };

    const auto base = fusion();
    const qint64 unbanded = timedWhileThePoolIsHeld(*base);
    ProgramStyle banded(QStyleFactory::create(QStringLiteral("Fusion")));
    const qint64 inBands = timedWhileThePoolIsHeld(banded);
    // The thread count is restored before the skip or assertion, so later tests get the usual
    // pool.
    pool->setMaxThreadCount(threads);
    // Under 1000 ms means this Qt painted the bar without the pool, so there is nothing to
    // compare.
    if (unbanded < 1000)
        GTEST_SKIP() << "this Qt paints a scroll bar without its thread pool (" << unbanded << " ms)";
    // The style's paint must finish well below the 1500 ms the pool is held.
    EXPECT_LT(inBands, 500);
}

// Line edits of every look on a coloured panel, marked opaque, paint the panel as it is
// painted with them lying on it; a combo box's own edit lies on what the box paints and
// is left alone.
TEST(ProgramStyle, OpaqueLineEditsPaintWhatLiesBeneathThem)
{
    ProgramStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    QWidget window;
    window.resize(420, 120);
    auto *panel = new QFrame(&window);
    panel->setGeometry(10, 10, 400, 100);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    // The panel fills itself with the grey set below as its Window colour.
    panel->setAutoFillBackground(true);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, QColor(0xd4, 0xd0, 0xc8));
    panel->setPalette(colours);
    QList<QWidget *> controls;
    const auto addEdit = [&](int x, int y, const QString &text, bool frame) {
        auto *edit = new QLineEdit(text, panel);
        edit->setGeometry(x, y, 90, 20);
        edit->setFrame(frame);
        controls.append(edit);
        return edit;
    };
    // Framed, frameless right-aligned, disabled and read-only edits on the first row.
    addEdit(4, 4, QStringLiteral("бял бор"), true);
    addEdit(100, 4, QStringLiteral("12.4"), false)->setAlignment(Qt::AlignRight);
    addEdit(196, 4, QStringLiteral("иглол."), true)->setEnabled(false);
    addEdit(292, 4, QStringLiteral("Смесени иглолистни"), true)->setReadOnly(true);
    QLineEdit *coloured = addEdit(4, 40, QStringLiteral("20"), true);
    QPalette base = coloured->palette();
    base.setColor(QPalette::Base, Qt::red);
    coloured->setPalette(base);
    // Frameless: a coloured base, a disabled one, and a base the backdrop shows through.
    QLineEdit *colouredCell = addEdit(228, 40, QStringLiteral("бк"), false);
    colouredCell->setPalette(base);
    addEdit(4, 70, QStringLiteral("0.7"), false)->setEnabled(false);
    QLineEdit *seeThrough = addEdit(100, 70, QStringLiteral("3"), false);
    QPalette translucent = seeThrough->palette();
    translucent.setColor(QPalette::Base, QColor(0x20, 0x80, 0x20, 0x80));
    seeThrough->setPalette(translucent);
    // An editable combo box holds its own line edit, which must stay unmarked.
    auto *combo = new QComboBox(panel);
    combo->setEditable(true);
    combo->setGeometry(100, 40, 120, 22);
    controls.append(combo);
    // Each widget gets the style itself, including the combo's inner edit, since a widget's style
    // does not pass to its children.
    window.setStyle(&style);
    panel->setStyle(&style);
    for (QWidget *control : controls)
        control->setStyle(&style);
    combo->lineEdit()->setStyle(&style);
    // Qt leaves out the parts beneath opaque children of a window on the screen.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const auto painted = [&] {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        // A fill no widget paints, so any pixel left unpainted shows as a difference.
        image.fill(QColor(0xff, 0x00, 0xfe));
        window.render(&image);
        return image;
    };
    // The reference is taken before the edits are marked opaque.
    const QImage overThePanel = painted();
    paintLineEditsOpaque(&window);
    EXPECT_FALSE(combo->lineEdit()->testAttribute(Qt::WA_OpaquePaintEvent));
    int marked = 0;
    for (QLineEdit *edit : window.findChildren<QLineEdit *>())
        marked += edit->testAttribute(Qt::WA_OpaquePaintEvent);
    // findChildren also finds the combo's edit, nine in all; 8 marked means every edit added here
    // and not the combo's.
    EXPECT_EQ(marked, 8);
    // With the edits marked opaque, the render must still match pixel for pixel, so each edit
    // paints the panel beneath it itself.
    EXPECT_TRUE(painted() == overThePanel) << "the pixels beneath the edits differ";
}
