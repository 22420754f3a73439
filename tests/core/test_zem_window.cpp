/*
 * Tests the land-area window against a project that the LandProject fixture builds on disk: the
 * land-area list table, compartment files written with writeOtdel, and message boxes that are
 * recorded and answered by the test instead of shown. ZemWindow sets the project's folder, title,
 * year and write mode, and each test seeds the files before showForm so the window opens on them.
 * Its helpers read the list back from the table, read cells as the grid shows them, and type or
 * select as a user does. ZemNamesImport adds a prepared names file and snapshots of the list's
 * bytes and rows. The tests cover editing rules, the clipboard, the viewer configuration, closing,
 * .are and CSV input, a full disk, and another program writing at the same moment.
 */
#include "LandProject.h"

#include "core/app/AppState.h"
#include "core/forms/GridPrint.h"
#include "core/forms/TfrmZem.h"
#include "platform/CodePage.h"
#include "platform/FileErrors.h"
#include "support/AtTheQuestion.h"
#include "support/FileSizeLimit.h"
#include "support/SyncFailure.h"
#include "support/WriteAfterRead.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPdfWriter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <functional>
#include <optional>

namespace {

class ZemWindow : public LandProject {
protected:
    // The title and year set here appear in message captions such as "Обновяване на данни за ЕКНМ
    // - ДГС 2024", which the tests compare in full. ReadOnlyMode starts false; the viewer tests
    // set it to true before calling showForm.
    void SetUp() override
    {
        LandProject::SetUp();
        appState().ProjectDir = dir.path();
        appState().ProjectTitle = QStringLiteral("ДГС");
        appState().ProjectYear = QStringLiteral("2024");
        appState().ReadOnlyMode = false;
    }
    // Resetting the whole AppState stops a read-only mode or project folder from one test leaking
    // into the next; it runs before the fixture's own teardown removes the project.
    void TearDown() override
    {
        appState() = AppState{};
        LandProject::TearDown();
    }

    using Row = QStringList; // ZEMID, EKNM, IME

    // Returns the list in file order as ZEMID, EKNM and IME text. The callback returns true for
    // each row, and tests compare the whole list against expected rows, so every row counts.
    static QList<Row> rows()
    {
        QList<Row> all;
        zemTable().forEachRow([&](int, const DbfRow &row) {
            all.append({row.text(u"ZEMID"), row.text(u"EKNM"), row.text(u"IME")});
            return true;
        });
        return all;
    }

    // Reads the text the grid's model shows, not the table, so it reflects what the user sees,
    // including edits the window has not yet written.
    QString cell(int row, int column) const { return form->DBGridEhZEM->model()->index(row, column).data().toString(); }

    // Types into a cell of the land-area grid as a user does: the first key opens the
    // cell editor, the rest go to it.
    void typeInCell(int row, int column, const QString &text, bool enter)
    {
        QTableView *grid = form->DBGridEhZEM;
        grid->setCurrentIndex(grid->model()->index(row, column));
        for (QChar c : text) {
            // The editor is looked up again for every character: the first key opens it, and until
            // then the keys go to the grid itself.
            QWidget *target = grid->indexWidget(grid->currentIndex());
            QTest::keyClicks(target ? target : grid, QString(c));
        }
        if (enter) {
            // Return goes to the open editor, if there is one, so the value is committed just as a
            // user's Enter would commit it.
            QWidget *target = grid->indexWidget(grid->currentIndex());
            QTest::keyClick(target ? target : grid, Qt::Key_Return);
        }
    }

    // Selects one cell whatever modifier keys an earlier key click left behind.
    void selectCell(int row, int column)
    {
        QTableView *grid = form->DBGridEhZEM;
        // Going through the selection model rather than a click or key means no modifier state is
        // read. ClearAndSelect drops any earlier range, so paste, cut and delete start from this
        // single cell.
        grid->selectionModel()->setCurrentIndex(grid->model()->index(row, column), QItemSelectionModel::ClearAndSelect);
    }

    void showForm()
    {
        // Each call makes a new window without a parent and replaces the one before; a test that
        // shows it twice, as the update test does per pass, gets a fresh form.
        form = std::make_unique<TfrmZem>();
        form->show();
    }

