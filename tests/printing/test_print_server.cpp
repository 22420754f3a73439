// Printing to a print server's queue: a print server of the test's own (cupsd on a
// private port, with private folders and a queue whose backend writes each job to a
// file). A job the server does not take is a failed print, said with the printer, the
// reason and what was not sent.

#include "PageFixture.h"

#include "core/app/AppState.h"
#include "core/record/CompartmentFiles.h"
#include "printing/PrintDrivers.h"
#include "printing/TaxOpisPrinting.h"
#include "printing/forms/TfrmPrintSetting.h"
#include "printing/forms/TfrmPrintTaxOpisDialog.h"
#include "printing/forms/TfrmPrintTaxOpisDialogShort.h"
#include "printing/forms/TfrmReportPredList.h"
#include "printing/forms/TfrmReportTaxOpis.h"
#include "printing/forms/TfrmReportTaxShort.h"
#include "support/QStringPrinter.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QDeadlineTimer>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <QThread>

#include <functional>
#include <memory>
#include <utility>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kQueue = QStringLiteral("qta-test");

// cupsd in the foreground on a free port of 127.0.0.1, everything it keeps in one
// folder; the client library is pointed at it through CUPS_SERVER.
class PrintServer {
public:
    // Starts the server; again after stop(), on the same port (the client library keeps
    // the server it was first pointed at), with further lines of cupsd.conf.
    bool start(const QString &extraConf = QString())
    {
        QDir root(dir_.path());
        for (const char *sub : {"conf", "spool", "tmp", "cache", "state", "log", "bin/backend", "out"})
            root.mkpath(QString::fromLatin1(sub));
        // The backend runs as the server's user, who must reach the job folder.
        QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7755));
        QFile::setPermissions(out(), QFileDevice::Permissions(0x7777));
        for (const char *sub : {"daemon", "filter", "cgi-bin", "notifier", "monitor", "driver"})
            QFile::link(QStringLiteral("/usr/lib/cups/%1").arg(QLatin1String(sub)),
                        root.filePath(QStringLiteral("bin/%1").arg(QLatin1String(sub))));
        const QString backend = dir_.write(QStringLiteral("bin/backend/testjob"),
                                           "#!/bin/sh\n"
                                           "[ $# -eq 0 ] && { echo 'direct testjob \"Unknown\" \"Test\"'; exit 0; }\n"
                                           "out=\"${DEVICE_URI#testjob:}\"\n"
                                           "if [ $# -ge 6 ]; then cat \"$6\"; else cat; fi > \"$out/job-$1.tmp\"\n"
                                           "mv \"$out/job-$1.tmp\" \"$out/job-$1\"\n");
        QFile::setPermissions(backend, QFileDevice::Permissions(0x7755));
        if (port_ <= 0)
            port_ = freePort();
        const int port = port_;
        if (port <= 0)
            return false;
        const QString d = dir_.path();
        dir_.write(QStringLiteral("conf/cupsd.conf"),
                   QStringLiteral("Listen 127.0.0.1:%1\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                  "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                  "<Policy default>\n<Limit All>\nOrder deny,allow\nAllow all\n</Limit>\n</Policy>\n%2")
                       .arg(port)
                       .arg(extraConf)
                       .toUtf8());
        dir_.write(QStringLiteral("conf/cups-files.conf"),
                   QStringLiteral("ServerRoot %1/conf\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                                  "StateDir %1/state\nServerBin %1/bin\nDataDir /usr/share/cups\n"
                                  "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                                  "User lp\nGroup lp\nSystemGroup root\n")
                       .arg(d)
                       .toUtf8());
        server_ = QStringLiteral("127.0.0.1:%1").arg(port);
        qputenv("CUPS_SERVER", server_.toUtf8());
        daemon_.setProgram(QStringLiteral("/usr/sbin/cupsd"));
        daemon_.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/conf/cupsd.conf"),
                              QStringLiteral("-s"), d + QStringLiteral("/conf/cups-files.conf")});
        daemon_.start();
        if (!daemon_.waitForStarted())
            return false;
        // Up when it answers.
        for (QDeadlineTimer deadline(15000); !deadline.hasExpired(); QThread::msleep(100))
            if (run(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains("is running"))
                return addQueue();
        return false;
    }
    void stop()
    {
        if (daemon_.state() == QProcess::NotRunning)
            return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(10000)) {
            daemon_.kill();
            daemon_.waitForFinished();
        }
    }
    ~PrintServer() { stop(); }

    bool addQueue()
    {
        run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), kQueue, QStringLiteral("-E"), QStringLiteral("-v"),
                                        QStringLiteral("testjob:") + out()});
        return run(QStringLiteral("lpstat"), {QStringLiteral("-a"), kQueue}).contains("accepting");
    }
    static QByteArray run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        process.waitForFinished(20000);
        return process.readAll();
    }
    QString out() const { return dir_.file(QStringLiteral("out")); }
    QString address() const { return server_; }
    // The jobs the queue's backend has written, once count have come or time is up.
    QStringList jobs(int count) const
    {
        QStringList names;
        for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QThread::msleep(100)) {
            names = QDir(out()).entryList({QStringLiteral("job-*")}, QDir::Files, QDir::Name);
            names = names.filter(QRegularExpression(QStringLiteral("^job-\\d+$")));
            if (names.size() >= count)
                break;
        }
        return names;
    }

