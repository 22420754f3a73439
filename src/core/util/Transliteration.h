#pragma once

#include <QString>

// Cyrillic to Latin for file names: every character that is neither a transliterated
// letter, a Latin letter of the table, a digit nor "-" becomes "_".
QString TransliterateChar(QChar c);
QString TransliterateText(const QString &text);
