// The criteria side of the search form: filling the lists, resetting the form, and
// turning the controls into the criteria and their description.

#include "filter/forms/TfrmFilter.h"

#include "filter/CriteriaLists.h"
#include "filter/FilterPredicate.h"
#include "filter/FilterStore.h"
#include "filter/forms/FilterCriteriaTable.h"

#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/app/ProgressAndLog.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/app/UserMessages.h"
#include "core/land/LandAreas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>

#include <algorithm>
#include <limits>

namespace {

// The first item of most lists; chosenItem and listValue read its index 0 as "no criterion", and
// GetFilterDescription answers with it when the joined text comes out empty.
const QString kAll = QStringLiteral("всички");
// Appended to every StandKind list before any sorting; listValue turns this item into code 100.
const QString kNoDominant = QStringLiteral("без преобладание");
// Offered in the SOB list only when the records hold both codes 1 and 9 (and, for the municipal
// item below, both 2 and 10).
const QString kStateGroups = QStringLiteral("Държавна (частна+публична)");
const QString kMunicipalGroups = QStringLiteral("Общинска (частна+публична)");

// Row texts are optional pointers; a null one reads as an empty string.
QString fromUtf16(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// Items are "|"-separated. A null pointer gives an empty list, while an empty text would give one
// empty item.
QStringList splitItems(const char16_t *items)
{
    return items ? QString::fromUtf16(items).split(u'|') : QStringList();
}

// Damage ("pov") lists leave out the entries of codes 0 and 1.
bool acceptDamage(const TNameRec &rec)
{
    return rec.CODE > 1;
}

// Erosion ("ero") lists take only the entries whose first parameter is non-zero.
bool acceptErosion(const TNameRec &rec)
{
    return rec.P[0] != 0;
}

// The entries a list of the group takes.
auto entryFilter(const QString &group) -> bool (*)(const TNameRec &)
{
    // Any other group gets no entry filter (nullptr) for nomenclatureListItems.
    if (group == u"pov")
        return acceptDamage;
    if (group == u"ero")
        return acceptErosion;
    return nullptr;
}

// The items after the first, sorted; the first ("всички" or "-") stays in front.
void sortAfterFirst(QStringList &items)
{
    // With fewer than three items, at most one follows the first, so there is nothing to reorder.
    if (items.size() < 3)
        return;
    QStringList rest = items.mid(1);
    sortListItems(rest);
    items = QStringList{items.first()} + rest;
}

// Each refill starts again at the first item, so a criterion chosen earlier is dropped.
void fillCombo(QComboBox *box, const QStringList &items)
{
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(0);
}

// A whole number as typed; a text that is none is reported and stops the search.
bool readWholeNumber(const QString &text, qint64 &value)
{
    // Empty text, non-digits and negatives are all refused: "12 " gives 12, "-3" and "" are
    // reported. A refusal shows the error itself, so callers only return false.
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0) {
        showError(QStringLiteral("'%1' не е валидно цяло число!").arg(text), QStringLiteral("Филтър"));
        return false;
    }
    return true;
}

// A decimal number as typed, with "," or "." as separator, in exact tenths: the
// hundredths round half up.
bool readTenths(const QString &text, qint64 &tenths)
{
    // Example "12,37": whole "12", fraction "37" gives 120 + 3 = 123, and 7 >= 5 rounds it to 124,
    // i.e. 12.4. Later digits are ignored, so "1.249" gives 12. ".5" gives 5, "12." gives 120, and
    // "." alone is refused.
    QString t = text.trimmed();
    t.replace(u',', u'.');
    const qsizetype dot = t.indexOf(u'.');
    const QString whole = dot < 0 ? t : t.left(dot);
    const QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
    bool ok = !(whole.isEmpty() && fraction.isEmpty());
    for (QChar c : whole + fraction)
        ok = ok && c.isDigit();
    // Twelve digits at most keep whole * 10 well inside qint64.
    if (!ok || whole.size() > 12) {
        showError(QStringLiteral("'%1' не е валидна стойност с плаваща запетая!").arg(text), QStringLiteral("Филтър"));
        return false;
    }
    tenths = whole.isEmpty() ? 0 : whole.toLongLong() * 10;
    if (!fraction.isEmpty())
        tenths += fraction.at(0).digitValue();
    if (fraction.size() > 1 && fraction.at(1).digitValue() >= 5)
        ++tenths;
    return true;
}

// The item chosen in a list; a text typed into an editable list that is none of its
// items chooses nothing (-1).
int chosenItem(const QComboBox *box)
{
    // An editable list's currentIndex can still point at an item after the user types other text.
    // Matching the text exactly keeps such input from counting as a choice.
    return box->isEditable() ? box->findText(box->currentText(), Qt::MatchExactly) : box->currentIndex();
}

// Caps from above only: 70000 becomes 65535 for uint16_t. The readers never give negative values
// here.
template <class T>
T clampTo(qint64 value)
{
    return T(std::min<qint64>(value, std::numeric_limits<T>::max()));
}

// "kind word: " or "word kind: " as the edits with a kind describe themselves.
QString kindPiece(const CriterionRow &row, int kind, const QString &kindText)
{
    // Kind 2 puts the row's own word first; every other kind puts the kind text before the row's
    // second word.
    if (kind == 2)
        return QStringLiteral("%1 %2: ").arg(fromUtf16(row.piece), kindText);
    return QStringLiteral("%1 %2: ").arg(kindText, fromUtf16(row.piece2));
}

} // namespace

