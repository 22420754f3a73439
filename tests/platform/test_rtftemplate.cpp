#include "platform/RtfTemplate.h"
#include "platform/RtfText.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const QString kTemplate = QStringLiteral(
    "{\\rtf1\\ansi\\uc1 <<title>>\\par\r\n"
    "<<scan:L>>\\trowd\\cellx2000\\cellx4000 \\intbl <<L.DV>>\\cell <<L.V>>\\cell\\row\r\n<<endscan:L>>"
    "<<unknown>>\\par}");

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
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        return {};
    QProcess p;
    p.start(unrtf, {QStringLiteral("--html"), path});
    p.waitForFinished(10000);
    QString html = QString::fromUtf8(p.readAllStandardOutput());
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    static const QRegularExpression entity(QStringLiteral("&#(\\d+);"));
    QString text;
    qsizetype last = 0;
    for (auto it = entity.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        text += html.mid(last, m.capturedStart() - last) + QChar(m.captured(1).toInt());
        last = m.capturedEnd();
    }
    text += html.mid(last);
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

TEST(RtfTemplate, MergesVariablesAndOneBodyPerDatasetRow)
{
    RtfTemplate engine;
    EXPECT_TRUE(engine.addVariable(QStringLiteral("title"), QStringLiteral("Отдел {7}")));
    EXPECT_FALSE(engine.addVariable(QStringLiteral("title"), QStringLiteral("again")));
    QString result;
    ASSERT_TRUE(engine.merge(kTemplate, {rows()}, &result));
    EXPECT_TRUE(result.contains(QStringLiteral("\\u1054?\\u1090?\\u1076?\\u1077?\\u1083? \\{7\\}\\par")));
    EXPECT_EQ(result.count(QStringLiteral("\\row")), 2);
    EXPECT_TRUE(result.contains(QStringLiteral("\\intbl \\u1074?\\u1089?\\u1080?\\u1095?\\u1082?\\u1086?\\cell - \\cell")));
    EXPECT_FALSE(result.contains(QStringLiteral("scan:")));
    // A marker that names nothing stays, so a template mistake shows in the document.
    EXPECT_TRUE(result.contains(QStringLiteral("<<unknown>>")));

    engine.clearVariables();
    ASSERT_TRUE(engine.merge(kTemplate, {rows()}, &result));
    EXPECT_TRUE(result.contains(QStringLiteral("<<title>>")));
}

TEST(RtfTemplate, RefusesDamagedTemplates)
{
    RtfTemplate engine;
    QString result, error;
    EXPECT_FALSE(engine.merge(QStringLiteral("{\\rtf1 <<scan:L>> x }"), {rows()}, &result, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("endscan:L")));
    EXPECT_FALSE(engine.merge(QStringLiteral("{\\rtf1 <<scan:M>>x<<endscan:M>>}"), {rows()}, &result, &error));
    EXPECT_FALSE(engine.merge(QStringLiteral("{\\rtf1 <<title}"), {}, &result, &error));
}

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
    EXPECT_FALSE(engine.execute({}, &error));
    EXPECT_EQ(error, QStringLiteral("Липсва файл ") + dir.file(QStringLiteral("none.rtf")));

    engine.setTemplateFile(dir.write(QStringLiteral("t.rtf"), kTemplate.toLatin1()));
    const QString out = dir.file(QStringLiteral("no/such/folder/out.rtf"));
    engine.setOutputFile(out);
    EXPECT_FALSE(engine.execute({rows()}, &error));
    EXPECT_EQ(error, QStringLiteral("Неможе да бъде създаден файл ") + out);
}
