/*
 * Checks each way the search result leaves the window: saved as a workbook, CSV or RTF file,
 * copied to the clipboard, and printed. Each test first runs `search` or opens a project itself.
 * Modal dialogs are answered by a zero-delay timer that is queued just before the menu action is
 * triggered, so it fires inside the dialog's own event loop. Saved workbooks are read back with
 * `readXlsWithXlrd` and compared cell by cell with the grid model by `expectSheetAsGrid`. The
 * other formats are checked against the grid's footer texts and row names.
 */
#include "filter/FilterStore.h"
#include "filter/forms/FilterResultModel.h"
#include "filter/forms/TfrmFilter.h"

#include "filter/FilterFormFixture.h"

#include "core/util/CsvText.h"
#include "platform/CodePage.h"

#include "support/SaveDialogDriver.h"
#include "support/TestFiles.h"
#include "support/XlsReadBack.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class ResultExports : public FilterFormFixture {
protected:
    // Opens a project with `size` as its second argument, picks one species as the only criterion
    // and searches. No message may be recorded, and more than one row must be found, so the
    // exports have real rows to compare.
    void search(int size)
    {
        openProject(5, size, 0);
        form->show();
        QComboBox *species = form->findChild<QComboBox *>(QStringLiteral("cbDV"));
        species->setCurrentIndex(species->findText(QStringLiteral("Бял бор")));
        form->btnSearch->click();
        ASSERT_TRUE(recordedMessages().entries.isEmpty()) << recordedMessages().texts().join(u'\n').toStdString();
        ASSERT_GT(form->RxMemTable->rowCount(), 1);
    }

    // "Запиши като..." with a filter chosen and a name typed, as a user does.
    void saveAs(const QString &filter, const QString &typed)
    {
        // The timer is queued before `trigger` because the file dialog blocks until it closes. The
        // lambda then finds it as the active modal widget. Capturing by reference is sound because
        // `trigger` does not return until the lambda has accepted the dialog.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectNameFilter(filter);
            dialog->selectFile(typed);
            static_cast<QDialog *>(dialog)->accept();
        });
        form->findChild<QAction *>(QStringLiteral("MenuSaveAs"))->trigger();
        EXPECT_TRUE(recordedMessages().entries.isEmpty()) << recordedMessages().texts().join(u'\n').toStdString();
    }

    // Every cell of the sheet against the grid: the titles, the rows as the grid holds
    // them, numbers as number cells with the grid's decimals, and the footer last.
    void expectSheetAsGrid(const XlsReadBack &book, const FilterResultModel &grid)
    {
        ASSERT_TRUE(book.opened) << book.error.toStdString();
        // There is one header row, one row per grid row, and the totals row, so a grid of 40 rows
        // gives a sheet of 42 rows.
        ASSERT_EQ(book.rows.size(), 1 + grid.rowCount() + 1);
        for (int c = 0; c < FilterResultModel::ColumnCount; ++c)
            EXPECT_EQ(book.rows[0][c].value.toString(), grid.headerData(c, Qt::Horizontal).toString());
        for (int row = 0; row < grid.rowCount(); ++row) {
            const QList<XlsCell> &cells = book.rows[1 + row];
            // Kind 2 is a number cell, 1 a text cell and 0 an empty cell, as xlrd numbers its cell
            // types.
            ASSERT_EQ(cells[FilterResultModel::OTD].kind, 2) << row;
            ASSERT_EQ(cells[FilterResultModel::OTD].value.toDouble(), grid.rowOtd(row)) << row;
            ASSERT_EQ(cells[FilterResultModel::POD].kind, 1) << row;
            ASSERT_EQ(cells[FilterResultModel::POD].value.toString(), grid.rowName(row)) << row;
            for (int c = FilterResultModel::AREA; c < FilterResultModel::ColumnCount; ++c) {
                const QString shown = grid.data(grid.index(row, c)).toString();
                // A grid cell shown empty must be written as an empty cell, not as a zero or an
                // empty string.
                if (shown.isEmpty()) {
                    ASSERT_EQ(cells[c].kind, 0) << row << ", " << c;
                    continue;
                }
                ASSERT_EQ(cells[c].kind, 2) << row << ", " << c;
                ASSERT_EQ(cells[c].value.toDouble(), shown.toDouble()) << row << ", " << c;
                // Only the area column carries one decimal; the other numeric columns keep the
                // General format.
                ASSERT_EQ(cells[c].format, c == FilterResultModel::AREA ? QStringLiteral("0.0") : QStringLiteral("General"));
            }
        }
        const QList<XlsCell> &totals = book.rows.last();
        // The totals row leaves the first column empty and puts "Общо" in the name column.
        EXPECT_EQ(totals[FilterResultModel::OTD].kind, 0);
        EXPECT_EQ(totals[FilterResultModel::POD].value.toString(), QStringLiteral("Общо"));
        EXPECT_EQ(totals[FilterResultModel::AREA].format, QStringLiteral("#,##0.0"));
        // The expected totals are summed here from each row's sums rather than read from the
        // footer, so a wrong footer cannot hide a wrong sheet.
        const FilterResultSums sums = [&] {
            FilterResultSums all;
            for (int row = 0; row < grid.rowCount(); ++row) {
                const FilterResultSums one = grid.rowSums(row);
                all.AREA += one.AREA;
                all.ZAPAS += one.ZAPAS;
                all.POLZVANE += one.POLZVANE;
                all.ZAPAS_K += one.ZAPAS_K;
                all.POLZVANE_K += one.POLZVANE_K;
            }
            return all;
        }();
        // Area sums are kept in tenths: a summed 1234 must appear in the sheet as 123.4.
        EXPECT_EQ(totals[FilterResultModel::AREA].value.toDouble(), double(sums.AREA) / 10);
        EXPECT_EQ(totals[FilterResultModel::ZAPAS].value.toDouble(), double(sums.ZAPAS));
        EXPECT_EQ(totals[FilterResultModel::POLZVANE].value.toDouble(), double(sums.POLZVANE));
        EXPECT_EQ(totals[FilterResultModel::ZAPAS_K].value.toDouble(), double(sums.ZAPAS_K));
        EXPECT_EQ(totals[FilterResultModel::POLZVANE_K].value.toDouble(), double(sums.POLZVANE_K));
        // From ZAPAS on, the footer shows whole numbers, so each totals cell is truncated to an
        // integer before it is compared with the footer text.
        for (int c = FilterResultModel::ZAPAS; c < FilterResultModel::ColumnCount; ++c)
            EXPECT_EQ(QString::number(qint64(totals[c].value.toDouble())), grid.footerText(c)) << c;
    }
};