// Line edits whose parent is a combo box belong to the editable lists. Clearing them would blank
// the lists' shown text, so they are skipped.
void TfrmFilter::clearEntries()
{
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (!qobject_cast<QComboBox *>(edit->parent()))
            edit->clear();
    }
    for (QPlainTextEdit *memo : findChildren<QPlainTextEdit *>())
        memo->clear();
    for (QComboBox *box : findChildren<QComboBox *>())
        setBold(box, false);
}

void TfrmFilter::InitFilter()
{
    // Both halves in order: the lists are first filled whole, then narrowed to the codes the
    // records hold.
    initFilterWithoutRecords();
    initFilterFromRecords();
}

void TfrmFilter::initFilterWithoutRecords()
{
    clearResults();
    clearEntries();
    chbPrednInverse->setChecked(false);
    rbPredn0->setChecked(true);
    // Only the first purpose edit and the first cutting edit start enabled.
    for (size_t k = 0; k < editPREDN.size(); ++k)
        editPREDN[k]->setEnabled(k == 0);
    for (size_t k = 0; k < editSECH.size(); ++k)
        editSECH[k]->setEnabled(k == 0);
    StatusBar1->clearMessage();
    for (QCheckBox *box : {chbSECH_BEZ_POLZV, chbNovoustoeni, chbGrStroej, chbLesfond, chbMarkirani})
        box->setChecked(false);
    // Fills the full lists; initFilterFromRecords narrows some of them afterwards.
    LoadFilterValues();
}

void TfrmFilter::initFilterFromRecords(const PresentCodeMarks *marked)
{
    // The criteria are reset only after the lists are refilled, so FilterCriteria never describes
    // a choice the lists no longer show.
    LoadFilterValuesUnique(marked);
    combo("cbSK")->setFocus();
    FilterCriteria = TFilterCriteria();
    FilterAnyCriterion = false;
    // Marking mode 0 matches cbMark's first item, which LoadFilterValues selects.
    filterStore().FilterMarkMode = 0;
}

