#pragma once

#include "core/app/Options.h"
#include "core/forms/FieldVisits.h"
#include "core/record/SubcompartmentRecord.h"
#include "editor/navigation/OtdelCursor.h"
#include "platform/DbfTable.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <array>
#include <functional>
#include <utility>

class CompositionGrid;
class EditStatusBar;
class FieldHandlers;
class FutureCompositionGrid;
class NamesHelpModel;
class PropertyGrids;
class QAction;
class QActionGroup;
class QFrame;
class QKeyEvent;
class QPainter;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTableView;
class QAbstractButton;
class QToolButton;

// The description form: one subcompartment's taxation description, shown and (in the
// editing configuration) entered. The form is split by feature over several sources:
// the layout table, the menus, the keys and navigation panel, the status bar, the
// composition grids, the property grids and the print and export commands.
class TfrmEdit : public QMainWindow {
    Q_OBJECT
public:
    // The old single-file viewer build: fewer form keys, no save question, and a status
    // bar with three message kinds and the modified mark in panel 3.
    enum class Build { QTAView, yrdViewer };

    explicit TfrmEdit(QWidget *parent = nullptr, Build build = Build::QTAView);
    ~TfrmEdit() override;

    Build build() const { return build_; }
    // The older yrdViewer build has no controls for some newer fields (forest kind,
    // cutting direction, second protected site, the uneven-stand heights and diameters,
    // the stand-sheet number, four check boxes) and no notes: it neither shows nor
    // collects them.
    bool lacksControl(const QString &name) const;

    // An edit of the form by its name; null when there is none.
    QLineEdit *field(const QString &name) const;

