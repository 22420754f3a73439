/*
 * Merges an RTF template with variables and dataset rows. merge() first refuses an empty template,
 * one not starting with "{\rtf" and one whose braces do not pair, then mergeRange copies the text
 * between markers unchanged and replaces each marker with an escaped variable value or a field of
 * the current row. A scan marker finds its matching endscan and merges the range between once per
 * dataset row by calling mergeRange again. MarkerScanner finds each next marker and reports
 * damaged ones; any failure fills why and stops the whole merge. execute() reads the template,
 * merges, and writes the output only when the merge succeeded.
 */
#include "platform/RtfTemplate.h"

#include "platform/FileRead.h"
#include "platform/RtfText.h"
#include "platform/FileReplace.h"

#include <QFileInfo>

#include <functional>

namespace {

const QString kOpen = QStringLiteral("<<");
const QString kClose = QStringLiteral(">>");
// Scan markers are recognised by prefix; "scan:L" names dataset L.
const QString kScan = QStringLiteral("scan:");
const QString kEndScan = QStringLiteral("endscan:");

const RtfDataset *findDataset(const QList<RtfDataset> &datasets, const QString &name)
{
    for (const RtfDataset &d : datasets) {
        // Names compare exactly, letter case included; the first match is used.
        if (d.name == name)
            return &d;
    }
    return nullptr;
}

bool isMarkerChar(QChar c)
{
    // '.' and ':' count as name characters, so "scan:L" and "L.FIELD" each read as one name.
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
        || u == u'.' || u == u':';
}

// A group closed that was never opened, or one left open, makes a document that word
// processors refuse or cut short. Escaped braces are text.
bool bracesBalance(const QString &text)
{
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash skips the character after it: in "{a\}b}" the escaped brace is ignored and
        // the depth goes 1, then 0.
        if (c == QLatin1Char('\\'))
            ++i;
        else if (c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char('}') && --depth < 0)
            return false;
    }
    return depth == 0;
}

// begin is the index of "<<", end the index just past ">>", name the text between.
struct Marker {
    qsizetype begin = -1;
    qsizetype end = -1;
    QString name;
};

// Walks the markers of a template. A "<<" that starts no marker name is text and passes
// through; "<<" and a name closed by ">>" only after other characters (formatting that a
// word processor put inside the marker, a blank) is a damaged marker and stops the merge,
// so that no marker is ever left in a document. So does a name the merge would fill
// that is never closed; an unclosed name it does not know is text.
class MarkerScanner {
public:
    using KnownName = std::function<bool(const QString &)>;
    // The view stops at end, so markers past the range being merged, such as the endscan closing
    // an enclosing scan, are never seen; it refers to the caller's string, which must outlive the
    // scanner.
    MarkerScanner(const QString &text, qsizetype end, KnownName known)
        : text_(QStringView(text).left(end)), known_(std::move(known))
    {
    }

    // False at the end or at a damaged marker (why is then set).
    bool next(qsizetype from, Marker &marker, QString &why) const
    {
        qsizetype pos = from;
        while (true) {
            const qsizetype open = text_.indexOf(kOpen, pos);
            if (open < 0)
                return false;
            qsizetype i = open + kOpen.size();
            // A "<<" at the end or followed by a non-name character is text; the search resumes
            // one character on, so in "<<<x>>" the marker "<<x>>" is found next.
            if (i >= text_.size() || !isMarkerChar(text_.at(i))) {
                pos = open + 1;
                continue;
            }
            while (i < text_.size() && isMarkerChar(text_.at(i)))
                ++i;
            // The name is followed directly by ">>": a whole marker.
            if (text_.mid(i).startsWith(kClose)) {
                marker = {open, i + kClose.size(), text_.mid(open + kOpen.size(), i - open - kOpen.size()).toString()};
                return true;
            }
            const qsizetype close = text_.indexOf(kClose, i);
            const qsizetype nextOpen = text_.indexOf(kOpen, i);
            // A ">>" before any later "<<" means something broke the name: "<<na{\b me}>>" stops
            // the name at "{" and is reported, its text cut to 80 characters.
            if (close >= 0 && (nextOpen < 0 || close < nextOpen)) {
                const QStringView damaged = text_.mid(open, std::min<qsizetype>(close + kClose.size() - open, 80));
                why = QStringLiteral("маркерът %1 е разделен или съдържа форматиране").arg(damaged);
                return false;
            }
            const QString name = text_.mid(open + kOpen.size(), i - open - kOpen.size()).toString();
            // With no ">>" before the next "<<", a name the merge would fill is an error and any
            // other name is left as text.
            if (known_(name)) {
                why = QStringLiteral("маркерът <<%1 не е затворен с >>").arg(name);
                return false;
            }
            pos = open + 1;
        }
    }

private:
    QStringView text_;
    KnownName known_;
};

} // namespace

bool RtfTemplate::addVariable(const QString &name, const QString &value)
{
    // A repeated name is refused, so names_ and values_ stay matched index for index.
    if (names_.contains(name))
        return false;
    names_ += name;
    values_ += value;
    return true;
}