void TfrmFilter::LoadFilterValues()
{
    for (QLabel *label : findChildren<QLabel *>()) {
        // A label already grey is left alone: a palette set again costs a palette change
        // through the label and paints nothing new.
        QPalette palette = label->palette();
        const auto grey = [&](QPalette::ColorGroup group) {
            return palette.isBrushSet(group, QPalette::WindowText) && palette.color(group, QPalette::WindowText) == Qt::gray;
        };
        if (grey(QPalette::Active) && grey(QPalette::Inactive) && grey(QPalette::Disabled))
            continue;
        palette.setColor(QPalette::WindowText, Qt::gray);
        label->setPalette(palette);
    }
    // Only List rows are filled here; range, edit and flag rows keep their controls.
    for (const CriterionRow &row : criterionRows()) {
        if (row.kind != CriterionKind::List)
            continue;
        const QString group = fromUtf16(row.group);
        QStringList items;
        switch (row.source) {
        case ListSource::Fixed:
            items = splitItems(row.items);
            break;
        case ListSource::Nomenclature:
            // A nomenclature row may bring its own leading items in place of "всички"; the
            // nomenclature's entries follow them.
            items = row.items ? splitItems(row.items) : QStringList{kAll};
            items += nomenclatureListItems(group, row.text, entryFilter(group));
            break;
        case ListSource::Natura:
            items = QStringList{kAll} + GetNaturaEkranList();
            break;
        case ListSource::Zem:
            items = GetZemList();
            // Without land areas in the project the numbers themselves are offered.
            if (items.size() == 1) {
                for (int n = 1; n <= 254; ++n)
                    items.append(QString::number(n));
            }
            break;
        case ListSource::Obs:
            items = GetObsList();
            break;
        case ListSource::ProSites:
            items = QStringList{kAll};
            break;
        }
        // Added before sorting, so with SortFull "без преобладание" is sorted in with the names.
        if (row.value == ListValue::StandKind)
            items.append(kNoDominant);
        if (row.sort & SortFull)
            sortAfterFirst(items);
        fillCombo(combo(row.name), items);
    }
    for (QComboBox *kinds : {cbAREATYPE, cbZAPASTYPE, cbAGETYPE, cbSECH_PRC_TYPE, cbNADVIS, cbNELES, cbNAKLON})
        kinds->setCurrentIndex(0);
    for (QLineEdit *edit : {editNELES, editNADVIS, editNAKLON, editIMOT})
        edit->clear();
    chbDV1->setChecked(false);
    // Index 1 is the area mode that MakeFilter leaves out of the description, so by default it
    // says nothing.
    cbAreaMODE->setCurrentIndex(1);
    cbMark->setCurrentIndex(0);
    // Run after every list is filled; it also resizes the window to fit the edits.
    fitEntriesToNomenclature();
}

void TfrmFilter::fitEntriesToNomenclature()
{
    QString purpose;
    QString cutting;
    const QFontMetrics metrics(editPREDN[0]->font());
    auto widest = [&](QString &kept, const QString &text) {
        // Compared by pixel advance, not by character count. On a tie the earlier text stays.
        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(kept))
            kept = text;
    };
    // Purposes count entries with a non-zero code; cuttings count only codes above 99.
    for (const TNameRec &rec : NameRecs) {
        if (rec.TIP == u"nzn" && rec.CODE != 0)
            widest(purpose, rec.EKRAN);
        else if (rec.TIP == u"vs" && rec.CODE > 99)
            widest(cutting, rec.EKRAN);
    }
    for (QLineEdit *edit : editPREDN)
        edit->setMinimumWidth(editWidthFor(edit, purpose));
    for (QLineEdit *edit : editSECH)
        edit->setMinimumWidth(editWidthFor(edit, cutting));
    fitWindowToTexts();
}

