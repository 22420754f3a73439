#pragma once

#include <QString>
#include <QtGlobal>

// Small texts that the derivation reports share.

// An area in tenths of a hectare as hectares with one decimal and the system's decimal
// separator, from the integer: 1234 gives "123,4".
QString tenthsText(quint64 tenths);

// "%d:%s": the compartment number and the subcompartment name of the code.
QString recordRef(int otd, quint16 pod);
