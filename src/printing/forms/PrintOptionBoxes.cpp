/*
 * Builds the option checkboxes and the notes font list that each print dialog embeds, and keeps
 * every live instance in step with the others. Each instance enters a static list when built and
 * leaves it when destroyed; a new instance copies the first registered one's states with signals
 * blocked. A toggle writes a global print flag or switches controls on the description report,
 * then setTwins sets the box at the same position of boxes() on every other instance. That twin's
 * own handler repeats the work and stops, because the box it sends back to already matches.
 */
#include "printing/forms/PrintOptionBoxes.h"

#include "core/app/Options.h"
#include "printing/forms/TfrmReportPredList.h"
#include "printing/forms/TfrmReportTaxOpis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Function-local static, so the list exists before the first constructor uses it; it holds
// non-owning pointers, taken out again in the destructor.
QList<PrintOptionBoxes *> &allBoxes()
{
    static QList<PrintOptionBoxes *> list;
    return list;
}

// Object names of the report's sort-label controls; cbSredniSort enables or disables all nine
// together.
constexpr const char *kSortLabels[] = {"QRL_SORT_VSN", "QRL_SORT_STO", "QRL_SORT_LEJ", "QRL_SORT_EDR", "QRL_SORT_SRE",
                                       "QRL_SORT_DRE", "QRL_SORT_ESD", "QRL_SORT_DRV", "QRL_SORT_VYR"};
// Font sizes of the notes memo by the list's entries.
constexpr double kNotesFontSizes[] = {9, 8, 6};

// Looks a control up by name on the description report; nothing happens when that form does not
// exist or has no control of that name.
void enableReportControl(const char *name, bool enabled)
{
    if (!frmReportTaxOpis)
        return;
    if (ReportControl *control = frmReportTaxOpis->control(QString::fromLatin1(name)))
        control->enabled = enabled;
}

} // namespace