auto TfrmFilter::narrowedLists() const
    -> std::pair<std::vector<const CriterionRow *>, std::vector<std::vector<CodeField>>>
{
    std::vector<const CriterionRow *> narrowed;
    std::vector<std::vector<CodeField>> fields;
    for (const CriterionRow &row : criterionRows()) {
        // A row is narrowed only when it has a unique slot, narrowing is on as a whole, and its
        // own switch in FilterUnique is 1.
        if (row.unique == 0 || FilterUniqueActive == 0 || FilterUnique[size_t(row.unique)] != 1)
            continue;
        narrowed.push_back(&row);
        // A row reads one or two record fields; codes found in either field count as present.
        fields.push_back(row.presence2 ? std::vector<CodeField>{row.presence, row.presence2}
                                       : std::vector<CodeField>{row.presence});
    }
    // Always the last entry, for the protected sites (ZM, ZM2). fields therefore has one entry
    // more than narrowed, and LoadFilterValuesUnique reads it through present.back().
    fields.push_back({[](const TPodotdelRec &r) -> uint16_t { return r.ZM; },
                      [](const TPodotdelRec &r) -> uint16_t { return r.ZM2; }});
    return {std::move(narrowed), std::move(fields)};
}

void TfrmFilter::LoadFilterValuesUnique(const PresentCodeMarks *marked)
{
    const TFilterStore &store = loadedStore();
    ProgressSink &progress = progressSink();
    progress.reset();
    // Started, not shown: the window the load closed stays closed for this short walk.
    progress.start(QStringLiteral("Моля изчакайте, зареждане на филтри..."), QString(), 0);
    const auto [narrowed, fields] = narrowedLists();
    // Marks made for other lists (the settings changed meanwhile) or other records are
    // not used.
    const bool markedFit = marked && marked->lists() == fields && marked->markedRecords() == store.FilterRecs.size();
    const std::vector<QList<uint16_t>> present =
        markedFit ? marked->codes() : presentCodesOfLists(store.FilterRecs, fields);
    for (size_t i = 0; i < narrowed.size(); ++i) {
        const CriterionRow &row = *narrowed[i];
        const QList<uint16_t> &codes = present[i];
        QStringList items{kAll};
        for (uint16_t code : codes) {
            // Each present code becomes an item text in the way its source names it: Natura text,
            // nomenclature text, or else the bare number.
            if (row.source == ListSource::Natura)
                items.append(NaturaCodeToEkran(code));
            else if (row.source == ListSource::Nomenclature)
                items.append(nomenclatureItemText(fromUtf16(row.group), code, row.text));
            else
                items.append(QString::number(code));
        }
        // The group items come after the single owner codes. A later SortNarrowed sort moves them
        // in among the others.
        if (row.field == &TFilterCriteria::SOB) {
            if (codes.contains(1) && codes.contains(9))
                items.append(kStateGroups);
            if (codes.contains(2) && codes.contains(10))
                items.append(kMunicipalGroups);
        }
        if (row.sort & SortNarrowed)
            sortAfterFirst(items);
        fillCombo(combo(row.name), items);
        // Lets the UI breathe between lists during a long narrowing.
        progress.processEvents();
    }
    // The protected sites are always those of the project; a code without a site
    // in the list names nothing and is left out.
    QStringList sites{kAll};
    for (uint16_t code : present.back()) {
        const QString text = ProSiteCodeToPrint(code);
        if (!text.isEmpty())
            sites.append(text);
    }
    fillCombo(combo("cbZMPZ"), sites);
    progress.closeWindow();
}