TEST_F(ResultExports, DetailedAndGroupedViewsReadBackAsTheGridWithItsTotalsLast)
{
    search(300);
    // The name is typed without an extension, so the file is expected as detailed.xls, the
    // extension of the chosen filter.
    saveAs(QStringLiteral("Microsoft Excel (*.xls)"), dir.file(QStringLiteral("detailed")));
    expectSheetAsGrid(readXlsWithXlrd(dir.file(QStringLiteral("detailed.xls"))), *form->RxMemTable);

    // After switching to the grouped view, the sheet must match the second model, `RxMemTable2`,
    // not the detailed one.
    form->findChild<QAction *>(QStringLiteral("GroupView"))->trigger();
    saveAs(QStringLiteral("Microsoft Excel (*.xls)"), dir.file(QStringLiteral("grouped.xls")));
    expectSheetAsGrid(readXlsWithXlrd(dir.file(QStringLiteral("grouped.xls"))), *form->RxMemTable2);
}

// The largest project the programs make: every one of its subcompartments in one sheet.
TEST_F(ResultExports, FiftyThousandSubcompartmentsOpenInTheReader)
{
    // `saveResults` is called directly, without the dialog, so only the writing of the largest
    // list is measured and read back.
    openProject(11, kMaxDemoSize, 0);
    form->show();
    form->btnSearch->click(); // no criteria: a warning, then every subcompartment
    ASSERT_EQ(form->RxMemTable->rowCount(), kMaxDemoSize);
    const QString path = dir.file(QStringLiteral("all.xls"));
    ASSERT_TRUE(form->saveResults(path, 0));
    const XlsReadBack book = readXlsWithXlrd(path);
    ASSERT_TRUE(book.opened) << book.error.toStdString();
    ASSERT_EQ(book.rows.size(), 1 + kMaxDemoSize + 1);
    EXPECT_EQ(book.rows.last()[FilterResultModel::POD].value.toString(), QStringLiteral("Общо"));
    EXPECT_EQ(QString::number(qint64(book.rows.last()[FilterResultModel::ZAPAS].value.toDouble())),
              form->RxMemTable->footerText(FilterResultModel::ZAPAS));
}

