#include "filter/forms/TfrmFilter.h"

#include "platform/ScreenPlacement.h"

#include "filter/CriteriaLists.h"
#include "filter/FilterLoad.h"
#include "filter/FilterStore.h"
#include "filter/forms/FilterCriteriaTable.h"
#include "filter/forms/FilterResultModel.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "platform/ScreenPlacement.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/app/UserMessages.h"
#include "core/forms/ControlTag.h"
#include "platform/FileNames.h"

#include <QAbstractItemView>
#include <QBackingStore>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <utility>

TfrmFilter *frmFilter = nullptr;

namespace {

const QString kCaption = QStringLiteral("Филтър");

constexpr int kPurposeTag = 101;
constexpr int kCuttingTag = 35;

QStringList splitItems(const char16_t *items)
{
    return items ? QString::fromUtf16(items).split(u'|') : QStringList();
}

// The purpose and cutting edits stand in rows of this many, wide enough for their texts.
constexpr int kEntriesPerRow = 5;

} // namespace

int TfrmFilter::editWidthFor(const QLineEdit *edit, const QString &text)
{
    // As the edit measures its own size hint, with room for the caret.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QMargins margins = edit->textMargins();
    const QSize contents(edit->fontMetrics().horizontalAdvance(text) + 4 + 2 + margins.left() + margins.right(),
                         edit->fontMetrics().height());
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, edit).width();
}

void CriterionList::showPopup()
{
    for (const auto &step : std::exchange(dropDownSteps_, {}))
        step(view());
    QComboBox::showPopup();
}

QSize CriterionList::sizeHint() const
{
    if (fitToItems_)
        return QComboBox::sizeHint();
    const QFontMetrics metrics = fontMetrics();
    const QSize icon = iconSize();
    const QSize contents(minimumContentsLength() * metrics.horizontalAdvance(u'X') + icon.width() + 4,
                         std::max(std::max(qCeil(QFontMetricsF(metrics).height()), 14) + 2, icon.height() + 2));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this);
}

QSize CriterionList::minimumSizeHint() const
{
    return fitToItems_ ? QComboBox::minimumSizeHint() : sizeHint();
}