PrintOptionBoxes::PrintOptionBoxes(QWidget *owner) : QObject(owner)
{
    descriptionOptions = new QWidget(owner);
    descriptionOptions->setObjectName(QStringLiteral("panelTaxOptions"));
    cbSechi = box(QStringLiteral("cbSechi"), QStringLiteral("Видове сечи"), PrintSechi, descriptionOptions);
    cbMasPyln = box(QStringLiteral("cbMasPyln"), QStringLiteral("Масова пълнота"), PrintMasPyln, descriptionOptions);
    cbOldPod = box(QStringLiteral("cbOldPod"), QStringLiteral("Стари подотдели"), PrintOldPod, descriptionOptions);
    cbImoti = box(QStringLiteral("cbImoti"), QStringLiteral("Номера на имоти"), PrintImoti, descriptionOptions);
    cbNaturaNames = box(QStringLiteral("cbNaturaNames"), QStringLiteral("Пълни имена на зони натура"),
                        PrintNaturaNames, descriptionOptions);
    // This box and cbSredniSort start from fixed states, not from a stored flag, and the report
    // controls they switch are not touched until a toggle.
    cbZashtMest = box(QStringLiteral("cbZashtMest"), QStringLiteral("Защитени местности"), true, descriptionOptions);
    cbSredniSort = box(QStringLiteral("cbSredniSort"), QStringLiteral("Средни сортименти"), false, descriptionOptions);
    // Kept from the old layout, hidden and without effect.
    cbNasoka = box(QStringLiteral("cbNasoka"), QStringLiteral("насока на сечта"), true, descriptionOptions);
    cbNasoka->setEnabled(false);
    cbNasoka->setVisible(false);
    auto *options = new QGridLayout(descriptionOptions);
    options->setContentsMargins(0, 0, 0, 0);
    // Two columns filled row by row: entry i goes to row i/2, column i%2, so the seventh box
    // (index 6) sits at row 3, column 0, and cbNasoka one row lower at 7/2+1 = 4.
    const QList<QCheckBox *> order = {cbSechi, cbMasPyln, cbOldPod, cbImoti, cbZashtMest, cbSredniSort, cbNaturaNames};
    for (int i = 0; i < order.size(); ++i)
        options->addWidget(order[i], i / 2, i % 2);
    options->addWidget(cbNasoka, int(order.size()) / 2 + 1, 0);

    notesGroup = new QGroupBox(QStringLiteral(" Допълнителна информация "), owner);
    notesGroup->setObjectName(QStringLiteral("gbNotes"));
    cbNotes = box(QStringLiteral("cbNotes"), QStringLiteral("Допълнителна информация"), PrintNotes, notesGroup);
    cbNotesRowsJoin = box(QStringLiteral("cbNotesRowsJoin"), QStringLiteral("Обединяване на редовете"),
                          NotesRowsJoin, notesGroup);
    cbNotesHide = box(QStringLiteral("cbNotesHide"), QStringLiteral("Скривай където няма информация"),
                      NotesHideWhenNone, notesGroup);
    labelFontSize = new QLabel(QStringLiteral("Размер на шрифта"), notesGroup);
    labelFontSize->setObjectName(QStringLiteral("labelFontSize"));
    cbNotesFontSize = new QComboBox(notesGroup);
    cbNotesFontSize->setObjectName(QStringLiteral("cbNotesFontSize"));
    cbNotesFontSize->addItems({QStringLiteral("Стандартен"), QStringLiteral("Малък"), QStringLiteral("Много малък")});
    auto *notes = new QGridLayout(notesGroup);
    notes->addWidget(cbNotes, 0, 0, 1, 2);
    notes->addWidget(cbNotesRowsJoin, 1, 0, 1, 2);
    notes->addWidget(cbNotesHide, 2, 0, 1, 2);
    notes->addWidget(labelFontSize, 3, 0);
    notes->addWidget(cbNotesFontSize, 3, 1);
    // Greys the notes sub-options from the stored flag; a copy from another instance below repeats
    // this with the copied state.
    setNotesOptionsEnabled(PrintNotes);

    summaryGroup = new QGroupBox(QStringLiteral(" Предотделен лист "), owner);
    summaryGroup->setObjectName(QStringLiteral("gbPredList"));
    cbPLOldPod = box(QStringLiteral("cbPLOldPod"), QStringLiteral("Стари подотдели"), PredListOldPod, summaryGroup);
    cbPLPolzv = box(QStringLiteral("cbPLPolzv"), QStringLiteral("Ползване"), true, summaryGroup);
    cbPLNZN = box(QStringLiteral("cbPLNZN"), QStringLiteral("Водещо предназначение"), PredListNZN, summaryGroup);
    auto *summary = new QVBoxLayout(summaryGroup);
    summary->addWidget(cbPLOldPod);
    summary->addWidget(cbPLNZN);
    summary->addWidget(cbPLPolzv);

    // cbNasoka is in neither loop, so it writes no flag and sends nothing to its twins.
    for (QCheckBox *b : {cbSechi, cbMasPyln, cbOldPod, cbImoti, cbNaturaNames, cbZashtMest, cbSredniSort, cbNotes,
                         cbNotesRowsJoin, cbNotesHide})
        connect(b, &QCheckBox::toggled, this, [this, b] { toggled(b); });
    for (QCheckBox *b : {cbPLOldPod, cbPLPolzv, cbPLNZN})
        connect(b, &QCheckBox::toggled, this, [this, b] { summaryToggled(b); });
    // The font list is not in boxes(); fontSizeChosen passes its index to the other instances
    // itself.
    connect(cbNotesFontSize, &QComboBox::currentIndexChanged, this, &PrintOptionBoxes::fontSizeChosen);

    // A dialog created after another takes over the state the first one shows.
    if (!allBoxes().isEmpty()) {
        const PrintOptionBoxes *other = allBoxes().first();
        const QList<QCheckBox *> mine = boxes();
        const QList<QCheckBox *> theirs = other->boxes();
        for (int i = 0; i < mine.size(); ++i) {
            const QSignalBlocker block(mine[i]);
            mine[i]->setChecked(theirs[i]->isChecked());
        }
        const QSignalBlocker block(cbNotesFontSize);
        cbNotesFontSize->setCurrentIndex(other->cbNotesFontSize->currentIndex());
        // Needed because the blocked cbNotes toggle did not run setNotesOptionsEnabled.
        setNotesOptionsEnabled(cbNotes->isChecked());
    }
    // Registered only after copying, so the copy never reads from this instance itself.
    allBoxes().append(this);
}

PrintOptionBoxes::~PrintOptionBoxes()
{
    allBoxes().removeAll(this);
}

QList<QCheckBox *> PrintOptionBoxes::boxes() const
{
    // A box's index in this list is how setTwins finds the same box on another instance, so all
    // instances must build it identically.
    return {cbSechi, cbMasPyln,       cbOldPod,    cbImoti,    cbNaturaNames, cbZashtMest, cbSredniSort, cbNasoka,
            cbNotes, cbNotesRowsJoin, cbNotesHide, cbPLOldPod, cbPLPolzv,     cbPLNZN};
}

