// The description form's list commands: going to a compartment, the lists beside the
// form, and F6/F7 through the marked subcompartments.
#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/forms/ControlTag.h"
#include "core/forms/FormRegistry.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "editor/forms/TfrmEdit.h"
#include "editor/forms/TfrmOtdeliMap.h"
#include "editor/forms/TfrmPodotdeliMap.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TPodotdelRec record(quint16 otd, const char *name, bool marked = false)
{
    TPodotdelRec r{};
    r.OTD = otd;
    r.POD = PodotdelNameToCode(QString::fromUtf8(name));
    r.GTU = 1;
    r.AREA = 10;
    r.MARK = marked ? 1 : 0;
    return r;
}

class FormListsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(BuildPodotdelNames()); }

    void SetUp() override
    {
        recordedMessages().clear();
        appState() = AppState{};
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
        appState().ProjectDir = project.path();
        appState().ReadOnlyMode = true;
        formRegistry() = FormRegistry{};
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 3),
                                      {record(3, "а"), record(3, "б", true), record(3, "в")}));
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 7), {record(7, "а", true)}));
        form = std::make_unique<TfrmEdit>();
        lists = std::make_unique<TfrmPodotdeliMap>(form.get());
        grid = std::make_unique<TfrmOtdeliMap>(form.get());
        form->show();
    }

    void TearDown() override
    {
        grid.reset();
        lists.reset();
        form.reset();
        appState() = AppState{};
    }

    QString shown() const
    {
        return form->field(QStringLiteral("editOTD"))->text() + QLatin1Char('/') + form->field(QStringLiteral("editPOD"))->text();
    }

    TestDir project;
    std::unique_ptr<TfrmEdit> form;
    std::unique_ptr<TfrmPodotdeliMap> lists;
    std::unique_ptr<TfrmOtdeliMap> grid;
};

} // namespace

TEST_F(FormListsTest, GoesToASubcompartmentOrStartsItNewWithoutWriting)
{
    EXPECT_EQ(shown(), QStringLiteral("3/а"));
    form->GoToOtdelPodotdel(3, QStringLiteral("в"));
    EXPECT_EQ(shown(), QStringLiteral("3/в"));
    form->GoToOtdelPodotdel(7, QStringLiteral("б"));
    EXPECT_TRUE(form->IsNewPodotdel);
    EXPECT_EQ(shown(), QStringLiteral("7/б"));
    form->GoToOtdel(12);
    EXPECT_TRUE(form->IsNewPodotdel);
    EXPECT_FALSE(QFileInfo::exists(OtdelFilePath(project.path(), 12))) << "the viewing configuration creates nothing";
    form->GoToOtdel(10000);
    EXPECT_EQ(recordedMessages().texts(), QStringList{QStringLiteral("Невалиден номер на отдел!")});
}

TEST_F(FormListsTest, F7WalksTheMarkedSubcompartments)
{
    QTest::keyClick(form.get(), Qt::Key_F7);
    EXPECT_EQ(controlTag(lists.get()), 3);
    EXPECT_EQ(lists->rowCount(), 2);
    EXPECT_EQ(shown(), QStringLiteral("3/б"));
    QTest::keyClick(form.get(), Qt::Key_F7);
    EXPECT_EQ(shown(), QStringLiteral("7/а"));
    QTest::keyClick(form.get(), Qt::Key_F7);
    EXPECT_EQ(shown(), QStringLiteral("7/а"));
    QTest::keyClick(form.get(), Qt::Key_F6);
    EXPECT_EQ(shown(), QStringLiteral("3/б"));
}

TEST_F(FormListsTest, NoMarkedSubcompartmentIsSaid)
{
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 3), {record(3, "а")}));
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 7), {record(7, "а")}));
    form->NMenu_MarkedDataClick();
    EXPECT_EQ(recordedMessages().texts(), QStringList{QStringLiteral("Не бяха открити маркирани данни!")});
    EXPECT_FALSE(lists->isVisible());
}

TEST_F(FormListsTest, TheListsStatusLineReadsWhole)
{
    // A marked list of 101 subcompartments, 816.5 ha in all.
    QList<TPodotdelRec> records;
    for (int i = 1; i <= 99; ++i) {
        TPodotdelRec r = record(9, qPrintable(QString::number(i)), true);
        r.AREA = i == 1 ? 2265 : 60;
        records += r;
    }
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 9), records));
    form->NMenu_MarkedDataClick();
    QCoreApplication::processEvents();
    auto *status = lists->findChild<QLabel *>(QStringLiteral("StatusText"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("подотд.: 101, площ: 816.5"));
    EXPECT_GE(status->contentsRect().width(), status->fontMetrics().horizontalAdvance(status->text()));
    EXPECT_TRUE(lists->rect().contains(status->mapTo(lists.get(), status->contentsRect().topRight())));
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        lists->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/marked-list.png"));
}

