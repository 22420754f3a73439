// The journal of a copy or move of compartments ("qta_otdel_move.ini") as the data
// manager's page and the program's next start meet it: one that cannot be read, one whose
// values were edited so that they still read, and completions that cannot finish.

#include "CompartmentPageFixture.h"

#include "platform/CodePage.h"
#include "platform/FileErrors.h"
#include "platform/FileReplace.h"
#include "support/ChildPart.h"
#include "support/KillAt.h"
#include "support/QStringPrinter.h"
#include "support/ReadCount.h"
#include "support/Unprivileged.h"

#include <QRandomGenerator>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <initializer_list>
#include <utility>

namespace {

const QString kFinished = QStringLiteral("Операцията е довършена.");
const QString kUndone = QStringLiteral("Операцията не е извършена: отделите са оставени както бяха преди нея.");
const QString kLater = QStringLiteral("Операцията ще бъде довършена при следващото отваряне на управлението на данни.");

class TransferJournalTest : public CompartmentPageTest {
protected:
    QString journalPath() const { return dir.file(kOtdelTransferJournal); }
    QString shownJournal() const { return QDir::toNativeSeparators(journalPath()); }

    QStringList log() const { return memoryMessageLog().lines(); }
    std::string logText() const { return log().join(u'\n').toStdString(); }
};

// Compartment 132 copied over 140 and killed after 140's data file and .yrs were written:
// the journal keeps the copy begun, with the four old files of 140 kept aside.
class KilledCopyTest : public TransferJournalTest {
protected:
    void SetUp() override
    {
        TransferJournalTest::SetUp();
        writeOtdel(132, 2);
        writeOtdel(140, 1);
        writeOtdel(7, 1);
        for (const auto &table : kSideTables) {
            addRow(table.first, 132, QStringLiteral("а"), QStringLiteral("132a"));
            addRow(table.first, 140, QStringLiteral("в"), QStringLiteral("140v"));
        }
        copied = uninterrupted({132, 140, false, true});
        // Past 5,000 bytes: the data file (1,400) and the .yrs (1,000) are written, the
        // .yrg (6,000) is not.
        ASSERT_TRUE(runKilled([&] { transfer(132, 140, false, true); }, INT_MAX, 5000));
        ASSERT_TRUE(journalLeft());
        ASSERT_EQ(file(140, kOtdelYrs), kindFile(kOtdelYrs, 140, 2));
        removeProjectLeftovers(dir.path());
        journal = TestDir::read(journalPath());
        killed = projectFiles();
    }