    // Creating, showing and closing.
    void FormCreate();
    void FormShow();
    void FormClose();
    // The form's keys, seen before the focused control; the key still reaches it.
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);

    // Status bar.
    void ShowStatusMessage(const QString &text, int kind);
    void ClearStatusMessage();
    QString statusPanelText(int panel) const;
    void setStatusPanelText(int panel, const QString &text);
    // Repaints the modified mark after DataModified or RecordShown changed.
    void refreshModifiedMark();
    // Paints the message panel and the modified mark.
    void StatusBar1DrawPanel(QPainter &painter, int panel, const QRect &rect);

    // Navigation panel.
    void InitNavigationPanel();
    void ShowNavigationPanel();
    void HideNavigationPanel();
    void SetAllMenusEnabled(bool enabled);
    void MemoShorkeysKeyPress(const QString &key);

    // Property and old-subcompartment grids over the project's tables.
    bool OpenImotiTable(const QString &path);
    bool OpenPodotdTable(const QString &path);
    void CloseProjectTables();
    void FilterImotiPodotd(quint16 otd, const QString &name);
    // Grids usable for a shown record, unusable for a new subcompartment until saved.
    void setPropertyGridsEnabled(bool enabled);
    // The full saves post pending grid edits with the description; false when a row
    // stays unposted.
    bool postPropertyGrids();
    PropertyGrids *propertyGrids() const { return propertyGrids_; }

    // Menu commands of the form.
    void N21Click();  // print
    void N12Click();  // print after the printer dialog
    void N36Click();  // preview
    void N13Click();  // printer dialog only
    void RTF1Click(); // export
    void N16Click();  // data file information
    void N4Click();   // exit
    void N29Click();  // help
    void ServizInfo1Click();
    // The export after its dialog: the chosen name and the filter's number (1 PDF,
    // 2 RTF, 3 WMF). Answers the name written, or empty when nothing was written.
    // mayReplace, where given, is asked about the files the export would replace (a
    // metafile export writes a file a page, known once the page is laid out); declined
    // tells that it said no and nothing was written.
    QString ExportDescription(const QString &chosenName, int filterIndex,
                              const std::function<bool(const QStringList &existing)> &mayReplace = {},
                              bool *declined = nullptr);
    // The file name the export dialog proposes for the shown record.
    QString proposedExportName() const;

    // Routines of the file side of the form (compartment files and moves).
    static constexpr int kMoveFirst = 0;
    static constexpr int kMoveLast = 1;
    static constexpr int kMoveNext = 2;
    static constexpr int kMovePrevious = 3;
    QString FindFirstOtdelFile();
    QString FindNextOtdelFile();
    QString FindPrevOtdelFile();
    // False when the file could not be opened (its message shown).
    bool OpenOtdelFile(const QString &path);
    void CloseOtdelFile();
    void MovePodotdel(int direction);
    qint64 SumOtdelArea();
    void ShowPodotdel();
    void NewPodotdel();
    // The record's fields into the controls.
    void RecordToForm();
    void ClearAllFields();
    // Shows the text in a field, changing the field only when its text differs: a move
    // to the next record lays out and repaints only what changed.
    void showText(QLineEdit *edit, const QString &text);
    // A coded field shown as the text of its code, which it keeps while the user leaves it.
    void showCode(QLineEdit *edit, const QString &text, qint64 code);
    // The form into CurrentPodotdel; false (with the reason) when a text does not
    // convert, and the record is then left as it was.
    bool FormToRecord(QString *message = nullptr);
    // The form into a zeroed scratch record, compared with the shown record.
    bool CollectFormRecord(TPodotdelRec &record);
    bool RecordsEqual(const TPodotdelRec &shown, const TPodotdelRec &collected) const;
    void CheckModified();
    // "Копирай подотдела" and "Постави подотдела".
    void Menu_Copy_PodotdelClick();
    void Menu_Paste_PodotdelClick();
    // The question before a move leaves the shown record with unsaved edits, where the
    // option asks it. True when the move may go on: nothing asked, No, or the description
    // saved; false after a refused save.
    bool AskSaveChanges();
    // True when the description was written.
    bool Menu_SaveClick();
    void Menu_MoveToPrevMarkedPodotdelClick();
    void Menu_MoveToNextMarkedPodotdelClick();

    // Going to a compartment or subcompartment, and the list windows beside the form.
    // False when the compartment's file could not be opened: the form then shows what it
    // showed before.
    bool GoToOtdel(int otdel);
    void GoToOtdelPodotdel(int otdel, const QString &name);
    // The first record of the open file with that name is shown; -1 when none.
    int FindPodotdelByName(const QString &name);
    void ShowOtdelFromMap(int otdel);
    void ShowPodotdelFromMap(int otdel, const QString &name);
    void ListPodotdeli();
    bool ListMarkedPodotdeli(const QString &projectDir);
    void N14Click();
    void NMenu_MarkedDataClick();

    // Site description and erosion, editing configuration.
    // The control Enter moves to from a site field, by the subcompartment kind.
    QString NextSiteField(const QString &fieldName) const;
    // The names group of a site field; "-" for a number or a field outside the site order.
    QString SiteFieldTip(const QString &fieldName) const;
    // Key handlers take the typed character (Enter '\r', Backspace '\b') and set it
    // to a null QChar to swallow it.
    void OnKeyPressOBSHTI(QLineEdit *edit, QChar &key);
    void OnExitOBSHTI(QLineEdit *edit);
    void editNADM_VISKeyPress(QLineEdit *edit, QChar &key);
    void editNELESKeyPress(QLineEdit *edit, QChar &key);
    void editNAKLONKeyPress(QLineEdit *edit, QChar &key);
    void editSHEMAKeyPress(QLineEdit *edit, QChar &key);
    void editEROZ_STKeyPress(QLineEdit *edit, QChar &key);
    void editEROZ_STExit(QLineEdit *edit);
    void editEROZTIP1KeyPress(QLineEdit *edit, QChar &key);
    void editEROZTIP1Exit(QLineEdit *edit);
    void editEROZVAL1KeyPress(QLineEdit *edit, QChar &key);
    void editEROZVAL1Exit(QLineEdit *edit);
    void editEROZVAL1Enter(QLineEdit *edit);
    void editEROZTIP2KeyPress(QLineEdit *edit, QChar &key);
    void editEROZTIP2Exit(QLineEdit *edit);
    void editEROZVAL2KeyPress(QLineEdit *edit, QChar &key);
    void editEROZVAL2Exit(QLineEdit *edit);
    void editEROZVAL2Enter(QLineEdit *edit);

    // Cuttings, editing configuration.
    // The storey (1 or 2) of each cut position: 2 from the position holding the code 211 on.
    std::array<quint8, 9> CutStoreys() const;
    // The cut check; mode 2 also reports cuts without their percentage. False after its box.
    bool ValidateCuts(int mode);
    // Moves the cuts together to the first positions.
    void ArangeSECH();
    // The use percentages of both storeys from the cuts with yield.
    void SumPercentSECH();
    bool HasCutWithoutYield() const;
    void ClearUseForCutWithoutYield();
    // The screen text of the management direction linked to a cut kind; empty when none.
    QString LinkedCutName(const QString &cutKind) const;
    // The code stands in more than one cut position.
    bool ExistsSECH(quint16 code) const;
    void OnKeyPressSECH(QLineEdit *edit, QChar &key);
    void OnExitSECH(QLineEdit *edit);
    void OnKeyPressSECHP(QLineEdit *edit, QChar &key);
    void OnExitSECHP(QLineEdit *edit);
    void editSECHGKeyPress(QLineEdit *edit, QChar &key);
    void editSECHGExit(QLineEdit *edit);
    void editSECHNKeyPress(QLineEdit *edit, QChar &key);
    void editSECHN2KeyPress(QLineEdit *edit, QChar &key);
    void editSECHNExit(QLineEdit *edit);
    void editOnChange();
    void OnChangeSECH();
    // A cut field was changed since the record was shown or collected.
    bool CutsChanged = false;
    // Whether the user changed a cut field since the record was shown, in the visit now
    // ending or before: only then do the use percentages and the use follow the cuts
    // again, so cuttings only passed through keep the stored use. A kind changed is
    // worked into the use when its percentage is left.
    bool cutsEditedSinceShown(const QLineEdit *edit);
    bool cutsEdited_ = false;
    // The same for the purposes: only purposes the user changed are closed up, so stored
    // purposes with a gap between them, only passed through, stay where they are.
    bool purposesEditedSinceShown(const QLineEdit *edit);
    bool purposesEdited_ = false;

    // Save-time validation: true when the description may be saved.
    bool ValidateDescription();
    // The caption and status message of a refused save.
    inline static const QString kRefusedDescription = QStringLiteral("Неприето описание!");
    // The first field whose typed value the record cannot hold (its message naming the
    // field), or null.
    QLineEdit *valueNotHeld(QString *message) const;
    // False, after the message and with the field focused, when a value cannot be held.
    bool valuesFitRecord();
    // Heights far from the bonitet's band, one line each; empty when none.
    QString CheckHeightAgainstBonitet() const;

    // The file side: the open compartment file and the shown record's place in it (the
    // one source of the compartment, the path and the new-subcompartment flag), the
    // saves, the delete and the new subcompartment.
    OtdelCursor Cursor;
    uint16_t &CurrentOtdel = Cursor.CurrentOtdel;
    uint16_t &FirstOtdel = Cursor.FirstOtdel;
    QString &CurrentOtdelPath = Cursor.CurrentOtdelPath;
    bool &IsNewPodotdel = Cursor.IsNewPodotdel;
    quint8 LastSavedZem = 0; // land area of the last new subcompartment saved
    bool InsertPodotdelSorted(const QString &name);
    bool UpdatePodotdel();
    // Where the file's record of the shown subcompartment changed since it was shown (a
    // run, another instance or another program wrote it), the form shows the file's
    // values with the user's unsaved edits over them, and takes the file's record as the
    // one shown. True when it did. Run at the next step: the form activated, a field
    // entered, a save.
    bool followFileRecord();
    // The rows of both compositions left without a species closed up before a save.
    void prepareRowsForSave();
    void N6Click(); // "Изтриване"
    void DeletePodotdel();
    void Menu_NewPodotdClick();
    QString NextFreePodotdelName();
    void ResetGroupFocus();
    void prepareCursor();
    bool openOtdelOrStay(int otdel, const QString &path);
    void showOtdelArea();

    // Editor state.
    // The program's main nomenclature, open while the form is shown.
    DbfTable TableNames;
    TPodotdelRec CurrentPodotdel{};
    QString CurrentPodotdelName;
    // The storey (1 or 2) of each of the nine cut positions, whether a cut starts the
    // second storey, and the use percentage of the second storey taken from its cuts.
    std::array<quint8, 9> CutPositionStoreys{};
    bool HasStorey2Cut = false;
    TPodotdelRec PodotdelCopyBuffer{};
    bool PodotdelCopied = false;
    quint8 PrcStorey2 = 0;
    quint8 CurrentGtu = 1;
    bool GtuChanged = false;
    bool DataModified = false;
    bool NotesModified = false;
    bool RecordShown = false;
    StoreyColors EditorBgColors{};
    StoreyColors EditorTextColors{};
    // The text each site field, erosion field and the afforestation scheme showed with
    // the record, keyed by the control (tags repeat across fields).
    QHash<const QLineEdit *, QString> ShownFieldTexts;

    // The default order of the site fields and the nomenclature group of each.
    struct FieldOrderEntry {
        QString edit;
        QString group;
    };
    static constexpr int kFieldOrderCount = 22;
    std::array<FieldOrderEntry, kFieldOrderCount> FieldOrder;

    // Controls other features reach directly.
    QFrame *PanelAll = nullptr;
    QFrame *PanelLeft = nullptr;
    QFrame *PanelRight = nullptr;
    QFrame *PanelSS = nullptr;
    QFrame *PanelHolder = nullptr;
    QFrame *PanelBS = nullptr;
    QFrame *PanelR = nullptr;
    QFrame *PanelSech = nullptr;
    QFrame *PanelHelp = nullptr;
    QFrame *PanelNames = nullptr;
    QFrame *PanelNotesEdit = nullptr;
    QFrame *PanelZALES = nullptr;
    QFrame *PanelImoti = nullptr;
    QFrame *PanelNavigation = nullptr;
    QPlainTextEdit *MemoShorkeys = nullptr;
    EditStatusBar *StatusBar1 = nullptr;
    QLabel *LabelImoti = nullptr;
    QLabel *LabelVbroiki = nullptr;
    QLabel *LabelNamesTitle = nullptr;
    QToolButton *btnKlupSort = nullptr;
    QToolButton *btnSpitAreaDvAll = nullptr;
    QAbstractButton *btnCopySsToBs = nullptr;
    CompositionGrid *gridSS = nullptr;
    FutureCompositionGrid *gridBS = nullptr;
    QToolButton *btnNotes = nullptr;

    QMenu *ppmRowsSS = nullptr;
    QAction *Menu_NewPodotd = nullptr;
    QAction *Menu_Save = nullptr;
    QAction *N21 = nullptr;
    QAction *N12 = nullptr;
    QAction *N36 = nullptr;
    QAction *N13 = nullptr;
    QAction *N16 = nullptr;
    QAction *RTF1 = nullptr;
    QAction *N4 = nullptr;
    QAction *N6 = nullptr;
    QAction *NPOLZ1 = nullptr;
    QAction *NPOLZ2 = nullptr;
    QAction *NPOLZ3 = nullptr;
    QAction *Menu_PolzvManualKlup = nullptr;
    QAction *Menu_ZapasPolzvKloni = nullptr;
    QAction *N29 = nullptr;
    QAction *ServizInfo1 = nullptr;

