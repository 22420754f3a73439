// The controls of the description form, built from tables: one row per panel, edit,
// check box, button or label, with its place in its panel.

#include "editor/forms/TfrmEdit.h"

#include "core/forms/ControlTag.h"
#include "core/forms/PaletteColours.h"
#include "editor/forms/FormControls.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QValidator>

namespace {

// Every form edit is this height; the label above it takes kLabelHeight, which is why rows of the
// left panel step by 33.
constexpr int kEditHeight = kFormEditHeight;
constexpr int kLabelHeight = 13;

// Flags are combined with '|'. NoBevel is read only for panels. Silver and Yellow are read only
// for edits, with Silver winning when both are set. Hidden is read for all rows; Disabled only for
// edits and controls.
enum Look : unsigned {
    Plain = 0,
    Bold = 1 << 0,
    ReadOnly = 1 << 1,
    Hidden = 1 << 2,
    Disabled = 1 << 3,
    Silver = 1 << 4,
    Yellow = 1 << 5,
    NoBevel = 1 << 6,
};

// The parent is found by objectName among frames already made, so every panel must come after its
// parent in the table.
struct PanelRow {
    const char *name;
    const char *parent; // null: the form's client area
    int x, y, w, h;
    unsigned look;
};

// clang-format off
// Client area 1042 x 636; the status bar takes the bottom 19 pixels.
const PanelRow kPanels[] = {
    {"PanelAll",       nullptr,       0,   0, 1042, 617, NoBevel},
    {"PanelLeft",      "PanelAll",    0,   0,  328, 617, Plain},
    {"PanelImoti",     "PanelLeft",   1, 488,  326, 128, NoBevel},
    {"PanelRight",     "PanelAll",  328,   0,  714, 617, Plain},
    {"PanelSS",        "PanelRight",  1,   1,  712, 282, Plain},
    {"PanelHolder",    "PanelRight",  1, 283,  712, 264, NoBevel},
    {"PanelBS",        "PanelHolder", 0,   0,  246, 264, Plain},
    {"PanelR",         "PanelHolder", 246, 0,  466, 264, NoBevel},
    {"PanelSech",      "PanelR",      0,   0,  466,  86, Plain},
    {"PanelHelp",      "PanelR",      0,  86,  466, 178, Plain},
    {"PanelNames",     "PanelHelp",   0,   0,  466, 178, Hidden},
    {"PanelNotesEdit", "PanelHelp",  24,   4,  430, 170, Hidden},
    {"PanelZALES",     "PanelRight",  1, 547,  712,  69, Plain},
};

// The tag is stored on the edit by setControlTag; a tag of -1 keeps NewPodotdel from clearing the
// field. maxLength limits typing only.
struct EditRow {
    const char *name;
    const char *panel;
    int x, y, w;         // the edit; its label stands above it
    int tag;
    int maxLength;       // 0: no limit
    unsigned look;
    const char *label;   // caption of the label above, or null
    const char *labelName; // objectName of that label; null: "Label" + the field's name
    const char *text;    // text as created
    const char *hint;
};

// Rows of the left panel are 33 pixels apart: a label of 13 and an edit of 20.
const EditRow kEdits[] = {
    {"editOTD",       "PanelLeft",   4,  15,  56, -1,  4, Bold, "отдел", nullptr, nullptr, nullptr},
    {"editPOD",       "PanelLeft",  64,  15,  64, -1,  5, Bold, "подотдел", nullptr, nullptr, nullptr},
    {"editGTU",       "PanelLeft", 132,  15,  36, -1,  2, Bold, "гсу", nullptr, nullptr, nullptr},
    {"editZEM",       "PanelLeft", 172,  15,  40,  0,  0, Plain, "зем", "LabelZEM", nullptr, nullptr},
    {"editEKNM",      "PanelLeft", 216,  15, 108,  0,  0, ReadOnly, "екнм", "LabelEKNM", nullptr, nullptr},

    {"editSK",        "PanelLeft",     4,  48,  72,  1,  0, Plain, "ст. клас", nullptr, nullptr, nullptr},
    {"editArea",      "PanelLeft",   80,  48,  60,  0, 10, Plain, "площ", nullptr, nullptr, nullptr},
    {"editVG",        "PanelLeft", 144,  48,  72,  2,  0, Plain, "група гори", nullptr, nullptr, nullptr},
    {"editVGG",       "PanelLeft", 220,  48, 104, 43,  0, Plain, "вид гора", nullptr, nullptr, nullptr},

    {"editVP",        "PanelLeft",     4,  81, 116,  3,  0, Plain, "вид подотд.", nullptr, nullptr, nullptr},
    {"editZAPAS",     "PanelLeft", 124,  81,  60,  0,  0, ReadOnly, "запас", nullptr, nullptr, nullptr},
    {"editZAPAS_XA",  "PanelLeft", 188,  81,  56,  0,  0, ReadOnly, "запас/ха", nullptr, nullptr, nullptr},
    {"editZAPAS_K",   "PanelLeft", 248,  81,  76,  0,  0, ReadOnly, "запас с клони", nullptr, nullptr, nullptr},

    {"editSOB",       "PanelLeft",   4, 114, 124,  5,  0, Plain, "собственост", nullptr, nullptr, nullptr},
    {"edinFONDOVA",   "PanelLeft", 132, 114, 192,  8,  0, Plain, "територии ", nullptr, nullptr, nullptr},

    {"editNATURA1",   "PanelLeft",     4, 147,  92, 40,  6, Plain, "зона 1 натура", nullptr, nullptr, nullptr},
    {"editNATURA2",   "PanelLeft",  100, 147,  92, 40,  6, Plain, "зона 2 натура", nullptr, nullptr, nullptr},
    {"editMESTOOBIT", "PanelLeft", 196, 147, 128, 12,  0, Plain, "местооб", nullptr, nullptr, nullptr},

    {"editPOJAR",     "PanelLeft",       4, 180,  52, 15,  0, Plain, "пожар.кл", "LabelPojar", nullptr, nullptr},
    {"editSORT",      "PanelLeft",    60, 180,  88, 14,  0, Plain, "сортиментност", nullptr, nullptr, nullptr},
    {"editPASHA",     "PanelLeft", 152, 180,  80, 39,  0, Plain, "паша", nullptr, nullptr, nullptr},

    // Purposes: two rows of five cells under one label (built below).

    {"editSYSTOIANIE","PanelLeft",     4, 273,  96,  6,  0, Plain, "състояние", nullptr, nullptr, nullptr},
    {"editSTROEJ",    "PanelLeft",  104, 273,  96,  9,  0, Plain, "строеж", nullptr, nullptr, nullptr},

    {"editNADM_VIS",  "PanelLeft",     4, 306,  84,  0,  4, Plain, "надм. височина", nullptr, nullptr, nullptr},
    {"editIZLOJENIE", "PanelLeft",   92, 306,  84, 16,  0, Plain, "изложение", nullptr, nullptr, nullptr},
    {"editNAKLON",    "PanelLeft", 180, 306,  40,  0,  2, Plain, "наклон", nullptr, nullptr, nullptr},
    {"editRELEF",     "PanelLeft", 224, 306, 100, 19,  0, Plain, "релеф", nullptr, nullptr, nullptr},

    {"editPOCHVA",    "PanelLeft",         4, 339,  84, 21,  0, Plain, "почва", nullptr, nullptr, nullptr},
    {"editOSN_SKALA", "PanelLeft",    92, 339,  84, 23,  0, Plain, "осн. скала", nullptr, nullptr, nullptr},
    {"editOBLAST",    "PanelLeft", 180, 339,  56,  7,  0, Plain, "подобласт", nullptr, nullptr, nullptr},
    {"editMESTO",     "PanelLeft", 240, 339,  84, 10,  0, Plain, "месторастене", nullptr, nullptr, nullptr},

    {"editBOGAT",     "PanelLeft",       4, 372,  80, 11,  0, Plain, "богатство", nullptr, nullptr, nullptr},
    {"editVLAGA",     "PanelLeft",    88, 372,  76, 13,  0, Plain, "влага", nullptr, nullptr, nullptr},
    {"editPRAVO",     "PanelLeft", 168, 372,  64,  0,  0, Plain, "правостъбл", nullptr, nullptr, nullptr},
    {"editDYLBO",     "PanelLeft", 236, 372,  88, 17,  0, Plain, "дълбочина", nullptr, nullptr, nullptr},

    {"editPLYTN",     "PanelLeft",       4, 405,  76, 18,  0, Plain, "плътност", nullptr, nullptr, nullptr},
    {"editKAMEN",     "PanelLeft",    84, 405,  76, 20,  0, Plain, "каменливост", nullptr, nullptr, nullptr},
    {"editMEH_SYS",   "PanelLeft", 164, 405,  76, 22,  0, Plain, "мех. състав", nullptr, nullptr, nullptr},
    {"editPODPOIAS",  "PanelLeft", 244, 405,  80, 24,  0, Plain, "подпояс", nullptr, nullptr, nullptr},

    {"editNELES",     "PanelLeft",     4, 438, 100,  0,  3, Plain, "лесонепригодност", nullptr, nullptr, nullptr},
    {"editSHEMA",     "PanelLeft",  108, 438,  64,  0,  8, Plain, "схема", nullptr, nullptr, nullptr},
    {"editEROZ_ST",   "PanelLeft", 176, 438,  72, 38,  0, Silver, "ерозия степен", nullptr, nullptr, nullptr},

    {"editEROZTIP1",  "PanelLeft",     4, 471,  88, 27,  0, Silver, "ерозия вид %", nullptr, nullptr, nullptr},
    {"editEROZVAL1",  "PanelLeft",   96, 471,  44, 39,  3, Silver, nullptr, nullptr, "100%", nullptr},
    {"editEROZTIP2",  "PanelLeft", 144, 471, 100, 27,  0, Silver, "ерозия ровина m", nullptr, nullptr, nullptr},
    {"editEROZVAL2",  "PanelLeft", 248, 471,  52, 40,  4, Silver, nullptr, nullptr, "100m", nullptr},

    // Under the current composition, beside the grid's mass density.
    {"editV1br",      "PanelSS",   336, 260, 48,  0,  5, Hidden | Yellow, nullptr, nullptr, nullptr,
     "Въведете бройки дървета за изчисляване на запаса"},

    // Cuts.
    {"editSECHG",     "PanelSech",  48,  60,  40, 35,  2, Plain, "година", nullptr, nullptr, nullptr},
    {"editSECHN",     "PanelSech",  92,  60,  84, 42,  2, Plain, "насока", nullptr, nullptr, nullptr},
    {"editSECHN2",    "PanelSech", 180,  60,  84, 42,  2, Plain, nullptr, nullptr, nullptr, nullptr},
    {"editSECHN_PRC", "PanelSech", 268,  60,  48, 35,  3, ReadOnly, nullptr, nullptr, nullptr, nullptr},

    // Afforestation and the remaining fields.
    {"editZALES_GODINA", "PanelZALES",     4,  15,  40,  0,  2, Plain, "година", nullptr, nullptr, nullptr},
    {"editNASOKA",       "PanelZALES",   48,  15,  84, 31,  5, Plain, "насока", nullptr, nullptr, nullptr},
    {"editPP1",          "PanelZALES", 136,  15,  88, 32,  8, Plain, "почвоподг.", nullptr, nullptr, nullptr},
    {"editPP2",          "PanelZALES", 228,  15,  88, 32,  8, Plain, nullptr, nullptr, nullptr, nullptr},
    {"editPP_AREA1",     "PanelZALES", 320,  15,  56,  0,  6, Plain, "площ", nullptr, nullptr, nullptr},
    {"editPP_AREA2",     "PanelZALES", 380,  15,  56,  0,  6, Plain, nullptr, nullptr, nullptr, nullptr},
    {"editSMESVANE",     "PanelZALES", 440,  15,  70, 34,  6, Plain, "смесване", nullptr, nullptr, nullptr},
    {"editSHEMA_ZALES",  "PanelZALES", 514,  15,  76,  0,  8, Plain, "схема", "LabelSHEMA_ZALES", nullptr, nullptr},
    {"editSL",           "PanelZALES", 594,  15,  44,  0,  3, Plain, "ст.лист", nullptr, nullptr, "номер на стопански лист"},
    {"editSKLOP",        "PanelZALES", 642,  15,  44,  0,  2, Plain, "склопеност", nullptr, nullptr, nullptr},

    {"editZM",           "PanelZALES",     4,  48, 150, 41, 10, Plain, "защ.мест/пр.забел", nullptr, nullptr,
     "защитена местност / природна забележителност"},
    {"editZM2",          "PanelZALES", 158,  48, 150, 41, 10, Plain, nullptr, nullptr, nullptr,
     "защитена местност / природна забележителност"},
    {"editAGEMIN",       "PanelZALES", 312,  48,  44,  0,  3, Plain, "неравн. възраст", nullptr, nullptr, nullptr},
    {"editAGEMAX",       "PanelZALES", 358,  48,  44,  0,  3, Plain, nullptr, nullptr, nullptr, nullptr},
    {"editPYLMIN",       "PanelZALES", 408,  48,  44,  0,  2, Plain, "неравн. пълнота", nullptr, nullptr, nullptr},
    {"editPYLMAX",       "PanelZALES", 454,  48,  44,  0,  2, Plain, nullptr, nullptr, nullptr, nullptr},
    {"editHMIN",         "PanelZALES", 504,  48,  44,  0,  2, Plain, "неравн.височина", nullptr, nullptr, nullptr},
    {"editHMAX",         "PanelZALES", 550,  48,  44,  0,  2, Plain, nullptr, nullptr, nullptr, nullptr},
    {"editDMIN",         "PanelZALES", 600,  48,  44,  0,  3, Plain, "неравн.диаметър", nullptr, nullptr, nullptr},
    {"editDMAX",         "PanelZALES", 646,  48,  44,  0,  3, Plain, nullptr, nullptr, nullptr, nullptr},

    // The notes panel (shown by the notes button).
    {"EditNotesRow1", "PanelNotesEdit", 4,  36, 420,  1, 254, Plain, "допълнителна информация", nullptr, nullptr, nullptr},
    {"EditNotesRow2", "PanelNotesEdit", 4,  60, 420,  1, 254, Plain, nullptr, nullptr, nullptr, nullptr},
    {"EditNotesRow3", "PanelNotesEdit", 4,  84, 420,  1, 254, Plain, nullptr, nullptr, nullptr, nullptr},
    {"EditNotesRow4", "PanelNotesEdit", 4, 108, 420,  1, 254, Plain, nullptr, nullptr, nullptr, nullptr},
};

// Numbered cells outside the composition grids: prefix + 1..count, laid out in rows
// of perRow cells.
struct CellRun {
    // A run names prefix1..prefixCount. Cell i sits dx to the right for each place in its row and
    // dy lower for each full row before it.
    const char *prefix;
    int count;
    const char *panel;
    int x, y, w, dx, perRow, dy;
    int tag;
    int maxLength;
};

// With nine cells in a row and a dy of 0, each cut run is one line; the purposes make two rows of
// five.
const CellRun kCellRuns[] = {
    {"editPREDN", 10, "PanelLeft", 4, 214, 60, 64, 5, 21, 4, 0},
    {"editSECH",   9, "PanelSech", 48, 4, 44, 46, 9, 0, 35, 0},
    {"editSECHP",  9, "PanelSech", 48, 25, 44, 46, 9, 0, 35, 3},
};

// Labels are made by addLabel; check boxes and buttons share the setup after the switch in
// buildLayout.
enum class Kind { Label, Check, Button };

struct ControlRow {
    Kind kind;
    const char *name;
    const char *panel;
    int x, y, w, h;
    const char *caption;
    int tag;
    unsigned look;
};

// The check boxes have empty captions where a separate label beside them carries the text; a tag
// is set on each control as well as on each edit.
const ControlRow kControls[] = {
    {Kind::Label,  "LabelPREDN",     "PanelLeft", 4, 201, 120, kLabelHeight, "предназначение", 0, Plain},
    {Kind::Check,  "chbMark",        "PanelLeft", 236, 182, 16, 16, "", 0, Plain},
    {Kind::Label,  "LabelMark",      "PanelLeft", 256, 183, 60, kLabelHeight, "маркер", 1, Plain},
    {Kind::Check,  "chbSTROEJ",      "PanelLeft", 204, 275, 16, 16, "", 0, Plain},
    {Kind::Label,  "LabelSTROEJ2",   "PanelLeft", 222, 265, 40, 28, "групов\nстроеж", 0, Plain},
    {Kind::Check,  "chbNovoustoena", "PanelLeft", 264, 275, 16, 16, "", 0, Plain},
    {Kind::Label,  "LabelNovoustoena","PanelLeft", 282, 265, 44, 28, "ново-\nустроен", 0, Plain},
    {Kind::Check,  "chbLESFOND",     "PanelLeft", 252, 440, 72, 16, "лесфонд", 0, Plain},

    {Kind::Check,  "chbPodrast",     "PanelSS", 156, 262, 72, 16, "подраст", 0, Plain},
    {Kind::Button, "btnKlupSort",    "PanelSS", 236, 260, 96, 20, "Сортиментиране", 0, Plain},
    {Kind::Label,  "LabelVbroiki",   "PanelSS", 388, 263, 48, kLabelHeight, "бройки", 0, Hidden},
    {Kind::Button, "btnSpitAreaDvAll","PanelSS", 440, 260, 24, 20, "", 0, Hidden | Disabled},
    {Kind::Label,  "LabelPolzvMode", "PanelSS", 580, 263, 12, kLabelHeight, "х", 1, Plain},

    {Kind::Label,  "LabelSECH",      "PanelSech", 4, 7, 40, kLabelHeight, "сеч ", 0, Plain},
    {Kind::Label,  "LabelSECHP",     "PanelSech", 4, 28, 40, kLabelHeight, "сеч %", 0, Plain},
    {Kind::Button, "btnNotes",       "PanelSech", 376, 58, 84, 22, "бележки", 0, Plain},

    {Kind::Label,  "LabelNamesTitle","PanelNames", 4, 4, 440, kLabelHeight, "номенклатура:", 1, Bold},
};
// clang-format on

class MaxLengthValidator : public QValidator {
public:
    // Length is all that is checked: any character is accepted while the text stays within
    // maxLength.
    MaxLengthValidator(int maxLength, QObject *parent) : QValidator(parent), maxLength_(maxLength) {}
    State validate(QString &input, int &) const override
    {
        // Invalid makes QLineEdit refuse the keystroke or paste that would make the text too long.
        // The cursor position is not used.
        return input.size() <= maxLength_ ? Acceptable : Invalid;
    }

private:
    int maxLength_;
};

// An explicit labelName wins. Otherwise a leading "edit" is replaced by "Label": "editSK" gives
// "LabelSK", while "edinFONDOVA", which lacks the prefix, gives "LabeledinFONDOVA".
QString labelName(const EditRow &row)
{
    if (row.labelName)
        return QString::fromUtf8(row.labelName);
    QString name = QString::fromUtf8(row.name);
    if (name.startsWith(QLatin1String("edit")))
        name.remove(0, 4);
    return QStringLiteral("Label") + name;
}

// Labels are plain text widgets: bold and hidden are the only looks applied here, and the tag is
// stored like an edit's.
void addLabel(QWidget *panel, const QString &name, const QString &caption, const QRect &place, int tag,
              unsigned look)
{
    auto *label = new QLabel(caption, panel);
    label->setObjectName(name);
    label->setGeometry(place);
    // Labels size themselves to their caption, so no caption is clipped.
    label->resize(qMax(place.width(), label->sizeHint().width()), place.height());
    setControlTag(label, tag);
    if (look & Bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    if (look & Hidden)
        label->hide();
}

} // namespace

// Builds the frameless 12-point edit that every table field and cell uses; the limit is applied
// only when maxLength is above 0.
QLineEdit *newFormEdit(QWidget *panel, const QString &name, const QRect &place, int tag, int maxLength)
{
    auto *edit = new QLineEdit(panel);
    edit->setObjectName(name);
    edit->setGeometry(place);
    setControlTag(edit, tag);
    if (maxLength > 0) {
        // The limit holds for typing only: a shown value may be longer ("100%" in a
        // field of three characters), as the text set by the form is never cut.
        edit->setValidator(new MaxLengthValidator(maxLength, edit));
        // The limit is also stored as a property of the edit, where other code can read it without
        // the validator.
        edit->setProperty(kMaxLengthProperty, maxLength);
    }
    edit->setFrame(false);
    QFont font = edit->font();
    font.setPointSize(12);
    edit->setFont(font);
    // Click focus only: Tab does not stop on these fields, so the focus moves by mouse or by
    // setFocus calls such as the navigation panel's.
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setTextMargins(1, 0, 1, 0);
    return edit;
}

// The colour is given in BGR order and converted before it is set as the field's base colour.
void setFieldBackground(QLineEdit *edit, BgrColor colour)
{
    setPaletteColours(edit, {{QPalette::Base, colorFromBgr(colour)}});
}

// Text, window text and button text are set together, so one call recolours an edit, a label or a
// button.
void setFieldTextColour(QWidget *widget, const QColor &colour)
{
    setPaletteColours(widget, {{QPalette::Text, colour}, {QPalette::WindowText, colour}, {QPalette::ButtonText, colour}});
}

// The caret goes back to the start, so a text longer than the field shows its beginning.
void showFieldText(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    edit->setCursorPosition(0);
}

// Panels are made first, then edits, numbered cells and other controls, and the member pointers
// are fetched last, because each stage finds its panel by objectName.
void TfrmEdit::buildLayout()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    // The client area has the same size as PanelAll, which fills it.
    client->setFixedSize(1042, 617);
    setCentralWidget(client);