    QMap<QString, QByteArray> copied;
    QByteArray journal;
    QMap<QString, QByteArray> killed;
};

// The journal left by the kill is put out of the user's reach: another user's file of mode
// 600, a link to nothing, a folder or a FIFO under its name, a link that leads to itself,
// a file over 16 MB, a disk that cannot read it (EIO). The next start of the data
// manager says that it cannot be read and why (in the shared words), never that it is
// damaged nor that deleting it lets copies and moves run again, names the kept copies
// of 140's old files, and gives the advice that fits the reason (rights only where the
// rights are what is missing); a copy and a move of compartments asked then are refused
// with the same words. Nothing changes, the FIFO holds nothing up. Made readable as the
// message says (read by its owner, the link's file back, the file in its place, the disk
// reading again), the next start finishes the copy as an uninterrupted one leaves it.
TEST_F(KilledCopyTest, AJournalThatCannotBeReadIsSaidWithWhyAndHoldsEveryCopyAndMove)
{
    TestDir elsewhere;
    const QString linkTarget = elsewhere.file(QStringLiteral("qta_otdel_move.ini"));
    const QByteArray path = QFile::encodeName(journalPath());
    const auto inPlace = [&] {
        ASSERT_TRUE(QFile::remove(journalPath()));
        dir.write(kOtdelTransferJournal, journal);
    };
    std::optional<ReadRefusal> diskError;
    const struct {
        const char *name;
        QString reason;
        std::function<void()> refuse; // puts the journal out of reach
        std::function<void()> mend;   // as the message says
        const char *advice;           // how the advice begins
        bool asAnotherUser;
        bool mayBlock;
    } cases[] = {
        {"another user's file of mode 600", fileErrorReason(EACCES),
         [&] {
             if (::geteuid() == 0) {
                 // Everything else the user's; the journal stays root's.
                 handToUnprivilegedUser(dir.path());
                 handToUnprivilegedUser(program.path());
                 ASSERT_EQ(::lchown(path.constData(), 0, 0), 0);
                 ASSERT_EQ(::chmod(path.constData(), 0600), 0);
             } else {
                 ASSERT_EQ(::chmod(path.constData(), 0), 0);
             }
         },
         [&] {
             if (::geteuid() != 0) {
                 ASSERT_EQ(::chmod(path.constData(), 0600), 0);
             }
         },
         "Дайте на потребителя, с който работите, права", true, false},
        {"a link to nothing",
         brokenLinkReason(),
         [&] {
             ASSERT_TRUE(QFile::remove(journalPath()));
             ASSERT_TRUE(QFile::link(linkTarget, journalPath()));
         },
         [&] { elsewhere.write(QStringLiteral("qta_otdel_move.ini"), journal); },
         "Възстановете файла, към който сочи връзката", false, false},
        {"a folder", notRegularFileReason(),
         [&] {
             ASSERT_TRUE(QFile::remove(journalPath()));
             ASSERT_TRUE(QDir().mkdir(journalPath()));
         },
         [&] {
             ASSERT_TRUE(QDir().rmdir(journalPath()));
             dir.write(kOtdelTransferJournal, journal);
         },
         "На мястото на файла стои нещо, което не е файл", false, false},
        {"a FIFO", notRegularFileReason(),
         [&] {
             ASSERT_TRUE(QFile::remove(journalPath()));
             ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
         },
         inPlace, "На мястото на файла стои нещо, което не е файл", false, true},
        {"a link to itself", fileErrorReason(ELOOP),
         [&] {
             ASSERT_TRUE(QFile::remove(journalPath()));
             ASSERT_EQ(::symlink(path.constData(), path.constData()), 0);
         },
         inPlace, "На мястото на файла стои символна връзка, която води в кръг", false, false},
        {"a file over 16 MB",
         QStringLiteral("файлът е по-голям от 16 MB, а файлът на операцията никога не е толкова голям"),
         [&] { dir.write(kOtdelTransferJournal, journal + QByteArray(17 * 1024 * 1024, ' ')); }, inPlace,
         "Такъв файл програмата не записва", false, false},
        {"a disk that cannot read it", fileErrorReason(EIO), [&] { diskError.emplace(journalPath(), EIO); },
         [&] {
             EXPECT_GT(diskError->refused(), 0);
             diskError.reset();
         },
         "Дискът не може да прочете файла", false, false},
    };
    const QString cannotRead = QStringLiteral("Файлът %1 на незавършено копиране или преместване на отдели не може да "
                                              "бъде прочетен (%2).");
    // A folder where a kept copy would go is said for what it is.
    const QString staleFolder = dir.file(QStringLiteral("0/~replaced_7.yrs"));
    ASSERT_TRUE(QDir().mkpath(staleFolder));
    const QString folderSaid = QStringLiteral("%1 не е запазено копие на файл %2 (%3)")
                                   .arg(QDir::toNativeSeparators(staleFolder),
                                        QDir::toNativeSeparators(dir.file(QStringLiteral("0/7.yrs"))), fileErrorReason(EISDIR));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restoreProject(killed);
        c.refuse();
        const QMap<QString, QByteArray> refused = projectFiles();
        const QString said = cannotRead.arg(shownJournal(), c.reason);
        const auto expectRefused = [&] {
            const QStringList lines = log();
            EXPECT_TRUE(lines.contains(said)) << logText();
            EXPECT_FALSE(lines.contains(kFinished)) << logText();
            EXPECT_TRUE(lines.contains(folderSaid)) << logText();
            // The advice that fits the reason, and no other.
            const QString advice = QString::fromUtf8(c.advice);
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const QString &line) { return line.startsWith(advice); }), 1)
                << logText();
            for (const auto &other : cases) {
                if (QString::fromUtf8(other.advice) != advice) {
                    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
                        return line.startsWith(QString::fromUtf8(other.advice));
                    })) << other.advice;
                }
            }
            for (const QString &line : lines) {
                EXPECT_FALSE(line.contains(QStringLiteral("повреден"))) << line.toStdString();
                EXPECT_FALSE(line.contains(QStringLiteral("изтрий"), Qt::CaseInsensitive)) << line.toStdString();
            }
            for (const QString &name : refused.keys()) {
                if (QFileInfo(name).fileName().startsWith(QStringLiteral("~replaced_"))) {
                    EXPECT_TRUE(lines.join(u'\n').contains(QDir::toNativeSeparators(dir.file(name)))) << name.toStdString();
                }
            }
        };
        const auto atTheJournal = [&] {
            memoryMessageLog().clear();
            nextStart();
            expectRefused();
            // A copy to a free number, and a move of a range, asked while it waits.
            memoryMessageLog().clear();
            transfer(7, 2000, false, false);
            expectRefused();
            memoryMessageLog().clear();
            moveRange(7, 8, 3000, false);
            expectRefused();
        };
        if (c.asAnotherUser) {
            runAsUnprivilegedUser({}, atTheJournal);
        } else if (c.mayBlock) {
            const int child = runPartWithinSeconds(20, atTheJournal);
            EXPECT_TRUE(WIFEXITED(child) && WEXITSTATUS(child) == 0) << "wait status " << child;
        } else {
            atTheJournal();
        }
        EXPECT_EQ(changedSince(refused), QStringList());

        c.mend();
        memoryMessageLog().clear();
        nextStart();
        EXPECT_TRUE(log().contains(kFinished)) << logText();
        EXPECT_FALSE(otdelTransferJournalPresent(dir.path()));
        EXPECT_EQ(changedSince(copied), QStringList());
        QFile::remove(linkTarget);
    }
}