private:
    // A port of 127.0.0.1 that nothing listens on now.
    static int freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }

    TestDir dir_;
    int port_ = 0;
    QString server_;
    QProcess daemon_;
};

// Counts the descriptions a run reports sent and runs a command after the one named.
class AfterDescriptions : public ProgressSink {
public:
    AfterDescriptions(int after, std::function<void()> then) : after_(after), then_(std::move(then)) {}
    void start(const QString &message, const QString &, int) override
    {
        if (message.startsWith(QStringLiteral("Отдел ")) && message.endsWith(QStringLiteral("листа"))
            && ++sent_ == after_)
            then_();
    }

private:
    int after_;
    std::function<void()> then_;
    int sent_ = 0;
};

class PrintServerTest : public PageFixture {
protected:
    static void SetUpTestSuite()
    {
        PageFixture::SetUpTestSuite();
        if (!QFile::exists(QStringLiteral("/usr/sbin/cupsd")))
            return;
        server = new PrintServer;
        started = server->start();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "no print server (cupsd) installed";
        ASSERT_TRUE(started) << "the test's print server did not start";
        PageFixture::SetUp();
        openTestProject(dir.path());
        recordedMessages().answer = UserMessages::Answer::Ok;
        setPageSink(nullptr);
        ASSERT_TRUE(server->addQueue());
        PrintServer::run(QStringLiteral("cupsaccept"), {kQueue});
        TaxOpisPrinter().setOutputFileName(QString());
        TaxOpisPrinter().setOutputFormat(QPrinter::NativeFormat);
        TaxOpisPrinter().setPrinterName(kQueue);
        ASSERT_TRUE(TaxOpisPrinter().isValid());
        for (const QString &job : QDir(server->out()).entryList(QDir::Files))
            QFile::remove(server->out() + QLatin1Char('/') + job);
    }
    void TearDown() override
    {
        setProgressSink(nullptr);
        ReleaseTaxOpis();
    }

    void writeCompartment(int otd, int records) const
    {
        QList<TPodotdelRec> list;
        for (int i = 0; i < records; ++i) {
            TPodotdelRec r{};
            r.OTD = quint16(otd);
            r.POD = quint16(i + 1);
            r.VP = 1;
            r.DRV[0] = 1;
            r.UCH[0] = 10;
            list.append(r);
        }
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), otd), list));
    }

    // Prints compartments from..to through the batch dialog, its question answered; gives
    // the run's closing message, which must be an error.
    QString batchFailure(int from, int to) const
    {
        TfrmPrintTaxOpisDialog batch;
        batch.EditOtOtd->setText(QString::number(from));
        batch.EditDoOtd->setText(QString::number(to));
        recordedMessages().clear();
        batch.btnPrint->click();
        const auto &entries = recordedMessages().entries;
        EXPECT_EQ(entries.size(), 2) << recordedMessages().texts().join(" | ").toStdString();
        if (entries.size() != 2)
            return {};
        EXPECT_EQ(entries[1].icon, UserMessages::Icon::Error);
        return entries[1].text;
    }

    static PrintServer *server;
    static bool started;
    TestDir dir;
    TfrmReportTaxOpis taxOpis;
    TfrmReportPredList predList;
};