uint16_t TfrmFilter::listValue(const CriterionRow &row, const QComboBox *box) const
{
    const QString text = box->currentText();
    const int index = chosenItem(box);
    // Index 0 and -1 (first item, or typed text that matches no item) both mean no value.
    if (index <= 0)
        return 0;
    const QString group = fromUtf16(row.group);
    switch (row.value) {
    case ListValue::ItemIndex:
        return uint16_t(index);
    case ListValue::PrintCode:
        return NamePrintToCode(group, text);
    case ListValue::TextCode:
        return NameTextToCode(group, text);
    case ListValue::Number:
        // A text that is no number gives 0 from toLongLong.
        return clampTo<uint16_t>(text.toLongLong());
    case ListValue::LeadingNumber:
        // Example "7 abc": the first space-separated piece "7" gives 7.
        return clampTo<uint16_t>(text.section(u' ', 0, 0).toLongLong());
    case ListValue::ParenNumber:
        // Example "(12) name": the text between the leading "(" and the first ")" is "12", giving
        // 12.
        return clampTo<uint16_t>(text.mid(1, text.indexOf(u')') - 1).toLongLong());
    case ListValue::NaturaCode:
        return NaturaTextToCode(text);
    case ListValue::ProSiteCode:
        return ProSitePrintToCode(text);
    case ListValue::StandKind:
        return text == kNoDominant ? 100 : NamePrintToCode(group, text);
    case ListValue::Damage:
        // The first two items stand for 101 and 102; every later item is looked up in the
        // nomenclature.
        return index == 1 ? 101 : index == 2 ? 102 : NamePrintToCode(group, text);
    case ListValue::Grazing: {
        // The list's items are fixed: without a nomenclature entry of that text, the
        // item stands for its code (1 allowed, 2 forbidden).
        const uint16_t code = NamePrintToCode(group, text);
        return code != 0 ? code : uint16_t(index);
    }
    }
    return 0;
}