    std::unique_ptr<TfrmZem> form;
};

// The status bar counts the two rows, and zemLastOtdel reports compartment 41, the only one
// written. Just after opening, the list counts as unchanged.
TEST_F(ZemWindow, ShowsTheListAndItsCount)
{
    addZem("1", "65231", "гр. САМОКОВ");
    addZem("2", "02676", "гр. БАНСКО");
    writeOtdel(41, {{"а", 1}});
    showForm();
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    EXPECT_EQ(form->StatusBar1->currentMessage(), QStringLiteral("Записи: 2"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("гр. БАНСКО"));
    EXPECT_EQ(form->DBGridEhZEM->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("ЕКНМ"));
    EXPECT_EQ(form->zemLastOtdel(), 41);
    EXPECT_FALSE(form->zemListChanged());
}

TEST_F(ZemWindow, CodeColumnTakesDigitsAndClearsANumberOutOfRange)
{
    addZem("1", "65231", "гр. САМОКОВ");
    addZem("300", "02676", "гр. БАНСКО");
    showForm();

    typeInCell(0, 0, QStringLiteral("x"), false);
    EXPECT_EQ(cell(0, 0), QStringLiteral("1")) << "a letter is dropped";
    EXPECT_TRUE(recordedMessages().texts().isEmpty());

    // A number already out of range is cleared as soon as a key is pressed there.
    typeInCell(1, 0, QStringLiteral("7"), false);
    // Checked in the table rather than the grid, because the row's ZEMID is blanked in the stored
    // record, not only in the view.
    EXPECT_TRUE(zemTable().row(zemTable().liveRecords()[1]).isBlank(u"ZEMID"));
    EXPECT_EQ(recordedMessages().texts(), QStringList{"Въведете стойност от 1 до 254"});

    // Cleared so that the next check sees only the message caused by 255.
    recordedMessages().clear();
    typeInCell(0, 0, QStringLiteral("255"), true);
    EXPECT_EQ(cell(0, 0), QString());
    EXPECT_EQ(recordedMessages().texts(), QStringList{"Въведете стойност от 1 до 254"});
    EXPECT_TRUE(form->zemListChanged());
}

// Even a refused key clears an out-of-range value; the refusal also means no editor was opened,
// which the last check confirms.
TEST_F(ZemWindow, ADroppedKeyStillClearsACodeOutOfRange)
{
    addZem("300", "02676", "гр. БАНСКО");
    showForm();
    typeInCell(0, 0, QStringLiteral("x"), false);
    EXPECT_TRUE(zemTable().row(zemTable().liveRecords()[0]).isBlank(u"ZEMID"));
    EXPECT_EQ(recordedMessages().texts(), QStringList{"Въведете стойност от 1 до 254"});
    EXPECT_EQ(form->DBGridEhZEM->indexWidget(form->DBGridEhZEM->currentIndex()), nullptr) << "the key opened no editor";
}

// Under X11 Delete arrives with the text "\x7f"; in a code editor it deletes as anywhere.
TEST_F(ZemWindow, DeleteDeletesInTheCodeEditors)
{
    // Runs over the two code columns, ZEMID and EKNM. Typing "12", pressing Home, then Delete must
    // leave "2". Escape closes the editor without committing, so the second column starts on an
    // unchanged row.
    addZem("1", "", "");
    showForm();
    for (int column : {0, 1}) {
        typeInCell(0, column, QStringLiteral("12"), false);
        QWidget *editor = form->DBGridEhZEM->indexWidget(form->DBGridEhZEM->currentIndex());
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Home);
        // Built by hand and delivered with sendEvent so the editor receives exactly this pairing
        // of Key_Delete and the "\x7f" text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
        QApplication::sendEvent(editor, &press);
        auto *line = qobject_cast<QLineEdit *>(editor);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), QStringLiteral("2")) << column;
        QTest::keyClick(editor, Qt::Key_Escape);
    }
}

// processEvents lets the resize reach the header before the section widths are measured. At a
// width of 700 the third section must be 100/30, about 3.33, times the first, within 0.1.
TEST_F(ZemWindow, ColumnsShareTheGridWidthThirtyThirtyHundred)
{
    addZem("1", "65231", "гр. САМОКОВ");
    showForm();
    form->resize(700, 400);
    QCoreApplication::processEvents();
    const QHeaderView *header = form->DBGridEhZEM->horizontalHeader();
    EXPECT_EQ(header->sectionSize(0), header->sectionSize(1));
    EXPECT_NEAR(double(header->sectionSize(2)) / header->sectionSize(0), 100.0 / 30.0, 0.1);
}

TEST_F(ZemWindow, GridCellsCutCopyPasteDeleteAndSelectAll)
{
    addZem("1", "65231", "гр. САМОКОВ");
    addZem("2", "02676", "гр. БАНСКО");
    showForm();
    // The window is activated and the grid focused before the Ctrl keys are sent, so the key
    // clicks reach the grid's actions.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTableView *grid = form->DBGridEhZEM;
    grid->setFocus();
    QStringList menu;
    for (QAction *action : grid->actions())
        menu.append(action->text());
    EXPECT_EQ(menu, (QStringList{"Изрежи", "Копирай", "Постави", "Изтрий", "Избери всичко"}));
    EXPECT_EQ(grid->contextMenuPolicy(), Qt::ActionsContextMenu);

    const QAbstractItemModel *model = grid->model();
    // A 2×2 block, rows 0–1 by columns 1–2. The copy joins cells with a tab and rows with CRLF,
    // and the last row gets no CRLF.
    grid->selectionModel()->select(QItemSelection(model->index(0, 1), model->index(1, 2)), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("65231\tгр. САМОКОВ\r\n02676\tгр. БАНСКО"));

    // Pasted from the top left selected cell on; a text that is no number is refused
    // by the code column.
    QGuiApplication::clipboard()->setText(QStringLiteral("7\t00151\r\nабв\tx\r\n"));
    // From (0,0) the pasted text puts "7" and "00151" in row 0. In row 1 the code column refuses
    // "абв" and keeps "2", while EKNM takes "x". The trailing CRLF does not add a third row.
    selectCell(0, 0);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cell(0, 0), QStringLiteral("7"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("00151"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("2"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("x"));
    EXPECT_EQ(zemTable().rowCount(), 2) << "no row added";
    EXPECT_TRUE(form->zemListChanged());

    selectCell(1, 2);
    QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("гр. БАНСКО"));
    EXPECT_EQ(cell(1, 2), QString());

    selectCell(1, 0);
    // Ctrl+Delete blanks the selected cell in the stored record, so ZEMID of the second live row
    // becomes empty.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(zemTable().row(zemTable().liveRecords()[1]).isBlank(u"ZEMID"));

    // Ctrl+A selects every cell, 2 rows × 3 columns = 6.
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 6);
}