PrintServer *PrintServerTest::server = nullptr;
bool PrintServerTest::started = false;

TEST_F(PrintServerTest, EveryDescriptionTheQueueTakesArrivesAsAPdfJob)
{
    writeCompartment(1, 3);
    ASSERT_TRUE(PrintOtdel(1, dir.path(), QStringLiteral("T"), true, false, false));
    const QStringList jobs = server->jobs(3);
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_TRUE(TestDir::read(server->out() + QLatin1Char('/') + jobs[0]).startsWith("%PDF"));
    EXPECT_TRUE(recordedMessages().entries.isEmpty()) << recordedMessages().texts().join(" | ").toStdString();
}

// The queue starts refusing jobs after the fourth description of six: the batch stops
// there with one message naming the printer, why, and the two descriptions not sent.
TEST_F(PrintServerTest, AQueueThatStartsRejectingMidRunStopsTheBatch)
{
    writeCompartment(1, 3);
    writeCompartment(2, 3);
    AfterDescriptions reject(4, [] { PrintServer::run(QStringLiteral("cupsreject"), {kQueue}); });
    setProgressSink(&reject);
    const QString text = batchFailure(1, 2);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Принтерът %1 не прие заданието за печат: ").arg(kQueue)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("not accepting jobs"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Не са изпратени към принтера 2 от 6 броя таксационни описания.")))
        << text.toStdString();
    EXPECT_EQ(server->jobs(4).size(), 4);
}

// Ctrl+P's print of one description to a queue that refuses, and to a queue that is gone.
TEST_F(PrintServerTest, ARefusedSingleDescriptionIsAFailedPrint)
{
    TPodotdelRec r{};
    r.OTD = 7;
    r.POD = 1;
    ASSERT_TRUE(PrepareTaxOpis(r, QStringLiteral("T"), false));
    PrintServer::run(QStringLiteral("cupsreject"), {kQueue});
    EXPECT_FALSE(PrintPreparedTaxOpis(QStringLiteral("Печат")));
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].icon, UserMessages::Icon::Error);
    EXPECT_TRUE(recordedMessages().entries[0].text.startsWith(QStringLiteral("Принтерът %1 не прие").arg(kQueue)));
    EXPECT_TRUE(recordedMessages().entries[0].text.endsWith(QStringLiteral("\nНе е изпратено към принтера.")));

    recordedMessages().clear();
    PrintServer::run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kQueue});
    EXPECT_FALSE(PrintPreparedTaxOpis(QStringLiteral("Печат")));
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_TRUE(recordedMessages().entries[0].text.startsWith(QStringLiteral("Принтерът %1 не прие").arg(kQueue)))
        << recordedMessages().entries[0].text.toStdString();
    EXPECT_TRUE(server->jobs(0).isEmpty());
}

