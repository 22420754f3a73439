// The search form opened from the main window's button, the way the user opens it.

#include "core/MainWindowFixture.h"
#include "core/app/ProgressAndLog.h"
#include "core/record/SubcompartmentNames.h"
#include "data/tools/DemoProject.h"
#include "filter/forms/TfrmFilter.h"

#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The progress window as the load uses it: counts the loads, and the first time the
// load lets events through, the user clicks "Търсене на данни" again.
struct ClickingProgress : ProgressSink {
    QToolButton *button = nullptr;
    int loads = 0;
    bool clicked = false;
    void start(const QString &message, const QString &, int) override
    {
        if (message == QStringLiteral("Зареждане на данни..."))
            ++loads;
    }
    void processEvents() override
    {
        if (!clicked && button) {
            clicked = true;
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCoreApplication::processEvents();
    }
};

class SearchOpening : public MainWindowTest {};

TEST_F(SearchOpening, ASecondClickWhileTheFormLoadsDoesNotOpenItAgain)
{
    const QString project = projects.file(QStringLiteral("demo"));
    QString error;
    ASSERT_TRUE(writeDemoProject({project, 11, 120}, QStringLiteral(QTA_PROGRAM_DIR), error)) << error.toStdString();
    start({project + QStringLiteral("/project.qta")});
    ASSERT_TRUE(appState().ProjectOpen) << recordedMessages().texts().join(u'\n').toStdString();
    // The lists narrowed to the project's codes: the load lets events through as it fills them.
    FilterUniqueActive = 1;
    FilterUnique.fill(1);

    std::unique_ptr<TfrmFilter> filter;
    formRegistry().createFilter = [&] {
        filter = std::make_unique<TfrmFilter>(main.get());
        return filter.get();
    };
    auto *search = main->findChild<QToolButton *>(QStringLiteral("btnSearch"));
    ASSERT_TRUE(search && search->isEnabled());
    ClickingProgress progress;
    progress.button = search;
    setProgressSink(&progress);

    // Each time the form is seen, the user closes it.
    int opened = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (filter && filter->isVisible()) {
            ++opened;
            filter->reject();
        }
    });
    closer.start(10);
    QTest::mouseClick(search, Qt::LeftButton);
    closer.stop();
    setProgressSink(nullptr);

    EXPECT_TRUE(progress.clicked);
    EXPECT_EQ(progress.loads, 1);
    EXPECT_EQ(opened, 1);
    // Once the form is closed the main window takes commands again.
    EXPECT_TRUE(search->isEnabled());
}

} // namespace