// In read-only mode, paste, Ctrl+Delete and cut leave the cell alone. The clipboard still holding
// "нов" shows that cut copied nothing either; plain copy still works.
TEST_F(ZemWindow, ReadOnlyGridOnlyCopies)
{
    addZem("1", "65231", "гр. САМОКОВ");
    appState().ReadOnlyMode = true;
    showForm();
    form->ConfigureViewerMode();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTableView *grid = form->DBGridEhZEM;
    grid->setFocus();
    selectCell(0, 2);
    QGuiApplication::clipboard()->setText(QStringLiteral("нов"));
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(cell(0, 2), QStringLiteral("гр. САМОКОВ"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("нов"));
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("гр. САМОКОВ"));
}

// Kept at namespace scope because the handler below is a lambda without captures, which converts
// to the plain function pointer qInstallMessageHandler takes.
QStringList warnings;

// Enter on EKNM "151" stores the code padded to five digits, "00151", and fills the name from the
// nomenclature. GetZemName(1) reading that name shows it reached the table.
TEST_F(ZemWindow, EnterInTheEknmColumnNamesTheSettlement)
{
    addZem("1", "", "");
    showForm();
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        warnings.append(text);
    });
    typeInCell(0, 1, QStringLiteral("151"), true);
    // The previous handler is restored before any assertion, so failure output goes through Qt's
    // usual path again.
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, QStringList()) << "Enter commits its editor once, while the editor is the view's";
    EXPECT_EQ(cell(0, 1), QStringLiteral("00151"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("с. ГОВЕДАРЦИ"));
    EXPECT_EQ(GetZemName(1), QStringLiteral("с. ГОВЕДАРЦИ"));
}

// Row 2 has no EKNM and is dropped on close, which changes the list and brings the update
// question. After Yes, compartment 5's record carries 65231, the code of land area 1. The unary
// plus prints the field as a number.
TEST_F(ZemWindow, ClosingDropsIncompleteRowsAndOffersTheUpdate)
{
    addZem("1", "65231", "гр. САМОКОВ");
    addZem("2", "", "без код");
    writeOtdel(5, {{"а", 1, 10, 7, 7}});
    showForm();
    recordedMessages().answer = RecordingMessages::Answer::Yes;
    form->close();

    EXPECT_EQ(zemTable().rowCount(), 1);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].text,
              QStringLiteral("Списъка със землища беше променен, желаете ли да обновите данни за ЕКНМ в проекта?"));
    EXPECT_EQ(recordedMessages().entries[0].caption, QStringLiteral("Обновяване на данни за ЕКНМ - ДГС 2024"));
    EXPECT_EQ(+readOtdel(5)[0].EKNM, 65231);
    EXPECT_FALSE(form->zemListChanged());
}

// The incomplete rows go in one write of the list; another program that renames a land
// area meanwhile (between the new list's sync and its rename) keeps its name.
TEST_F(ZemWindow, ClosingDropsTheIncompleteRowsInOneWriteKeepingAnotherProgramsWrite)
{
    // Row 1 lacks an EKNM and row 3 lacks a ZEMID, so only row 2 survives. The hook runs after a
    // sync; the writes++ guard limits the outside edit to the first sync.
    addZem("1", "", "без код");
    addZem("2", "65231", "гр. САМОКОВ");
    addZem("", "02676", "без номер");
    showForm();
    const QString path = zemTable().path();
    int writes = 0;
    {
        // Held in a block so the hook ends before the assertions and cannot touch the reads that
        // follow.
        AfterSync afterSync([&](const std::string &) {
            if (writes++ > 0)
                return;
            QByteArray bytes = TestDir::read(path);
            const QByteArray name = codepage::encodeWin1251(QStringLiteral("гр. САМОКОВ"));
            // Both names have the same length in Win1251, so the edit changes no offsets or file
            // size. The kept row ending with "гр. САМАКОВ" proves the list was written once,
            // before that edit, and not again over it.
            bytes.replace(bytes.indexOf(name), name.size(), codepage::encodeWin1251(QStringLiteral("гр. САМАКОВ")));
            QFile file(path); // in place, as a program that edits one name does
            ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size());
        });
        recordedMessages().answer = RecordingMessages::Answer::No;
        form->close();
    }
    EXPECT_GE(writes, 1);
    EXPECT_EQ(rows(), (QList<Row>{{"2", "65231", "гр. САМАКОВ"}}));
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{"Списъка със землища беше променен, желаете ли да обновите данни за ЕКНМ в проекта?"});
}

// Opening and closing without edits must ask nothing and record no message.
TEST_F(ZemWindow, ClosingAnUnchangedListAsksNothing)
{
    addZem("1", "65231", "гр. САМОКОВ");
    showForm();
    form->close();
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
}