// A file printer chosen in the printer dialog stays the printer when the settings are
// shown again, taken with OK or left with "Отмяна", though a queue is there to switch to.
TEST_F(PrintServerTest, TheSettingsKeepAFilePrinterChosen)
{
    const QString pdf = dir.file(QStringLiteral("chosen.pdf"));
    TaxOpisPrinter().setOutputFormat(QPrinter::PdfFormat);
    TaxOpisPrinter().setOutputFileName(pdf);
    TfrmPrintSetting settings;
    for (QPushButton *button : {settings.Button1, settings.Button2, settings.Button1}) {
        settings.show();
        ASSERT_GE(settings.cbPrinters->findText(kQueue), 0);
        EXPECT_EQ(settings.cbPrinters->currentText(),
                  QStringLiteral("Печат във файл (PDF): %1").arg(QDir::toNativeSeparators(pdf)));
        if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS")) {
            settings.PageControl1->setCurrentIndex(3);
            settings.grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/print-settings-file.png"));
        }
        button->click();
        EXPECT_EQ(TaxOpisPrinter().outputFormat(), QPrinter::PdfFormat) << button->text().toStdString();
        EXPECT_EQ(TaxOpisPrinter().outputFileName(), pdf);
    }
    // A queue chosen in the list is taken.
    settings.show();
    settings.cbPrinters->setCurrentIndex(settings.cbPrinters->findText(kQueue));
    settings.Button1->click();
    EXPECT_EQ(TaxOpisPrinter().outputFormat(), QPrinter::NativeFormat);
    EXPECT_EQ(TaxOpisPrinter().printerName(), kQueue);
}

// The system's printer dialog, reached by "Настройки" on the printer tab, chooses the
// file printer: the list shows it chosen at once, with its file. A queue then chosen in
// the list is the printer: the description goes to it as a job, and no file is asked
// about or written. "Отмяна" brings back the file printer that was in force.
TEST_F(PrintServerTest, ThePrinterListShowsThePrinterInForceAndPrintsToIt)
{
    const QString pdf = dir.file(QStringLiteral("system.pdf"));
    TfrmPrintSetting settings;
    settings.show();
    settings.PageControl1->setCurrentIndex(3);
    ASSERT_EQ(settings.cbPrinters->currentText(), kQueue);
    bool driven = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        int file = -1;
        for (int i = 0; i < printers->count(); ++i)
            if (printers->itemText(i).contains(QStringLiteral("PDF")))
                file = i;
        ASSERT_GE(file, 0);
        printers->setCurrentIndex(file);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        ASSERT_NE(name, nullptr);
        name->setText(pdf);
        dialog->accept();
        driven = true;
    });
    settings.ButtonPrintSettDialog->click();
    ASSERT_TRUE(driven);
    const QString fileEntry = QStringLiteral("Печат във файл (PDF): %1").arg(QDir::toNativeSeparators(pdf));
    EXPECT_EQ(settings.cbPrinters->currentText().toStdString(), fileEntry.toStdString());
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        settings.grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/print-settings-system.png"));
    ASSERT_EQ(TaxOpisPrinterFile().toStdString(), pdf.toStdString());

    // "Отмяна" after a queue was picked keeps the file printer the system's dialog chose.
    settings.cbPrinters->setCurrentIndex(settings.cbPrinters->findText(kQueue));
    settings.Button2->click();
    EXPECT_EQ(TaxOpisPrinterFile(), pdf);
    settings.show();
    EXPECT_EQ(settings.cbPrinters->currentText(), fileEntry);

    // A queue chosen and taken with OK receives the job.
    settings.cbPrinters->setCurrentIndex(settings.cbPrinters->findText(kQueue));
    settings.Button1->click();
    EXPECT_TRUE(TaxOpisPrinterFile().isEmpty());
    TPodotdelRec r{};
    r.OTD = 7;
    r.POD = 1;
    ASSERT_TRUE(PrepareTaxOpis(r, QStringLiteral("T"), false));
    recordedMessages().clear();
    EXPECT_TRUE(PrintPreparedTaxOpis(QStringLiteral("Печат")));
    EXPECT_TRUE(recordedMessages().entries.isEmpty()) << recordedMessages().texts().join(" | ").toStdString();
    EXPECT_EQ(server->jobs(1).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    settings.show();
    EXPECT_EQ(settings.cbPrinters->currentText(), kQueue);
    settings.hide();
}

