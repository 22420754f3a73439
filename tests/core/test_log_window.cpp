#include "core/app/EventPacer.h"
#include "core/app/UserMessages.h"
#include "core/forms/GridViewClipboard.h"
#include "core/forms/MessageBoxSink.h"
#include "core/forms/TfrmLog.h"
#include "core/forms/TfrmProgress.h"
#include "platform/CodePage.h"
#include "support/TestFiles.h"
#include "support/WindowFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScreen>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include <sys/mount.h>

// Past the cap the list keeps its first lines and its latest ones: the lines left out are
// taken from the middle, where one line counts them; the window and the memory log
// (lines written before the window exists) agree, and a new list counts afresh.
TEST(MessageWindow, TheCapLeavesLinesOutOfTheMiddleAndKeepsTheLatest)
{
    const auto numbers = [](int from, int to) {
        QStringList lines;
        for (int i = from; i <= to; ++i)
            lines.append(QString::number(i));
        return lines;
    };
    const int first = kMessageLogKeptFirst;
    TfrmLog window;
    MemoryMessageLog memory;
    for (MessageLog *log : std::initializer_list<MessageLog *>{&window, &memory}) {
        const char *name = log == &window ? "window" : "memory";
        EXPECT_FALSE(log->hasLines()) << name;
        log->setLines(numbers(1, 15000));
        log->addLine(QStringLiteral("15001"));
        EXPECT_EQ(log->lines(), numbers(1, 15001)) << name;

        log->addLine(QStringLiteral("15002"));
        QStringList lines = log->lines();
        ASSERT_EQ(lines.size(), 15001) << name;
        EXPECT_EQ(lines.mid(0, first), numbers(1, first)) << name;
        EXPECT_EQ(lines[first], QStringLiteral("… списъкът е съкратен: тук 2 реда не са показани.")) << name;
        EXPECT_EQ(lines.mid(first + 1), numbers(first + 3, 15002)) << name;

        log->addLine(QStringLiteral("two\nmore"));
        lines = log->lines();
        ASSERT_EQ(lines.size(), 15001) << name;
        EXPECT_EQ(lines[first - 1], QString::number(first)) << name;
        EXPECT_EQ(lines[first], QStringLiteral("… списъкът е съкратен: тук 4 реда не са показани.")) << name;
        EXPECT_EQ(lines[first + 1], QString::number(first + 5)) << name;
        EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{QStringLiteral("15002"), QStringLiteral("two"),
                                                            QStringLiteral("more")}))
            << name;

        // A list put in place starts the count afresh: the next line is only appended.
        log->setLines({QStringLiteral("нов списък")});
        log->addLine(QStringLiteral("ред"));
        EXPECT_EQ(log->lines(), (QStringList{QStringLiteral("нов списък"), QStringLiteral("ред")})) << name;
        log->setLines(numbers(1, 15002));
        lines = log->lines();
        ASSERT_EQ(lines.size(), 15001) << name;
        EXPECT_EQ(lines[first], QStringLiteral("… списъкът е съкратен: тук 2 реда не са показани.")) << name;
        EXPECT_EQ(lines.last(), QStringLiteral("15002")) << name;

        log->clear();
        EXPECT_FALSE(log->hasLines()) << name;
        EXPECT_TRUE(log->lines().isEmpty()) << name;
        log->addLine(QStringLiteral("нов списък"));
        EXPECT_EQ(log->lines(), QStringList{QStringLiteral("нов списък")}) << name;
    }
}

