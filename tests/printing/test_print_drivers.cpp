/*
 * Exercises the print drivers called directly on compartment files in a test directory, with pages
 * caught by the recording sink and prompts by the recorded messages. Job names are the five-digit
 * compartment number plus a five-digit record number. A summary sheet uses 00000, and a duplex
 * pair's name carries a "d" in front. Manual turning prints the backs first and the fronts after,
 * behind two prompts. PrintPodotdel prints or previews one subcompartment by name and returns Done
 * or PageFailed.
 */
#include "PageFixture.h"
#include "RecordingSink.h"

#include "core/record/CompartmentFiles.h"
#include "core/util/CsvText.h"
#include "platform/report/PreparedReport.h"
#include "printing/PrintDrivers.h"
#include "printing/forms/TfrmReportPredList.h"
#include "printing/forms/TfrmReportTaxOpis.h"
#include "support/TestFiles.h"

#include <QRegularExpression>

namespace {

class PrintDrivers : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        setPageSink(&sink);
    }
    void TearDown() override { setPageSink(nullptr); }

    void writeCompartment(int otd, const QStringList &names) const { writeCompartmentFile(dir.path(), otd, names); }
    // Caption and text are joined, so one comparison checks both.
    QStringList prompts() const
    {
        QStringList list;
        for (const auto &entry : recordedMessages().entries)
            list.append(entry.caption + QStringLiteral(": ") + entry.text);
        return list;
    }

    TestDir dir;
    TfrmReportTaxOpis taxOpis;
    TfrmReportPredList predList;
    RecordingSink sink;
};

TEST_F(PrintDrivers, OneSidedPrintsEachRecordAsItsOwnJob)
{
    writeCompartment(17, {"а", "б", "в"});
    // The fourth and fifth arguments choose descriptions and summary sheets. Here only
    // descriptions print, one job per record.
    ASSERT_TRUE(PrintOtdel(17, dir.path(), "T", true, false, false));
    ASSERT_EQ(sink.jobs.size(), 3);
    EXPECT_EQ(sink.names(), (QStringList{"а", "б", "в"}));
    EXPECT_EQ(sink.jobs[1].name, "0001700002");
}

TEST_F(PrintDrivers, ManualTurningOfFiveRecords)
{
    writeCompartment(17, {"а", "б", "в", "г", "д"});
    // Five records give backs 2 and 4 (2 sheets) then fronts 1, 3 and 5 (3 sheets), each batch
    // behind its own prompt.
    ASSERT_TRUE(PrintOtdelManualTurn(17, dir.path(), "T", true, false, false));
    EXPECT_EQ(prompts(),
              (QStringList{"Печат описания - двустранно, гръб [отдел 17]: Поставете 2 листа в принтера и натиснете "
                           "бутона Ok.",
                           "Печат описания - двустранно, лице [отдел 17]: Обърнете последните 3 отпечатени листа, "
                           "поставете ги в принтера и натиснете бутона Ok."}));
    EXPECT_EQ(sink.names(), (QStringList{"б", "г", "а", "в", "д"}));
}

TEST_F(PrintDrivers, ManualTurningOfOneRecord)
{
    writeCompartment(17, {"а"});
    // A single record has no back. The first prompt asks for 0 sheets, and the second still asks
    // to turn the 1 printed sheet.
    ASSERT_TRUE(PrintOtdelManualTurn(17, dir.path(), "T", true, false, false));
    ASSERT_EQ(prompts().size(), 2);
    EXPECT_TRUE(prompts()[0].endsWith("Поставете 0 листа в принтера и натиснете бутона Ok."));
    EXPECT_TRUE(prompts()[1].contains("Обърнете последните 1 отпечатени листа"));
    EXPECT_EQ(sink.names(), QStringList{"а"});
}

TEST_F(PrintDrivers, CancelAtTheFirstPromptPrintsNothing)
{
    writeCompartment(17, {"а", "б"});
    recordedMessages().answer = UserMessages::Answer::Cancel;
    // Cancelling at the first prompt is not a failure: the call returns true, and there is no
    // second prompt and no page.
    EXPECT_TRUE(PrintOtdelManualTurn(17, dir.path(), "T", true, false, false));
    recordedMessages().answer = UserMessages::Answer::Ok;
    EXPECT_EQ(prompts().size(), 1);
    EXPECT_TRUE(sink.jobs.isEmpty());
}