bool TfrmFilter::MakeFilter()
{
    TFilterCriteria c;
    QString description;
    auto add = [&](const QString &piece) { description += piece; };

    // Written before anything is read, so the marking mode is kept even when a bad number makes
    // this return false.
    filterStore().FilterMarkMode = uint8_t(std::max(0, cbMark->currentIndex()));
    c.AREA_MODE = uint8_t(std::max(0, cbAreaMODE->currentIndex()));
    // Mode 1 is the default and adds nothing to the description.
    if (c.AREA_MODE != 1)
        add(cbAreaMODE->currentText() + QStringLiteral("; "));

    for (const CriterionRow &row : criterionRows()) {
        switch (row.kind) {
        case CriterionKind::List: {
            const QComboBox *box = combo(row.name);
            // Same test as in listValue, so typed text that names no item sets no criterion and
            // adds no piece.
            if (chosenItem(box) <= 0)
                break;
            // An item without a nomenclature entry ("-" of a code the nomenclature
            // lacks) sets nothing, but is still said.
            const uint16_t value = listValue(row, box);
            // row.field is a pointer to a TFilterCriteria member, so one loop fills every list
            // criterion.
            c.*row.field = value;
            QString piece = fromUtf16(row.piece);
            if (row.value == ListValue::ProSiteCode) {
                // The site's kind picks the word: 1 and 2 each get their own, and any other kind
                // gets the combined one.
                const quint8 kind = GetProSiteParam(value);
                piece = kind == 1   ? QStringLiteral("защитена местност: ")
                        : kind == 2 ? QStringLiteral("природна забележителност: ")
                                    : QStringLiteral("защитена местност / природна забележителност: ");
            }
            add(piece + box->currentText() + QStringLiteral("; "));
            break;
        }
        case CriterionKind::Purposes:
            makePurposes(c, description);
            break;
        case CriterionKind::Area:
        case CriterionKind::Stock:
        case CriterionKind::Age:
        case CriterionKind::Intensity: {
            const QLineEdit *edit = findChild<QLineEdit *>(QLatin1String(row.name));
            const QComboBox *kinds = combo(row.kindName);
            // An empty edit is no criterion. A zero is skipped only after it has been read, so
            // "abc" is still reported while "0" just does nothing.
            if (edit->text().isEmpty())
                break;
            qint64 value = 0;
            // Area is read in tenths: "2,5" stores 25 in AREA. Stock, age and intensity are whole
            // numbers.
            if (!(row.kind == CriterionKind::Area ? readTenths(edit->text(), value)
                                                  : readWholeNumber(edit->text(), value)))
                return false;
            if (value == 0)
                break;
            // A kind list with no current item counts as kind 0.
            const int kind = std::max(0, kinds->currentIndex());
            switch (row.kind) {
            case CriterionKind::Area:
                c.AREA = clampTo<uint32_t>(value);
                c.AREA_KIND = uint8_t(kind);
                break;
            case CriterionKind::Stock:
                c.ZAPAS = clampTo<uint32_t>(value);
                c.ZAPAS_KIND = uint8_t(kind);
                break;
            case CriterionKind::Age:
                c.AGE = clampTo<uint16_t>(value);
                c.AGE_KIND = uint8_t(kind);
                break;
            default:
                c.PRC = clampTo<uint16_t>(value);
                c.PRC_KIND = uint8_t(kind);
                break;
            }
            add(kindPiece(row, kind, kinds->currentText()) + edit->text() + fromUtf16(row.unit) + QStringLiteral("; "));
            break;
        }
        case CriterionKind::Leading:
            // LEADING follows the check box always. Its description piece is added only when the
            // age or one of the five composition lists is set.
            c.LEADING = chbDV1->isChecked();
            if (c.LEADING) {
                bool compositionSet = !editAGE->text().isEmpty();
                for (const char *name : {"cbDV", "cbUCH", "cbBON", "cbPYLN", "cbPOV"})
                    compositionSet = compositionSet || combo(name)->currentIndex() > 0;
                if (compositionSet)
                    add(fromUtf16(row.piece));
            }
            break;
        case CriterionKind::Cuttings: {
            QStringList names;
            for (size_t k = 0; k < editSECH.size(); ++k) {
                // Each position keeps its edit index, so an unknown or empty text leaves a 0 gap
                // while SECH_COUNT counts only the found codes.
                c.SECH[k] = FindNameCode2(QStringLiteral("vs"), editSECH[k]->text());
                if (c.SECH[k] != 0) {
                    ++c.SECH_COUNT;
                    names.append(NameCodeToPrint(QStringLiteral("vs"), c.SECH[k]));
                }
            }
            if (!names.isEmpty())
                add(fromUtf16(row.piece) + names.join(QStringLiteral(", ")) + QStringLiteral("; "));
            break;
        }
        case CriterionKind::Range:
            if (!makeRange(row, c, description))
                return false;
            break;
        case CriterionKind::Property:
            // At most 255 characters of the property text are kept.
            c.IMOT = editIMOT->text().left(255);
            if (!c.IMOT.isEmpty())
                add(fromUtf16(row.piece) + c.IMOT + QStringLiteral("; "));
            break;
        case CriterionKind::Flag: {
            const bool checked = findChild<QCheckBox *>(QLatin1String(row.name))->isChecked();
            c.*row.flag = checked;
            if (checked)
                add(fromUtf16(row.piece));
            break;
        }
        }
    }

    // Drops the separator of the last piece.
    if (description.endsWith(QStringLiteral("; ")))
        description.chop(2);
    // Taken from the description, not from c, so a criterion that adds no piece does not count as
    // one.
    FilterAnyCriterion = !description.isEmpty();
    DBGridEhResult->setToolTip(FilterAnyCriterion ? QStringLiteral("Филтър: ") + description : QString());
    FilterDescription = description;
    // The lookups are prepared on the finished local criteria; FilterCriteria is replaced only at
    // this point. An earlier return therefore leaves the previous criteria untouched.
    PrepareFilterLookups(c);
    FilterCriteria = std::move(c);
    return true;
}