// A journal line "key=value" with another value, the rest (the check line too) as written.
QByteArray withValue(const QByteArray &journal, const QString &key, const QString &value)
{
    const QByteArray start = codepage::encodeWin1251(key) + '=';
    QByteArray changed;
    bool found = false;
    for (const QByteArray &line : journal.split('\n')) {
        if (line.isEmpty())
            continue;
        found = found || line.startsWith(start);
        changed += (line.startsWith(start) ? start + codepage::encodeWin1251(value) + '\r' : line) + '\n';
    }
    EXPECT_TRUE(found) << key.toStdString();
    return changed;
}

QString valueOf(const QByteArray &journal, const QString &key)
{
    const QByteArray start = codepage::encodeWin1251(key) + '=';
    for (const QByteArray &line : journal.split('\n')) {
        if (line.startsWith(start))
            return codepage::decodeWin1251(line.mid(start.size())).trimmed();
    }
    return {};
}

// Journals of three moments: a copy 132 -> 140 begun (its targets kept), a copy
// 132 -> 1001 whose files are done, and a range move 100..104 by +10 after two of its five
// compartments. The next start is to refuse an edited one, naming it for what it is, and
// change nothing.
class EditedJournalTest : public TransferJournalTest {
protected:
    enum Moment { CopyBegun, CopyFilesDone, RangeTwoDone };
    using Edit = std::function<QByteArray(const QByteArray &)>;

    void SetUp() override
    {
        TransferJournalTest::SetUp();
        writeOtdel(132, 2);
        writeOtdel(140, 1);
        for (int otd = 100; otd <= 104; ++otd)
            writeOtdel(otd, 1, false);
        for (const auto &table : kSideTables) {
            addRow(table.first, 132, QStringLiteral("а"), QStringLiteral("132a"));
            addRow(table.first, 140, QStringLiteral("в"), QStringLiteral("140v"));
            addRow(table.first, 101, QStringLiteral("б"), QStringLiteral("101b"));
        }
        before = projectFiles();
    }