// Every opening of the system's print dialog (the print settings' "Настройки", the
// description window's print with a choice of printer, the short descriptions'
// "Настройки") shows the printer in force: the queue, or, after the file printer was
// chosen, "Print to File" with its file. Its OK without a change keeps that printer: the
// next description is written to the file and the queue receives nothing.
TEST_F(PrintServerTest, TheSystemDialogOpensOnThePrinterInForce)
{
    const QString pdf = dir.file(QStringLiteral("chosen.pdf"));
    TfrmPrintSetting settings;
    TfrmReportTaxShort shortReport;
    TfrmPrintTaxOpisDialogShort shortDialog;
    // Opens the system's dialog as the user does; the handler sees it while it is open.
    const std::pair<const char *, std::function<void()>> openings[] = {
        {"print settings", [&] { settings.ButtonPrintSettDialog->click(); }},
        {"description window", [] { TaxOpisPrinterSetup(nullptr, false); }},
        {"short descriptions", [&] { shortDialog.BitBtn4->click(); }},
    };
    struct Shown {
        QString printer;
        QString file;
        bool fileChosen = false;
    };
    // What the dialog shows, taken with OK unchanged or after choosing the file printer, or
    // left with its cancel after picking the first queue or the file printer.
    enum class Cancel { No, AfterFirstQueue, AfterFilePrinter };
    const auto openWith = [](const std::function<void()> &open, const QString &chooseFile, Cancel cancel = Cancel::No) {
        Shown shown;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            ASSERT_NE(printers, nullptr);
            ASSERT_NE(name, nullptr);
            if (!chooseFile.isEmpty()) {
                printers->setCurrentIndex(printers->count() - 1);
                name->setText(chooseFile);
            }
            shown.printer = printers->currentText();
            shown.fileChosen = printers->currentIndex() == printers->count() - 1;
            shown.file = name->text();
            if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS") && shown.fileChosen && chooseFile.isEmpty())
                dialog->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/system-dialog-file.png"));
            if (cancel != Cancel::No) {
                printers->setCurrentIndex(cancel == Cancel::AfterFirstQueue ? 0 : printers->count() - 1);
                dialog->reject();
                return;
            }
            dialog->accept();
        });
        open();
        return shown;
    };
    settings.show();
    shortDialog.show();
    for (const auto &[where, open] : openings) {
        SCOPED_TRACE(where);
        QFile::remove(pdf);
        TaxOpisPrinter().setOutputFileName(QString());
        TaxOpisPrinter().setOutputFormat(QPrinter::NativeFormat);
        TaxOpisPrinter().setPrinterName(kQueue);
        settings.hide();
        settings.show();
        EXPECT_EQ(openWith(open, QString()).printer, kQueue);
        EXPECT_EQ(TaxOpisPrinter().outputFormat(), QPrinter::NativeFormat);
        EXPECT_EQ(TaxOpisPrinter().printerName(), kQueue);

        // The file printer picked in the dialog and then cancelled leaves the queue as it
        // was, with its copies and colour.
        TaxOpisPrinter().setCopyCount(2);
        TaxOpisPrinter().setCollateCopies(false);
        TaxOpisPrinter().setColorMode(QPrinter::GrayScale);
        openWith(open, QString(), Cancel::AfterFilePrinter);
        EXPECT_EQ(TaxOpisPrinter().outputFormat(), QPrinter::NativeFormat);
        EXPECT_EQ(TaxOpisPrinter().printerName(), kQueue);
        EXPECT_TRUE(TaxOpisPrinterFile().isEmpty());
        EXPECT_EQ(TaxOpisPrinter().copyCount(), 2);
        EXPECT_FALSE(TaxOpisPrinter().collateCopies());
        EXPECT_EQ(TaxOpisPrinter().colorMode(), QPrinter::GrayScale);
        TaxOpisPrinter().setCopyCount(1);
        TaxOpisPrinter().setCollateCopies(true);
        TaxOpisPrinter().setColorMode(QPrinter::Color);

        // The file printer chosen in the print settings' system dialog and taken with OK.
        ASSERT_TRUE(openWith([&] { settings.ButtonPrintSettDialog->click(); }, pdf).fileChosen);
        settings.Button1->click();
        settings.show();
        ASSERT_EQ(TaxOpisPrinterFile(), pdf);

        const Shown shown = openWith(open, QString());
        EXPECT_TRUE(shown.fileChosen) << shown.printer.toStdString();
        EXPECT_EQ(shown.file, pdf);
        EXPECT_EQ(TaxOpisPrinter().outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(TaxOpisPrinterFile(), pdf);
        if (where == std::string("print settings")) {
            EXPECT_EQ(settings.cbPrinters->currentText(),
                      QStringLiteral("Печат във файл (PDF): %1").arg(QDir::toNativeSeparators(pdf)));
        }
        // A queue picked in the dialog and then cancelled leaves the file printer.
        openWith(open, QString(), Cancel::AfterFirstQueue);
        EXPECT_EQ(TaxOpisPrinterFile(), pdf);

        TPodotdelRec r{};
        r.OTD = 7;
        r.POD = 1;
        ASSERT_TRUE(PrepareTaxOpis(r, QStringLiteral("T"), false));
        recordedMessages().clear();
        recordedMessages().answer = UserMessages::Answer::Ok;
        EXPECT_TRUE(PrintPreparedTaxOpis(QStringLiteral("Печат")));
        EXPECT_TRUE(TestDir::read(pdf).startsWith("%PDF"));
        EXPECT_TRUE(server->jobs(0).isEmpty());
    }
    settings.hide();
}