// In the viewer configuration, tabs 1 and 2, the checking and update commands and the tools menu
// are hidden; N2, N12 and the edit menu stay. Typing into EKNM changes nothing, and closing
// neither drops the incomplete row 2 nor asks about an update.
TEST_F(ZemWindow, ViewingConfigurationChangesNothing)
{
    addZem("1", "65231", "стар");
    addZem("2", "", "без код");
    appState().ReadOnlyMode = true;
    showForm();
    form->ConfigureViewerMode();

    EXPECT_FALSE(form->PageControl1->isTabVisible(1));
    EXPECT_FALSE(form->PageControl1->isTabVisible(2));
    EXPECT_TRUE(form->PageControl1->isTabVisible(0));
    for (QAction *hidden : {form->Menu_CheckZem, form->Menu_UpdateZem, form->N6, form->N7, form->N9,
                            form->Menu_ToolsZem->menuAction()})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_TRUE(form->N2->isVisible());
    EXPECT_TRUE(form->N12->isVisible());
    EXPECT_TRUE(form->Menu_EditZem->menuAction()->isVisible());
    EXPECT_TRUE(form->DBNavigator1->isHidden());
    EXPECT_FALSE(form->DBGridEhZEM->model()->flags(form->DBGridEhZEM->model()->index(0, 2)) & Qt::ItemIsEditable);

    typeInCell(0, 1, QStringLiteral("151"), true);
    EXPECT_EQ(cell(0, 1), QStringLiteral("65231"));
    form->close();
    EXPECT_EQ(zemTable().rowCount(), 2) << "nothing deleted";
    EXPECT_EQ(GetZemName(1), QStringLiteral("стар"));
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
}

// The viewer offers the automatic name correction: every row's name comes from the
// EKATTE nomenclature by its code, and not one other byte of the list or of the data
// files changes.
TEST_F(ZemWindow, ViewingConfigurationCorrectsEveryNameAndNothingElse)
{
    // Seeds four rows: a wrong name, a correct one, an unknown code, and an empty name. Snapshots
    // of the list and compartment 5 are taken before showing, so any byte the correction touches
    // outside the names is caught.
    addZem("1", "65231", "стар");
    addZem("2", "02676", "гр. БАНСКО");
    addZem("3", "99999", "непознат");
    addZem("4", "00151", "");
    writeOtdel(5, {{"а", 1}, {"б", 3}});
    const QString list = zemTable().path();
    const QString data = OtdelFilePath(dir.path(), 5);
    const QByteArray before = TestDir::read(list);
    const QByteArray dataBefore = TestDir::read(data);
    appState().ReadOnlyMode = true;
    showForm();
    form->ConfigureViewerMode();
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS")) {
        const QString folder = qEnvironmentVariable("QTA_SCREENSHOTS");
        form->grab().save(folder + QStringLiteral("/zem_viewer.png"));
        form->Menu_EditZem->popup(form->mapToGlobal(QPoint(60, 20)));
        QTest::qWait(50);
        form->Menu_EditZem->grab().save(folder + QStringLiteral("/zem_viewer_edit_menu.png"));
        form->Menu_EditZem->hide();
    }

    // Chosen from the menu, as the user does.
    ASSERT_TRUE(form->Menu_EditZem->menuAction()->isVisible());
    ASSERT_TRUE(form->Menu_EditZem->actions().contains(form->N12));
    ASSERT_TRUE(form->N12->isVisible() && form->N12->isEnabled());
    // Triggered through the action, the same path the menu item uses, after checking that it is
    // visible and enabled in that menu.
    form->N12->trigger();
    EXPECT_TRUE(recordedMessages().texts().isEmpty()) << recordedMessages().texts().join(u'\n').toStdString();
    EXPECT_EQ(cell(0, 2), QStringLiteral("гр. САМОКОВ"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("Грешен EKATTE код!"));
    EXPECT_EQ(cell(3, 2), QStringLiteral("с. ГОВЕДАРЦИ"));

    const QByteArray after = TestDir::read(list);
    ASSERT_EQ(after.size(), before.size());
    // Reads a little-endian 16-bit word. In a dBASE header, bytes 8–9 hold the header length and
    // bytes 10–11 the record length.
    const auto word = [&](int at) { return int(uchar(after[at]) | uchar(after[at + 1]) << 8); };
    const int headerLength = word(8);
    const int recordLength = word(10);
    DbfField name;
    for (const DbfField &field : zemTable().fields())
        if (field.name == QLatin1String("IME"))
            name = field;
    ASSERT_GT(name.width, 0);
    const QStringList codes{"65231", "02676", "99999", "00151"};
    for (int r = 0; r < codes.size(); ++r) {
        // Records follow the header back to back, so record r starts r record lengths past the
        // header, and the IME field sits name.offset bytes into it.
        const int at = headerLength + r * recordLength + name.offset;
        // The expected field is the nomenclature name in Win1251, cut to the field width and then
        // padded with spaces, so a name shorter than the field ends in blanks.
        QByteArray expected = codepage::encodeWin1251(EknmToSettlementName(codes[r])).left(name.width);
        expected.append(QByteArray(name.width - expected.size(), ' '));
        EXPECT_EQ(after.mid(at, name.width), expected) << r;
    }
    // Every byte outside the four IME fields, header included, must be identical, so the
    // correction rewrote the names and nothing else.
    for (int i = 0; i < after.size(); ++i) {
        const int inRecords = i - headerLength;
        const bool inName = inRecords >= 0 && inRecords / recordLength < codes.size()
                            && inRecords % recordLength >= name.offset
                            && inRecords % recordLength < name.offset + name.width;
        if (!inName) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(TestDir::read(data), dataBefore);
    form->close();
    EXPECT_EQ(zemTable().rowCount(), 4);
}

// Three .are files go into the list and are shown with three-digit numbers. Button2 is enabled
// only once the list has entries.
TEST_F(ZemWindow, AreFileListNumbersFilesInListOrder)
{
    addZem("1", "65231", "гр. САМОКОВ");
    addZem("2", "02676", "гр. БАНСКО");
    addZem("3", "00151", "с. ГОВЕДАРЦИ");
    writeOtdel(1, {{"а"}, {"б"}, {"в"}});
    const QString a = dir.write("a.are", "1 \xA0\n");
    const QString b = dir.write("b.are", "1 \xA1\n");
    const QString c = dir.write("c.are", "1 \xA2\n");
    showForm();
    EXPECT_FALSE(form->Button2->isEnabled());
    form->AddAreFiles({a, b, c});
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_EQ(form->ListBox1->item(2)->text(), QStringLiteral("003. ") + c);

    // c moves to the top, a to the bottom.
    form->ListBox1->setCurrentRow(2);
    // Two moves up bring c from row 2 to the top, giving c, a, b. Selecting row 1 and one move
    // down puts a last, giving c, b, a, and the numbers are rewritten to match.
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    form->ListBox1->setCurrentRow(1);
    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(form->ListBox1->currentRow(), 2);
    EXPECT_EQ(form->ListBox1->item(0)->text(), QStringLiteral("001. ") + c);
    EXPECT_EQ(form->ListBox1->item(1)->text(), QStringLiteral("002. ") + b);
    EXPECT_EQ(form->ListBox1->item(2)->text(), QStringLiteral("003. ") + a);

    // Loading counts three subcompartments and enables the input button, Button3.
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_EQ(form->LabelARE->text(), QStringLiteral("подотдели: 3"));
    EXPECT_TRUE(form->Button3->isEnabled());
    EXPECT_EQ(form->DBGridARE->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("отдел"));

    recordedMessages().answer = RecordingMessages::Answer::Yes;
    // After Yes, the three records get land areas 3, 2 and 1, following the files' final order c,
    // b, a.
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    const QList<TPodotdelRec> records = readOtdel(1);
    EXPECT_EQ(records[0].ZEM, 3);
    EXPECT_EQ(records[1].ZEM, 2);
    EXPECT_EQ(records[2].ZEM, 1);
    ASSERT_GE(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].caption, QStringLiteral("Въвеждане на землища - ДГС 2024"));
}

