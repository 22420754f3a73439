#pragma once

#include <QString>

class QDateTime;

// The seconds between the times of day of both moments, "%1.2f секунди" with the
// system's decimal separator. A run that passes midnight counts the day it crossed.
QString FormatElapsedSeconds(const QDateTime &end, const QDateTime &start);