// Brings the suite's server back as it was, however the test ends.
struct ServerBack {
    PrintServer &server;
    ~ServerBack()
    {
        server.stop();
        EXPECT_TRUE(server.start());
        // Jobs a stopped server had taken would reach the next test's queue.
        PrintServer::run(QStringLiteral("cancel"), {QStringLiteral("-a")});
    }
};

// A server that has stopped, before the run or in the middle of it, is said to answer no
// more, in our words, with what was not sent.
TEST_F(PrintServerTest, AStoppedServerIsNamedAsNotAnswering)
{
    writeCompartment(1, 2);
    writeCompartment(2, 2);
    ServerBack back{*server};
    const QString notAnswering = QStringLiteral("Принтерът %1 не прие заданието за печат: сървърът за печат %2 не отговаря.")
                                     .arg(kQueue, server->address());
    struct Case {
        int stopAfter; // descriptions; 0 stops the server before the run
        QString notSent;
    };
    for (const Case &c : {Case{2, QStringLiteral("2 от 4")}, Case{0, QStringLiteral("4 от 4")}}) {
        AfterDescriptions stop(c.stopAfter, [] { server->stop(); });
        if (c.stopAfter == 0)
            server->stop();
        setProgressSink(&stop);
        const QString text = batchFailure(1, 2);
        setProgressSink(nullptr);
        EXPECT_EQ(text.toStdString(),
                  (notAnswering + QStringLiteral("\nНе са изпратени към принтера %1 броя таксационни описания.")
                                      .arg(c.notSent))
                      .toStdString());
    }
}

// A queue that creates the job and then refuses its document (the request is larger than
// the server takes) is a failed print with the server's reason, and the job it created
// is cancelled rather than left in the queue waiting for a document.
TEST_F(PrintServerTest, ADocumentRefusedAfterTheJobWasCreatedIsAFailedPrint)
{
    writeCompartment(1, 2);
    ServerBack back{*server};
    server->stop();
    ASSERT_TRUE(server->start(QStringLiteral("LimitRequestBody 4096\n")));
    PrintServer::run(QStringLiteral("cupsaccept"), {kQueue});
    const QString text = batchFailure(1, 1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Принтерът %1 не прие заданието за печат: ").arg(kQueue)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("не отговаря"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Не са изпратени към принтера 2 от 2 броя таксационни описания.")))
        << text.toStdString();
    EXPECT_TRUE(server->jobs(0).isEmpty());
    EXPECT_EQ(PrintServer::run(QStringLiteral("lpstat"), {QStringLiteral("-o"), kQueue}).trimmed(), QByteArray());
}

} // namespace
