#include "platform/RtfTemplate.h"

#include "platform/RtfText.h"

#include <QFile>
#include <QSaveFile>

namespace {

const QString kOpen = QStringLiteral("<<");
const QString kClose = QStringLiteral(">>");
const QString kScan = QStringLiteral("scan:");
const QString kEndScan = QStringLiteral("endscan:");

const RtfDataset *findDataset(const QList<RtfDataset> &datasets, const QString &name)
{
    for (const RtfDataset &d : datasets) {
        if (d.name == name)
            return &d;
    }
    return nullptr;
}

} // namespace

bool RtfTemplate::addVariable(const QString &name, const QString &value)
{
    if (names_.contains(name))
        return false;
    names_ += name;
    values_ += value;
    return true;
}

bool RtfTemplate::merge(const QString &text, const QList<RtfDataset> &datasets, QString *result, QString *error) const
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QString out;
    out.reserve(text.size() * 2);
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(kOpen, pos);
        if (open < 0) {
            out += QStringView(text).mid(pos);
            break;
        }
        out += QStringView(text).mid(pos, open - pos);
        const qsizetype close = text.indexOf(kClose, open + kOpen.size());
        if (close < 0)
            return fail(QStringLiteral("незатворен маркер в шаблона"));
        const QString marker = text.mid(open + kOpen.size(), close - open - kOpen.size());
        pos = close + kClose.size();

        if (marker.startsWith(kScan)) {
            const QString name = marker.mid(kScan.size());
            const QString end = kOpen + kEndScan + name + kClose;
            const qsizetype endPos = text.indexOf(end, pos);
            if (endPos < 0)
                return fail(QStringLiteral("липсва <<endscan:%1>> в шаблона").arg(name));
            const RtfDataset *dataset = findDataset(datasets, name);
            if (!dataset)
                return fail(QStringLiteral("непознат набор от данни %1 в шаблона").arg(name));
            const QString body = text.mid(pos, endPos - pos);
            for (const QStringList &row : dataset->rows) {
                QString piece = body;
                for (int f = 0; f < dataset->fields.size(); ++f) {
                    piece.replace(kOpen + name + QLatin1Char('.') + dataset->fields.at(f) + kClose,
                                  rtfEscaped(row.value(f), RtfNonAscii::UnicodeEscape));
                }
                out += piece;
            }
            pos = endPos + end.size();
            continue;
        }
        const int index = names_.indexOf(marker);
        if (index >= 0)
            out += rtfEscaped(values_.at(index), RtfNonAscii::UnicodeEscape);
        else
            out += kOpen + marker + kClose;  // not ours: left as the template has it
    }
    *result = out;
    return true;
}

bool RtfTemplate::execute(const QList<RtfDataset> &datasets, QString *error) const
{
    QFile in(templatePath_);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Липсва файл ") + templatePath_;
        return false;
    }
    // RTF is 7-bit text; Latin-1 keeps any stray 8-bit byte as it was.
    const QString text = QString::fromLatin1(in.readAll());
    QString merged;
    QString why;
    if (!merge(text, datasets, &merged, &why)) {
        if (error)
            *error = QStringLiteral("Грешен шаблон %1: %2").arg(templatePath_, why);
        return false;
    }
    QSaveFile out(outputPath_);
    const QByteArray bytes = merged.toLatin1();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = QStringLiteral("Неможе да бъде създаден файл ") + outputPath_;
        return false;
    }
    return true;
}