// A run that reported 20,000 lines still ends with its closing line, in the window and
// in the list the user saves from it.
TEST(MessageWindow, ARunsClosingLineStaysPastTheCap)
{
    TestDir dir;
    TfrmLog window;
    MessageLog &log = window;
    log.addLine(QStringLiteral("Промяна на данни - Проект 2024"));
    for (int i = 1; i <= 20000; ++i)
        log.addLine(QStringLiteral("%1:а - променен").arg(i));
    const QString closing = QStringLiteral("* общо променени 20000 подотдела с площ 12345.6 xa за 3.21 секунди");
    log.addLine(closing);
    const QStringList lines = log.lines();
    EXPECT_EQ(lines.size(), kMessageLogLineCap + 1);
    EXPECT_EQ(lines.first(), QStringLiteral("Промяна на данни - Проект 2024"));
    EXPECT_EQ(lines.last(), closing);
    EXPECT_EQ(lines[kMessageLogKeptFirst], QStringLiteral("… списъкът е съкратен: тук 5002 реда не са показани."));
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS")) {
        window.show();
        window.Memo1->moveCursor(QTextCursor::End);
        window.grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/log-cut-list.png"));
    }
    const QString path = dir.file(QStringLiteral("log.txt"));
    ASSERT_TRUE(window.saveLinesToFile(path));
    const QByteArray saved = TestDir::read(path);
    EXPECT_TRUE(saved.endsWith(codepage::encodeWin1251(QStringLiteral("20000:а - променен\r\n") + closing
                                                       + QStringLiteral("\r\n"))));
    EXPECT_TRUE(saved.contains(codepage::encodeWin1251(
        QStringLiteral("12999:а - променен\r\n… списъкът е съкратен: тук 5002 реда не са показани.\r\n18002:а - променен\r\n"))));
}

TEST(MessageWindow, LineBreaksAndEmptyLines)
{
    TfrmLog log;
    MessageLog &asLog = log;
    asLog.addLine(QString());
    EXPECT_TRUE(asLog.hasLines());
    asLog.addLine(QStringLiteral("12:а - променен\r\n13:б - променен\nкрай"));
    EXPECT_EQ(asLog.lines(), (QStringList{QString(), QStringLiteral("12:а - променен"),
                                          QStringLiteral("13:б - променен"), QStringLiteral("край")}));
    asLog.setLines({QStringLiteral("едно"), QStringLiteral("две")});
    EXPECT_EQ(asLog.lines(), (QStringList{QStringLiteral("едно"), QStringLiteral("две")}));
}

