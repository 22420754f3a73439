#pragma once

#include <QString>

// How characters outside ASCII reach an RTF document.
enum class RtfNonAscii {
    Win1251Escape,  // \'xx in a document declared \ansicpg1251
    UnicodeEscape,  // \uN? , which every reader shows whatever its code page
};

// Text made safe for an RTF body: "\", "{" and "}" escaped, line breaks as \line,
// carriage returns alone or before a line feed as one break, tabs as \tab.
QString rtfEscaped(const QString &text, RtfNonAscii nonAscii);
