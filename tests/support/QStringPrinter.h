#pragma once

#include <QString>

#include <ostream>

// Failed expectations print a text as the text it is, not as its bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
