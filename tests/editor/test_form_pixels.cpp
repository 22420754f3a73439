// Under the program's style the description form's line edits paint all of their
// rectangle, so that paging repaints just them and not the panels beneath: the form, in
// both programs, still looks pixel for pixel as with every edit painted over its panel.

#include "EditingForm.h"

#include "core/forms/ProgramStyle.h"
#include "core/land/LandAreas.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QStyleFactory>

namespace {

// The program's style for one test, and the platform's again after it.
class ProgramStyleInstalled {
public:
    ProgramStyleInstalled() : name_(QApplication::style()->name()) { installProgramStyle(); }
    ~ProgramStyleInstalled() { QApplication::setStyle(QStyleFactory::create(name_)); }

private:
    QString name_;
};

// The form as painted, over a colour no control of it uses.
QImage painted(QWidget *form)
{
    QImage image(form->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xff, 0x00, 0xfe));
    form->render(&image);
    return image;
}

int differingPixels(const QImage &a, const QImage &b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    }
    return differing;
}

class FormPixelsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        loadDemoLookUps();
    }

    void SetUp() override
    {
        recordedMessages().clear();
        appState() = AppState{};
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
    }

    void TearDown() override
    {
        form.reset();
        appState() = AppState{};
        CloseZemTable();
    }

    // The form's pixels against the same form with no edit marked opaque.
    void expectSamePixels(const char *what)
    {
        const QImage opaque = painted(form.get());
        const QList<QLineEdit *> edits = form->findChildren<QLineEdit *>();
        for (QLineEdit *edit : edits)
            edit->setAttribute(Qt::WA_OpaquePaintEvent, false);
        const QImage overPanels = painted(form.get());
        for (QLineEdit *edit : edits)
            edit->setAttribute(Qt::WA_OpaquePaintEvent);
        EXPECT_EQ(differingPixels(opaque, overPanels), 0) << what;
    }

    TestDir dir;
    std::unique_ptr<TfrmEdit> form;
};

TEST_F(FormPixelsTest, OpaqueEditsPaintTheFormAsOverTheirPanels)
{
    const ProgramStyleInstalled style;
    const QString demo = dir.file(QStringLiteral("demo"));
    ASSERT_EQ(QProcess::execute(QStringLiteral(QTA_PROGRAM_DIR "/qta-demo"), {QStringLiteral("--out"), demo}), 0);
    appState().ProjectDir = demo;
    const std::pair<bool, TfrmEdit::Build> looks[] = {{true, TfrmEdit::Build::QTAView},
                                                      {false, TfrmEdit::Build::QTAView},
                                                      {true, TfrmEdit::Build::yrdViewer}};
    for (const auto &[viewing, build] : looks) {
        showDescriptionForm(form, viewing, build);
        const QList<QLineEdit *> edits = form->findChildren<QLineEdit *>();
        ASSERT_FALSE(edits.isEmpty());
        for (QLineEdit *edit : edits)
            ASSERT_TRUE(edit->testAttribute(Qt::WA_OpaquePaintEvent)) << edit->objectName().toStdString();
        // Records with composition rows of one and of two storeys, fitted and elided
        // texts, across a compartment's end.
        for (int step = 0; step < 12; ++step) {
            ASSERT_FALSE(form->field(QStringLiteral("editOTD"))->text().isEmpty()) << "no record shown";
            expectSamePixels(build == TfrmEdit::Build::yrdViewer ? "yrdViewer" : viewing ? "viewing" : "editing");
            form->MovePodotdel(TfrmEdit::kMoveNext);
        }
        if (!viewing) {
            // A framed cell and a field with the focus: the platform's focus frame.
            for (const QString &name : {QStringLiteral("editDRV1"), QStringLiteral("editArea")}) {
                QLineEdit *edit = form->findChild<QLineEdit *>(name);
                ASSERT_NE(edit, nullptr) << name.toStdString();
                edit->setFocus(Qt::OtherFocusReason);
                expectSamePixels(qPrintable(name));
            }
        }
        form.reset();
    }
}

// Under another style nothing is marked: only the program's style paints what lies
// beneath an edit's rounded panel.
TEST_F(FormPixelsTest, UnderAnotherStyleNoEditIsMarked)
{
    appState().ProjectDir = dir.path();
    showDescriptionForm(form, true);
    for (QLineEdit *edit : form->findChildren<QLineEdit *>())
        EXPECT_FALSE(edit->testAttribute(Qt::WA_OpaquePaintEvent)) << edit->objectName().toStdString();
}

} // namespace