TEST_F(ZemWindow, DeletingFromTheAreListRenumbers)
{
    showForm();
    form->AddAreFiles({"/x/a.are", "/x/b.are"});
    form->ListBox1->setCurrentRow(0);
    QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
    ASSERT_EQ(form->ListBox1->count(), 1);
    EXPECT_EQ(form->ListBox1->item(0)->text(), QStringLiteral("001. /x/b.are"));
    QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
    EXPECT_FALSE(form->Button2->isEnabled());
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
}

// The CSV lines are compartment;subcompartment;land area. The label counts two distinct land areas
// across three rows, and compartment 4 has no file.
TEST_F(ZemWindow, CsvPageLoadsAndInputs)
{
    addZem("1", "65231", "гр. САМОКОВ");
    addZem("2", "02676", "гр. БАНСКО");
    writeOtdel(3, {{"а"}, {"б"}});
    const QString csv = dir.write("zem.csv", codepage::encodeWin1251(QStringLiteral("3;а;1\n3;б;2\n4;а;2\n")));
    showForm();
    form->PageControl1->setCurrentIndex(1);
    form->FilenameEditCSV->setText(csv);
    QTest::keyClick(form->FilenameEditCSV, Qt::Key_Return);
    EXPECT_EQ(form->LabelDataCSV->text(), QStringLiteral("Данни (2 землища, 3 подотдела)"));
    EXPECT_EQ(form->DBGridCSV->model()->rowCount(), 3);

    // No leaves ZEM at 0. Yes writes 1 and 2, and logs the line whose compartment has no
    // description instead of stopping.
    recordedMessages().answer = RecordingMessages::Answer::No;
    QTest::mouseClick(form->btnZemInCSV, Qt::LeftButton);
    EXPECT_EQ(readOtdel(3)[0].ZEM, 0) << "declined";

    recordedMessages().answer = RecordingMessages::Answer::Yes;
    QTest::mouseClick(form->btnZemInCSV, Qt::LeftButton);
    EXPECT_EQ(readOtdel(3)[0].ZEM, 1);
    EXPECT_EQ(readOtdel(3)[1].ZEM, 2);
    EXPECT_EQ(memoryMessageLog().lines(), QStringList{"4:а - липсва таксационно описание"});
}