TEST_F(FormListsTest, TheCompartmentListShowsTheOpenCompartmentsRecords)
{
    form->ListPodotdeli();
    EXPECT_EQ(controlTag(lists.get()), 2);
    EXPECT_EQ(lists->rowCount(), 3);
    form->N14Click();
    EXPECT_EQ(controlTag(grid.get()), 2);
}

// Compartments run to 9999: in both lists four-digit numbers, the names and areas beside
// them and the totals read whole, at the columns' own widths as the grids measure their
// texts, without scrolling sideways. The lists open over the form where the screen ends
// before the form does (a large system font) and stay above it.
TEST_F(FormListsTest, FourDigitCompartmentsReadWholeInBothLists)
{
    TPodotdelRec big = record(9000, "а1-12", true);
    big.AREA = 65535;
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 9000), {big}));
    // The widest of all subcompartment names in the list's font.
    const QFontMetrics metrics(lists->findChild<QTableView *>(QStringLiteral("DBGridEh_Map"))->font());
    QString widestName;
    for (const QString &name : PodotdelNames()) {
        if (metrics.horizontalAdvance(name) > metrics.horizontalAdvance(widestName))
            widestName = name;
    }
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 9999),
                                  {record(9999, widestName.toUtf8().constData(), true)}));
    form->NMenu_MarkedDataClick();
    QCoreApplication::processEvents();
    ASSERT_EQ(lists->rowCount(), 4);

    const auto readsWhole = [](QWidget *window) {
        auto *view = window->findChild<QTableView *>(QStringLiteral("DBGridEh_Map"));
        ASSERT_NE(view, nullptr);
        view->scrollToBottom();
        QCoreApplication::processEvents();
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            EXPECT_GE(view->columnWidth(column), static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column))
                << window->objectName().toStdString() << " column " << column;
        }
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << window->objectName().toStdString();
    };
    const auto onScreenAbove = [this](QWidget *window) {
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << window->objectName().toStdString();
        const QRect screen = form->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(window->frameGeometry()))
            << window->objectName().toStdString() << " at " << window->frameGeometry().x() << ","
            << window->frameGeometry().y() << " " << window->frameGeometry().width() << "x"
            << window->frameGeometry().height() << " on " << screen.width() << "x" << screen.height();
    };
    readsWhole(lists.get());
    onScreenAbove(lists.get());
    auto *podotdeli = lists->findChild<QTableView *>(QStringLiteral("DBGridEh_Map"));
    EXPECT_EQ(podotdeli->model()->index(3, 0).data().toString(), QStringLiteral("9999"));
    EXPECT_EQ(podotdeli->model()->index(3, 1).data().toString(), widestName);
    EXPECT_EQ(podotdeli->model()->index(2, 2).data().toString(), QStringLiteral("6553.5"));

    form->N14Click();
    auto *status = grid->findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->currentMessage().startsWith(QStringLiteral("отдели:")); }));
    auto *otdeli = grid->findChild<QTableView *>(QStringLiteral("DBGridEh_Map"));
    bool found = false;
    for (int row = otdeli->model()->rowCount() - 1; row >= 0 && !found; --row)
        found = otdeli->model()->index(row, 3).data().toString() == QLatin1String("9999");
    EXPECT_TRUE(found);
    readsWhole(grid.get());
    onScreenAbove(grid.get());
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS")) {
        lists->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/list-podotdeli-9999.png"));
        grid->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/list-otdeli-9999.png"));
        QTest::qWait(200);
        form->screen()->grabWindow(0).save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/lists-beside-form-screen.png"));
    }
}