TEST(MessageWindow, SaveFileNames)
{
    const struct {
        const char *chosen;
        const char *expected;
    } cases[] = {
        {"log", "log.txt"},
        {"log.TXT", "log.TXT.txt"},
        {"log.txt", "log.txt"},
        {"/home/user/отчет.csv", "/home/user/отчет.csv.txt"},
        {"/home/user.d/log", "/home/user.d/log.txt"},
        {".txt", "report_log.txt"},
        {"", "report_log.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(logSaveFileName(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.expected)) << c.chosen;
}

TEST(MessageWindow, SavesLinesAsWindows1251Text)
{
    TestDir dir;
    TfrmLog log;
    log.SetLines({QStringLiteral("Почистване на празни отдели"), QStringLiteral("Данните са коректни!")});
    const QString path = dir.file(QStringLiteral("log.txt"));
    ASSERT_TRUE(log.saveLinesToFile(path));
    EXPECT_EQ(TestDir::read(path),
              codepage::encodeWin1251(QStringLiteral("Почистване на празни отдели\r\nДанните са коректни!\r\n")));

    recordedMessages().clear();
    EXPECT_FALSE(log.saveLinesToFile(dir.file(QStringLiteral("missing/log.txt"))));
    EXPECT_EQ(recordedMessages().entries.size(), 1);
}

TEST(MessageWindow, MenuCommands)
{
    TfrmLog log;
    auto *memo = log.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(log.windowTitle(), QStringLiteral("Съобщение"));
    log.SetLines({QStringLiteral("а"), QStringLiteral("б")});

    log.findChild<QAction *>(QStringLiteral("Menu_Copy"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("а\nб"));

    auto *standard = log.findChild<QAction *>(QStringLiteral("Menu_StandardFont"));
    auto *fixed = log.findChild<QAction *>(QStringLiteral("Menu_FixedFont"));
    EXPECT_TRUE(standard->isChecked());
    fixed->trigger();
    EXPECT_TRUE(fixed->isChecked());
    EXPECT_FALSE(standard->isChecked());
    EXPECT_EQ(memo->font().family(), QStringLiteral("Courier"));

    auto *wrap = log.findChild<QAction *>(QStringLiteral("Menu_WordWrap"));
    EXPECT_TRUE(wrap->isChecked());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    wrap->trigger();
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST(MessageWindow, TimerRunsOnlyWhileShownAndFocusStays)
{
    QWidget main;
    auto *typing = new QLineEdit(&main);
    main.show();
    QApplication::setActiveWindow(&main);
    typing->setFocus();
    auto *log = new TfrmLog(&main);
    log->AddLine(QStringLiteral("ред"));
    static_cast<MessageLog *>(log)->showWindow();
    EXPECT_TRUE(log->isVisible());
    EXPECT_TRUE(log->Timer1->isActive());
    EXPECT_TRUE(log->testAttribute(Qt::WA_ShowWithoutActivating));
    QApplication::processEvents();
    // The offscreen platform activates every shown window; what matters is that the
    // window's own ticks never pull the focus back from the window being typed in.
    QApplication::setActiveWindow(&main);
    typing->setFocus();
    QTest::qWait(1100);
    EXPECT_EQ(QApplication::focusWidget(), typing);
    log->findChild<QAction *>(QStringLiteral("Menu_Exit"))->trigger();
    EXPECT_FALSE(log->isVisible());
    EXPECT_FALSE(log->Timer1->isActive());
}

// The message window and the progress window open centred on the main window, moved only
// as far as needed to keep them, title bar and all, on the screen. Run offscreen and under
// a window manager (tests/CMakeLists.txt), which frames the one and not the frameless other.
TEST(MessageWindow, OpensCentredOnTheMainWindowAndKeptOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char *name;
        QRect main;
        bool centred;
    } cases[] = {
        {"in the middle", QRect(screen.center() - QPoint(300, 200), QSize(600, 400)), true},
        {"a short main window at the top", QRect(screen.left() + 20, screen.top(), 600, 40), false},
        {"at the bottom right", QRect(screen.right() - 200, screen.bottom() - 30, 200, 30), false},
    };
    const struct {
        const char *name;
        std::function<QWidget *(QWidget *main)> show;
    } windows[] = {
        {"message-window",
         [](QWidget *main) {
             auto *log = new TfrmLog(main);
             log->AddLine(QStringLiteral("ред"));
             static_cast<MessageLog *>(log)->showWindow();
             return log;
         }},
        {"progress-window",
         [](QWidget *main) {
             auto *progress = new TfrmProgress(main);
             ProgressSink &sink = *progress;
             sink.start(QStringLiteral("Моля изчакайте..."), QStringLiteral("отдел 1"), 40);
             sink.showWindow();
             return progress;
         }},
    };
    for (const auto &c : cases) {
        for (const auto &w : windows) {
            const std::string name = std::string(w.name) + ", main window " + c.name;
            QWidget main;
            main.setGeometry(c.main);
            main.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&main)) << name;
            waitForFrame(&main);
            QWidget *window = w.show(&main);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << name;
            waitForFrame(window);
            const QRect frame = shownFrame(window);
            EXPECT_TRUE(screen.contains(frame)) << name << ": " << frame.x() << "," << frame.y() << " " << frame.width()
                                                << "x" << frame.height();
            if (c.centred) {
                EXPECT_LE((frame.center() - shownFrame(&main).center()).manhattanLength(), 2) << name;
            }
            if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
                main.screen()->grabWindow(0).save(qEnvironmentVariable("QTA_SCREENSHOTS")
                                                  + QStringLiteral("/%1-%2.png").arg(QLatin1String(w.name)).arg(&c - cases));
        }
    }
}

TEST(ProgressWindow, ResetStartShowAndClose)
{
    QWidget owner;
    TfrmProgress progress(&owner);
    ProgressSink &sink = progress;
    sink.start(QStringLiteral("Обновяване на данни, моля изчакайте..."), QStringLiteral("отдел 1"), 40);
    sink.reset();
    EXPECT_EQ(progress.myGauge->maximum(), 0);
    EXPECT_EQ(progress.LabelMessage->text(), QString());
    EXPECT_EQ(progress.LabelProgress->text(), QString());

    sink.start(QStringLiteral("Моля изчакайте..."), QString(), 40);
    EXPECT_EQ(progress.myGauge->maximum(), 40);
    EXPECT_EQ(progress.LabelMessage->text(), QStringLiteral("Моля изчакайте..."));
    sink.showWindow();
    EXPECT_TRUE(progress.isVisible());
    EXPECT_TRUE(progress.Timer1->isActive());
    EXPECT_EQ(progress.myGauge->value(), 0);
    EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    const auto nextPass = [&sink] {
        QTest::qSleep(kEventIntervalMs + 5);
        sink.processEvents();
    };
    sink.setProgress(7);
    sink.setProgressText(QStringLiteral("отдел 7"));
    nextPass();
    EXPECT_EQ(progress.myGauge->value(), 7);
    EXPECT_EQ(progress.LabelProgress->text(), QStringLiteral("отдел 7"));
    sink.setProgress(-1); // before the start: an empty gauge
    nextPass();
    EXPECT_EQ(progress.myGauge->value(), 0);
    sink.setProgress(41); // past the end: a full gauge, shown as the window closes
    sink.setProgressText(QStringLiteral("отдел 41"));
    sink.closeWindow();
    EXPECT_EQ(progress.myGauge->value(), 40);
    EXPECT_EQ(progress.LabelProgress->text(), QStringLiteral("отдел 41"));
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.Timer1->isActive());
}