    // Kills the operation of the moment on the project as it was before; the journal it
    // left says what the edits take it to say.
    QByteArray journalAt(Moment moment)
    {
        restoreProject(before);
        switch (moment) {
        case CopyBegun:
            // Past 5,000 bytes: 140's data file and .yrs are written, its .yrg is not.
            EXPECT_TRUE(runKilled([&] { transfer(132, 140, false, true); }, INT_MAX, 5000));
            break;
        case CopyFilesDone:
            // The first pause of the copy comes after its files.
            EXPECT_TRUE(runKilled([&] { transfer(132, 1001, false, true); }, 1));
            break;
        case RangeTwoDone:
            // Each compartment moved lets window messages through once.
            EXPECT_TRUE(runKilled([&] { moveRange(100, 104, 10, false); }, 2));
            break;
        }
        EXPECT_TRUE(journalLeft());
        const QByteArray journal = TestDir::read(journalPath());
        static const QMap<QString, QString> says[] = {
            {{QStringLiteral("вид"), QStringLiteral("копиране")},
             {QStringLiteral("група"), QStringLiteral("0")},
             {QStringLiteral("отдели"), QStringLiteral("132>140:0123:")},
             {QStringLiteral("готови"), QStringLiteral("0")},
             {QStringLiteral("започнат"), QStringLiteral("0")},
             {QStringLiteral("запазени"), QStringLiteral("0123")},
             {QStringLiteral("таблици"), QStringLiteral("0")}},
            {{QStringLiteral("отдели"), QStringLiteral("132>1001:0123:")},
             {QStringLiteral("готови"), QStringLiteral("1")},
             {QStringLiteral("започнат"), QStringLiteral("-1")},
             {QStringLiteral("таблици"), QStringLiteral("0")}},
            {{QStringLiteral("отдели"), kRangePlan},
             {QStringLiteral("брой"), QStringLiteral("5")},
             {QStringLiteral("готови"), QStringLiteral("2")},
             {QStringLiteral("започнат"), QStringLiteral("2")}},
        };
        for (auto it = says[moment].constBegin(); it != says[moment].constEnd(); ++it)
            EXPECT_EQ(valueOf(journal, it.key()), it.value()) << it.key().toStdString();
        return journal;
    }

    // The journal of the moment, edited, at the next start: the message window has the
    // line that names it, never the other reading's line nor a completion, and nothing
    // changes.
    void expectRefusedAs(Moment moment, const Edit &edit, bool olderBuild)
    {
        const QByteArray journal = journalAt(moment);
        const QByteArray edited = edit(journal);
        ASSERT_NE(edited, journal);
        expectRefused(edited, olderBuild);
    }

    // The journal the kill left, in place of which the edited one is written.
    void expectRefused(const QByteArray &edited, bool olderBuild)
    {
        dir.write(kOtdelTransferJournal, edited);
        removeProjectLeftovers(dir.path());
        const QMap<QString, QByteArray> atTheStart = projectFiles();

        memoryMessageLog().clear();
        nextStart();
        const QString damaged = QStringLiteral("Файл %1 е повреден: незавършеното копиране или преместване на отдели не "
                                               "може да бъде довършено.")
                                    .arg(shownJournal());
        const QString older = QStringLiteral("Файл %1 е записан от по-стара версия на програмата: незавършеното "
                                             "копиране или преместване на отдели не може да бъде довършено.")
                                  .arg(shownJournal());
        EXPECT_TRUE(log().contains(olderBuild ? older : damaged)) << logText();
        EXPECT_FALSE(log().contains(olderBuild ? damaged : older)) << logText();
        EXPECT_FALSE(log().contains(kFinished)) << logText();
        EXPECT_EQ(changedSince(atTheStart), QStringList());
    }

    static Edit set(std::initializer_list<std::pair<const char *, const char *>> values)
    {
        QList<std::pair<QString, QString>> list;
        for (const auto &v : values)
            list.append({QString::fromUtf8(v.first), QString::fromUtf8(v.second)});
        return [list](QByteArray journal) {
            for (const auto &v : list)
                journal = withValue(journal, v.first, v.second);
            return journal;
        };
    }

    static inline const QString kRangePlan =
        QStringLiteral("104>114:0:0123;103>113:0:0123;102>112:0:0123;101>111:0:0123;100>110:0:0123");
    QMap<QString, QByteArray> before;
};