// A name typed with the extension of another offered format is saved in that format,
// under that name; a document gets its totals last too.
TEST_F(ResultExports, TypedExtensionChoosesTheFormat)
{
    search(300);
    const FilterResultModel &grid = *form->RxMemTable;
    saveAs(QStringLiteral("Microsoft Excel (*.xls)"), dir.file(QStringLiteral("r.csv")));
    // The typed .csv wins over the chosen Excel filter: no second extension is appended.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("r.csv.xls"))));
    // The CSV file is in Windows-1251 with CRLF line ends. The final CRLF leaves one empty piece
    // after the split, which is removed here.
    QStringList lines = codepage::decodeWin1251(TestDir::read(dir.file(QStringLiteral("r.csv")))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), 2 + grid.rowCount() + 1);
    EXPECT_EQ(SplitCsvLine(lines[1], u';').value(0), QStringLiteral("отдел"));
    QStringList totals;
    for (int c = 0; c < FilterResultModel::ColumnCount; ++c)
        totals.append(grid.footerText(c));
    EXPECT_EQ(SplitCsvLine(lines.last(), u';'), totals);

    // The typed .DOC in capitals still chooses the RTF writer over the chosen CSV filter.
    saveAs(QStringLiteral("CSV Comma Separated Values (*.csv)"), dir.file(QStringLiteral("r.DOC")));
    const QByteArray rtf = TestDir::read(dir.file(QStringLiteral("r.DOC")));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.left(20).toStdString();
    // Each table row ends with \row: the header, every result row, and the totals.
    EXPECT_EQ(rtf.count("\\row"), 1 + grid.rowCount() + 1);
}

// "r.xls" typed with the Word or the CSV filter chosen from the dialog's list is a
// workbook of that name, cell for cell the grid, and nothing else is written.
TEST_F(ResultExports, AWorkbookNameTypedUnderTheWordOrCsvFilterIsAWorkbook)
{
    search(300);
    const struct {
        // Indexes 1 and 2 are the filters after the Excel one, so a typed .xls must override them.
        int filter; // in the dialog's list, from 0
        const char *typed;
    } cases[] = {{1, "r.xls"}, {2, "r.xls"}, {1, "R.XLS"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.filter) + " " + c.typed);
        // Each case writes into its own fresh directory, so the file listing can show that exactly
        // the typed name was written and nothing beside it.
        TestDir out;
        const QString typed = out.file(QString::fromUtf8(c.typed));
        const auto driver = answerSaveDialog(c.filter, typed, QStringLiteral("search-save-as-%1.png").arg(c.filter));
        form->findChild<QAction *>(QStringLiteral("MenuSaveAs"))->trigger();
        // The driver is marked finished once the modal dialog has returned.
        driver->finished = true;
        EXPECT_TRUE(recordedMessages().entries.isEmpty()) << recordedMessages().texts().join(u'\n').toStdString();
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QString::fromUtf8(c.typed)});
        expectSheetAsGrid(readXlsWithXlrd(typed), *form->RxMemTable);
    }
}

