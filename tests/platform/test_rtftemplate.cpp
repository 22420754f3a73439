/*
 * Tests that RTF text is escaped and that RTF templates are merged and written. rtfEscaped turns
 * plain text into RTF, with one of two ways of writing non-ASCII characters. RtfTemplate keeps
 * named variables and merges a template string with datasets, expanding each scan once per dataset
 * row. It refuses a damaged template with an error that names the faulty marker. execute reads the
 * template file and writes the output file, and leaves an earlier output untouched whenever the
 * template is refused; when unrtf is installed, it reads the written document back as a second
 * check.
 */
#include "platform/FileErrors.h"
#include "platform/FileReplace.h"
#include "platform/RtfTemplate.h"
#include "platform/RtfText.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The scan over dataset L wraps one table row of two cells, so the merged document has one row per
// dataset row. The template is plain ASCII, so toLatin1 writes it unchanged.
const QString kTemplate = QStringLiteral(
    "{\\rtf1\\ansi\\uc1 <<title>>\\par\r\n"
    "<<scan:L>>\\trowd\\cellx2000\\cellx4000 \\intbl <<L.DV>>\\cell <<L.V>>\\cell\\row\r\n<<endscan:L>>"
    "\\par}");

// Dataset L has fields DV and V and two rows. The trailing blanks in "120 " and "- " show that
// values are copied as they are, blank included.
RtfDataset rows()
{
    return {QStringLiteral("L"), {QStringLiteral("DV"), QStringLiteral("V")},
            {{QStringLiteral("бял бор"), QStringLiteral("120 ")}, {QStringLiteral("всичко"), QStringLiteral("- ")}}};
}

// The text an independent RTF reader finds in a document, or empty without the reader.
// Tags and blanks are dropped: unrtf swallows a blank after a Unicode escape and may
// write a cell's first word ahead of the cell's tag.
QString readBack(const QString &path)
{
    // An empty result tells the caller to skip, so a machine without unrtf never fails the
    // round-trip test.
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        return {};
    QProcess p;
    p.start(unrtf, {QStringLiteral("--html"), path});
    // The wait is capped at ten seconds, and whatever was written by then is read.
    p.waitForFinished(10000);
    QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Tags are stripped before entities are decoded, so a decoded '<' is kept as text.
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    // Only decimal numeric references are decoded; for example "&#1073;" becomes 'б'.
    static const QRegularExpression entity(QStringLiteral("&#(\\d+);"));
    QString text;
    qsizetype last = 0;
    // last marks the end of the previous match, so the text between matches is copied once, ahead
    // of each decoded character.
    for (auto it = entity.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        text += html.mid(last, m.capturedStart() - last) + QChar(m.captured(1).toInt());
        last = m.capturedEnd();
    }
    text += html.mid(last);
    // Blanks are dropped on both sides of the comparison, so "Таксационно описание" is looked for
    // as "Таксационноописание".
    text.remove(QLatin1Char(' '));
    return text;
}

} // namespace

