#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// One job handed to the print server (CUPS) as a PDF document, written as it is made.
// Qt's own printing to a server queue says nothing of whether the server took the job;
// this does: a queue that refuses jobs, a queue that is gone and a server that does not
// answer are failures, with the server's reason. A printer that is merely slow is not:
// the job is done when the server has accepted it.
struct PrintServerJob {
    QString printer;
    QString title;
    int copies = 1;
    // "one-sided", "two-sided-long-edge" or "two-sided-short-edge"; empty leaves the queue's.
    QString sides;
    bool grayscale = false;
    // Further options as name, value, name, value… (those the printer dialog set).
    QStringList options;
};

// Makes the document through write (which hands each piece of it to its argument, false
// when that failed) and submits it; false with why, naming the printer.
bool submitPrintServerJob(const PrintServerJob &job,
                          const std::function<bool(const std::function<bool(const QByteArray &)> &)> &write,
                          QString *error = nullptr);