    for (const PanelRow &row : kPanels) {
        // Rows without a parent go straight on the client area; the others are searched among the
        // frames already made.
        QWidget *parent = row.parent ? findChild<QFrame *>(QString::fromUtf8(row.parent)) : client;
        auto *frame = new QFrame(parent);
        frame->setObjectName(QString::fromUtf8(row.name));
        frame->setGeometry(row.x, row.y, row.w, row.h);
        // NoBevel gives a plain frame; every other panel gets a raised panel border.
        frame->setFrameShape((row.look & NoBevel) ? QFrame::NoFrame : QFrame::Panel);
        frame->setFrameShadow(QFrame::Raised);
        frame->setAutoFillBackground(true);
        if (row.look & Hidden)
            frame->hide();
    }

    for (const EditRow &row : kEdits) {
        QFrame *parent = findChild<QFrame *>(QString::fromUtf8(row.panel));
        QLineEdit *edit = newFormEdit(parent, QString::fromUtf8(row.name), QRect(row.x, row.y, row.w, kEditHeight),
                                   row.tag, row.maxLength);
        if (row.look & Bold) {
            QFont font = edit->font();
            font.setBold(true);
            edit->setFont(font);
        }
        // Every edit has read-only set explicitly, so a row without ReadOnly is editable.
        edit->setReadOnly(row.look & ReadOnly);
        if (row.look & Hidden)
            edit->hide();
        if (row.look & Disabled)
            edit->setEnabled(false);
        if (row.look & (Silver | Yellow)) {
            QPalette palette = edit->palette();
            // Silver gives a light grey base and Yellow a yellow one; when both flags are set, the
            // grey is used.
            palette.setColor(QPalette::Base, (row.look & Silver) ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::yellow));
            edit->setPalette(palette);
        }
        if (row.text)
            edit->setText(QString::fromUtf8(row.text));
        if (row.hint)
            edit->setToolTip(QString::fromUtf8(row.hint));
        if (row.label) {
            // The label sits directly above the edit, with the same left edge and width: editOTD
            // at y 15 gets its label at y 2.
            addLabel(parent, labelName(row), QString::fromUtf8(row.label),
                     QRect(row.x, row.y - kLabelHeight, row.w, kLabelHeight), 0, Plain);
        }
    }

    for (const CellRun &run : kCellRuns) {
        QFrame *parent = findChild<QFrame *>(QString::fromUtf8(run.panel));
        for (int i = 0; i < run.count; ++i) {
            // For editPREDN, cell i = 7 lands at x = 4 + (7 % 5) * 64 = 132 and y = 214 + (7 / 5)
            // * 21 = 235, the third cell of the second row.
            const int x = run.x + (i % run.perRow) * run.dx;
            const int y = run.y + (i / run.perRow) * run.dy;
            newFormEdit(parent, QString::fromUtf8(run.prefix) + QString::number(i + 1), QRect(x, y, run.w, kEditHeight),
                     run.tag, run.maxLength);
        }
    }

    for (const ControlRow &row : kControls) {
        QFrame *parent = findChild<QFrame *>(QString::fromUtf8(row.panel));
        const QString name = QString::fromUtf8(row.name);
        const QString caption = QString::fromUtf8(row.caption);
        const QRect place(row.x, row.y, row.w, row.h);
        QWidget *control = nullptr;
        switch (row.kind) {
        case Kind::Label:
            addLabel(parent, name, caption, place, row.tag, row.look);
            // Labels are fully built by addLabel, so the shared control setup below is skipped for
            // them.
            continue;
        case Kind::Check: {
            auto *check = new QCheckBox(caption, parent);
            // Check boxes take focus only by click.
            check->setFocusPolicy(Qt::ClickFocus);
            control = check;
            break;
        }
        case Kind::Button: {
            auto *button = new QToolButton(parent);
            button->setText(caption);
            button->setAutoRaise(true);
            // Buttons never take the focus, so clicking one does not run the exit handler of the
            // field being edited.
            button->setFocusPolicy(Qt::NoFocus);
            control = button;
            break;
        }
        }
        // Reached only for check boxes and buttons, which both set control in their case.
        control->setObjectName(name);
        control->setGeometry(place);
        setControlTag(control, row.tag);
        if (row.look & Hidden)
            control->hide();
        if (row.look & Disabled)
            control->setEnabled(false);
    }

    // The member pointers are looked up by the names the tables gave, after every control exists.
    PanelAll = findChild<QFrame *>(QStringLiteral("PanelAll"));
    PanelLeft = findChild<QFrame *>(QStringLiteral("PanelLeft"));
    PanelRight = findChild<QFrame *>(QStringLiteral("PanelRight"));
    PanelSS = findChild<QFrame *>(QStringLiteral("PanelSS"));
    PanelHolder = findChild<QFrame *>(QStringLiteral("PanelHolder"));
    PanelBS = findChild<QFrame *>(QStringLiteral("PanelBS"));
    PanelR = findChild<QFrame *>(QStringLiteral("PanelR"));
    PanelSech = findChild<QFrame *>(QStringLiteral("PanelSech"));
    PanelHelp = findChild<QFrame *>(QStringLiteral("PanelHelp"));
    PanelNames = findChild<QFrame *>(QStringLiteral("PanelNames"));
    PanelNotesEdit = findChild<QFrame *>(QStringLiteral("PanelNotesEdit"));
    PanelZALES = findChild<QFrame *>(QStringLiteral("PanelZALES"));
    PanelImoti = findChild<QFrame *>(QStringLiteral("PanelImoti"));
    LabelVbroiki = findChild<QLabel *>(QStringLiteral("LabelVbroiki"));
    LabelNamesTitle = findChild<QLabel *>(QStringLiteral("LabelNamesTitle"));
    btnKlupSort = findChild<QToolButton *>(QStringLiteral("btnKlupSort"));
    btnSpitAreaDvAll = findChild<QToolButton *>(QStringLiteral("btnSpitAreaDvAll"));
    btnNotes = findChild<QToolButton *>(QStringLiteral("btnNotes"));
}