// The disk fills during the load: the staging table holds none of the file, one box says
// why, and the input has nothing to write.
TEST_F(ZemWindow, CsvLoadOnAFullDiskStagesNothingAndSaysSo)
{
    addZem("1", "65231", "гр. САМОКОВ");
    writeOtdel(3, {{"а"}});
    QString text;
    // Two hundred lines make the staging table outgrow a 1000-byte limit once its rows are
    // written.
    for (int otd = 1; otd <= 200; ++otd)
        text += QStringLiteral("%1;а;1\n").arg(otd);
    const QString csv = dir.write("zem.csv", codepage::encodeWin1251(text));
    showForm();
    form->PageControl1->setCurrentIndex(1);
    form->FilenameEditCSV->setText(csv);
    {
        // The limit lasts only for the Return that loads the file. The message must name zem.dbf
        // with the EFBIG reason, and the grid and label must show nothing staged.
        FileSizeLimit full(1000); // room for the new table, not for its rows
        QTest::keyClick(form->FilenameEditCSV, Qt::Key_Return);
    }
    EXPECT_EQ(recordedMessages().texts(), QStringList{fileWriteFailureText(dir.file("zem.dbf"), fileErrorReason(EFBIG))});
    EXPECT_EQ(form->DBGridCSV->model()->rowCount(), 0);
    EXPECT_EQ(form->LabelDataCSV->text(), QStringLiteral("Данни (0 землища, 0 подотдела)"));

    recordedMessages().clear();
    recordedMessages().answer = RecordingMessages::Answer::Yes;
    // With nothing staged, the input asks no question and writes no ZEM, even though Yes is ready
    // as the answer.
    QTest::mouseClick(form->btnZemInCSV, Qt::LeftButton);
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
    EXPECT_EQ(readOtdel(3)[0].ZEM, 0);
}

TEST_F(ZemWindow, NavigatorAddsAndDeletesRows)
{
    addZem("1", "65231", "гр. САМОКОВ");
    showForm();
    // Insert adds a blank row at once, updates the count to 2 and marks the list as changed.
    QTest::mouseClick(form->DBNavigator1->findChild<QToolButton *>("nbInsert"), Qt::LeftButton);
    EXPECT_EQ(zemTable().rowCount(), 2);
    EXPECT_EQ(form->StatusBar1->currentMessage(), QStringLiteral("Записи: 2"));
    EXPECT_TRUE(form->zemListChanged());

    recordedMessages().answer = RecordingMessages::Answer::No;
    form->DBGridEhZEM->setCurrentIndex(form->DBGridEhZEM->model()->index(0, 0));
    // Delete asks first. No keeps both rows; the second click, answered Yes, leaves one.
    QTest::mouseClick(form->DBNavigator1->findChild<QToolButton *>("nbDelete"), Qt::LeftButton);
    EXPECT_EQ(recordedMessages().texts(), QStringList{"Изтриване на записа?"});
    EXPECT_EQ(zemTable().rowCount(), 2);

    recordedMessages().answer = RecordingMessages::Answer::Yes;
    QTest::mouseClick(form->DBNavigator1->findChild<QToolButton *>("nbDelete"), Qt::LeftButton);
    EXPECT_EQ(zemTable().rowCount(), 1);
}

TEST_F(ZemWindow, SavesCopiesAndCorrects)
{
    addZem("1", "65231", "стар");
    showForm();
    // A name without an extension gets ".xls". "zemname.XLS" still gets ".xls" added, so the check
    // is case-sensitive. false saves RTF to ".doc" instead.
    EXPECT_TRUE(form->SaveGridAs(dir.file("zemname"), true));
    EXPECT_TRUE(QFileInfo::exists(dir.file("zemname.xls")));
    EXPECT_TRUE(form->SaveGridAs(dir.file("zemname.XLS"), true));
    EXPECT_TRUE(QFileInfo::exists(dir.file("zemname.XLS.xls")));
    EXPECT_TRUE(form->SaveGridAs(dir.file("zemname"), false));
    EXPECT_TRUE(TestDir::read(dir.file("zemname.doc")).startsWith("{\\rtf1"));

    // N9 puts the list on the clipboard under a title made from the project's title and year; N12
    // then replaces the wrong name from the nomenclature.
    form->N9->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Списък на землищата в ДГС 2024г.\n")));

    form->N12->trigger();
    EXPECT_EQ(cell(0, 2), QStringLiteral("гр. САМОКОВ"));
}