void TfrmFilter::makePurposes(TFilterCriteria &c, QString &description) const
{
    c.PREDN_INVERSE = chbPrednInverse->isChecked();
    // Neither of the two other radio buttons checked means mode 0.
    c.PREDN_MODE = rbPredn1->isChecked() ? 1 : rbPredn2->isChecked() ? 2 : 0;
    // Mode 1 reads only the first edit; the other modes read all ten.
    const size_t edits = c.PREDN_MODE == 1 ? 1 : editPREDN.size();
    QStringList names;
    for (size_t k = 0; k < edits; ++k) {
        const QString text = editPREDN[k]->text();
        if (text.isEmpty())
            continue;
        // PREDN keeps the edit positions: an empty edit or an unknown name leaves 0 at its index,
        // and only found codes are counted and named.
        c.PREDN[k] = FindNameCode(QStringLiteral("nzn"), text);
        if (c.PREDN[k] != 0) {
            ++c.PREDN_COUNT;
            names.append(NameCodeToPrint(QStringLiteral("nzn"), c.PREDN[k]));
        }
    }
    if (names.isEmpty())
        return;
    description += purposeWords(c.PREDN_MODE, c.PREDN_INVERSE, names.size() == 1) + names.join(QStringLiteral(", "))
                   + QStringLiteral("; ");
}

QString TfrmFilter::purposeWords(int mode, bool inverse, bool single)
{
    // Only mode 2 changes with the count; mode 1 is always singular.
    QString word = QStringLiteral("функции");
    if (mode == 1)
        word = QStringLiteral("водеща функция");
    else if (mode == 2)
        word = single ? QStringLiteral("неводеща функция") : QStringLiteral("неводещи функции");
    // The inverse suffix is singular for mode 1 and plural otherwise.
    if (inverse)
        word += mode == 1 ? QStringLiteral(" различна от") : QStringLiteral(" различни от");
    return word + QStringLiteral(": ");
}

bool TfrmFilter::makeRange(const CriterionRow &row, TFilterCriteria &c, QString &description) const
{
    QLineEdit *edit = findChild<QLineEdit *>(QLatin1String(row.name));
    const QComboBox *kinds = combo(row.kindName);
    const int kind = kinds->currentIndex();
    // The kind is stored even when the edit is empty; no current item becomes NoKind.
    c.*row.kindField = kind < 0 ? uint8_t(TFilterCriteria::NoKind) : uint8_t(kind);
    const QString text = edit->text();
    if (text.isEmpty())
        return true;
    qint64 from = 0;
    qint64 to = 0;
    // Range kind reads "from-to". A text without "-" passes an empty second part, which is
    // reported.
    if (kind == TFilterCriteria::Range) {
        const qsizetype dash = text.indexOf(u'-');
        if (!readWholeNumber(dash < 0 ? text : text.left(dash), from)
            || !readWholeNumber(dash < 0 ? QString() : text.mid(dash + 1), to))
            return false;
    } else if (!readWholeNumber(text, from)) {
        return false;
    }
    // The cap bounds only the lower value, before the order check.
    if (row.cap > 0)
        from = std::min<qint64>(from, row.cap);
    // Example "30-10": from 30, to 10 are swapped to 10 and 30, and the edit is rewritten "10-30"
    // so the form shows what is searched.
    if (kind == TFilterCriteria::Range && to < from) {
        std::swap(from, to);
        edit->setText(QStringLiteral("%1-%2").arg(from).arg(to));
    }
    c.*row.field = clampTo<uint16_t>(from);
    // Without the range kind, to stays 0 and is stored as such.
    c.*row.field2 = clampTo<uint16_t>(to);
    // A zero lower value still writes the fields but adds no description.
    if (from == 0)
        return true;
    const QString word = fromUtf16(row.piece);
    const QString unit = fromUtf16(row.unit);
    const QStringList kindWords = splitItems(row.piece2);
    // Kinds 0 and 1 take their word from the "|"-separated second text; kind 3 is described from
    // the read numbers, not from the typed text.
    if (kind == 0 || kind == 1)
        description += QStringLiteral("%1 %2: ").arg(kindWords.value(kind), word) + text + unit + QStringLiteral("; ");
    else if (kind == 2)
        description += word + QStringLiteral(": ") + text + unit + QStringLiteral("; ");
    else if (kind == 3)
        description += QStringLiteral("%1 от %2%3 до %4%3; ").arg(word).arg(from).arg(unit).arg(to);
    return true;
}

