// The numbers the record can hold: a typed value outside its field's bytes is refused
// with the field named, never stored as another number.

#include "editor/forms/TfrmEdit.h"

#include "composition/CellText.h"
#include "composition/CompositionStoreys.h"
#include "core/app/UserMessages.h"

#include <QLineEdit>

#include <limits>

namespace {

// How a field's text turns into the number the record stores: whole, whole with a trailing unit,
// or scaled by ten or a hundred.
enum class Reading {
    Whole,
    WholeBeforePercent, // "30%"
    WholeBeforeMetre,   // "200m"
    TenthsTruncated,    // the subcompartment and soil-preparation areas
    TenthsRounded,      // row areas and heights
    Hundredths,         // the mass density
};

// The largest values of one, two and four stored bytes; the four-byte limit is the largest qint32.
constexpr qint64 kByte = 255;
constexpr qint64 kWord = 65535;
constexpr qint64 kLong = std::numeric_limits<qint32>::max();

// Form is a single named field, Numbered is prefix plus 1..count, and the two Rows kinds are the
// rows of the current and future composition grids; the kind also picks the wording of the place
// in the warning.
enum class Where { Form, CurrentRows, FutureRows, Numbered };

struct HeldField {
    const char *name; // the field, or the prefix of a numbered family
    Where where;
    int count; // numbered fields 1..count; 0 for a single field
    Reading reading;
    // The limit is in the stored unit, so scaled readings count in tenths or hundredths: a row
    // area held in a word can be up to 65535 tenths, that is 6553.5 as typed.
    qint64 most;
    const char *caption;
};

// clang-format off
const HeldField kHeldFields[] = {
    {"editGTU",            Where::Form, 0, Reading::Whole,              kByte, "гсу"},
    {"editZEM",            Where::Form, 0, Reading::Whole,              kByte, "зем"},
    {"editArea",           Where::Form, 0, Reading::TenthsTruncated,    kLong, "площ"},
    {"editSKLOP",          Where::Form, 0, Reading::Whole,              kByte, "склопеност"},
    {"editNADM_VIS",       Where::Form, 0, Reading::Whole,              kWord, "надм. височина"},
    {"editNAKLON",         Where::Form, 0, Reading::Whole,              kByte, "наклон"},
    {"editPRAVO",          Where::Form, 0, Reading::Whole,              kByte, "правостъбл"},
    {"editNELES",          Where::Form, 0, Reading::Whole,              kByte, "лесонепригодност"},
    {"editEROZVAL1",       Where::Form, 0, Reading::WholeBeforePercent, kByte, "ерозия вид %"},
    {"editEROZVAL2",       Where::Form, 0, Reading::WholeBeforeMetre,   kByte, "ерозия ровина m"},
    {"editSECHP",          Where::Numbered, 9, Reading::Whole,          kWord, "сеч %"},
    {"editPRC12",          Where::Form, 0, Reading::WholeBeforePercent, kByte, "процент ползване"},
    {"editSECHG",          Where::Form, 0, Reading::Whole,              kByte, "година на сечите"},
    {"editMASOVA_PYLNOTA", Where::Form, 0, Reading::Hundredths,         kWord, "масова п"},
    {"editZALES_GODINA",   Where::Form, 0, Reading::Whole,              kByte, "година на залесяване"},
    {"editPP_AREA1",       Where::Form, 0, Reading::TenthsTruncated,    kLong, "площ на почвоподг."},
    {"editPP_AREA2",       Where::Form, 0, Reading::TenthsTruncated,    kLong, "площ на почвоподг."},
    {"editSL",             Where::Form, 0, Reading::Whole,              kByte, "ст.лист"},
    {"editAGEMIN",         Where::Form, 0, Reading::Whole,              kWord, "неравн. възраст"},
    {"editAGEMAX",         Where::Form, 0, Reading::Whole,              kWord, "неравн. възраст"},
    {"editPYLMIN",         Where::Form, 0, Reading::Whole,              kByte, "неравн. пълнота"},
    {"editPYLMAX",         Where::Form, 0, Reading::Whole,              kByte, "неравн. пълнота"},
    {"editHMIN",           Where::Form, 0, Reading::Whole,              kByte, "неравн.височина"},
    {"editHMAX",           Where::Form, 0, Reading::Whole,              kByte, "неравн.височина"},
    {"editDMIN",           Where::Form, 0, Reading::Whole,              kByte, "неравн.диаметър"},
    {"editDMAX",           Where::Form, 0, Reading::Whole,              kByte, "неравн.диаметър"},

    {"editUCH",   Where::CurrentRows, kCompositionRows, Reading::Whole,         kByte, "у"},
    {"editARE",   Where::CurrentRows, kCompositionRows, Reading::TenthsRounded, kWord, "площ"},
    {"editPR",    Where::CurrentRows, kCompositionRows, Reading::Whole,         kByte, "пр"},
    {"editAGE",   Where::CurrentRows, kCompositionRows, Reading::Whole,         kWord, "а"},
    {"editPYL",   Where::CurrentRows, kCompositionRows, Reading::Whole,         kByte, "п"},
    {"editH",     Where::CurrentRows, kCompositionRows, Reading::TenthsRounded, kWord, "h"},
    {"editB",     Where::CurrentRows, kCompositionRows, Reading::Whole,         kByte, "b"},
    {"editD",     Where::CurrentRows, kCompositionRows, Reading::Whole,         kWord, "D"},
    {"editVXA",   Where::CurrentRows, kCompositionRows, Reading::Whole,         kWord, "v"},
    {"editV",     Where::CurrentRows, kCompositionRows, Reading::Whole,         kWord, "V"},
    {"editVK",    Where::CurrentRows, kCompositionRows, Reading::Whole,         kWord, "Vk"},
    {"editPOLZ",  Where::CurrentRows, kCompositionRows, Reading::Whole,         kWord, "полз"},
    {"editPOLZK", Where::CurrentRows, kCompositionRows, Reading::Whole,         kWord, "полз к"},
    {"editBS_UCH",   Where::FutureRows, kCompositionRows, Reading::Whole,         kByte, "у"},
    {"editBS_B",     Where::FutureRows, kCompositionRows, Reading::Whole,         kByte, "b"},
    {"editBS_ARE",   Where::FutureRows, kCompositionRows, Reading::TenthsRounded, kWord, "площ"},
    {"editBS_ZALES", Where::FutureRows, kCompositionRows, Reading::TenthsRounded, kWord, "залес"},
};
// clang-format on

// The value as the collect reads it; -1 for a text that is no number the record takes.
qint64 readValue(const QString &text, Reading reading)
{
    // For the two unit readings everything from the first '%' or 'm' on is dropped: "30%" reads as
    // 30, and "30%5" also reads as 30.
    QString t = text.trimmed();
    if (reading == Reading::WholeBeforePercent || reading == Reading::WholeBeforeMetre) {
        const qsizetype unit = t.indexOf(reading == Reading::WholeBeforePercent ? u'%' : u'm');
        if (unit >= 0)
            t.truncate(unit);
    }
    // Scaled readings go to cellScaledWide with one or two decimals; its third argument is true
    // only for the truncated area reading.
    switch (reading) {
    case Reading::TenthsTruncated:
        // The subcompartment and soil-preparation areas are signed: one stored below 0 is
        // shown with its sign and must come back as it was; its size is what must fit.
        if (t.size() > 1 && t.front() == u'-')
            t.remove(0, 1);
        return cellScaledWide(t, 1, true);
    case Reading::TenthsRounded: return cellScaledWide(t, 1, false);
    case Reading::Hundredths: return cellScaledWide(t, 2, false);
    default: break;
    }
    // Reached when only a unit was typed: "%" becomes empty and reads as 0, which every limit
    // accepts.
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    // A negative whole number or a non-number gives -1, which valueNotHeld always refuses: both
    // "-3" and "abc" are refused.
    return ok && value >= 0 ? value : -1;
}

// The upper limit in the warning is written in the same decimals the field is typed in, by
// scaledText for the scaled readings.
QString mostText(const HeldField &field)
{
    switch (field.reading) {
    case Reading::TenthsTruncated:
    case Reading::TenthsRounded: return scaledText(int(field.most), 1);
    case Reading::Hundredths: return scaledText(int(field.most), 2);
    default: return QString::number(field.most);
    }
}

// n is the row or suffix number: row 3 of the current grid's area reads "площ в ред 3 на сегашния
// състав", and a Form field gives its caption alone.
QString placeOf(const HeldField &field, int n)
{
    const QString caption = QString::fromUtf8(field.caption);
    switch (field.where) {
    case Where::CurrentRows: return QStringLiteral("%1 в ред %2 на сегашния състав").arg(caption).arg(n);
    case Where::FutureRows: return QStringLiteral("%1 в ред %2 на бъдещия състав").arg(caption).arg(n);
    case Where::Numbered: return QStringLiteral("%1 (%2)").arg(caption).arg(n);
    case Where::Form: break;
    }
    return caption;
}

} // namespace