// The pacer on a clock of the test's own: due at first, not again at once, due when a
// whole interval has passed, and then not again until the next one has.
TEST(EventPacer, DueOncePerIntervalOnAnInjectedClock)
{
    qint64 now = 0; // a clock that starts at 0 is no "never started"
    EventPacer pacer([&now] { return now; });
    EXPECT_TRUE(pacer.due());
    EXPECT_FALSE(pacer.due());
    for (int round = 0; round < 3; ++round) {
        now += kEventIntervalMs - 1;
        EXPECT_FALSE(pacer.due()) << "round " << round;
        now += 1;
        EXPECT_TRUE(pacer.due()) << "round " << round;
        EXPECT_FALSE(pacer.due()) << "round " << round;
    }
    // A late pass starts the interval from the time it was made, not from the one due.
    now += 3 * kEventIntervalMs;
    EXPECT_TRUE(pacer.due());
    now += kEventIntervalMs - 1;
    EXPECT_FALSE(pacer.due());
    // A pass made otherwise starts the interval again.
    now += 1;
    pacer.restart();
    EXPECT_FALSE(pacer.due());
    now += kEventIntervalMs;
    EXPECT_TRUE(pacer.due());
}

TEST(EventPacer, ARestartBeforeTheFirstPassStartsTheInterval)
{
    qint64 now = 500;
    EventPacer pacer([&now] { return now; });
    pacer.restart();
    EXPECT_FALSE(pacer.due());
    now += kEventIntervalMs;
    EXPECT_TRUE(pacer.due());
}

// Counts the times a window is raised.
class RaiseCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

TEST(ProgressWindow, AMessageBoxShownMeanwhileStaysInFrontOfIt)
{
    QWidget owner;
    owner.show();
    TfrmProgress progress(&owner);
    progress.showWindow();
    progress.Timer1->setInterval(5);
    RaiseCounter raises;
    progress.installEventFilter(&raises);

    bool onTop = false;
    int raisedUnderTheBox = -1;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        raises.count = 0;
        QTest::qWait(60);
        raisedUnderTheBox = raises.count;
        box->button(QMessageBox::Ok)->click();
    });
    MessageBoxSink boxes;
    boxes.show(QStringLiteral("Няма достъпен принтер."), QStringLiteral("Печат"), UserMessages::Icon::Error,
               UserMessages::Buttons::Ok);
    EXPECT_TRUE(onTop);
    EXPECT_EQ(raisedUnderTheBox, 0);
    // Without a box the window keeps itself in front again.
    raises.count = 0;
    QTest::qWait(60);
    EXPECT_GT(raises.count, 0);
}