protected:
    // The form's panel, label and field colours from the colour options.
    void applyFormColours();
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Built from the layout table.
    void buildLayout();
    void hideControlsOfNewerBuild();
    void createCompositionGrids();
    void wireCompositionGrids();
    void compositionModified();
    void futureCopiedFromCurrent();
    void connectCompositionCommands();
    void showErosion();
    void showCuts();
    void tickModeMenus();
    void showNotesMark();
    bool collectForm(TPodotdelRec &record, bool forCheck, QString *message);
    void buildMenus();
    void wireLists();
    void stepInList(bool next);
    // Places a list window against the form's right edge with its Tag and shows it.
    void showListBeside(QWidget *list, int tag);
    void buildStatusBar();
    void buildNavigationPanel();
    void buildPropertyGrids();
    void fillFieldOrder();
    void indexFields();
    int modifiedMarkPanel() const;
    void focusField(const QString &name);
    // F4 / F5 and their menu items: ask to save, then the previous or next compartment.
    void moveToOtherOtdel(bool next);
    void openOtherOtdel(bool next);
    void openFirstOtdel();
    // Shows what an opening gave: the record, a new subcompartment, or the error said;
    // false for a failure.
    bool showOpenedOtdel(OtdelCursor::Opened opened, const QString &error);
    // Names, in one box, the compartments the last command passed over.
    void sayPassedOver();
    void askThenMove(int direction);
    // A move key or command: the field being edited is left first, then the question;
    // true when the move may go on.
    bool leaveFieldAndAskSave();
    // Space in the navigation panel.
    bool saveFromNavigationPanel();
    enum class Calculation { BonitetTabular, ZapasTabular };
    void runCalculation(Calculation calculation);
    // Fills and lays out the description page from the shown record; false (reported)
    // when it does not fit.
    bool prepareDescriptionPage(bool naturaFullNames);
    bool isPropagationOfPreviewedKey(const QWidget *receiver, const QKeyEvent *key) const;
    // Per-field handlers of the site, erosion and cut fields.
    void bindSiteHandlers();
    void bindCutHandlers();
    void moveOnFromSite(QLineEdit *edit);
    void fillFromSiteType(quint16 siteType);
    void fillFromSoil();
    void proposeMechanicalComposition(quint16 soil);
    bool siteEntryAllowed(QLineEdit *edit, quint16 code) const;
    // The lowest and highest altitude of the shown sub-belt in the shown subregion; both 0
    // when the region gives the sub-belt no range, 0 and kAltitudeUnknownUpper when no
    // range is known.
    std::pair<int, int> shownAltitudeRange() const;
    static constexpr int kAltitudeUnknownUpper = 8000;
    void checkAltitude(QLineEdit *left);
    int cutPosition(const QLineEdit *edit) const;
    int enabledCutKinds() const;
    void useAfterCutChange(int useMode);
    // A cut percentage's colour by its kind's look: 1 blue, 2 silver, else the field's.
    void setCutPercentLook(int position, int look);

    // The fields a clear empties (Tag not -1), found once.
    const QList<QLineEdit *> &clearableFields();
    // Of those, the ones a record's show sets field by field: the composition grids show
    // every cell of theirs.
    const QList<QLineEdit *> &fieldsShownOneByOne();
    // A control of the form by its name, found once: a record shown looks up its flag
    // boxes, labels and menu items every time.
    template <typename T>
    T *named(const QString &name)
    {
        QPointer<QObject> &found = named_[name];
        if (!found)
            found = findChild<T *>(name);
        return qobject_cast<T *>(found.data());
    }

    Build build_;
    QHash<QString, QLineEdit *> fields_;
    QList<QLineEdit *> clearableFields_;
    QList<QLineEdit *> fieldsShownOneByOne_;
    QHash<QString, QPointer<QObject>> named_;
    // The show in which each field was last set: the fields the show that runs has not
    // set are emptied at its end. Kept from show to show, not built again for each.
    QHash<QLineEdit *, quint32> fieldShownIn_;
    quint32 show_ = 0;
    // Every field has been given the field text colour as its own.
    bool fieldColoursSet_ = false;
    // The modified mark as last painted: red, or plain.
    bool markPaintedModified_ = false;
    PropertyGrids *propertyGrids_ = nullptr;
    FieldHandlers *fieldHandlers_ = nullptr;
    const QKeyEvent *previewedKey_ = nullptr;
    QPointer<QWidget> previewedReceiver_;

    // Field entry: the names help, the notes panel and the single-field handlers of the
    // header, purpose, afforestation and protected-site fields.