bool RtfTemplate::mergeRange(const QString &text, qsizetype from, qsizetype to, const QList<RtfDataset> &datasets,
                             const RtfDataset *scanned, const QStringList *row, QString &out, QString &why) const
{
    // A name counts as known when it has a scan or endscan prefix, is a variable, or is
    // "set.field" whose set is a dataset.
    const MarkerScanner scanner(text, to, [&](const QString &name) {
        if (name.startsWith(kScan) || name.startsWith(kEndScan) || names_.contains(name))
            return true;
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        return dot > 0 && findDataset(datasets, name.left(dot)) != nullptr;
    });
    qsizetype pos = from;
    Marker marker;
    while (scanner.next(pos, marker, why)) {
        // Text before the marker is copied as it stands.
        out += QStringView(text).mid(pos, marker.begin - pos);
        pos = marker.end;
        const QString &name = marker.name;
        if (name.startsWith(kScan)) {
            const QString set = name.mid(kScan.size());
            // Scans do not nest; any scan marker inside a scan stops the merge.
            if (scanned) {
                why = QStringLiteral("<<%1>> е вътре в <<scan:%2>>").arg(name, scanned->name);
                return false;
            }
            const RtfDataset *dataset = findDataset(datasets, set);
            if (!dataset) {
                why = QStringLiteral("непознат набор от данни %1").arg(set);
                return false;
            }
            Marker end;
            qsizetype search = pos;
            // Looks ahead for the matching endscan, passing over the markers in between, which the
            // recursive merge handles; a damaged marker on the way sets why and ends the search.
            while (scanner.next(search, end, why) && end.name != kEndScan + set)
                search = end.end;
            // An empty why means the scanner reached the range's end without finding the endscan.
            if (end.name != kEndScan + set) {
                if (why.isEmpty())
                    why = QStringLiteral("липсва <<endscan:%1>>").arg(set);
                return false;
            }
            // Each row merges the same range with that dataset and row; a dataset without rows
            // drops the range from the output.
            for (const QStringList &values : dataset->rows) {
                if (!mergeRange(text, pos, end.begin, datasets, dataset, &values, out, why))
                    return false;
            }
            // Continues after the endscan marker.
            pos = end.end;
            continue;
        }
        if (name.startsWith(kEndScan)) {
            why = QStringLiteral("<<%1>> без <<scan:%2>>").arg(name, name.mid(kEndScan.size()));
            return false;
        }
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            // A field resolves only inside a scan of its own dataset; "A.X" inside a scan of B is
            // refused.
            const qsizetype field = scanned && scanned->name == name.left(dot) ? scanned->fields.indexOf(name.mid(dot + 1))
                                                                             : -1;
            if (field < 0) {
                why = scanned ? QStringLiteral("непознат маркер <<%1>>").arg(name)
                              : QStringLiteral("маркерът <<%1>> стои извън <<scan:%2>>").arg(name, name.left(dot));
                return false;
            }
            // A row shorter than the field list gives an empty text for the missing field.
            out += rtfEscaped(row->value(field), RtfNonAscii::UnicodeEscape);
            continue;
        }
        // Names without a dot are looked up as variables.
        const qsizetype index = names_.indexOf(name);
        if (index < 0) {
            why = QStringLiteral("непознат маркер <<%1>>").arg(name);
            return false;
        }
        out += rtfEscaped(values_.at(index), RtfNonAscii::UnicodeEscape);
    }
    // The scanner also answers false at a damaged marker; a set why tells that case from the plain
    // end.
    if (!why.isEmpty())
        return false;
    // The tail after the last marker, up to the range's end.
    out += QStringView(text).mid(pos, to - pos);
    return true;
}

bool RtfTemplate::merge(const QString &text, const QList<RtfDataset> &datasets, QString *result, QString *error) const
{
    QString why;
    if (text.trimmed().isEmpty())
        why = QStringLiteral("шаблонът е празен");
    else if (!text.trimmed().startsWith(QLatin1String("{\\rtf")))
        why = QStringLiteral("шаблонът не е RTF документ");
    else if (!bracesBalance(text))
        why = QStringLiteral("скобите { } на шаблона не са по двойки");
    QString out;
    out.reserve(text.size() * 2);
    // Runs only when the checks passed; result is touched only on success.
    if (why.isEmpty() && mergeRange(text, 0, text.size(), datasets, nullptr, nullptr, out, why)) {
        *result = out;
        return true;
    }
    if (error)
        *error = why;
    return false;
}

bool RtfTemplate::execute(const QList<RtfDataset> &datasets, QString *error) const
{
    // Only a regular file is read: a FIFO would block the export for ever.
    QByteArray bytes;
    if (!readRegularFile(templatePath_, bytes)) {
        if (error) {
            *error = QFileInfo::exists(templatePath_) ? QStringLiteral("Неможе да бъде отворен файл ") + templatePath_
                                                      : QStringLiteral("Липсва файл ") + templatePath_;
        }
        return false;
    }
    // RTF is 7-bit text; Latin-1 keeps any stray 8-bit byte as it was.
    const QString text = QString::fromLatin1(bytes);
    QString merged;
    QString why;
    if (!merge(text, datasets, &merged, &why)) {
        if (error)
            *error = QStringLiteral("Грешен шаблон %1: %2").arg(templatePath_, why);
        return false;
    }
    QString reason;
    // Values are escaped to ASCII and the template's characters came from Latin-1, so the
    // template's own bytes are written back unchanged.
    if (!replaceFileContents(outputPath_, merged.toLatin1(), &reason)) {
        if (error)
            *error = fileWriteFailureText(outputPath_, reason);
        return false;
    }
    return true;
}