// "Редакция → Копирай": one line a row, each ended by a line feed, the totals last.
TEST_F(ResultExports, CopyEndsItsLinesWithLineFeedsAndTheTotals)
{
    search(300);
    const FilterResultModel &grid = *form->RxMemTable;
    form->findChild<QAction *>(QStringLiteral("MenuCopy"))->trigger();
    const QString text = QGuiApplication::clipboard()->text();
    // Copy uses bare line feeds, unlike the CSV file's CRLF.
    EXPECT_FALSE(text.contains(u'\r'));
    QStringList lines = text.split(u'\n');
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), 2 + grid.rowCount() + 1);
    EXPECT_EQ(lines[0], form->GetFilterDescription());
    EXPECT_EQ(lines[2].split(u'\t').value(1), grid.rowName(0));
    QStringList totals;
    for (int c = 0; c < FilterResultModel::ColumnCount; ++c)
        totals.append(grid.footerText(c));
    EXPECT_EQ(lines.last(), totals.join(u'\t'));
}

// "Печат": the printed list ends with the totals row, as the grid shows it under its rows.
TEST_F(ResultExports, ThePrintedListEndsWithTheTotals)
{
    search(300);
    const FilterResultModel &grid = *form->RxMemTable;
    const QString pdf = dir.file(QStringLiteral("list.pdf"));
    // Prints the preview's document to a PDF file and then closes the preview, so `trigger`
    // returns.
    QTimer::singleShot(0, [&] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(pdf);
        preview->findChild<QPrintPreviewWidget *>()->print();
        preview->reject();
    });
    form->findChild<QAction *>(QStringLiteral("MenuPrint"))->trigger();
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        QFile::copy(pdf, qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/search-list.pdf"));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits up to 20 seconds for pdftotext, which must be on the path, to write the layout text to
    // standard output.
    ASSERT_TRUE(text.waitForFinished(20000));
    QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split(u'\n');
    // Blank lines and lines containing a slash are dropped before the last lines are checked.
    lines.removeIf([](const QString &line) { return line.trimmed().isEmpty() || line.contains(u'/'); });
    ASSERT_FALSE(lines.isEmpty());
    QStringList totals;
    // The totals start at the name column because the first column of the totals row is empty.
    // `simplified` turns the layout's column gaps into single spaces.
    for (int c = FilterResultModel::POD; c < FilterResultModel::ColumnCount; ++c)
        totals.append(grid.footerText(c));
    EXPECT_EQ(lines.last().simplified(), totals.join(u' '));
    EXPECT_TRUE(lines[lines.size() - 2].simplified().contains(grid.rowName(grid.rowCount() - 1)));
}

// A list one row too long for a sheet with its totals under it is refused, counted in
// hits as the grid counts them; one row fewer is saved.
TEST_F(ResultExports, TheRowLimitCountsHitsNotTheTotalsRow)
{
    search(300);
    // With the header and the totals row, 65534 hits make 65536 rows, the most an .xls sheet
    // holds, so 65535 hits must be refused.
    for (const int hits : {65535, 65534}) {
        auto result = std::make_shared<FilterResult>();
        // The hits are all zeros; only their number matters to the limit. The grouped list is set
        // to the same hits so that both views count the same.
        result->hits.assign(size_t(hits), 0);
        result->groupedHits = result->hits;
        form->RxMemTable->setResult(&filterStore(), result);
        ASSERT_EQ(form->RxMemTable->rowCount(), hits);
        const QString path = dir.file(QStringLiteral("limit%1.xls").arg(hits));
        // Messages are cleared on each pass, so the refusal checked for 65535 hits belongs to that
        // save alone.
        recordedMessages().clear();
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectNameFilter(QStringLiteral("Microsoft Excel (*.xls)"));
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        });
        form->findChild<QAction *>(QStringLiteral("MenuSaveAs"))->trigger();
        if (hits == 65534) {
            EXPECT_TRUE(recordedMessages().entries.isEmpty()) << recordedMessages().texts().join(u'\n').toStdString();
            EXPECT_TRUE(QFileInfo::exists(path));
            continue;
        }
        EXPECT_EQ(recordedMessages().texts(),
                  QStringList{QStringLiteral("Файлът %1 не е записан: списъкът има 65535 реда, а лист на Excel (*.xls) "
                                             "побира най-много 65534 реда под заглавията и над реда \"Общо\". "
                                             "Запишете списъка като CSV.")
                                  .arg(QDir::toNativeSeparators(path))});
        // A refused save must leave no file behind, not even a partial one.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

} // namespace