// Each value edited so that it still reads and fits the others, as a user or another
// program could: a plan item's numbers and kinds, the kind of operation, the range flag,
// готови, таблици, the kept files, the transfer begun, a plan item dropped with its count.
// Only the check line can tell: every one is refused as damaged.
TEST_F(EditedJournalTest, AJournalWhoseValuesWereEditedIsRefusedAsDamaged)
{
    const struct {
        const char *name;
        Moment moment;
        Edit edit;
    } cases[] = {
        {"a plan item's target 140 -> 142", CopyBegun, set({{"отдели", "132>142:0123:"}})},
        {"a plan item's source 132 -> 7", CopyBegun, set({{"отдели", "7>140:0123:"}})},
        {"a kind left out of a plan item", CopyBegun, set({{"отдели", "132>140:012:"}, {"запазени", "012"}})},
        {"a copy's plan item given deletions", CopyBegun, set({{"отдели", "132>140:0123:0123"}})},
        {"the kind copy -> move", CopyBegun, set({{"вид", "преместване"}})},
        {"the range flag 0 -> 1", CopyBegun, set({{"група", "1"}})},
        {"a kept file forgotten", CopyBegun, set({{"запазени", "012"}})},
        {"the begun transfer forgotten", CopyBegun, set({{"започнат", "-1"}, {"запазени", ""}})},
        {"готови 1 -> 0", CopyFilesDone, set({{"готови", "0"}})},
        {"таблици 0 -> 1", CopyFilesDone, set({{"таблици", "1"}})},
        {"готови 2 -> 1", RangeTwoDone, set({{"готови", "1"}, {"започнат", "1"}})},
        {"a plan item dropped with its count", RangeTwoDone,
         set({{"отдели", "104>114:0:0123;103>113:0:0123;102>112:0:0123;101>111:0:0123"}, {"брой", "4"}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusedAs(c.moment, c.edit, false);
    }
}

// Cut after its count line, or after every value but before the check line, a journal
// is damaged, not an older build's; with only the keys of an older build (no count, no
// kept files, no check line) it is an older build's.
TEST_F(EditedJournalTest, ACutJournalAndAnOlderBuildsAreNamedForWhatTheyAre)
{
    // The journal up to the end of the line of the key.
    const auto cutAfter = [](const char *key) -> Edit {
        const QByteArray start = codepage::encodeWin1251(QString::fromUtf8(key)) + '=';
        return [start](const QByteArray &journal) {
            const qsizetype at = journal.indexOf(start);
            EXPECT_GE(at, 0) << start.toStdString();
            return journal.left(journal.indexOf('\n', at) + 1);
        };
    };
    const Edit olderKeys = [](const QByteArray &journal) {
        QList<QByteArray> starts{"["};
        for (const QString &key : {QStringLiteral("вид"), QStringLiteral("група"), QStringLiteral("отдели"),
                                   QStringLiteral("готови"), QStringLiteral("таблици")})
            starts.append(codepage::encodeWin1251(key) + '=');
        QByteArray kept;
        for (const QByteArray &line : journal.split('\n')) {
            if (std::any_of(starts.begin(), starts.end(), [&](const QByteArray &s) { return line.startsWith(s); }))
                kept += line + '\n';
        }
        return kept;
    };
    for (const char *key : {"брой", "таблици"}) {
        SCOPED_TRACE(testing::Message() << "cut after the line of " << key);
        expectRefusedAs(CopyBegun, cutAfter(key), false);
    }
    {
        SCOPED_TRACE("the keys of an older build");
        expectRefusedAs(CopyFilesDone, olderKeys, true);
    }
}

// Any value of a journal of any of the three moments changed to another that reads
// (one to three of them at once, at random): the next start refuses it as damaged and
// changes nothing. CI runs the fixed seeds (QTA_TEST_SEEDS, comma-separated, adds others);
// the seed of a failing run is printed.
TEST_F(EditedJournalTest, RandomEditsOfItsValuesAreRefusedAsDamaged)
{
    const auto number = [](QRandomGenerator &random, int low, int high) {
        return QString::number(random.bounded(low, high + 1));
    };
    const auto kinds = [](QRandomGenerator &random, bool mayBeEmpty) {
        QString text;
        for (const QChar k : {u'0', u'1', u'2', u'3'}) {
            if (random.bounded(2))
                text += k;
        }
        return text.isEmpty() && !mayBeEmpty ? QStringLiteral("0") : text;
    };
    // Another value of the key that still reads as one.
    const auto otherValue = [&](QRandomGenerator &random, const QString &key, const QString &value) -> QString {
        if (key == QStringLiteral("вид"))
            return value == QStringLiteral("копиране") ? QStringLiteral("преместване") : QStringLiteral("копиране");
        if (key == QStringLiteral("група") || key == QStringLiteral("таблици"))
            return value == QStringLiteral("0") ? QStringLiteral("1") : QStringLiteral("0");
        if (key == QStringLiteral("отдели")) {
            QStringList items = value.split(u';');
            const qsizetype at = random.bounded(int(items.size()));
            QStringList parts = items[at].split(u':');
            QStringList numbers = parts[0].split(u'>');
            switch (random.bounded(4)) {
            case 0:
            case 1:
                numbers[random.bounded(2)] = number(random, 1, 9999);
                break;
            case 2:
                parts[1] = kinds(random, false);
                break;
            default:
                parts[2] = kinds(random, true);
                break;
            }
            parts[0] = numbers.join(u'>');
            items[at] = parts.join(u':');
            return items.join(u';');
        }
        if (key == QStringLiteral("брой") || key == QStringLiteral("готови"))
            return number(random, 0, 5);
        if (key == QStringLiteral("започнат"))
            return number(random, -1, 4);
        return kinds(random, true); // запазени
    };
    const QStringList keys = {QStringLiteral("вид"),     QStringLiteral("група"),    QStringLiteral("отдели"),
                              QStringLiteral("брой"),    QStringLiteral("готови"),   QStringLiteral("започнат"),
                              QStringLiteral("запазени"), QStringLiteral("таблици")};
    QList<quint32> seeds = {1, 2, 3};
    for (const QString &seed : qEnvironmentVariable("QTA_TEST_SEEDS").split(u',', Qt::SkipEmptyParts))
        seeds.append(seed.toUInt());
    for (const quint32 seed : seeds) {
        QRandomGenerator random(seed);
        for (int round = 0; round < 6; ++round) {
            const Moment moment = Moment(random.bounded(3));
            QList<std::pair<QString, int>> edits; // each key with the draw that changes it
            const int count = random.bounded(1, 4);
            for (int i = 0; i < count; ++i)
                edits.append({keys[random.bounded(int(keys.size()))], int(random.generate())});
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round << ", moment " << int(moment));
            QByteArray edited = journalAt(moment);
            const QByteArray journal = edited;
            QStringList said;
            for (const auto &e : edits) {
                QRandomGenerator draw(quint32(e.second));
                const QString value = otherValue(draw, e.first, valueOf(edited, e.first));
                said.append(e.first + QLatin1Char('=') + value);
                edited = withValue(edited, e.first, value);
            }
            if (edited == journal)
                continue;
            SCOPED_TRACE(said.join(u' ').toStdString());
            expectRefused(edited, false);
        }
    }
}

// A move 5 -> 45 over 45 (its data file and .yrg, no .yrs) killed while it writes 45's
// .yrdz: 45.yrg holds compartment 5's data, 45's own .yrg is kept as ~replaced_45.yrg.
// Where 45's .yrs is kept stands a folder, so the completion at the next start cannot
// take up the transfer and puts back what it had: it never says that the move was not
// done, nor removes the journal, while 45.yrg is not 45's own; it says that the move
// will be finished, and 45's old .yrg stays kept. The folder gone, the next start ends
// the move whole, or undone whole, and says which.
TEST_F(TransferJournalTest, ACompletionThatCannotTakeUpItsTransferKeepsItsJournal)
{
    writeOtdel(5, 2);
    dir.write(QStringLiteral("1/45.yrd"), kindFile(kOtdelYrd, 45, 1));
    dir.write(QStringLiteral("1/45.yrg"), kindFile(kOtdelYrg, 45, 1));
    for (const auto &table : kSideTables) {
        addRow(table.first, 5, QStringLiteral("а"), QStringLiteral("5a"));
        addRow(table.first, 45, QStringLiteral("в"), QStringLiteral("45v"));
    }
    const QMap<QString, QByteArray> before = projectFiles();
    const QMap<QString, QByteArray> moved = uninterrupted({5, 45, true, true});
    // The .yrdz has 200,000 bytes; every file before it fits.
    ASSERT_TRUE(runKilled([&] { transfer(5, 45, true, true); }, INT_MAX, 50000));
    ASSERT_TRUE(journalLeft());
    ASSERT_EQ(file(45, kOtdelYrg), kindFile(kOtdelYrg, 45, 2));
    const QString keptYrg = dir.file(QStringLiteral("1/~replaced_45.yrg"));
    ASSERT_EQ(TestDir::read(keptYrg), kindFile(kOtdelYrg, 45, 1));
    const QString inTheWay = dir.file(QStringLiteral("1/~replaced_45.yrs"));
    ASSERT_TRUE(QDir().mkdir(inTheWay));

    memoryMessageLog().clear();
    nextStart();
    EXPECT_FALSE(log().contains(kUndone)) << logText();
    EXPECT_FALSE(log().contains(kFinished)) << logText();
    EXPECT_TRUE(log().contains(kLater)) << logText();
    EXPECT_TRUE(log().join(u'\n').contains(QDir::toNativeSeparators(inTheWay))) << logText();
    EXPECT_TRUE(journalLeft());
    // 45's own .yrg is back, or still kept.
    EXPECT_TRUE(file(45, kOtdelYrg) == kindFile(kOtdelYrg, 45, 1) || TestDir::read(keptYrg) == kindFile(kOtdelYrg, 45, 1));

    ASSERT_TRUE(QDir().rmdir(inTheWay));
    memoryMessageLog().clear();
    nextStart();
    EXPECT_FALSE(journalLeft());
    if (log().contains(kFinished))
        EXPECT_EQ(changedSince(moved), QStringList());
    else
        EXPECT_TRUE(log().contains(kUndone) && changedSince(before).isEmpty()) << logText();
}

// A move 5 -> 45 killed after its files, and podotd.dbf then has a second name (a hard
// link another program made): the table's replacement is refused, and the next start
// names the table with the reason and says that the move will be finished, the journal
// kept and the table as it was. Without the second name the start after that finishes
// the move as an uninterrupted one leaves it.
TEST_F(TransferJournalTest, ASideTableWhoseReplacementIsRefusedIsNamedWithTheReason)
{
    writeOtdel(5, 1);
    for (const auto &table : kSideTables) {
        addRow(table.first, 5, QStringLiteral("а"), QStringLiteral("5a"));
        addRow(table.first, 9, QStringLiteral("в"), QStringLiteral("9v"));
    }
    const QMap<QString, QByteArray> moved = uninterrupted({5, 45, true, false});
    // The first pause of the move comes after its files.
    ASSERT_TRUE(runKilled([&] { transfer(5, 45, true, false); }, 1));
    ASSERT_TRUE(journalLeft());
    const QString podotd = dir.file(QStringLiteral("podotd.dbf"));
    const QByteArray table = TestDir::read(podotd);
    TestDir other;
    const QString secondName = other.file(QStringLiteral("podotd.dbf"));
    ASSERT_EQ(::link(QFile::encodeName(podotd).constData(), QFile::encodeName(secondName).constData()), 0);

    memoryMessageLog().clear();
    recordedMessages().clear();
    nextStart();
    const QString refused = fileWriteFailureText(
        podotd, QStringLiteral("файлът има и други имена (твърди връзки), които биха останали със старото съдържание"));
    EXPECT_TRUE(log().contains(refused)) << logText();
    EXPECT_TRUE(log().contains(kLater)) << logText();
    EXPECT_FALSE(log().contains(kFinished)) << logText();
    EXPECT_TRUE(journalLeft());
    EXPECT_EQ(TestDir::read(podotd), table);

    ASSERT_TRUE(QFile::remove(secondName));
    memoryMessageLog().clear();
    nextStart();
    EXPECT_TRUE(log().contains(kFinished)) << logText();
    EXPECT_FALSE(journalLeft());
    EXPECT_EQ(changedSince(moved), QStringList());
}

} // namespace