// Walks the table in its order and returns the first field whose text cannot be held, writing the
// warning text when message is not null. Returns nullptr when every field fits. A name with no
// field and a blank field are both passed over.
QLineEdit *TfrmEdit::valueNotHeld(QString *message) const
{
    for (const HeldField &held : kHeldFields) {
        // A count of 0 means a single field, so the loop runs once and no suffix is added.
        const int count = held.count == 0 ? 1 : held.count;
        for (int n = 1; n <= count; ++n) {
            // Numbered names get the row number appended: "editARE" with n = 3 looks up
            // "editARE3".
            const QString name = QString::fromUtf8(held.name) + (held.count == 0 ? QString() : QString::number(n));
            QLineEdit *edit = field(name);
            if (!edit || edit->text().trimmed().isEmpty())
                continue;
            const qint64 value = readValue(edit->text(), held.reading);
            // A value is held only from 0 to the field's limit inclusive; the -1 from readValue
            // always falls outside.
            if (value >= 0 && value <= held.most)
                continue;
            if (message) {
                *message = QStringLiteral("Невалидна стойност \"%1\" за %2 (от 0 до %3)!")
                               .arg(edit->text().trimmed(), placeOf(held, n), mostText(held));
            }
            return edit;
        }
    }
    return nullptr;
}

// Returns true when every value fits. Otherwise it warns, names the field and leaves the focus on
// it, so the caller can stop before saving.
bool TfrmEdit::valuesFitRecord()
{
    QString message;
    QLineEdit *edit = valueNotHeld(&message);
    if (!edit)
        return true;
    ShowStatusMessage(kRefusedDescription, 1);
    showWarning(message, kRefusedDescription);
    // The refused value is selected: what is typed replaces it.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return false;
}