// A run reports every record; the window shows it and lets events through only once
// the interval has passed since its last pass, so a long run is not one repaint per
// record, and a click still gets through within the interval.
TEST(ProgressWindow, ShowsProgressAndLetsEventsThroughAtMostEveryInterval)
{
    QWidget owner;
    TfrmProgress progress(&owner);
    ProgressSink &sink = progress;
    sink.reset();
    sink.start(QStringLiteral("Моля изчакайте..."), QString(), 100);
    QElapsedTimer sinceShown;
    sinceShown.start();
    sink.showWindow();
    bool delivered = false;
    QMetaObject::invokeMethod(&owner, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    for (int record = 1; record <= 50; ++record) {
        sink.setProgress(record);
        sink.setProgressText(QStringLiteral("отдел %1").arg(record));
        sink.processEvents();
    }
    // A busy machine may hold the test longer than the interval; then there is nothing
    // to tell.
    if (sinceShown.elapsed() < kEventIntervalMs) {
        EXPECT_FALSE(delivered);
        EXPECT_EQ(progress.myGauge->value(), 0);
        EXPECT_EQ(progress.LabelProgress->text(), QString());
    }

    QTest::qSleep(kEventIntervalMs + 5);
    sink.processEvents();
    EXPECT_TRUE(delivered);
    EXPECT_EQ(progress.myGauge->value(), 50);
    EXPECT_EQ(progress.LabelProgress->text(), QStringLiteral("отдел 50"));
    sink.closeWindow();
}

TEST(GridClipboard, CopiesTheVisibleColumnsInScreenOrder)
{
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    for (int c = 0; c < 3; ++c)
        model.setItem(0, c, new QStandardItem(QString::number(c)));
    QTableView grid;
    grid.setModel(&model);
    grid.setColumnHidden(1, true);
    grid.horizontalHeader()->moveSection(2, 0);
    CopyGridToClipboard(grid, true, QStringLiteral("Списък"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Списък\nC\tA\n2\t0\n"));
}

// A list saved onto a full disk (a tmpfs of 16 KB mounted for the test; root only) is
// refused with the reason in the users' words, and nothing is left of the attempt.
TEST(MessageWindow, ASaveOntoAFullDiskSaysWhyInTheUsersWords)
{
    TestDir dir;
    const QString disk = dir.file(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(disk)};

    TfrmLog log;
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines.append(QStringLiteral("%1: ред от дълъг списък").arg(i));
    log.SetLines(lines);
    recordedMessages().clear();
    const QString path = disk + QStringLiteral("/log.txt");
    EXPECT_FALSE(log.saveLinesToFile(path));
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{QStringLiteral("Не може да бъде записан файл %1 (няма свободно място на диска)").arg(path)});
    EXPECT_TRUE(QDir(disk).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

// "Запиши като..." into a path that runs through a regular file is refused with the
// reason in the users' words, not the system's English.
TEST(MessageWindow, ASaveThroughAFileInThePathSaysWhyInBulgarian)
{
    TestDir dir;
    const QString plain = dir.write(QStringLiteral("plain"), QByteArrayLiteral("x"));
    const QString target = plain + QStringLiteral("/x.txt");
    TfrmLog log;
    log.AddLine(QStringLiteral("ред"));
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(target);
        static_cast<QDialog *>(dialog)->accept();
    });
    recordedMessages().clear();
    log.findChild<QAction *>(QStringLiteral("Menu_SaveAs"))->trigger();
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{QStringLiteral("Не може да бъде записан файл %1 (част от пътя до файла не е папка)").arg(target)});
    EXPECT_EQ(TestDir::read(plain), QByteArrayLiteral("x"));
}
