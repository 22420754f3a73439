/*
 * RecordingSink takes the printer's place for the tests. It keeps each job with the subcompartment
 * name of each of its pages, each preview as its caption and first page, and each duplex setting.
 * The duplexPrinter field decides what supportsDuplex answers.
 */
#pragma once

#include "platform/report/PreparedReport.h"
#include "printing/PrintDrivers.h"

#include <QRegularExpression>
#include <QStringList>

#include <functional>

// Stands in for the printer: keeps each job's name and the subcompartment of each page.
class RecordingSink : public PageSink {
public:
    struct Job {
        QString name;
        QStringList pages;
    };

    // The job is appended before onJob runs, so the callback already sees it; the result is always
    // success.
    bool printJob(const PreparedReport &pages, const QString &jobName) override
    {
        Job job{jobName, {}};
        for (const PreparedPage &page : pages.pages())
            job.pages.append(pageName(page));
        jobs.append(job);
        if (onJob)
            onJob();
        return true;
    }
    void preview(const PreparedReport &pages, const QString &caption) override
    {
        // value(0) gives an empty page for an empty report, and pageName then gives an empty name.
        previews.append(caption + QLatin1Char('|') + pageName(pages.pages().value(0)));
    }
    void setDuplex(bool on) override { duplex.append(on); }
    bool supportsDuplex() const override { return duplexPrinter; }

    // "17     б" on a description page, "ПРЕДОТДЕЛЕН  ЛИСТ" on a summary sheet.
    static QString pageName(const PreparedPage &page)
    {
        // This matches digits, five spaces and one word; section(' ', -1) keeps the last word, so
        // "17     б" gives "б".
        static const QRegularExpression name(QStringLiteral("^\\d+     \\S+$"));
        for (const ReportItem &item : page.items) {
            // The summary sheet's title is returned whole, since it does not match the pattern.
            if (item.text == QStringLiteral("ПРЕДОТДЕЛЕН  ЛИСТ"))
                return item.text;
            if (name.match(item.text).hasMatch())
                return item.text.section(QLatin1Char(' '), -1);
        }
        return {};
    }

    QStringList names() const
    {
        QStringList all;
        for (const Job &job : jobs)
            all += job.pages;
        return all;
    }

    QList<Job> jobs;
    QStringList previews;
    QList<bool> duplex;
    std::function<void()> onJob;
    bool duplexPrinter = true;
};
