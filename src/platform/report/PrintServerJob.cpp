#include "platform/report/PrintServerJob.h"

#include <cups/cups.h>

namespace {

// Whether the print server takes a connection now. A server that has stopped leaves the
// client library only the system's word for the failed connection ("No such file or
// directory", "Connection refused"), which names neither the server nor what happened.
bool serverAnswers()
{
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 3000, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

QString refusalText(const QString &printer)
{
    // Taken before the server is tried again, which may set it anew.
    const QString reason = QString::fromUtf8(cupsLastErrorString());
    if (!serverAnswers()) {
        // A server on the network is named with its port, a local one by its socket.
        QString server = QString::fromUtf8(cupsServer());
        if (!server.startsWith(QLatin1Char('/')))
            server += QStringLiteral(":%1").arg(ippPort());
        return QStringLiteral("Принтерът %1 не прие заданието за печат: сървърът за печат %2 не отговаря.")
            .arg(printer, server);
    }
    return QStringLiteral("Принтерът %1 не прие заданието за печат: %2").arg(printer, reason);
}

} // namespace

bool submitPrintServerJob(const PrintServerJob &job,
                          const std::function<bool(const std::function<bool(const QByteArray &)> &)> &write,
                          QString *error)
{
    const QByteArray printer = job.printer.toUtf8();
    const QByteArray title = job.title.toUtf8();
    const auto failed = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    int count = 0;
    cups_option_t *options = nullptr;
    const auto add = [&](const QByteArray &name, const QByteArray &value) {
        count = cupsAddOption(name.constData(), value.constData(), count, &options);
    };
    for (qsizetype i = 0; i + 1 < job.options.size(); i += 2)
        add(job.options[i].toUtf8(), job.options[i + 1].toUtf8());
    add("copies", QByteArray::number(std::max(1, job.copies)));
    if (!job.sides.isEmpty())
        add("sides", job.sides.toUtf8());
    if (job.grayscale)
        add("print-color-mode", "monochrome");
    const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.constData(), title.constData(), count, options);
    cupsFreeOptions(count, options);
    if (id <= 0)
        return failed(refusalText(job.printer));
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.constData(), id, title.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE) {
        const QString text = refusalText(job.printer);
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), id, 0);
        return failed(text);
    }
    const bool written = write([](const QByteArray &bytes) {
        return cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE;
    });
    // The document ends also after a failed write, so that the connection is free for
    // the next job; the server's answer says whether it took this one.
    const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData());
    if (!written || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        const QString text = refusalText(job.printer);
        // A document the server refused leaves the job it created waiting for one: it is
        // cancelled, so that nothing of the failed print stays in the queue.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), id, 0);
        return failed(text);
    }
    return true;
}