public:
    void ShowNomenclatureHelp(QLineEdit *edit);
    void TableNamesAfterScroll();
    void ArangePREDN();
    void btnNotesClick();
    void EditNotesRow1Change();
    void chbMarkClick();
    // A field's enter handler, and in the editing configuration its key and exit
    // handlers; true when the event was taken (a refused key).
    bool fieldEntryEvent(QWidget *control, QEvent *event);
    // The shown record read again from the open file (a field taking back its value).
    void rereadCurrentPodotdel();
    // Whether the visit of the focus now leaving the field changed its text: a field only
    // passed through, or given the focus by the save check, works nothing out again.
    bool fieldChangedInVisit(const QLineEdit *edit) const;
    int CurrentNamesGroup = 0;
    QTableView *NamesGrid = nullptr;
    NamesHelpModel *DataSourceNames = nullptr;

private:
    void buildNamesPanel();
    void bindFieldEntry();
    bool fieldKeyPress(QLineEdit *edit, QChar &key);
    void fieldExit(QLineEdit *edit);
    // A visit of the focus to a field or flag box began or ended (after any box it showed).
    void enterControl(QWidget *control, Qt::FocusReason reason);
    void leaveControl(QWidget *control);
    FieldVisits visits_;
    QObject *fieldEntryFilter_ = nullptr;
    // A record of the file is being shown under the user's edits.
    bool followingFile_ = false;
    bool saving_ = false;
    // The shown subcompartment's record as the file held it when it was last read or
    // written: what the user's edits are told from, whatever the form's handlers set in
    // CurrentPodotdel meanwhile.
    TPodotdelRec shownFileRecord_{};
    // The form's own read-back of shownFileRecord_: its fields collected back as a save
    // collects them while they still show that record. The user's edits are told from
    // it, so what the form works out when it reads its fields (the storeys, the
    // municipality of the settlement, the cuts side by side) is no edit of the user's.
    TPodotdelRec shownReadBack_{};
    void takeShownReadBack();
    // The record shown last, which a new subcompartment given up by a delete returns to.
    uint16_t lastShownOtdel_ = 0;
    int lastShownPosition_ = -1;
};

extern TfrmEdit *frmEdit;