TEST(RtfText, EscapesSpecialsBreaksAndNonAscii)
{
    const struct {
        QString in;
        RtfNonAscii mode;
        QString out;
    } cases[] = {
        {QStringLiteral("a\\b{c}"), RtfNonAscii::UnicodeEscape, QStringLiteral("a\\\\b\\{c\\}")},
        {QStringLiteral("ред; \r\nдруг"), RtfNonAscii::UnicodeEscape,
         QStringLiteral("\\u1088?\\u1077?\\u1076?; \\line \\u1076?\\u1088?\\u1091?\\u1075?")},
        {QStringLiteral("x\ry\nz\tw"), RtfNonAscii::UnicodeEscape, QStringLiteral("x\\line y\\line z\\tab w")},
        {QStringLiteral("№"), RtfNonAscii::Win1251Escape, QStringLiteral("\\'b9")},
        {QStringLiteral("\uFFFD"), RtfNonAscii::UnicodeEscape, QStringLiteral("\\u-3?")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rtfEscaped(c.in, c.mode), c.out) << c.in.toStdString();
}

// A second addVariable with the same name returns false and keeps the first value, as the "Отдел"
// check below confirms. The braces in that value are escaped to \{7\}.
TEST(RtfTemplate, MergesVariablesAndOneBodyPerDatasetRow)
{
    RtfTemplate engine;
    EXPECT_TRUE(engine.addVariable(QStringLiteral("title"), QStringLiteral("Отдел {7}")));
    EXPECT_FALSE(engine.addVariable(QStringLiteral("title"), QStringLiteral("again")));
    QString result;
    ASSERT_TRUE(engine.merge(kTemplate, {rows()}, &result));
    EXPECT_TRUE(result.contains(QStringLiteral("\\u1054?\\u1090?\\u1076?\\u1077?\\u1083? \\{7\\}\\par")));
    // Two dataset rows give exactly two \row.
    EXPECT_EQ(result.count(QStringLiteral("\\row")), 2);
    EXPECT_TRUE(result.contains(QStringLiteral("\\intbl \\u1074?\\u1089?\\u1080?\\u1095?\\u1082?\\u1086?\\cell - \\cell")));
    EXPECT_FALSE(result.contains(QStringLiteral("scan:")));

    // A marker that names nothing is refused, never left in the document.
    engine.clearVariables();
    // The error text is an optional fourth argument of merge.
    QString error;
    EXPECT_FALSE(engine.merge(kTemplate, {rows()}, &result, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("<<title>>"))) << error.toStdString();
}

// Only a closed << >> pair around a known name counts as a marker. In "x<<<title>>>", the extra
// '<' and '>' stay as text around T.
TEST(RtfTemplate, TextThatOnlyLooksLikeAMarkerPassesThrough)
{
    RtfTemplate engine;
    engine.addVariable(QStringLiteral("title"), QStringLiteral("T"));
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("{\\rtf1 a << b <<title>>}"), QStringLiteral("{\\rtf1 a << b T}")},
        {QStringLiteral("{\\rtf1 a <<b <<title>>}"), QStringLiteral("{\\rtf1 a <<b T}")},
        // Unclosed, a name the merge does not fill is text too.
        {QStringLiteral("{\\rtf1 a <<titles b <<title>>}"), QStringLiteral("{\\rtf1 a <<titles b T}")},
        {QStringLiteral("{\\rtf1 x<<<title>>>}"), QStringLiteral("{\\rtf1 x<T>}")},
        {QStringLiteral("{\\rtf1 \\{<<title>>\\}}"), QStringLiteral("{\\rtf1 \\{T\\}}")},
        // Variables inside a scan are filled in every row.
        {QStringLiteral("{\\rtf1 <<scan:L>><<title>>:<<L.V>>;<<endscan:L>>}"), QStringLiteral("{\\rtf1 T:120 ;T:- ;}")},
    };
    for (const auto &c : cases) {
        QString result, error;
        EXPECT_TRUE(engine.merge(c.in, {rows()}, &result, &error)) << c.in.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(result, c.out) << c.in.toStdString();
    }
}

// Each reason must contain the named text. Unbalanced braces are named "{ }", an empty or blank
// template "празен", and a template lacking the RTF header "RTF".
TEST(RtfTemplate, RefusesDamagedTemplates)
{
    RtfTemplate engine;
    engine.addVariable(QStringLiteral("title"), QStringLiteral("T"));
    const struct {
        QString in;
        const char *named; // what the reason must name
    } cases[] = {
        {QStringLiteral("{\\rtf1 <<scan:L>> x }"), "<<endscan:L>>"},
        {QStringLiteral("{\\rtf1 <<scan:M>>x<<endscan:M>>}"), "M"},
        {QStringLiteral("{\\rtf1 <<ti{\\b tle}>>}"), "<<ti{\\b tle}>>"},  // split by formatting
        {QStringLiteral("{\\rtf1 <<title >>}"), "<<title >>"},
        {QStringLiteral("{\\rtf1 <<titel>>}"), "<<titel>>"},
        {QStringLiteral("{\\rtf1 <<L.DV>>}"), "<<L.DV>>"},                      // a field outside its scan
        {QStringLiteral("{\\rtf1 <<scan:L>><<L.XX>><<endscan:L>>}"), "<<L.XX>>"},
        {QStringLiteral("{\\rtf1 <<scan:L>><<scan:L>><<endscan:L>>}"), "<<scan:L>>"},
        {QStringLiteral("{\\rtf1 <<endscan:L>>}"), "<<endscan:L>>"},
        // A known name never closed, at the end or before the next marker.
        {QStringLiteral("{\\rtf1 <<title}"), "<<title не е затворен"},
        {QStringLiteral("{\\rtf1 <<title <<title>>}"), "<<title не е затворен"},
        {QStringLiteral("{\\rtf1 <<scan:L>><<L.DV <<endscan:L>>}"), "<<L.DV не е затворен"},
        {QStringLiteral("{\\rtf1 <<scan:L x}"), "<<scan:L не е затворен"},
        {QStringLiteral("{\\rtf1 <<title>>"), "{ }"},
        {QStringLiteral("{\\rtf1 <<title>>}}"), "{ }"},
        {QStringLiteral("{\\rtf1 \\}<<title>>"), "{ }"},
        {QString(), "празен"},
        {QStringLiteral(" \r\n"), "празен"},
        {QStringLiteral("<<title>>"), "RTF"},
    };
    for (const auto &c : cases) {
        QString result, error;
        EXPECT_FALSE(engine.merge(c.in, {rows()}, &result, &error)) << c.in.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.named))) << c.in.toStdString() << ": " << error.toStdString();
    }
}

