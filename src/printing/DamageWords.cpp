/*
 * Turns a damage code into the words printed for it on a description page. A code with exactly
 * three digits is read as the shares of lightly damaged, heavily damaged and dead trees, plus any
 * kind letters. Every other code is read one character at a time: a degree letter first, then
 * digit shares, then kind letters named through GetDamagePrint.
 */
#include "printing/DamageWords.h"

#include "core/nomenclature/MainNomenclature.h"

#include <QStringList>

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

void appendPart(QString &text, const QString &part)
{
    if (!text.isEmpty())
        text += QStringLiteral(", ");
    text += part;
}

// A kind letter with no nomenclature print text is named as unknown, with the letter itself in
// brackets.
QString kindWords(QChar c)
{
    const QString print = GetDamagePrint(QString(c));
    return print.isEmpty() ? QStringLiteral("неизвестна повреда (%1)").arg(c) : print;
}

// Three digits: the shares of lightly, heavily damaged and dead trees, then the kinds.
QString threeDigitText(const QString &code)
{
    static const char *const shareWords[] = {"леко", "силно", "загинали"};
    QString kinds;
    QString shares;
    for (int j = 0; j < code.size(); ++j) {
        const QChar c = code[j];
        if (isDigit(c)) {
            const int v = c.digitValue();
            // j is the index in the whole code, not a count of digits, so only digits among the
            // first three characters are named, and a 0 share is left out. For example, "123"
            // gives "обезлистване, леко 10%, силно 20%, загинали 30%".
            if (j < 3 && v > 0)
                appendPart(shares, QStringLiteral("%1 %2%").arg(QString::fromUtf8(shareWords[j])).arg(v * 10));
        } else {
            appendPart(kinds, kindWords(c));
        }
    }
    if (kinds.isEmpty())
        kinds = QStringLiteral("обезлистване");
    return kinds + QStringLiteral(", ") + shares;
}

QString degreeWords(QChar c)
{
    switch (c.unicode()) {
    case u'л':
        return QStringLiteral("леко повредени");
    case u'с':
        return QStringLiteral("силно повредени");
    case u'з':
        return QStringLiteral("загинали");
    case u'н':
        return QStringLiteral("необратими");
    case u'/':
        return QStringLiteral("неповредени");
    default:
        return {};
    }
}

} // namespace

QString PovrToText(const QString &code)
{
    int digits = 0;
    for (QChar c : code)
        digits += isDigit(c) ? 1 : 0;
    if (digits == 3)
        return threeDigitText(code);

    QString text;
    bool fullShare = false;
    for (int j = 0; j < code.size(); ++j) {
        const QChar c = code[j];
        const int position = j + 1;
        if (isDigit(c)) {
            const int v = c.digitValue();
            // A 1 followed by 0 means 100%, and that 0 adds nothing, as every 0 does. A lone 1 is
            // appended with a space and no comma, so "л1" reads "леко повредени 10%,
            // обезлистване".
            if (v == 1) {
                if (j + 1 < code.size() && code[j + 1] == QLatin1Char('0')) {
                    appendPart(text, QStringLiteral("100%"));
                    fullShare = true;
                } else {
                    text += QStringLiteral(" 10%");
                }
            } else if (v >= 2) {
                appendPart(text, QStringLiteral("%1%").arg(v * 10));
            }
        } else if (position == 1) {
            text += degreeWords(c);
        } else {
            const QString print = GetDamagePrint(QString(c));
            if (print.isEmpty()) {
                appendPart(text, QStringLiteral("неизвестна повреда (%1)").arg(c));
            } else {
                // The second kind letter is at position 4, or at position 5 when the share took
                // two digits, and it gets the "освен това" prefix. In "с10АБ" only Б gets it.
                const bool secondKind = (position == 4 && !fullShare) || (position == 5 && fullShare);
                appendPart(text, secondKind ? QStringLiteral("освен това ") + print : print);
            }
        }
    }
    // Any two-character code also gets defoliation appended.
    if (code.size() == 2)
        text += QStringLiteral(", обезлистване");
    return text;
}
