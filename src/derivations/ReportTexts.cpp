/*
 * Formats texts shared by the reports: areas held as integer tenths, and compartment references
 * made from a compartment number and a subcompartment name.
 */
#include "derivations/ReportTexts.h"

#include "core/util/CsvText.h"
#include "core/record/SubcompartmentNames.h"

QString tenthsText(quint64 tenths)
{
    return QString::number(tenths / 10) + systemDecimalSeparator() + QString::number(tenths % 10);
}

QString recordRef(int otd, quint16 pod)
{
    return QStringLiteral("%1:%2").arg(otd).arg(PodotdelCodeToName(pod));
}