// Another program writes a compartment file while "Обнови данните" works on it: after
// the pass read it, or while the new file is synced before it takes the old one's place.
// Its write stays, the pass stops at that file and names it; the files before are
// written, the ones after left as they were.
TEST_F(ZemWindow, UpdateKeepsAnotherProgramsWriteAndStopsAtThatFile)
{
    // Lets the pass's window messages through: another program's moment after the read.
    enum class When { AfterRead, BetweenSyncAndRename };
    addZem("1", "65231", "гр. САМОКОВ");
    // Compartment 5 is hit at two moments in turn; the files are rewritten at the start of each
    // pass, so the second pass begins from the same state.
    for (const When when : {When::AfterRead, When::BetweenSyncAndRename}) {
        SCOPED_TRACE(when == When::AfterRead ? "after the read" : "between sync and rename");
        for (const int otd : {3, 5, 7})
            writeOtdel(otd, {{"а", 1, 10, 0, 0}});
        const QString path = OtdelFilePath(dir.path(), 5);
        // A different record's bytes, so the file's final content shows whose write survived.
        const QByteArray theirs = podotdelRecordBytes(record(5, {"б", 1, 55, 0, 0}));
        int writes = 0;
        const auto writeTheirs = [&] {
            ++writes;
            QFile file(path); // in place, as a program that opens it for writing does
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(theirs) == theirs.size());
        };
        showForm();
        recordedMessages().clear();
        WriteAfterRead sink(5, {});
        std::optional<AfterSync> afterSync;
        if (when == When::AfterRead) {
            // On the first timing the write comes from the progress sink, which lets it run after
            // the pass has read file 5.
            sink.write = writeTheirs;
            setProgressSink(&sink);
        } else {
            afterSync.emplace([&](const std::string &synced) {
                // writes == 0 keeps it to one write. The name prefix matches only compartment 5's
                // temporary file, so the write lands between that sync and the rename.
                if (writes == 0 && QFileInfo(QString::fromStdString(synced)).fileName().startsWith(u"~5.yrd.qta-"))
                    writeTheirs();
            });
        }
        form->Menu_UpdateZem->trigger();
        // Hook and sink are removed before the assertions, so the reads below run unhooked.
        afterSync.reset();
        setProgressSink(nullptr);

        EXPECT_EQ(writes, 1);
        EXPECT_EQ(TestDir::read(path), theirs);
        EXPECT_EQ(recordedMessages().texts(),
                  QStringList{QStringLiteral("Операцията е прекъсната при отдел 5: Не може да бъде записан файл %1 "
                                             "(файлът е променен, след като операцията го прочете).\n\n"
                                             "Файловете на предходните отдели са записани, на следващите не са променени.")
                                  .arg(path)});
        // Compartment 3, before the stop, got the code; compartment 7, after it, still holds 0.
        EXPECT_EQ(+readOtdel(3)[0].EKNM, 65231);
        EXPECT_EQ(+readOtdel(7)[0].EKNM, 0);
        // Destroyed so the next pass's showForm opens a new window.
        form.reset();
    }
}

// The names import of the land-area window, from its menu, over a list of four.
class ZemNamesImport : public ZemWindow {
protected:
    void SetUp() override
    {
        ZemWindow::SetUp();
        addZem("1", "65231", "гр. САМОКОВ");
        addZem("2", "02676", "гр. БАНСКО");
        addZem("3", "00151", "с. ГОВЕДАРЦИ");
        addZem("4", "23456", "гр. ДОБРИНИЩЕ");
        // Every land-area number once, each with a code the nomenclature knows.
        const char *codes[] = {"65231", "2676", "151", "23456"};
        QString text;
        for (int id = 1; id <= 254; ++id) {
            // id % 4 picks the code: id 1 takes "2676", id 4 takes "65231", so the four codes
            // repeat over all 254 ids.
            const QString code = QString::fromLatin1(codes[id % 4]);
            text += QStringLiteral("%1;%2;\r\n").arg(id).arg(code);
            // Padded to five digits as the list stores EKNM, for example "151" becomes "00151".
            const QString eknm = code.rightJustified(5, u'0');
            imported.append({QString::number(id), eknm, EknmToSettlementName(eknm)});
        }
        names = dir.write(QStringLiteral("names.csv"), codepage::encodeWin1251(text));
        showForm();
        // Snapshots are taken after showing, so they hold the list exactly as the import will find
        // it.
        path = zemTable().path();
        before = TestDir::read(path);
        old = rows();
    }

    // "Въвеждане имена на землища от файл", the file chosen in its dialog.
    void importNames()
    {
        // The zero-time shot runs once the file dialog's modal loop has started; it picks the
        // names file and accepts, and the trigger below returns after the import.
        QTimer::singleShot(0, [this] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(names);
            static_cast<QDialog *>(dialog)->accept();
        });
        form->Menu_Import_ZemNamesEKNM->trigger();
    }

    QString caption() const { return QStringLiteral("Въвеждане на данни от файл - ДГС 2024"); }
    static QString question() { return QStringLiteral("Преди да продължите, желаете ли да изтриете съществуващите данни"); }

    QString names;
    QString path;
    QByteArray before;
    QList<Row> old;
    QList<Row> imported;
};

TEST_F(ZemNamesImport, WithRoomEnoughWritesTheFileRowsInOrder)
{
    for (const bool deleteFirst : {false, true}) {
        SCOPED_TRACE(deleteFirst ? "delete the old rows" : "keep them");
        AtTheQuestion messages(question(), deleteFirst ? UserMessages::Answer::Yes : UserMessages::Answer::No, {});
        // Keeping the old rows puts the 254 new rows after them; deleting leaves only the new
        // rows.
        const QList<Row> expected = (deleteFirst ? QList<Row>() : rows()) + imported;
        importNames();
        EXPECT_EQ(rows(), expected);
        EXPECT_EQ(form->DBGridEhZEM->model()->rowCount(), expected.size());
        ASSERT_EQ(messages.entries.size(), 2);
        // The question states the row count: 4 on the first pass; 258 on the second, since the
        // first pass kept 4 and added 254.
        EXPECT_EQ(messages.entries[0].text, question() + QStringLiteral(" (%1 записа)?").arg(deleteFirst ? 258 : 4));
        EXPECT_EQ(messages.entries[1].text, QStringLiteral("Данните бяха импортирани успешно! Oбщо 254 записа."));
        EXPECT_EQ(messages.entries[1].caption, caption());
        EXPECT_TRUE(form->zemListChanged());
    }
}