QCheckBox *PrintOptionBoxes::box(const QString &name, const QString &text, bool checked, QWidget *parent)
{
    auto *b = new QCheckBox(text, parent);
    b->setObjectName(name);
    b->setChecked(checked);
    return b;
}

void PrintOptionBoxes::setDescriptionBoxesEnabled(bool enabled)
{
    for (QCheckBox *b : {cbZashtMest, cbNaturaNames, cbSredniSort})
        b->setEnabled(enabled);
}

void PrintOptionBoxes::setSummaryBoxesEnabled(bool enabled)
{
    for (QCheckBox *b : {cbPLOldPod, cbPLPolzv, cbPLNZN})
        b->setEnabled(enabled);
}

void PrintOptionBoxes::setNotesOptionsEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{cbNotesRowsJoin, cbNotesHide, labelFontSize, cbNotesFontSize})
        w->setEnabled(enabled);
}

void PrintOptionBoxes::toggled(QCheckBox *b)
{
    const bool on = b->isChecked();
    if (b == cbSechi) {
        PrintSechi = on;
    } else if (b == cbMasPyln) {
        PrintMasPyln = on;
    } else if (b == cbOldPod || b == cbImoti) {
        PrintOldPod = cbOldPod->isChecked();
        PrintImoti = cbImoti->isChecked();
        if (frmReportTaxOpis)
            frmReportTaxOpis->setOldPodLineVisible(PrintOldPod || PrintImoti);
    } else if (b == cbNaturaNames) {
        PrintNaturaNames = on;
    } else if (b == cbZashtMest) {
        // Only the report control's enabled state changes; no global flag records this choice.
        enableReportControl("QRM_ZASHTMEST", on);
    } else if (b == cbSredniSort) {
        for (const char *name : kSortLabels)
            enableReportControl(name, on);
    } else if (b == cbNotes) {
        PrintNotes = on;
        if (frmReportTaxOpis)
            frmReportTaxOpis->setNotesVisible(on);
        setNotesOptionsEnabled(on);
    } else if (b == cbNotesRowsJoin) {
        NotesRowsJoin = on;
        // Word wrap of the notes control follows the join flag; skipped when the report or its
        // QRM_INFO control is absent.
        if (frmReportTaxOpis && frmReportTaxOpis->QRM_INFO)
            frmReportTaxOpis->QRM_INFO->setWordWrap(on);
    } else if (b == cbNotesHide) {
        NotesHideWhenNone = on;
    }
    // Runs after every branch, including those that only switched report controls.
    setTwins(b);
}

void PrintOptionBoxes::summaryToggled(QCheckBox *b)
{
    // The second column holds either the old subcompartments or the leading purpose.
    if (b->isChecked() && b == cbPLOldPod)
        cbPLNZN->setChecked(false);
    else if (b->isChecked() && b == cbPLNZN)
        cbPLOldPod->setChecked(false);
    if (b == cbPLPolzv) {
        if (frmReportPredList)
            frmReportPredList->ShowPolzvColumn(b->isChecked());
    } else {
        if (frmReportPredList)
            frmReportPredList->ShowOldPodColumn(cbPLOldPod->isChecked() || cbPLNZN->isChecked());
        PredListOldPod = cbPLOldPod->isChecked();
        PredListNZN = cbPLNZN->isChecked();
    }
    setTwins(b);
}

void PrintOptionBoxes::fontSizeChosen(int index)
{
    // Entries 0, 1 and 2 map to 9, 8 and 6 points; any other index, such as -1 from an emptied
    // list, leaves the report font alone but is still passed to the other lists.
    if (index >= 0 && index < 3 && frmReportTaxOpis && frmReportTaxOpis->QRM_INFO)
        frmReportTaxOpis->QRM_INFO->font.pointSize = kNotesFontSizes[index];
    for (PrintOptionBoxes *other : allBoxes()) {
        if (other == this)
            continue;
        // Blocked so the other instance neither repeats the report change nor sends the index
        // back.
        const QSignalBlocker block(other->cbNotesFontSize);
        other->cbNotesFontSize->setCurrentIndex(index);
    }
}

void PrintOptionBoxes::setTwins(QCheckBox *b)
{
    // Setting a box to the state it has runs nothing: the exchange ends there.
    const int index = int(boxes().indexOf(b));
    for (PrintOptionBoxes *other : allBoxes())
        if (other != this)
            other->boxes().at(index)->setChecked(b->isChecked());
}