QString TfrmFilter::GetFilterDescription() const
{
    // Built from the controls as they stand and not from FilterCriteria, so it works without a
    // prior MakeFilter. The area mode text always comes first.
    QStringList parts{cbAreaMODE->currentText()};
    auto labelOf = [&](const CriterionRow &row) { return fromUtf16(row.label).trimmed(); };
    auto kindText = [&](const CriterionRow &row) { return combo(row.kindName)->currentText(); };
    for (const CriterionRow &row : criterionRows()) {
        const QLineEdit *edit = findChild<QLineEdit *>(QLatin1String(row.name));
        switch (row.kind) {
        case CriterionKind::List: {
            const QComboBox *box = combo(row.name);
            // Uses currentIndex, not chosenItem, so typed text in an editable list whose index is
            // above 0 is still described.
            if (box->currentIndex() <= 0)
                break;
            // With the leading check box on, the main species list is prefixed with the check
            // box's text.
            if (QLatin1String(row.name) == u"cbDV" && chbDV1->isChecked())
                parts.append(chbDV1->text() + u' ' + labelOf(row) + QStringLiteral(": ") + box->currentText());
            else
                parts.append(labelOf(row) + QStringLiteral(": ") + box->currentText());
            break;
        }
        case CriterionKind::Purposes: {
            QStringList names;
            // Same edit count as makePurposes: one for mode 1, ten otherwise. The names here come
            // from the edits' text directly.
            const size_t edits = rbPredn1->isChecked() ? 1 : editPREDN.size();
            for (size_t k = 0; k < edits; ++k) {
                if (!editPREDN[k]->text().isEmpty())
                    names.append(NameTextToPrint(QStringLiteral("nzn"), editPREDN[k]->text()));
            }
            if (!names.isEmpty()) {
                const int mode = rbPredn1->isChecked() ? 1 : rbPredn2->isChecked() ? 2 : 0;
                parts.append(purposeWords(mode, chbPrednInverse->isChecked(), names.size() == 1)
                             + names.join(QStringLiteral(" + ")) + QStringLiteral("; "));
            }
            break;
        }
        case CriterionKind::Cuttings: {
            QStringList names;
            for (const QLineEdit *cut : editSECH) {
                if (!cut->text().isEmpty())
                    names.append(NameTextToPrint(QStringLiteral("vs"), cut->text()));
            }
            if (!names.isEmpty())
                parts.append(labelOf(row) + QStringLiteral(": ") + names.join(QStringLiteral(" + ")));
            break;
        }
        case CriterionKind::Area:
        case CriterionKind::Stock:
        case CriterionKind::Age:
        case CriterionKind::Intensity:
        case CriterionKind::Range:
            if (!edit->text().isEmpty())
                parts.append(labelOf(row) + u' ' + kindText(row) + QStringLiteral(": ") + edit->text());
            break;
        case CriterionKind::Property:
            if (!edit->text().isEmpty())
                parts.append(labelOf(row) + QStringLiteral(": ") + edit->text());
            break;
        case CriterionKind::Flag: {
            const QCheckBox *box = findChild<QCheckBox *>(QLatin1String(row.name));
            // The cutting-without-use box is never described; the marked box has its own words.
            if (box->isChecked() && box != chbSECH_BEZ_POLZV)
                parts.append(box == chbMarkirani ? QStringLiteral("маркирани подотдели") : box->text());
            break;
        }
        case CriterionKind::Leading:
            // Leading is already described through the main species list.
            break;
        }
    }
    const QString text = parts.join(QStringLiteral(", "));
    return text.isEmpty() ? kAll : text;
}