// The disk fills while the user answers: the list stays byte for byte as it was, the box
// names the file and the reason, and nothing says the import went well.
TEST_F(ZemNamesImport, OnAFullDiskLeavesTheOldListByteForByteAndSaysSo)
{
    // The limit is set from inside the question, at 1000 bytes above the list's present size, so
    // the failure comes while writing after the answer.
    for (const bool deleteFirst : {true, false}) {
        SCOPED_TRACE(deleteFirst ? "delete the old rows" : "keep them");
        std::optional<FileSizeLimit> full;
        {
            AtTheQuestion messages(question(), deleteFirst ? UserMessages::Answer::Yes : UserMessages::Answer::No,
                                   [&] { full.emplace(before.size() + 1000); });
            importNames();
            // Lifted before the checks so reading the list back is not limited.
            full.reset();
            ASSERT_TRUE(messages.acted());
            ASSERT_EQ(messages.entries.size(), 2);
            EXPECT_EQ(messages.entries[1].text, fileWriteFailureText(path, fileErrorReason(EFBIG)));
            EXPECT_EQ(messages.entries[1].caption, caption());
            EXPECT_EQ(messages.entries[1].icon, UserMessages::Icon::Error);
        }
        EXPECT_EQ(TestDir::read(path), before);
        EXPECT_EQ(rows(), old);
        EXPECT_EQ(form->DBGridEhZEM->model()->rowCount(), 4);
        // Only zemname.dbf matches, so no temporary or spare copy of the list is left beside it.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*zemname*")}, QDir::Files), QStringList{"zemname.dbf"});
        EXPECT_FALSE(form->zemListChanged());
    }
}

// Another program changes a name while the user reads the question: a Yes would delete
// rows the user was not told of, so the list is left to it, with the message; a No adds
// the new rows after the list as that program left it.
TEST_F(ZemNamesImport, AnotherProgramsWriteDuringTheQuestionIsKept)
{
    // The outside edit swaps one name for one of equal length while Yes is being answered. The
    // import must stop with the changed-outside message and leave the other program's file as
    // written.
    const QByteArray name = codepage::encodeWin1251(QStringLiteral("гр. БАНСКО"));
    const qsizetype at = before.indexOf(name);
    ASSERT_GT(at, 0);
    QByteArray theirs = before;
    theirs.replace(at, name.size(), codepage::encodeWin1251(QStringLiteral("гр. БАНСКИ")));
    const auto writeTheirs = [&] {
        QFile file(path); // in place, as a program that edits one name does
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.write(theirs) == theirs.size());
    };
    {
        AtTheQuestion messages(question(), UserMessages::Answer::Yes, writeTheirs);
        importNames();
        ASSERT_TRUE(messages.acted());
        ASSERT_EQ(messages.entries.size(), 2);
        EXPECT_EQ(messages.entries[1].text, DbfTable::changedOutsideText(path));
        EXPECT_EQ(TestDir::read(path), theirs);
    }
    QList<Row> expected = old;
    expected[1][2] = QStringLiteral("гр. БАНСКИ");
    ASSERT_EQ(rows(), expected);

    // Rebuilt from the current file with the old name restored, so the No pass's outside write
    // brings the list back to old, and the import's result is old followed by imported.
    theirs = TestDir::read(path);
    theirs.replace(theirs.indexOf(codepage::encodeWin1251(QStringLiteral("гр. БАНСКИ"))), name.size(), name);
    AtTheQuestion messages(question(), UserMessages::Answer::No, writeTheirs);
    importNames();
    ASSERT_TRUE(messages.acted());
    EXPECT_EQ(messages.texts().last(), QStringLiteral("Данните бяха импортирани успешно! Oбщо 254 записа."));
    EXPECT_EQ(rows(), old + imported);
}

// Three hundred rows cannot fit on one page, so more than one page comes back; an empty model with
// default options still prints one page.
TEST(GridPrint, RowsRunOverPages)
{
    QStandardItemModel model(300, 3);
    for (int r = 0; r < 300; ++r)
        model.setItem(r, 0, new QStandardItem(QString::number(r)));
    TestDir dir;
    QPdfWriter pdf(dir.file("grid.pdf"));
    const int pages = printGrid(pdf, model, {QStringLiteral("Номенклатура ЗЕМЛИЩА"), QStringLiteral("ДГС 2024г."), {30, 30, 100}});
    EXPECT_GT(pages, 1);

    QStandardItemModel empty(0, 3);
    QPdfWriter one(dir.file("one.pdf"));
    EXPECT_EQ(printGrid(one, empty, {}), 1);
}

} // namespace
