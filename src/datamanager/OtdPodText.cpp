/*
 * Validates a typed compartment and subcompartment pair by parsing the number and looking up the
 * name's code.
 */
#include "datamanager/OtdPodText.h"

#include "core/record/SubcompartmentNames.h"

bool IsValidOtdPod(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (text.size() <= 2 || colon < 0)
        return false;
    bool ok = false;
    // Only the text before the first colon is parsed, so "12a:б" fails because toInt rejects the
    // trailing letter.
    const int otd = text.left(colon).toInt(&ok);
    return ok && otd <= 9999 && PodotdelNameToCode(text.mid(colon + 1)) != 0;
}
