// Windows whose title is longer than their controls need are as wide as their title bar
// needs, so the caption is not cut: the subcompartment and compartment lists, the dialog
// of the short descriptions' print, and the message boxes, whose caption is most often
// the project's title with the program's.

#include "core/forms/MessageBoxSink.h"
#include "core/forms/TitleWidth.h"
#include "editor/forms/TfrmOtdeliMap.h"
#include "editor/forms/TfrmPodotdeliMap.h"
#include "printing/forms/TfrmPrintTaxOpisDialogShort.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(WindowTitles, TheNarrowWindowsAreAsWideAsTheirTitles)
{
    const std::unique_ptr<QWidget> windows[] = {std::make_unique<TfrmPodotdeliMap>(), std::make_unique<TfrmOtdeliMap>(),
                                                std::make_unique<TfrmPrintTaxOpisDialogShort>()};
    for (const auto &window : windows) {
        window->show();
        EXPECT_GE(window->width(), widthForTitle(window->windowTitle())) << window->windowTitle().toStdString();
        window->close();
    }
}

TEST(WindowTitles, AMessageBoxIsAsWideAsItsCaption)
{
    const QString project = QStringLiteral("ДГС Примерно 2026 - QTA View 1.0.0.0");
    QGuiApplication::setApplicationDisplayName(project);
    const struct {
        const char *what;
        QString caption;
        QString shown;
    } cases[] = {{"the project's title", {}, project},
                 {"a caption of its own", QStringLiteral("Печат на кратки таксационни описания"),
                  QStringLiteral("Печат на кратки таксационни описания")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        int width = 0;
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                width = box->width();
                box->accept();
            }
        });
        MessageBoxSink sink;
        sink.show(QStringLiteral("Изберете критерии за търсене!"), c.caption, UserMessages::Icon::None,
                  UserMessages::Buttons::Ok);
        EXPECT_GE(width, widthForTitle(c.shown));
    }
    QGuiApplication::setApplicationDisplayName(QString());
}

} // namespace