// A FIFO under a data file's name (compartment 5, between the two with data): the marked
// list's scan (F7) and a jump to the compartment typed into its field return at once,
// and the jump says what the file is. Two seconds into each step a writer opens the FIFO,
// so that a reader that waits for one ends too, late, instead of holding the test.
TEST_F(FormListsTest, AFifoUnderADataFileNameHoldsNothing)
{
    const QString fifo = OtdelFilePath(project.path(), 5);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::atomic<bool> done{false};
    QElapsedTimer timer;
    timer.start();
    std::atomic<qint64> stepStarted{0};
    std::thread writer([&] {
        while (!done.load()) {
            if (timer.elapsed() - stepStarted.load() > 2000) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    stepStarted.store(timer.elapsed());
    QTest::keyClick(form.get(), Qt::Key_F7);
    EXPECT_LT(timer.elapsed() - stepStarted.load(), 1000) << "F7 waited on the FIFO";
    EXPECT_EQ(shown(), QStringLiteral("3/б"));
    EXPECT_EQ(lists->rowCount(), 2);

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QLineEdit *otd = form->field(QStringLiteral("editOTD"));
    otd->setFocus(Qt::OtherFocusReason);
    otd->selectAll();
    recordedMessages().clear();
    stepStarted.store(timer.elapsed());
    QTest::keyClicks(otd, QStringLiteral("5"));
    QTest::keyClick(otd, Qt::Key_Return);
    EXPECT_LT(timer.elapsed() - stepStarted.load(), 1000) << "the jump waited on the FIFO";
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{QStringLiteral("Не може да бъде отворен файл %1: не е обикновен файл.").arg(fifo)});
    EXPECT_FALSE(form->IsNewPodotdel);

    done.store(true);
    writer.join();
}

// A data file of 64 GB (sparse) where the next compartment lies: F5 says what it is at
// once instead of summing the compartment's area record by record for many seconds.
TEST_F(FormListsTest, ADataFileLargerThanAnyIsNamedAndNotRead)
{
    const QString huge = OtdelFilePath(project.path(), 7);
    ASSERT_TRUE(QFile::resize(huge, qint64(64) << 30));
    recordedMessages().clear();
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{QStringLiteral("Пропуснат е отдел 7: файлът %1 не може да бъде прочетен (файлът е по-голям от 256 MB).")
                              .arg(huge)});
    // Nothing after it can be read: the form stays on what it showed.
    EXPECT_EQ(shown(), QStringLiteral("3/а"));
    EXPECT_EQ(form->CurrentOtdel, 3);
}

namespace {

struct Refusal {
    const char *what;
    std::function<void(const QString &)> make;
    const char *reason;
};

// What root, who runs these tests, cannot read either under a data file's name.
const Refusal kRefusals[] = {
    {"a FIFO", [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
     "не е обикновен файл"},
    {"a link loop", [](const QString &path) { ASSERT_TRUE(QFile::link(QFileInfo(path).fileName(), path)); },
     "твърде много символни връзки"},
    // Sparse: it costs no disk.
    {"a file of 64 GB",
     [](const QString &path) {
         ASSERT_TRUE(writeOtdelRecords(path, {record(1, "а")}));
         ASSERT_TRUE(QFile::resize(path, qint64(64) << 30));
     },
     "файлът е по-голям от 256 MB"},
};

QString passedText(int otdel, const QString &path, const char *reason)
{
    return QStringLiteral("Пропуснат е отдел %1: файлът %2 не може да бъде прочетен (%3).")
        .arg(otdel)
        .arg(path, QString::fromUtf8(reason));
}

} // namespace

// Every command that moves through the compartments names one it passes over as its
// file cannot be read, once, with its path and reason: F5 and F4, PageDown and PageUp
// across the files, and the two lists that look at every compartment.
TEST_F(FormListsTest, EveryMoveNamesACompartmentItPassesOverOnce)
{
    for (const Refusal &r : kRefusals) {
        SCOPED_TRACE(r.what);
        const QString refused = OtdelFilePath(project.path(), 5);
        QFile::remove(refused);
        r.make(refused);
        const QStringList said{passedText(5, refused, r.reason)};
        form->GoToOtdelPodotdel(3, QStringLiteral("а"));
        ASSERT_EQ(shown(), QStringLiteral("3/а"));

        const struct {
            Qt::Key key;
            const char *from;
            const char *to;
        } moves[] = {
            {Qt::Key_F5, "а", "7/а"},
            {Qt::Key_F4, nullptr, "3/а"},
            {Qt::Key_PageDown, "в", "7/а"},
            {Qt::Key_PageUp, nullptr, "3/в"},
        };
        for (const auto &m : moves) {
            // From the given subcompartment of compartment 3, or on from the last move.
            if (m.from)
                form->GoToOtdelPodotdel(3, QString::fromUtf8(m.from));
            recordedMessages().clear();
            QTest::keyClick(form.get(), m.key);
            EXPECT_EQ(shown(), QString::fromUtf8(m.to)) << "key " << int(m.key);
            EXPECT_EQ(recordedMessages().texts(), said) << "key " << int(m.key);
        }

        // The marked list (F7 opens it) and the compartment list.
        recordedMessages().clear();
        QTest::keyClick(form.get(), Qt::Key_F7);
        EXPECT_EQ(lists->rowCount(), 2);
        EXPECT_EQ(recordedMessages().texts(), said);
        lists->close();
        recordedMessages().clear();
        auto *gridStatus = grid->findChild<QStatusBar *>();
        gridStatus->clearMessage();
        form->N14Click();
        // Filled once the list is shown; Qt Test's own checks would not fail this test.
        (void)QTest::qWaitFor([gridStatus] { return gridStatus->currentMessage().startsWith(QStringLiteral("отдели: ")); });
        EXPECT_EQ(gridStatus->currentMessage(), QStringLiteral("отдели: 2"));
        EXPECT_EQ(recordedMessages().texts(), said);
        grid->close();
        QFile::remove(refused);
    }
}

// The form opened on a project whose first compartment cannot be read shows the first
// one that can, and says which it passed over.
TEST_F(FormListsTest, TheFormOpensOnTheFirstCompartmentItCanRead)
{
    struct Case {
        const char *what;
        std::function<void(const QString &)> make;
        const char *reason;
    };
    QList<Case> cases;
    for (const Refusal &r : kRefusals)
        cases.append({r.what, r.make, r.reason});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        grid.reset();
        lists.reset();
        form.reset();
        const QString refused = OtdelFilePath(project.path(), 1);
        QFile::remove(refused);
        QDir().mkpath(QFileInfo(refused).path());
        c.make(refused);
        recordedMessages().clear();
        form = std::make_unique<TfrmEdit>();
        form->show();
        EXPECT_EQ(shown(), QStringLiteral("3/а"));
        EXPECT_EQ(form->CurrentOtdel, 3);
        EXPECT_EQ(form->statusPanelText(0), QStringLiteral("подотдел: 1 от 3"));
        EXPECT_EQ(recordedMessages().texts(), QStringList{passedText(1, refused, c.reason)});
        // PageUp does not go back to it.
        recordedMessages().clear();
        QTest::keyClick(form.get(), Qt::Key_PageUp);
        EXPECT_EQ(shown(), QStringLiteral("3/а"));
        EXPECT_TRUE(recordedMessages().texts().isEmpty());
        QFile::remove(refused);
    }
}

// A jump to a compartment whose file cannot be opened, typed into "отдел" or asked for
// from a list row, is refused with the file's reason and leaves the form on what it
// showed: the fields, "отдел", the status line, and the next PageDown goes on from there.
// (A file without read permission would belong here too, but root, who runs these
// tests, reads it anyway.)
TEST_F(FormListsTest, ARefusedJumpLeavesTheFormOnWhatItShowed)
{
    struct Case {
        const char *what;
        std::function<void(const QString &)> make;
        QString reason;
        bool fromList;
    };
    const auto fifo = [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); };
    const auto loop = [](const QString &path) { ASSERT_TRUE(QFile::link(QFileInfo(path).fileName(), path)); };
    const Case cases[] = {
        {"a FIFO, typed", fifo, QStringLiteral(": не е обикновен файл."), false},
        {"a FIFO, from a list row", fifo, QStringLiteral(": не е обикновен файл."), true},
        {"a link loop, typed", loop, QStringLiteral(" (твърде много символни връзки)"), false},
        {"a link loop, from a list row", loop, QStringLiteral(" (твърде много символни връзки)"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString refused = OtdelFilePath(project.path(), 5);
        QFile::remove(refused);
        c.make(refused);
        form->GoToOtdelPodotdel(3, QStringLiteral("б"));
        ASSERT_EQ(shown(), QStringLiteral("3/б"));
        recordedMessages().clear();
        if (c.fromList) {
            form->ShowPodotdelFromMap(5, QStringLiteral("а"));
        } else {
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            QLineEdit *otd = form->field(QStringLiteral("editOTD"));
            otd->setFocus(Qt::OtherFocusReason);
            otd->selectAll();
            QTest::keyClicks(otd, QStringLiteral("5"));
            QTest::keyClick(otd, Qt::Key_Return);
        }
        EXPECT_EQ(recordedMessages().texts(), QStringList{QStringLiteral("Не може да бъде отворен файл %1").arg(refused) + c.reason});
        EXPECT_EQ(shown(), QStringLiteral("3/б"));
        EXPECT_EQ(form->CurrentOtdel, 3);
        EXPECT_FALSE(form->IsNewPodotdel);
        EXPECT_EQ(form->statusPanelText(0), QStringLiteral("подотдел: 2 от 3"));
        QTest::keyClick(form->focusWidget() ? form->focusWidget() : form.get(), Qt::Key_PageDown);
        EXPECT_EQ(shown(), QStringLiteral("3/в"));
        EXPECT_EQ(form->statusPanelText(0), QStringLiteral("подотдел: 3 от 3"));
        EXPECT_FALSE(form->IsNewPodotdel);
    }
}