TfrmFilter::TfrmFilter(QWidget *parent) : QDialog(parent)
{
    frmFilter = this;
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(kCaption);
    setModal(true);
    setMinimumSize(kSmallestWidth, kSmallestHeight);
    resize(kFirstWidth, kFirstHeight);
    // Sixty criteria and a seven-column grid share the window: a compact font.
    QFont compact = font();
    compact.setPointSizeF(compact.pointSizeF() * 0.85);
    setFont(compact);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    bodyLayout_ = new QHBoxLayout;
    bodyLayout_->addWidget(buildCriteria(), 1);
    resultsPanel_ = buildResults();
    bodyLayout_->addWidget(resultsPanel_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(bodyLayout_, 1);
    layout->addWidget(StatusBar1);
    buildMenus();
    layout->setMenuBar(MainMenu);
    buildNamesHelp();
    applyColumnWidths();
    updateFooter();
    fitWindowToTexts();

    connect(btnSearch, &QPushButton::clicked, this, &TfrmFilter::btnSearchClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmFilter::Button1Click);
    connectEntries();
    // Every list shows a chosen value in bold; the lists of single numbers and the
    // origin do not go regular while dropped down, and the kind lists stay regular.
    for (const CriterionRow &row : criterionRows()) {
        if (row.kind != CriterionKind::List)
            continue;
        const QLatin1String name(row.name);
        const bool changeOnly = name == u"cbBON" || name == u"cbBS_BON" || name == u"cbUCH" || name == u"cbBS_UCH"
                                || name == u"cbPR";
        connectListHighlight(findChild<CriterionList *>(QLatin1String(row.name)), !changeOnly);
    }
}

TfrmFilter::~TfrmFilter()
{
    if (frmFilter == this)
        frmFilter = nullptr;
}

QComboBox *TfrmFilter::combo(const char *name) const
{
    return findChild<QComboBox *>(QLatin1String(name));
}

QWidget *TfrmFilter::buildCriteria()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelCriteria"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);

    auto newCombo = [&](const char *name, int tag, int dropDownWidth) {
        auto *box = new CriterionList(panel);
        box->setObjectName(QLatin1String(name));
        box->setMinimumContentsLength(3);
        // The labels keep their texts; the lists take what room is left.
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        box->setMinimumWidth(50);
        if (dropDownWidth > 0)
            box->beforeFirstDropDown([dropDownWidth](QAbstractItemView *view) { view->setMinimumWidth(dropDownWidth); });
        setControlTag(box, tag);
        return box;
    };
    auto newEdit = [&](const char *name) {
        auto *edit = new QLineEdit(panel);
        edit->setObjectName(QLatin1String(name));
        edit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        edit->setMinimumWidth(20);
        return edit;
    };

    int tag = 0;
    for (const CriterionRow &row : criterionRows()) {
        ++tag;
        if (row.column < 0)
            continue;
        const int column = row.column * 2;
        auto *label = new QLabel(QString::fromUtf16(row.label), panel);
        label->setObjectName(QStringLiteral("Label_") + QLatin1String(row.name));
        setControlTag(label, tag);
        switch (row.kind) {
        case CriterionKind::List: {
            QComboBox *box = newCombo(row.name, tag, 260);
            box->setEditable(QLatin1String(row.name) == u"cbZALES" || QLatin1String(row.name) == u"cbPP");
            grid->addWidget(label, row.row, column);
            grid->addWidget(box, row.row, column + 1);
            break;
        }
        case CriterionKind::Leading:
            delete label;
            chbDV1 = new QCheckBox(QString::fromUtf16(row.label), panel);
            chbDV1->setObjectName(QLatin1String(row.name));
            grid->addWidget(chbDV1, row.row, column + 1);
            break;
        case CriterionKind::Property:
            editIMOT = newEdit(row.name);
            editIMOT->setMaxLength(255);
            grid->addWidget(label, row.row, column);
            grid->addWidget(editIMOT, row.row, column + 1);
            break;
        default: {
            // An edit with its kind list, which shows its longest kind whole.
            QLineEdit *edit = newEdit(row.name);
            auto *kinds = newCombo(row.kindName, tag, 0);
            kinds->addItems(splitItems(row.items));
            // Its items never change: the width they need is taken once.
            kinds->fitToItems();
            kinds->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            kinds->setMinimumWidth(kinds->sizeHint().width());
            auto *pair = new QHBoxLayout;
            pair->setSpacing(2);
            pair->addWidget(edit, 1);
            pair->addWidget(kinds);
            grid->addWidget(label, row.row, column);
            grid->addLayout(pair, row.row, column + 1);
            break;
        }
        }
    }
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c * 2 + 1, 1);

    editAREA = findChild<QLineEdit *>(QStringLiteral("editAREA"));
    editZAPAS = findChild<QLineEdit *>(QStringLiteral("editZAPAS"));
    editAGE = findChild<QLineEdit *>(QStringLiteral("editAGE"));
    editSECH_PRC = findChild<QLineEdit *>(QStringLiteral("editSECH_PRC"));
    editNADVIS = findChild<QLineEdit *>(QStringLiteral("editNADVIS"));
    editNELES = findChild<QLineEdit *>(QStringLiteral("editNELES"));
    editNAKLON = findChild<QLineEdit *>(QStringLiteral("editNAKLON"));
    cbAREATYPE = combo("cbAREATYPE");
    cbZAPASTYPE = combo("cbZAPASTYPE");
    cbAGETYPE = combo("cbAGETYPE");
    cbSECH_PRC_TYPE = combo("cbSECH_PRC_TYPE");
    cbNADVIS = combo("cbNADVIS");
    cbNELES = combo("cbNELES");
    cbNAKLON = combo("cbNAKLON");
    cbET = combo("cbET");
    editAREA->setMaxLength(16);
    editZAPAS->setMaxLength(7);
    editAGE->setMaxLength(3);
    editSECH_PRC->setMaxLength(3);
    // Wide enough for the numbers they take; an area of more than 99999.9 ha scrolls.
    for (QLineEdit *edit : {editAREA, editZAPAS, editAGE, editSECH_PRC})
        edit->setMinimumWidth(editWidthFor(edit, QString(std::min(edit->maxLength(), 7), u'8')));
    // The range edits take one number, or two with a dash in the range kind, and are
    // wide enough for the two.
    const std::tuple<QLineEdit *, QComboBox *, int> ranges[] = {
        {editNELES, cbNELES, 3}, {editNADVIS, cbNADVIS, 4}, {editNAKLON, cbNAKLON, 2}};
    for (const auto &range : ranges) {
        // Plain variables, not structured bindings: clang 14 cannot capture those.
        QLineEdit *edit = std::get<0>(range);
        QComboBox *kinds = std::get<1>(range);
        const int length = std::get<2>(range);
        edit->setMaxLength(length);
        edit->setMinimumWidth(editWidthFor(edit, QString(length, u'8') + u'-' + QString(length, u'8')));
        connect(kinds, &QComboBox::currentIndexChanged, this,
                [this, edit, kinds, length] { rangeKindChanged(edit, kinds, length); });
    }

    // Purposes: the inversion box and the mode above ten small edits and their memo.
    chbPrednInverse = new QCheckBox(QStringLiteral("функции различни от:"), panel);
    chbPrednInverse->setObjectName(QStringLiteral("chbPrednInverse"));
    rbPredn0 = new QRadioButton(QStringLiteral("всички"), panel);
    rbPredn0->setObjectName(QStringLiteral("rbPredn0"));
    rbPredn1 = new QRadioButton(QStringLiteral("водеща"), panel);
    rbPredn1->setObjectName(QStringLiteral("rbPredn1"));
    rbPredn2 = new QRadioButton(QStringLiteral("неводеща"), panel);
    rbPredn2->setObjectName(QStringLiteral("rbPredn2"));
    rbPredn0->setChecked(true);
    auto *purposeHead = new QHBoxLayout;
    purposeHead->addWidget(chbPrednInverse);
    purposeHead->addWidget(rbPredn0);
    purposeHead->addWidget(rbPredn1);
    purposeHead->addWidget(rbPredn2);
    purposeHead->addStretch();
    auto *purposeEdits = new QGridLayout;
    purposeEdits->setSpacing(2);
    for (int k = 0; k < int(editPREDN.size()); ++k) {
        editPREDN[k] = newEdit(QStringLiteral("editPREDN%1").arg(k + 1).toLatin1().constData());
        setControlTag(editPREDN[k], kPurposeTag);
        purposeEdits->addWidget(editPREDN[k], k / kEntriesPerRow, k % kEntriesPerRow);
    }
    memoPREDN = new QPlainTextEdit(panel);
    memoPREDN->setObjectName(QStringLiteral("memoPREDN"));

    // Cuttings: nine small edits, the box for cuts without use, their memo.
    auto *cuttingEdits = new QHBoxLayout;
    cuttingEdits->setSpacing(2);
    auto *cuttingLabel = new QLabel(QStringLiteral("сеч "), panel);
    cuttingLabel->setObjectName(QStringLiteral("Label_editSECH1"));
    setControlTag(cuttingLabel, kCuttingTag);
    cuttingEdits->addWidget(cuttingLabel, 0, Qt::AlignTop);
    auto *cuttingGrid = new QGridLayout;
    cuttingGrid->setSpacing(2);
    for (int k = 0; k < int(editSECH.size()); ++k) {
        editSECH[k] = newEdit(QStringLiteral("editSECH%1").arg(k + 1).toLatin1().constData());
        setControlTag(editSECH[k], kCuttingTag);
        cuttingGrid->addWidget(editSECH[k], k / kEntriesPerRow, k % kEntriesPerRow);
    }
    cuttingEdits->addLayout(cuttingGrid, 1);
    chbSECH_BEZ_POLZV = new QCheckBox(QStringLiteral("без начислено ползване"), panel);
    chbSECH_BEZ_POLZV->setObjectName(QStringLiteral("chbSECH_BEZ_POLZV"));
    cuttingEdits->addWidget(chbSECH_BEZ_POLZV, 0, Qt::AlignTop);
    memoSECH = new QPlainTextEdit(panel);
    memoSECH->setObjectName(QStringLiteral("memoSECH"));
    for (QPlainTextEdit *memo : {memoPREDN, memoSECH}) {
        memo->setReadOnly(true);
        memo->setFrameShape(QFrame::NoFrame);
        memo->setFixedHeight(fontMetrics().height() + 6);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: grey; }"));
    }

    auto newCheck = [&](const char *name, const QString &caption) {
        auto *box = new QCheckBox(caption, panel);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    chbNovoustoeni = newCheck("chbNovoustoeni", QStringLiteral("новоустроени"));
    chbGrStroej = newCheck("chbGrStroej", QStringLiteral("групов строеж"));
    chbLesfond = newCheck("chbLesfond", QStringLiteral("лесфонд"));
    chbMarkirani = newCheck("chbMarkirani", QStringLiteral("маркирани"));
    auto *flags = new QHBoxLayout;
    flags->addWidget(chbNovoustoeni);
    flags->addWidget(chbGrStroej);
    flags->addWidget(chbLesfond);
    flags->addStretch();

    // The search line: area kind, marking mode, the search and clear buttons.
    cbAreaMODE = newCombo("cbAreaMODE", 0, 260);
    cbAreaMODE->addItems({QStringLiteral("Дървопр. площ"), QStringLiteral("Обща площ"), QStringLiteral("Залесена площ"),
                          QStringLiteral("Залесена площ+клек"), QStringLiteral("Незалесена площ")});
    cbAreaMODE->setCurrentIndex(1);
    cbMark = newCombo("cbMark", 0, 260);
    cbMark->addItems({QStringLiteral("без маркиране"), QStringLiteral("маркирай"),
                      QStringLiteral("маркирай с натрупване")});
    btnSearch = new QPushButton(QStringLiteral("Търсене >>"), panel);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    QFont bold = btnSearch->font();
    bold.setBold(true);
    btnSearch->setFont(bold);
    Button1 = new QPushButton(QStringLiteral("Изчисти"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto *searchLine = new QHBoxLayout;
    searchLine->addWidget(cbAreaMODE, 1);
    searchLine->addWidget(cbMark, 1);
    searchLine->addWidget(chbMarkirani);
    searchLine->addWidget(btnSearch);
    searchLine->addWidget(Button1);

    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addLayout(grid);
    column->addLayout(flags);
    column->addLayout(purposeHead);
    column->addLayout(purposeEdits);
    column->addWidget(memoPREDN);
    column->addLayout(cuttingEdits);
    column->addWidget(memoSECH);
    column->addStretch();

    // On a small screen the criteria scroll; the search line under them stays in view.
    criteriaPanel_ = panel;
    criteriaScroll_ = new QScrollArea(this);
    criteriaScroll_->setObjectName(QStringLiteral("ScrollCriteria"));
    criteriaScroll_->setFrameShape(QFrame::NoFrame);
    criteriaScroll_->setWidgetResizable(true);
    criteriaScroll_->setWidget(panel);
    panel->installEventFilter(this);
    auto *left = new QWidget(this);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(3);
    leftColumn->addWidget(criteriaScroll_, 1);
    leftColumn->addLayout(searchLine);
    return left;
}

void TfrmFilter::fitWindowToTexts()
{
    // The criteria and the result grid scroll, so neither the first size nor the
    // smallest one grows with the texts; both stay within the screen's free area, the
    // title bar included.
    QSize smallest(kSmallestWidth, kSmallestHeight);
    QSize first(kFirstWidth, kFirstHeight);
    if (const QScreen *shown = screen()) {
        const QSize room = shown->availableGeometry().size()
                           - QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
        smallest = smallest.boundedTo(room);
        first = first.boundedTo(room);
    }
    setMinimumSize(smallest);
    if (!testAttribute(Qt::WA_WState_ExplicitShowHide))
        resize(first);
    fitResultsToWidth();
}

void TfrmFilter::fitResultsToWidth()
{
    if (!criteriaPanel_ || !resultsPanel_)
        return;
    // From the window's first width on, the result grid has its full width, every
    // column in view, and the criteria scroll in what is left. Below the first width the
    // grid gives way first, down to its smallest, and scrolls.
    const int criteria = criteriaPanel_->minimumSizeHint().width()
                         + criteriaScroll_->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right() - bodyLayout_->spacing() - criteria;
    const int smallest = std::min(kSmallestResultsWidth, resultsWidth_);
    const int own = std::clamp(resultsWidth_ - (kFirstWidth - width()), smallest, resultsWidth_);
    resultsPanel_->setFixedWidth(std::clamp(std::max(room, own), smallest, resultsWidth_));
}

void TfrmFilter::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitResultsToWidth();
}

void TfrmFilter::prepareFirstPaint()
{
    // Once per window: its later openings find all of this still in place.
    if (testAttribute(Qt::WA_WState_Created))
        return;
    ensurePolished();
    layout()->activate();
    create();
    // A new window's pixels are fresh memory that the system hands over page by page as
    // the first paint touches it; touched here, unseen, the paint after the load finds
    // it ready. Nothing is shown until that paint.
    QBackingStore *store = backingStore();
    if (!store)
        return;
    const QRect all(QPoint(), size());
    store->resize(all.size());
    store->beginPaint(all);
    if (QPaintDevice *device = store->paintDevice()) {
        QPainter painter(device);
        painter.fillRect(all, palette().window());
    }
    store->endPaint();
}

void TfrmFilter::rangeKindChanged(QLineEdit *edit, const QComboBox *kinds, int singleLength)
{
    edit->setFocus();
    if (kinds->currentIndex() == TFilterCriteria::Range) {
        edit->setMaxLength(singleLength * 2 + 1);
        return;
    }
    const qsizetype dash = edit->text().indexOf(u'-');
    if (dash >= 0)
        edit->setText(edit->text().left(dash));
    edit->setMaxLength(singleLength);
}

void TfrmFilter::loadStore()
{
    const LoadDataResult loaded = LoadData(filterStore(), appState().ProjectDir, progressSink());
    if (!loaded.message.isEmpty())
        showError(loaded.message, kCaption);
}

TFilterStore &TfrmFilter::loadedStore()
{
    TFilterStore &store = filterStore();
    if (!store.FilterLoaded)
        loadStore();
    return store;
}

void TfrmFilter::setVisible(bool visible)
{
    // Each opening loads the project and fills the lists before the window is laid out
    // and painted: the load's passes of events then lay out no window that is not yet
    // seen, and the window is laid out once, with its lists full. A window restored from
    // the task bar is shown again, not reopened.
    if (visible && !isVisible()) {
        FormShow();
        centreOnScreen(this);
    }
    QDialog::setVisible(visible);
}

void TfrmFilter::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmFilter::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfrmFilter::FormShow()
{
    TFilterStore &store = filterStore();
    store.FilterLoaded = false;
    const QString folder = appState().ProjectDir;
    // The lists that need no record are filled while the records are read, and the reader
    // marks the codes the narrowed lists offer while each record is in its cache.
    PresentCodeMarks marks(narrowedLists().second);
    FilterLoad load(store, folder, progressSink(), &marks);
    initFilterWithoutRecords();
    prepareFirstPaint();
    const LoadDataResult loaded = load.finish();
    if (!loaded.message.isEmpty())
        showError(loaded.message, kCaption);
    if (store.FilterRecCount() == 0) {
        if (loaded.ok)
            showInformation(QStringLiteral("Не бяха открити таксационни данни!"), QStringLiteral("Търсене на данни"));
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    initFilterFromRecords(&marks);
    StatusBar1->showMessage(loaded.status);
    (DBGridEhResult->model() == RxMemTable2 ? GroupView : DetailView)->setChecked(true);
    Menu_Podrast_MarkInZreli->setEnabled(true);
    const bool projectTable = QFileInfo::exists(findFileNoCase(folder, QStringLiteral("pashask.dbf")));
    matureAgesOpen_ = projectTable ? OpenProjectPashaskTable(folder) : OpenPashaskTable();
    if (!matureAgesOpen_) {
        showMessage(QStringLiteral("Не може да бъде инициализиранa номенклатура ВЪЗРАСТ ЗРЕЛИ НАСАЖДАНИЯ!"));
        Menu_Podrast_MarkInZreli->setEnabled(false);
    }
}

void TfrmFilter::FormClose()
{
    TFilterStore &store = filterStore();
    store.FilterLoaded = false;
    if (store.FilterMarkChanged && store.FilterRecCount() > 0) {
        const UpdateMarkersResult written = UpdateMarkerData(store, progressSink());
        for (const QString &message : written.messages)
            showError(message, kCaption);
    }
    store.clearRecords();
    clearResults();
    clearEntries();
    ClosePashaskTable();
    matureAgesOpen_ = false;
}
