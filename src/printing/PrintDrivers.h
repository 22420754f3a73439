#pragma once

#include <QString>

class PreparedReport;

// Where the print drivers send their pages: the description page's printer in the
// program, a recorder in tests.
class PageSink {
public:
    virtual ~PageSink() = default;
    // One print job of the prepared pages under that name; false when it was refused.
    virtual bool printJob(const PreparedReport &pages, const QString &jobName) = 0;
    virtual void preview(const PreparedReport &pages, const QString &caption) = 0;
    // Two-sided printing along the long edge, on or off.
    virtual void setDuplex(bool on) = 0;
    // Whether the printer can print both sides of a sheet by itself.
    virtual bool supportsDuplex() const { return true; }

    // How a print run ended: the file its pages went to (empty when they went to a
    // printer), how many, and why the file could not be written.
    struct RunEnd {
        QString file;
        int pages = 0;
        bool written = true;
        QString error;
    };
    // The jobs of one print command begin; a sink that writes to a file writes them one
    // after another into one file, which the run's end puts in place, as each job would
    // otherwise replace the file the one before wrote.
    virtual void beginRun() {}
    // The user declined to have the run's file replaced: nothing was sent, and nothing
    // is to be said of it.
    virtual bool declined() const { return false; }
    // A failure ends the run: a file it was writing is not put in place, and the jobs
    // still sent in the run are dropped. Answers that file (none when the run prints on
    // paper) and the pages sent to it.
    virtual RunEnd abandonRun() { return {}; }
    virtual RunEnd endRun() { return {}; }
};

PageSink &pageSink();
// Installs a sink (not owned); nullptr restores the printer.
void setPageSink(PageSink *sink);

// The jobs sent while one lives are one print run; runs may nest, and the outermost one
// counts. Sent to a printer that writes a file, the run's pages go into that one file, in
// the order they were sent, as they are sent; its end says where they went, or that the
// file could not be written, in one box under the caption. A run that a failure ended
// (reportPrintFailure) says nothing more at its end.
class PrintRun {
public:
    explicit PrintRun(const QString &caption);
    // A run of so many documents of the kind ("таксационни описания"): a failure on a
    // printer then says how many of them were not sent. An outer run that knows its
    // count keeps it; else each run inside adds its own.
    PrintRun(const QString &caption, int documents, const QString &kind);
    ~PrintRun() { finish(); }
    PrintRun(const PrintRun &) = delete;
    PrintRun &operator=(const PrintRun &) = delete;
    // Ends the run now; false when a failure ended it or its file could not be written
    // (said already).
    bool finish();

private:
    bool open_ = true;
    bool failed_ = false;
    bool outermost_;
    QString caption_;
};

// The progress of one print command over many compartments, while one lives: the
// progress window stays on screen from the first description to the last, and its gauge
// counts the command's descriptions and summary sheets, total in all, instead of each
// compartment's own.
class PrintProgress {
public:
    explicit PrintProgress(qint64 total);
    ~PrintProgress();
    PrintProgress(const PrintProgress &) = delete;
    PrintProgress &operator=(const PrintProgress &) = delete;
    // One more done, for a command that prints descriptions one by one itself, with the
    // progress text.
    void advance(const QString &progressText);
};

// Documents of the open run that the printer has taken whole.
void countSentDocuments(int documents);

// Shows a failure that ends the print under the caption. In a run to a file the box also
// says that the run's pages were not written, and the older file stays; on a printer, how
// many of the run's documents were not sent.
void reportPrintFailure(const QString &text, const QString &caption);

// The descriptions of one compartment (tax), its summary sheet first (predlist), one
// description per record in file order, each a print job of all its pages named after
// it. A compartment without a data file or records prints no description. Answers false
// when nothing was started because a print is already running, or when a page could
// not be sent.
bool PrintOtdel(int otd, const QString &dir, const QString &title, bool tax, bool predlist, bool naturaFull);
// Two-sided by turning the sheets by hand: the backs (even pages of the compartment's
// descriptions) first, then, after the user has turned the sheets, the faces (odd
// pages). Cancel at a prompt stops.
bool PrintOtdelManualTurn(int otd, const QString &dir, const QString &title, bool tax, bool predlist,
                          bool naturaFull);
// Two-sided on a duplex printer: the pages of the descriptions, in order, go two by two
// as one job named "d<compartment><position of the record whose page is the second>",
// an odd last page alone. The printer is switched back to one-sided printing afterwards.
bool PrintOtdelDuplex(int otd, const QString &dir, const QString &title, bool tax, bool predlist, bool naturaFull);
// How printing one subcompartment ended: printed or previewed; failed for this page
// alone (a name or compartment that is not there); or failed in a way every further page
// would fail alike (no printer, margins that leave no room, a print already running).
enum class PodotdelPrint { Done, PageFailed, PrintingFailed };

// One subcompartment by name: previewed for mode 0, printed otherwise. Failures are
// shown in a box captioned with the title.
PodotdelPrint PrintPodotdel(int otd, const QString &podName, const QString &dir, int mode, bool naturaFull,
                            const QString &title);
// The description page as prepared last, printed as a run of its own under the caption:
// on paper, or into the printer's file with the word of where its pages went. False with
// the failure said.
bool PrintPreparedTaxOpis(const QString &caption);
// True when the compartment's data file holds at least one record.
bool OtdelHasPodotdeli(int otd, const QString &dir);