TEST_F(PrintDrivers, DuplexPairsAndJobNames)
{
    writeCompartment(17, {"а", "б", "в"});
    ASSERT_TRUE(PrintOtdelDuplex(17, dir.path(), "T", true, false, false));
    ASSERT_EQ(sink.jobs.size(), 2);
    EXPECT_EQ(sink.jobs[0].name, "d0001700001");
    EXPECT_EQ(sink.jobs[0].pages, (QStringList{"а", "б"}));
    EXPECT_EQ(sink.jobs[1].pages, QStringList{"в"});
    EXPECT_EQ(sink.jobs[1].name, "0001700003");
    // Two-sided for the job only.
    EXPECT_EQ(sink.duplex, (QList<bool>{true, false}));
}

TEST_F(PrintDrivers, SummarySheetFirstAndAlone)
{
    writeCompartment(17, {"а", "б"});
    ASSERT_TRUE(PrintOtdel(17, dir.path(), "T", false, true, false));
    ASSERT_EQ(sink.jobs.size(), 1);
    EXPECT_EQ(sink.jobs[0].name, "0001700000");
    EXPECT_EQ(sink.jobs[0].pages, QStringList{"ПРЕДОТДЕЛЕН  ЛИСТ"});

    sink.jobs.clear();
    // The sheet comes before the descriptions, even in a duplex run.
    ASSERT_TRUE(PrintOtdelDuplex(17, dir.path(), "T", true, true, false));
    EXPECT_EQ(sink.names(), (QStringList{"ПРЕДОТДЕЛЕН  ЛИСТ", "а", "б"}));
}

TEST_F(PrintDrivers, MissingCompartmentPrintsNoSummarySheetOfAnother)
{
    writeCompartment(17, {"а"});
    ASSERT_TRUE(PrintOtdel(17, dir.path(), "T", false, true, false));
    sink.jobs.clear();
    // After printing 17's sheet, a missing 18 prints nothing and says nothing, so nothing of 17 is
    // carried over.
    EXPECT_TRUE(PrintOtdel(18, dir.path(), "T", true, true, false));
    EXPECT_TRUE(sink.jobs.isEmpty());
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
}

TEST_F(PrintDrivers, ASecondPrintCannotStartWhileOneRuns)
{
    writeCompartment(17, {"а", "б"});
    bool nested = true;
    // A print started from inside a running job is refused with false, and only the outer run's
    // two jobs are made.
    sink.onJob = [&] { nested = nested && PrintOtdel(17, dir.path(), "T", true, false, false); };
    ASSERT_TRUE(PrintOtdel(17, dir.path(), "T", true, false, false));
    EXPECT_FALSE(nested);
    EXPECT_EQ(sink.jobs.size(), 2);
}

TEST_F(PrintDrivers, OneSubcompartmentByName)
{
    writeCompartment(17, {"а", "б", "б"});
    // With two records named "б", the first one, record 2, is printed, as its area caption shows.
    // 1 prints, while 0 below opens a preview.
    ASSERT_EQ(PrintPodotdel(17, "б", dir.path(), 1, false, "T"), PodotdelPrint::Done);
    ASSERT_EQ(sink.jobs.size(), 1);
    EXPECT_EQ(sink.jobs[0].pages, QStringList{"б"});
    // The first "б", the second record of the file.
    EXPECT_TRUE(taxOpis.control("QRLArea")->caption.startsWith(QStringLiteral("0%12").arg(systemDecimalSeparator())));

    ASSERT_EQ(PrintPodotdel(17, "а", dir.path(), 0, false, "T"), PodotdelPrint::Done);
    EXPECT_EQ(sink.previews, QStringList{"Преглед за печат - 0001700001|а"});
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
}

TEST_F(PrintDrivers, OneSubcompartmentFailures)
{
    writeCompartment(17, {"а"});
    writeCompartment(20, {});
    const struct {
        int otd;
        const char *name;
        const char *message;
    } cases[] = {
        {17, "ъъ", "Невалидно име на подотдел: ъъ"},
        {19, "а", "Отдел 19 не е открит!"},
        {20, "а", "Отдел 20 празен!"},
        {17, "я", "Не е открит подотдел 17:я"},
    };
    for (const auto &c : cases) {
        recordedMessages().clear();
        // Every failure returns PageFailed with one message, captioned with the project title
        // passed in, and makes no job.
        EXPECT_EQ(PrintPodotdel(c.otd, QString::fromUtf8(c.name), dir.path(), 1, false, "Проект 2026"),
                  PodotdelPrint::PageFailed);
        ASSERT_EQ(recordedMessages().entries.size(), 1);
        EXPECT_EQ(recordedMessages().entries[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(recordedMessages().entries[0].caption, "Печат на такасационни описания за Проект 2026");
    }
    EXPECT_TRUE(sink.jobs.isEmpty());
}

} // namespace