// A template the merge refuses leaves an earlier export as it was, an empty one too; a
// FIFO named as the template is refused instead of waited on.
TEST(RtfTemplate, ARefusedTemplateKeepsAnEarlierExport)
{
    // The output is set once and reused, so both refused templates, the empty one and the one with
    // an unknown marker, are checked against the same earlier export.
    TestDir dir;
    const QString out = dir.write(QStringLiteral("out.rtf"), "earlier export");
    RtfTemplate engine;
    engine.setOutputFile(out);
    for (const QByteArray &bytes : {QByteArray(), QByteArray("{\\rtf1 <<nothing>>}")}) {
        engine.setTemplateFile(dir.write(QStringLiteral("t.rtf"), bytes));
        QString error;
        EXPECT_FALSE(engine.execute({rows()}, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Грешен шаблон ") + dir.file(QStringLiteral("t.rtf"))))
            << error.toStdString();
        EXPECT_EQ(TestDir::read(out), "earlier export");
    }
    const QString fifo = dir.file(QStringLiteral("fifo.rtf"));
    // The FIFO has no writer, so opening it for reading could block; the test expects a plain open
    // failure instead.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    engine.setTemplateFile(fifo);
    QString error;
    EXPECT_FALSE(engine.execute({rows()}, &error));
    EXPECT_EQ(error, QStringLiteral("Неможе да бъде отворен файл ") + fifo);
    EXPECT_EQ(TestDir::read(out), "earlier export");
}

// This round trip checks that the escaped Cyrillic survives a reader other than the engine itself.
TEST(RtfTemplate, WritesADocumentThatAnotherReaderShows)
{
    TestDir dir;
    RtfTemplate engine;
    engine.setTemplateFile(dir.write(QStringLiteral("t.rtf"), kTemplate.toLatin1()));
    engine.setOutputFile(dir.file(QStringLiteral("out.rtf")));
    engine.addVariable(QStringLiteral("title"), QStringLiteral("Таксационно описание"));
    QString error;
    ASSERT_TRUE(engine.execute({rows()}, &error)) << error.toStdString();

    const QString text = readBack(dir.file(QStringLiteral("out.rtf")));
    if (text.isEmpty())
        GTEST_SKIP() << "unrtf is not installed";
    EXPECT_TRUE(text.contains(QStringLiteral("Таксационноописание")));
    EXPECT_TRUE(text.contains(QStringLiteral("бялбор")));
    EXPECT_TRUE(text.contains(QStringLiteral("всичко")));
}

TEST(RtfTemplate, ReportsAMissingTemplateAndAnUnwritableOutput)
{
    TestDir dir;
    RtfTemplate engine;
    engine.setTemplateFile(dir.file(QStringLiteral("none.rtf")));
    engine.setOutputFile(dir.file(QStringLiteral("out.rtf")));
    QString error;
    // The datasets are empty here; the missing template is reported before any data is needed.
    EXPECT_FALSE(engine.execute({}, &error));
    EXPECT_EQ(error, QStringLiteral("Липсва файл ") + dir.file(QStringLiteral("none.rtf")));

    engine.setTemplateFile(dir.write(QStringLiteral("t.rtf"), kTemplate.toLatin1()));
    engine.addVariable(QStringLiteral("title"), QStringLiteral("T"));
    // The folder does not exist, so the write fails with ENOENT, and the message must match the
    // shared write-failure text for that reason exactly.
    const QString out = dir.file(QStringLiteral("no/such/folder/out.rtf"));
    engine.setOutputFile(out);
    EXPECT_FALSE(engine.execute({rows()}, &error));
    EXPECT_EQ(error, fileWriteFailureText(out, fileErrorReason(ENOENT)));
}
