/*
 * Completes the file name a save dialog answered with an extension of its filters according to one
 * of four rules, answering the path to write and the filter whose format is written. Each rule
 * either keeps the name as typed or falls through to appending the chosen filter's extension.
 */
#include "platform/SaveFileName.h"

#include <QFileInfo>

SaveFileTarget completedSaveName(const QString &answered, const QStringList &extensions, int chosen,
                                 SaveExtension rule)
{
    const QString extension = extensions.value(chosen);
    const QString dotted = u'.' + extension;
    const QString suffix = QFileInfo(answered).suffix();
    switch (rule) {
    case SaveExtension::TypedChoosesFilter: {
        // The typed suffix is lower-cased before the lookup: "Report.DOC" with filters "xls" and
        // "doc" keeps its name and chooses filter 1.
        const qsizetype typed = suffix.isEmpty() ? -1 : extensions.indexOf(suffix.toLower());
        if (typed >= 0)
            return {answered, int(typed)};
        break;
    }
    case SaveExtension::AppendUnlessExact:
        if (answered.endsWith(dotted, Qt::CaseSensitive))
            return {answered, chosen};
        break;
    case SaveExtension::AppendUnlessAnyCase:
        if (answered.endsWith(dotted, Qt::CaseInsensitive))
            return {answered, chosen};
        break;
    case SaveExtension::AppendWhenNone:
        // Under this rule "data.txt" is kept as typed, even with filter "xls" chosen.
        if (!suffix.isEmpty())
            return {answered, chosen};
        break;
    }
    // Every rule that did not keep the name arrives here: "list" with "xls" chosen becomes
    // "list.xls".
    return {answered + dotted, chosen};
}
