#include "support/TableScript.h"

#include "core/app/UserMessages.h"
#include "core/project/NotesTable.h"
#include "core/project/ProjectTables.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/CoarseFileTimes.h"
#include "support/DuringRead.h"
#include "support/LargeNotesTable.h"
#include "support/OtherProgramWrites.h"
#include "support/StandingWrite.h"
#include "support/TablesOnAShare.h"
#include "support/TablesReadRowByRow.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace tablescript {

quint64 Choices::pick(quint64 n)
{
    if (n <= 1)
        return 0;
    if (random_)
        return std::uniform_int_distribution<quint64>(0, n - 1)(*random_);
    quint64 value = 0;
    int shift = 0;
    for (quint64 span = n - 1; span > 0; span >>= 8, shift += 8)
        value |= quint64(at_ < size_ ? data_[at_++] : 0) << shift;
    return value % n;
}

std::string Setting::name() const
{
    static const char *times[] = {"fine file times", "file times in whole seconds", "file times in units of two seconds",
                                  "an ext2 with one-second times"};
    static const char *reports[] = {"with write reports", "with no watch left", "with no watch instance left",
                                    "on a share"};
    return std::string(rowByRow ? "read row by row" : "held in memory") + ", " + times[int(this->times)] + ", "
        + reports[int(this->reports)] + (writesUnderWayUnseen ? ", no write under way seen" : "");
}

Machine probeMachine(const QString &folder, const QString &ext2Folder)
{
    const SystemPaths paths = systemPaths(folder);
    Machine machine;
    machine.ext2Folder = ext2Folder;
    machine.async = paths.async;
    machine.mapTimes = paths.mapTimes;
    machine.mapSyncTimes = paths.mapSyncTimes;
    machine.standing = paths.standing;
    machine.standingAsync = paths.standingAsync;
    machine.notTaken = paths.notTaken;
    if (ext2Folder.isEmpty())
        machine.notTaken << QStringLiteral("an ext2 with one-second times (whole seconds seen instead)");
    return machine;
}

Setting settingOf(int turn, const Machine &machine)
{
    Setting setting;
    setting.rowByRow = turn % 2;
    setting.times = Times((turn / 2) % 4);
    setting.reports = Reports((turn / 8) % 4);
    setting.writesUnderWayUnseen = ((turn / 2) + (turn / 8) + (turn / 32)) % 2;
    if (setting.times == Times::Ext2 && machine.ext2Folder.isEmpty())
        setting.times = Times::OneSecond;
    return setting;
}

Setting drawSetting(Choices &choices, const Machine &machine)
{
    return settingOf(int(choices.pick(64)), machine);
}

namespace {

qint64 monotonicNow()
{
    return StandingWrite::monotonicNow();
}

quint32 le32At(const QByteArray &b, qint64 at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

QByteArray le32Bytes(quint32 value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    return QByteArray(bytes, 4);
}

// The bytes of file with bytes put at `at`, as a write there leaves them (a hole of zeros
// before them when they start past the end).
QByteArray written(QByteArray file, qint64 at, const QByteArray &bytes)
{
    if (file.size() < at + bytes.size())
        file.resize(at + bytes.size(), '\0');
    file.replace(at, bytes.size(), bytes);
    return file;
}

using Key = std::pair<int, QString>;

QString keyText(const Key &key)
{
    return QString::number(key.first) + u' ' + key.second;
}

// ---------------------------------------------------------------- the plain reading

struct Field {
    QByteArray name;
    char type = 'C';
    int offset = 0;
    int width = 0;
};

// The table a file holds, read as the format says, apart from the program: its header's
// count, lengths and fields. Not a table where the program's check refuses one (a header
// cut short, fields that do not make up the record, fewer bytes than the count says).
struct Layout {
    bool table = false;
    int count = 0;
    int headerLength = 0;
    int recordLength = 0;
    qint64 size = 0;
    std::vector<Field> fields;

    const Field *field(const char *name) const
    {
        for (const Field &f : fields) {
            if (f.name == name)
                return &f;
        }
        return nullptr;
    }
    qint64 recordAt(int record) const { return headerLength + qint64(record) * recordLength; }
};

Layout layoutOf(const QByteArray &file)
{
    Layout l;
    l.size = file.size();
    if (file.size() < 32)
        return l;
    l.count = int(qMin<quint32>(le32At(file, 4), quint32(INT_MAX)));
    l.headerLength = quint8(file[8]) | quint8(file[9]) << 8;
    l.recordLength = quint8(file[10]) | quint8(file[11]) << 8;
    if (l.headerLength < 33 || l.headerLength > file.size())
        return l;
    int offset = 1;
    for (int pos = 32;; pos += 32) {
        if (pos >= l.headerLength)
            return l;
        if (file[pos] == '\r')
            break;
        if (pos + 32 > l.headerLength)
            return l;
        const char *d = file.constData() + pos;
        Field f;
        f.name = QByteArray(d, int(qstrnlen(d, 11))).trimmed().toUpper();
        f.type = d[11];
        f.width = quint8(d[16]);
        if (f.type == 'C')
            f.width |= quint8(d[17]) << 8;
        f.offset = offset;
        if (f.width == 0 || (f.type == 'I' && f.width != 4))
            return l;
        offset += f.width;
        l.fields.push_back(f);
    }
    l.table = !l.fields.empty() && offset == l.recordLength
        && qint64(l.headerLength) + qint64(l.count) * l.recordLength <= l.size;
    return l;
}

QString textOf(const QByteArray &record, const Field *f)
{
    if (!f || f->offset + f->width > record.size())
        return {};
    QByteArray b = record.mid(f->offset, f->width);
    qsizetype end = b.size();
    while (end > 0 && (b.at(end - 1) == ' ' || b.at(end - 1) == '\0'))
        --end;
    b.truncate(end);
    return codepage::decodeWin1251(b);
}

// A subcompartment's first live row in a state of the file, and what the notes look-up
// shows of it: its non-empty lines joined by "; ".
struct Found {
    int record = -1;
    QString answer;
};

struct State {
    explicit State(QByteArray b) : bytes(std::move(b)), layout(layoutOf(bytes)) {}

    QByteArray record(int r) const { return bytes.mid(layout.recordAt(r), layout.recordLength); }
    Found of(const Key &key) const { return all().value(key); }
    bool holdsTable() const { return layout.table && layout.field("OTD") && layout.field("POD"); }

    // The subcompartment of a live row in the table, as the look-ups compare it. inFile: of a
    // row the file holds whole, also while the header counts rows the file does not hold yet
    // (another program's append in the middle).
    std::optional<Key> keyAt(int r, bool inFile = false) const
    {
        const bool fields = layout.field("OTD") && layout.field("POD") && layout.recordLength > 0;
        if (!(inFile ? fields : holdsTable()) || r < 0 || r >= layout.count
            || layout.recordAt(r) + layout.recordLength > layout.size)
            return std::nullopt;
        const QByteArray rec = record(r);
        const Field *otd = layout.field("OTD");
        QByteArray number = rec.mid(otd->offset, otd->width).trimmed();
        if (rec.isEmpty() || rec.at(0) == '*' || number.isEmpty())
            return std::nullopt;
        number.replace(',', '.');
        bool ok = false;
        const double value = number.toDouble(&ok);
        return Key{ok && std::isfinite(value) ? int(std::llround(value)) : 0, textOf(rec, layout.field("POD"))};
    }

    // The answers of a file that is a table; of one whose header counts rows it does not hold
    // whole (another program's write of it under way), none, or (whole) those of the rows it
    // holds whole, which a table read row by row may serve before it finds the file short.
    const QHash<Key, Found> &all(bool whole = false) const
    {
        std::optional<QHash<Key, Found>> &found = whole ? foundWhole : this->found;
        if (found)
            return *found;
        found.emplace();
        if (!(whole ? isCutShort() : holdsTable()))
            return *found;
        const Field *rows[4] = {layout.field("ROW1"), layout.field("ROW2"), layout.field("ROW3"), layout.field("ROW4")};
        for (int r = 0; r < layout.count; ++r) {
            const std::optional<Key> key = keyAt(r, whole);
            if (!key || found->contains(*key))
                continue;
            const QByteArray rec = record(r);
            QStringList lines;
            for (const Field *f : rows) {
                const QString line = textOf(rec, f);
                if (!line.isEmpty())
                    lines << line;
            }
            found->insert(*key, {r, lines.join(QStringLiteral("; "))});
        }
        return *found;
    }

    bool isCutShort() const
    {
        return !holdsTable() && layout.field("OTD") && layout.field("POD") && layout.recordLength > 0
            && layout.headerLength >= 33 && layout.headerLength <= layout.size;
    }

    QByteArray bytes;
    Layout layout;
    mutable std::optional<QHash<Key, Found>> found;
    mutable std::optional<QHash<Key, Found>> foundWhole;
};

using StateP = std::shared_ptr<const State>;

// The record with a field's bytes set as the program writes them: text in Windows-1251,
// padded with blanks; a number right-aligned.
QByteArray withField(QByteArray record, const Field *f, const QString &value)
{
    if (!f)
        return record;
    QByteArray bytes = f->type == 'C' ? codepage::encodeWin1251(value).left(f->width).leftJustified(f->width, ' ')
                                      : value.toLatin1().rightJustified(f->width, ' ');
    record.replace(f->offset, f->width, bytes);
    return record;
}

QByteArray newRecord(const Layout &l, const Key &key, const QStringList &lines)
{
    QByteArray record(l.recordLength, ' ');
    record = withField(record, l.field("OTD"), QString::number(key.first));
    record = withField(record, l.field("POD"), key.second);
    static const char *names[4] = {"ROW1", "ROW2", "ROW3", "ROW4"};
    for (int i = 0; i < 4 && i < lines.size(); ++i)
        record = withField(record, l.field(names[i]), lines.at(i));
    return record;
}

// The file after the program wrote record r and committed its count: shapelib puts the
// end-of-file mark after the last record whenever it writes that one.
QByteArray afterOwnWrite(const State &s, int r, const QByteArray &record, int count)
{
    QByteArray file = written(s.bytes, s.layout.recordAt(r), record);
    if (r == count - 1)
        file = written(file, s.layout.recordAt(count), "\x1A");
    return written(file, 4, le32Bytes(quint32(count)));
}

// Whether two states of the file are the same but for the header's date, which the
// program's every write sets to today.
bool sameButTheDate(QByteArray a, QByteArray b)
{
    if (a.size() != b.size())
        return false;
    if (a.size() >= 4) {
        a.replace(1, 3, "???");
        b.replace(1, 3, "???");
    }
    return a == b;
}

QString describeDifference(const QByteArray &is, const QByteArray &was)
{
    if (is.size() != was.size())
        return QStringLiteral("%1 bytes where %2 were expected").arg(is.size()).arg(was.size());
    QStringList at;
    for (qsizetype i = 0; i < is.size() && at.size() < 6; ++i) {
        if (is[i] != was[i] && !(i >= 1 && i <= 3))
            at << QStringLiteral("byte %1 is %2, not %3").arg(i).arg(quint8(is[i])).arg(quint8(was[i]));
    }
    return at.join(QStringLiteral(", "));
}

QByteArray readWhole(const QString &path)
{
    QByteArray bytes;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char block[65536];
    while (true) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(block, n);
    }
    ::close(fd);
    return bytes;
}

// ---------------------------------------------------------------- the other program

enum class Method { Write, WriteKeptOpen, Map, MapSynced, Async, Truncate, Rename };

const char *methodName(Method m)
{
    static const char *names[] = {"write(2)", "write(2) on a descriptor kept open", "a store through a shared map",
                                  "a store through a shared map and msync", "an asynchronous write (io_submit)",
                                  "a truncation", "a new file renamed over it"};
    return names[int(m)];
}

// One write of the other program: bytes at `at` (Write, Map, Async), the file cut or grown
// to `length` (Truncate), the whole file (Rename).
struct Stroke {
    Method method = Method::Write;
    qint64 at = 0;
    QByteArray bytes;
    qint64 length = 0;

    QByteArray after(const QByteArray &file) const
    {
        switch (method) {
        case Method::Truncate: {
            QByteArray cut = file;
            cut.resize(length, '\0');
            return cut;
        }
        case Method::Rename:
            return bytes;
        default:
            return written(file, at, bytes);
        }
    }
};

struct Change {
    QString what;
    std::vector<Stroke> strokes;
    // A row moved to an earlier place: the offset past that place, where a pass over the file
    // that read the row's new place before the move reads its old one after it.
    qint64 between = -1;
};

// A stroke scheduled at a read of the next step (its phase: a removal is two, finding the
// row and removing it).
struct Pending {
    int phase = 0;
    int read = 1;
    qint64 from = 0; // at the first such read from this offset on
    Stroke stroke;
};

enum class Via { Notes, SecondTable, FreshTable };

const char *viaName(Via via)
{
    static const char *names[] = {"the notes", "a second table", "a table opened for it"};
    return names[int(via)];
}

QString notesOf(const DbfRow &row)
{
    QStringList lines;
    for (const char16_t *name : {u"ROW1", u"ROW2", u"ROW3", u"ROW4"}) {
        const QString line = row.text(name);
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QStringLiteral("; "));
}

// The states a step may have answered from: those the file was in from its start to its end,
// and for a look-up that overlapped the end of a write standing still, each state on the way
// from what the file held while it stood to the written bytes.
struct Window {
    std::vector<StateP> states;
    StateP tornFrom;
    StateP tornTo;
    qint64 tornAfter = 0;
};

class Episode {
public:
    Episode(const Setting &setting, Choices &choices, const Machine &machine, const Limits &limits)
        : setting_(setting), choices_(choices), meanwhile_(choices.pick(1ULL << 62)), machine_(machine), limits_(limits)
    {
    }

    QStringList run();

private:
    // ---- set-up
    bool createTable();
    // ---- the steps
    void step();
    Key anyKey();
    Via anyVia();
    QString lookUpAnswer(const Key &key, Via via);
    void lookUp(const Key &key, Via via);
    void save(const Key &key);
    void removeRow(const Key &key);
    void reopen();
    void repairIfBroken();
    void pause();
    void standing();
    void theirChange();
    // ---- their changes
    Change drawChange();
    Method inPlaceMethod();
    Stroke inPlace(const QByteArray &after, qint64 from, qint64 to, int record);
    Change noteInPlace(const State &s, bool wholeFile);
    Change deleteOrRecall(const State &s, bool recall);
    Change append(const State &s, bool intoSlack);
    Change cut(const State &s);
    Change truncateAndWrite(const State &s);
    Change move(const State &s);
    Change countInPlace(const State &s);
    Change olderCopy();
    Change wider(const State &s);
    int keyRecord(const State &s, Key *key = nullptr);
    bool applyStroke(const Stroke &stroke);
    void applyChangeNow(const Change &change);
    int keptFd();
    // ---- a step's frame
    void beginStep(int phase, bool writes);
    Window endStep();
    void onRead(const DuringRead::Read &read);
    StateP readState();
    void remember(const StateP &state);
    // ---- the judge
    void judgeAnswer(const Key &key, const QString &answer, const Window &window, const QString &how);
    QStringList acceptable(const Key &key, const Window &window) const;
    QStringList takeMessages();
    void fail(const QString &what);
    void note(const QString &line);

    Setting setting_;
    Choices &choices_;
    // The choices of the look-ups made while a write stands: how many there are depends on the
    // machine's speed, and the steps after them draw the same on every machine.
    Choices meanwhile_;
    const Machine &machine_;
    Limits limits_;
    std::optional<TestDir> dir_;
    QString folder_;
    QString path_;
    StateP current_;
    StateP afterStep_;                 // the file right after the last step, before strokes left over
    std::deque<StateP> snapshots_;      // earlier states, for an older copy put back
    StateP created_;                   // the table as the episode wrote it, its first whole copy
    StateP beforeOwnWrite_;             // the file before the program's last write
    std::vector<Key> keys_;
    std::vector<Key> hot_;              // keys changed lately, looked up more often
    std::vector<Pending> pending_;
    std::optional<DuringRead> during_;
    Window window_;
    int phase_ = 0;
    bool stepWrites_ = false;
    DbfTable second_;
    bool notesOpen_ = false;
    bool secondOpen_ = false;
    bool maybeClosed_ = false;          // a reading may have found no table and left the table closed
    int lastRemoved_ = -1;
    int counter_ = 0;
    int longWaits_ = 2;
    int kept_ = -1;
    QStringList log_;
    QStringList failures_;
    int unreported_ = 0;
    int strokes_ = 0;          // the other program's writes so far
    int strokesAtStepEnd_ = 0; // ... when the last step ended, before those left over came
};

void Episode::note(const QString &line)
{
    log_ << line;
}

void Episode::fail(const QString &what)
{
    // A few in full; the rest (a wrong reading answers every look-up after it wrong) counted.
    if (failures_.size() >= 6) {
        ++unreported_;
        return;
    }
    // The last steps; QTA_SCRIPT_LOG=all gives every step of the episode.
    const QStringList steps = qEnvironmentVariable("QTA_SCRIPT_LOG") == u"all" ? log_ : log_.mid(log_.size() - 14);
    failures_ << what + QStringLiteral("\n    the steps before it (latest last):\n      ") + steps.join(QStringLiteral("\n      "));
}

QStringList Episode::takeMessages()
{
    QStringList texts = recordedMessages().texts();
    recordedMessages().clear();
    return texts;
}

StateP Episode::readState()
{
    return std::make_shared<const State>(readWhole(path_));
}

void Episode::remember(const StateP &state)
{
    if (!state->holdsTable())
        return;
    snapshots_.push_back(state);
    if (snapshots_.size() > 6)
        snapshots_.pop_front();
}

// A table of notes: the subcompartments 1 to 6 а and б, each with no row, one, or two (the
// first sometimes deleted), at random places among notes of compartments 1000 on, some
// deleted; either one block of the index's pass (up to 40 rows) or more than two (260 to
// 600 rows); sometimes with rows past the header's count before the file ends.
bool Episode::createTable()
{
    if (setting_.times == Times::Ext2)
        dir_.emplace(machine_.ext2Folder + QStringLiteral("/episode-XXXXXX"));
    else
        dir_.emplace();
    folder_ = dir_->path();
    path_ = dir_->file(QStringLiteral("notes.dbf"));
    int rows = choices_.chance(60) ? 12 + int(choices_.pick(29)) : 260 + int(choices_.pick(341));
    std::vector<std::pair<Key, bool>> keyRows; // with whether deleted
    for (int otd = 1; otd <= 6; ++otd) {
        for (const QString &pod : {QStringLiteral("а"), QStringLiteral("б")}) {
            const Key key{otd, pod};
            keys_.push_back(key);
            const int count = int(choices_.among({0, 1, 1, 2}));
            for (int i = 0; i < count; ++i)
                keyRows.push_back({key, i == 0 && count == 2 && choices_.chance(30)});
        }
    }
    rows = qMax(rows, int(keyRows.size()) + 4);
    std::vector<int> places(size_t(rows), -1);
    for (size_t k = 0; k < keyRows.size(); ++k) {
        int at = int(choices_.pick(quint64(rows)));
        while (places[size_t(at)] >= 0)
            at = (at + 1) % rows;
        places[size_t(at)] = int(k);
    }
    // Rows of the same subcompartment in the order drawn, the first one first.
    std::vector<int> order;
    for (int r = 0; r < rows; ++r) {
        if (places[size_t(r)] >= 0)
            order.push_back(places[size_t(r)]);
    }
    std::sort(order.begin(), order.end());
    for (int r = 0, next = 0; r < rows; ++r) {
        if (places[size_t(r)] >= 0)
            places[size_t(r)] = order[size_t(next++)];
    }
    std::vector<bool> deleted(size_t(rows), false);
    const bool written = writeLargeTable(path_, largeNotesFields(), rows, [&](int r) -> QByteArray {
        const int k = places[size_t(r)];
        const Key key = k >= 0 ? keyRows[size_t(k)].first : Key{1000 + r, QStringLiteral("а")};
        deleted[size_t(r)] = k >= 0 ? keyRows[size_t(k)].second : choices_.chance(8);
        const QString line = k >= 0 ? QStringLiteral("бележка на %1").arg(keyText(key)) : QStringLiteral("бележка %1").arg(r);
        return QByteArray::number(key.first).rightJustified(11, ' ') + codepage::encodeWin1251(key.second).leftJustified(10, ' ')
            + codepage::encodeWin1251(line).leftJustified(254, ' ');
    });
    if (!written) {
        fail(QStringLiteral("the table could not be written"));
        return false;
    }
    QByteArray bytes = readWhole(path_);
    const Layout layout = layoutOf(bytes);
    for (int r = 0; r < rows; ++r) {
        if (deleted[size_t(r)])
            bytes[layout.recordAt(r)] = '*';
    }
    if (choices_.chance(30)) {
        // Rows past the count: the end-of-file mark stands in the first one's deletion flag.
        const int slack = 1 + int(choices_.pick(3));
        for (int i = 0; i < slack; ++i) {
            const QString line = QStringLiteral("за края %1").arg(i);
            bytes.truncate(layout.recordAt(rows + i) + (i == 0 ? 1 : 0));
            bytes += (i == 0 ? QByteArray() : QByteArray(" ")) + QByteArray::number(3000 + i).rightJustified(11, ' ')
                + codepage::encodeWin1251(QStringLiteral("а")).leftJustified(10, ' ')
                + codepage::encodeWin1251(line).leftJustified(4 * 254, ' ');
        }
    }
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        fail(QStringLiteral("the table could not be written"));
        return false;
    }
    file.close();
    current_ = readState();
    created_ = current_;
    note(QStringLiteral("a table of %1 rows%2").arg(rows).arg(current_->layout.size > current_->layout.recordAt(rows) + 1
                                                                 ? QStringLiteral(" and rows past its count")
                                                                 : QString()));
    return current_->holdsTable();
}

// ---------------------------------------------------------------- a step's frame

void Episode::beginStep(int phase, bool writes)
{
    phase_ = phase;
    stepWrites_ = writes;
    window_ = {};
    window_.states.push_back(current_);
    const bool any = std::any_of(pending_.begin(), pending_.end(), [phase](const Pending &p) { return p.phase == phase; });
    if (any)
        during_.emplace(path_, [this](const DuringRead::Read &read) { onRead(read); });
}

// A write of the program is judged by the state its check found: another program's change
// in place lands only before its first read, so never between the check and the write (no
// program can tell those apart without a lock, and none is taken on these files). A file
// renamed into place may land at any read, also between the check and the write: the write
// then went to a file that is no longer the table, and must say it was not saved.
void Episode::onRead(const DuringRead::Read &read)
{
    for (auto p = pending_.begin(); p != pending_.end();) {
        if (p->phase != phase_ || p->read > read.number || p->from > read.offset
            || (stepWrites_ && read.number != 1 && p->stroke.method != Method::Rename)) {
            ++p;
            continue;
        }
        const Stroke stroke = p->stroke;
        p = pending_.erase(p);
        if (!applyStroke(stroke))
            return;
        window_.states.push_back(current_);
    }
}

Window Episode::endStep()
{
    during_.reset();
    strokesAtStepEnd_ = strokes_;
    afterStep_ = readState();
    current_ = afterStep_;
    Window window = std::move(window_);
    if (std::any_of(window.states.begin(), window.states.end(), [](const StateP &s) { return !s->holdsTable(); }))
        maybeClosed_ = true;
    // What was not read before comes after the step.
    for (auto p = pending_.begin(); p != pending_.end();) {
        if (p->phase != phase_) {
            ++p;
            continue;
        }
        const Stroke stroke = p->stroke;
        p = pending_.erase(p);
        applyStroke(stroke);
    }
    return window;
}

// ---------------------------------------------------------------- the other program's writes

int Episode::keptFd()
{
    struct stat open {};
    struct stat named {};
    if (kept_ >= 0
        && (::fstat(kept_, &open) != 0 || ::stat(QFile::encodeName(path_).constData(), &named) != 0
            || open.st_ino != named.st_ino)) {
        ::close(kept_);
        kept_ = -1;
    }
    if (kept_ < 0)
        kept_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CLOEXEC);
    return kept_;
}

bool Episode::applyStroke(const Stroke &stroke)
{
    const QByteArray name = QFile::encodeName(path_);
    const QByteArray expected = stroke.after(current_->bytes);
    bool ok = false;
    switch (stroke.method) {
    case Method::Write:
    case Method::Map:
    case Method::MapSynced:
    case Method::Async: {
        const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            break;
        const bool inside = stroke.at + stroke.bytes.size() <= current_->bytes.size();
        if ((stroke.method == Method::Map || stroke.method == Method::MapSynced) && inside) {
            ok = storeThroughMap(fd, {stroke.at, stroke.bytes}, stroke.method == Method::MapSynced);
        } else if (stroke.method == Method::Async) {
            aio_context_t context = 0;
            ok = ioSetup(1, &context) == 0 && writeAsync(context, fd, {{stroke.at, stroke.bytes}});
            ioDestroy(context);
        } else {
            ok = writeAll(fd, stroke.bytes.constData(), stroke.bytes.size(), stroke.at, 0);
        }
        ::close(fd);
        break;
    }
    case Method::WriteKeptOpen: {
        const int fd = keptFd();
        ok = fd >= 0 && writeAll(fd, stroke.bytes.constData(), stroke.bytes.size(), stroke.at, 0);
        break;
    }
    case Method::Truncate: {
        const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC | (stroke.length == 0 ? O_TRUNC : 0));
        ok = fd >= 0 && (stroke.length == 0 || ::ftruncate(fd, off_t(stroke.length)) == 0);
        if (fd >= 0)
            ::close(fd);
        break;
    }
    case Method::Rename: {
        const QByteArray temporary = name + ".new";
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ok = fd >= 0 && writeAll(fd, stroke.bytes.constData(), stroke.bytes.size(), 0, 0);
        ok = fd >= 0 && ::close(fd) == 0 && ok && ::rename(temporary.constData(), name.constData()) == 0;
        break;
    }
    }
    current_ = readState();
    ++strokes_;
    if (!ok || current_->bytes != expected) {
        fail(QStringLiteral("the other program's %1 did not leave the file as planned").arg(QString::fromLatin1(methodName(stroke.method))));
        return false;
    }
    return true;
}

void Episode::applyChangeNow(const Change &change)
{
    for (const Stroke &stroke : change.strokes) {
        if (!applyStroke(stroke))
            return;
    }
}

Method Episode::inPlaceMethod()
{
    std::vector<Method> methods = {Method::Write, Method::WriteKeptOpen};
    if (machine_.mapTimes)
        methods.push_back(Method::Map);
    if (machine_.mapSyncTimes)
        methods.push_back(Method::MapSynced);
    if (machine_.async)
        methods.push_back(Method::Async);
    return methods[size_t(choices_.pick(methods.size()))];
}

// The write of the bytes [from, to) of `after` that changed: just those, the whole record,
// or a block around them of up to 64 KB.
Stroke Episode::inPlace(const QByteArray &after, qint64 from, qint64 to, int record)
{
    const Layout l = layoutOf(after);
    Stroke stroke;
    stroke.method = inPlaceMethod();
    switch (choices_.pick(3)) {
    case 0:
        break;
    case 1:
        if (record >= 0 && l.table) {
            from = qMin(from, l.recordAt(record));
            to = qMax(to, l.recordAt(record) + l.recordLength);
        }
        break;
    default: {
        const qint64 size = qMin<qint64>(after.size(), 1 + qint64(choices_.pick(64 * 1024)));
        const qint64 earliest = qMax<qint64>(0, to - size);
        const qint64 latest = qMin<qint64>(from, after.size() - size);
        if (size > to - from && earliest <= latest) {
            from = earliest + qint64(choices_.pick(quint64(latest - earliest + 1)));
            to = from + size;
        }
    }
    }
    to = qMin<qint64>(to, after.size());
    stroke.at = from;
    stroke.bytes = after.mid(from, to - from);
    return stroke;
}

// The record of a subcompartment's first live row (its key through `key`), of one lately
// changed most often; -1 when no subcompartment has one.
int Episode::keyRecord(const State &s, Key *key)
{
    std::vector<Key> with;
    for (const Key &k : keys_) {
        if (s.of(k).record >= 0)
            with.push_back(k);
    }
    if (with.empty())
        return -1;
    Key chosen = with[size_t(choices_.pick(with.size()))];
    for (const Key &k : hot_) {
        if (s.of(k).record >= 0 && choices_.chance(30))
            chosen = k;
    }
    if (key)
        *key = chosen;
    return s.of(chosen).record;
}

Change Episode::noteInPlace(const State &s, bool wholeFile)
{
    Key key;
    int r = choices_.chance(75) ? keyRecord(s, &key) : -1;
    if (r < 0) {
        r = int(choices_.pick(quint64(qMax(1, s.layout.count))));
        key = {};
    }
    const QString line = QStringLiteral("их %1").arg(++counter_);
    QByteArray record = withField(s.record(r), s.layout.field("ROW1"), line);
    QString what = QStringLiteral("\"%1\" into row %2").arg(line).arg(r);
    if (choices_.chance(15)) {
        const QString pod = choices_.among({QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")});
        record = withField(record, s.layout.field("POD"), pod);
        what += QStringLiteral(", its subcompartment named %1").arg(pod);
        if (const std::optional<Key> was = s.keyAt(r)) {
            const Key now{was->first, pod};
            if (std::find(keys_.begin(), keys_.end(), now) == keys_.end())
                keys_.push_back(now);
            hot_.push_back(now);
        }
    }
    if (key.first)
        hot_.push_back(key);
    const QByteArray after = written(s.bytes, s.layout.recordAt(r), record);
    if (wholeFile)
        return {what, {Stroke{Method::Rename, 0, after, 0}}};
    qint64 from = s.layout.recordAt(r);
    qint64 to = from + s.layout.recordLength;
    while (from < to && after[from] == s.bytes[from])
        ++from;
    while (to > from && after[to - 1] == s.bytes[to - 1])
        --to;
    if (from == to)
        to = from + 1;
    Stroke stroke = inPlace(after, from, to, r);
    return {what + QStringLiteral(" by ") + QString::fromLatin1(methodName(stroke.method)), {stroke}};
}

Change Episode::deleteOrRecall(const State &s, bool recall)
{
    std::vector<int> rows;
    for (int r = 0; r < s.layout.count; ++r) {
        if ((s.bytes[s.layout.recordAt(r)] == '*') == recall)
            rows.push_back(r);
    }
    if (rows.empty())
        return noteInPlace(s, false);
    int r = rows[size_t(choices_.pick(rows.size()))];
    if (recall && lastRemoved_ >= 0 && lastRemoved_ < s.layout.count && s.bytes[s.layout.recordAt(lastRemoved_)] == '*'
        && choices_.chance(60))
        r = lastRemoved_;
    if (!recall) {
        Key key;
        const int keyed = keyRecord(s, &key);
        if (keyed >= 0 && choices_.chance(70)) {
            r = keyed;
            hot_.push_back(key);
        }
    }
    const QByteArray after = written(s.bytes, s.layout.recordAt(r), recall ? " " : "*");
    const Stroke stroke = inPlace(after, s.layout.recordAt(r), s.layout.recordAt(r) + 1, r);
    return {QStringLiteral("%1 of row %2 by %3").arg(recall ? QStringLiteral("recall") : QStringLiteral("deletion")).arg(r)
                .arg(QString::fromLatin1(methodName(stroke.method))),
            {stroke}};
}

// A row after the last, then the count; or the count first; or the whole file renamed over.
// intoSlack: where the file has room past the count, the row goes there and its size stays,
// never renamed over.
Change Episode::append(const State &s, bool intoSlack)
{
    Key key;
    if (choices_.chance(50)) {
        key = {5000 + ++counter_, QStringLiteral("б")};
        keys_.push_back(key);
    } else {
        key = keys_[size_t(choices_.pick(keys_.size()))];
    }
    hot_.push_back(key);
    const QString line = QStringLiteral("их %1").arg(++counter_);
    const QByteArray record = newRecord(s.layout, key, {line});
    const qint64 at = s.layout.recordAt(s.layout.count);
    const bool room = at + s.layout.recordLength < s.layout.size;
    const QByteArray rowBytes = record + '\x1A';
    const QByteArray count = le32Bytes(quint32(s.layout.count + 1));
    const QByteArray after = written(written(s.bytes, at, rowBytes), 4, count);
    const QString what = QStringLiteral("%1 of %2 with \"%3\"")
                             .arg(intoSlack && room ? QStringLiteral("a row written past the count, the count raised")
                                                    : QStringLiteral("an appended row"),
                                  keyText(key), line);
    if (!(intoSlack && room) && choices_.chance(15))
        return {what + QStringLiteral(", renamed over it"), {Stroke{Method::Rename, 0, after, 0}}};
    const Method method = choices_.among({Method::Write, Method::WriteKeptOpen, machine_.async ? Method::Async : Method::Write});
    Stroke row{method, at, rowBytes, 0};
    Stroke header{method, 4, count, 0};
    if (choices_.chance(20))
        return {what + QStringLiteral(", the count first, by ") + QString::fromLatin1(methodName(method)), {header, row}};
    return {what + QStringLiteral(" by ") + QString::fromLatin1(methodName(method)), {row, header}};
}

Change Episode::cut(const State &s)
{
    if (s.layout.count < 2)
        return append(s, false);
    const int count = 1 + int(choices_.pick(quint64(s.layout.count - 1)));
    const qint64 end = s.layout.recordAt(count);
    const Stroke header{Method::Write, 4, le32Bytes(quint32(count)), 0};
    const Stroke shorter{Method::Truncate, 0, {}, end + 1};
    const Stroke mark{Method::Write, end, "\x1A", 0};
    const QString what = QStringLiteral("the table cut to %1 rows").arg(count);
    if (choices_.chance(50))
        return {what + QStringLiteral(", the count first"), {header, shorter, mark}};
    return {what + QStringLiteral(", the file first"), {shorter, mark, header}};
}

Change Episode::truncateAndWrite(const State &s)
{
    Change changed = noteInPlace(s, true);
    const QByteArray after = changed.strokes.front().bytes;
    const qint64 split = qint64(choices_.pick(quint64(after.size())));
    return {QStringLiteral("truncated and written again: ") + changed.what,
            {Stroke{Method::Truncate, 0, {}, 0}, Stroke{Method::Write, 0, after.left(split), 0},
             Stroke{Method::Write, split, after.mid(split), 0}}};
}

// A subcompartment's row written at another place (a deleted row's, or after the last),
// then deleted at its own: the file holds the row throughout.
Change Episode::move(const State &s)
{
    Key key;
    const int from = keyRecord(s, &key);
    if (from < 0)
        return append(s, false);
    hot_.push_back(key);
    std::vector<int> free;
    for (int r = 0; r < s.layout.count; ++r) {
        if (s.bytes[s.layout.recordAt(r)] == '*' && (r < from || choices_.chance(30)))
            free.push_back(r);
    }
    QByteArray record = s.record(from);
    record[0] = ' ';
    const bool appended = free.empty() || choices_.chance(25);
    const int to = appended ? s.layout.count : free[size_t(choices_.pick(free.size()))];
    Change change;
    change.what = QStringLiteral("%1's row moved from %2 to %3").arg(keyText(key)).arg(from).arg(to);
    QByteArray file = s.bytes;
    if (appended) {
        const Method method = choices_.among({Method::Write, Method::WriteKeptOpen, machine_.async ? Method::Async : Method::Write});
        change.strokes.push_back({method, s.layout.recordAt(to), record + '\x1A', 0});
        change.strokes.push_back({method, 4, le32Bytes(quint32(s.layout.count + 1)), 0});
        for (const Stroke &stroke : change.strokes)
            file = stroke.after(file);
    } else {
        file = written(file, s.layout.recordAt(to), record);
        change.strokes.push_back(inPlace(file, s.layout.recordAt(to), s.layout.recordAt(to) + s.layout.recordLength, to));
    }
    file = written(file, s.layout.recordAt(from), "*");
    change.strokes.push_back(inPlace(file, s.layout.recordAt(from), s.layout.recordAt(from) + 1, from));
    if (to < from)
        change.between = s.layout.recordAt(to) + s.layout.recordLength;
    change.what += QStringLiteral(" by ") + QString::fromLatin1(methodName(change.strokes.back().method));
    return change;
}

// The header's count rewritten in place, the file's size kept: lowered (the rows past it
// stay in the file, no longer in the table) or raised over rows the file holds past it.
Change Episode::countInPlace(const State &s)
{
    const int fit = int((s.layout.size - s.layout.recordAt(s.layout.count)) / qMax(1, s.layout.recordLength));
    int count = s.layout.count;
    if (fit > 0 && (s.layout.count < 2 || choices_.chance(50)))
        count += 1 + int(choices_.pick(quint64(fit)));
    else if (s.layout.count >= 2)
        count -= 1 + int(choices_.pick(quint64(qMin(s.layout.count - 1, 9))));
    else
        return append(s, false);
    const QByteArray after = written(s.bytes, 4, le32Bytes(quint32(count)));
    Stroke stroke = inPlace(after, 4, 8, -1);
    if (stroke.at > 4 || stroke.at + stroke.bytes.size() < 8)
        stroke = {stroke.method, 4, after.mid(4, 4), 0};
    return {QStringLiteral("the header's count rewritten from %1 to %2 by %3")
                .arg(s.layout.count)
                .arg(count)
                .arg(QString::fromLatin1(methodName(stroke.method))),
            {stroke}};
}

Change Episode::olderCopy()
{
    StateP copy = snapshots_.empty() ? current_ : snapshots_[size_t(choices_.pick(snapshots_.size()))];
    if (beforeOwnWrite_ && choices_.chance(50))
        copy = beforeOwnWrite_;
    return {QStringLiteral("an older copy of %1 rows renamed into place").arg(copy->layout.count),
            {Stroke{Method::Rename, 0, copy->bytes, 0}}};
}

// The same rows under one field more, renamed into place.
Change Episode::wider(const State &s)
{
    if (s.layout.fields.size() >= 8)
        return noteInPlace(s, true);
    const int width = 1 + int(choices_.pick(8));
    QByteArray descriptor(32, '\0');
    const QByteArray name = "EXTRA" + QByteArray::number(int(s.layout.fields.size()));
    descriptor.replace(0, name.size(), name);
    descriptor[11] = 'C';
    descriptor[16] = char(width);
    const int terminator = 32 + int(s.layout.fields.size()) * 32;
    QByteArray file = s.bytes.left(terminator) + descriptor + s.bytes.mid(terminator, s.layout.headerLength - terminator);
    const int headerLength = s.layout.headerLength + 32;
    const int recordLength = s.layout.recordLength + width;
    file[8] = char(headerLength & 0xFF);
    file[9] = char(headerLength >> 8);
    file[10] = char(recordLength & 0xFF);
    file[11] = char(recordLength >> 8);
    for (int r = 0; r < s.layout.count; ++r)
        file += s.record(r) + QByteArray(width, ' ');
    file += '\x1A';
    return {QStringLiteral("the same rows with a field more renamed into place"), {Stroke{Method::Rename, 0, file, 0}}};
}

Change Episode::drawChange()
{
    const State &s = *current_;
    switch (choices_.pick(19)) {
    case 0:
    case 1:
    case 2:
    case 3:
        return noteInPlace(s, false);
    case 4:
        return noteInPlace(s, true);
    case 5:
        return deleteOrRecall(s, false);
    case 6:
    case 7:
        return deleteOrRecall(s, true);
    case 8:
    case 9:
        return append(s, false);
    case 10:
        return append(s, true);
    case 11:
        return cut(s);
    case 12:
        return truncateAndWrite(s);
    case 13:
    case 14:
        return move(s);
    case 15:
        return countInPlace(s);
    case 16:
    case 17:
        return olderCopy();
    default:
        return wider(s);
    }
}

// Another program's change: at once, or at chosen reads of the next step.
void Episode::theirChange()
{
    const Change change = drawChange();
    if (choices_.chance(35)) {
        // The read seam runs actions of one thread: the next step is one of the program's.
        int read = 1 + int(choices_.pick(6));
        const bool together = choices_.chance(40);
        QStringList reads;
        int next = int(choices_.pick(5));
        const int phase = next == 1 ? int(choices_.pick(2)) : 0;
        // A row moved to an earlier place: after the step read past its new place.
        const qint64 from = change.between >= 0 && choices_.chance(60) ? change.between : 0;
        if (from > 0) {
            next = 4; // a look-up, whose pass over the file may read the two places apart
            read = 1;
        }
        for (const Stroke &stroke : change.strokes) {
            pending_.push_back({phase, read, from, stroke});
            reads << QString::number(read);
            if (!together && !from)
                read += int(choices_.pick(3));
        }
        note(QStringLiteral("their change, at %1 of the next step%2: %3")
                 .arg(from ? QStringLiteral("its first read from byte %1 on").arg(from)
                           : QStringLiteral("reads ") + reads.join(QStringLiteral(", ")),
                      phase ? QStringLiteral(" (a removal's second part)") : QString(), change.what));
        Key key = anyKey();
        if (from > 0)
            key = hot_.back(); // the row moved
        switch (next) {
        case 0:
            save(key);
            break;
        case 1:
            removeRow(key);
            break;
        case 2:
            reopen();
            break;
        default:
            lookUp(key, anyVia());
        }
        // Whatever the step left pending (a removal that found no row) comes after it.
        for (const Pending &p : std::exchange(pending_, {}))
            applyStroke(p.stroke);
    } else {
        note(QStringLiteral("their change: ") + change.what);
        applyChangeNow(change);
    }
    remember(current_);
}

// ---------------------------------------------------------------- the program's steps

Key Episode::anyKey()
{
    if (!hot_.empty() && choices_.chance(45))
        return hot_[hot_.size() - 1 - size_t(choices_.pick(qMin<size_t>(hot_.size(), 4)))];
    if (choices_.chance(5))
        return {9999, QStringLiteral("я")}; // no such subcompartment
    return keys_[size_t(choices_.pick(keys_.size()))];
}

Via Episode::anyVia()
{
    return choices_.among({Via::Notes, Via::Notes, Via::SecondTable, Via::FreshTable});
}

QString Episode::lookUpAnswer(const Key &key, Via via)
{
    if (via == Via::Notes && !notesOpen_)
        via = Via::SecondTable;
    switch (via) {
    case Via::Notes:
        return GetPodotdNotesText(quint16(key.first), key.second);
    case Via::SecondTable: {
        const QList<DbfRow> rows = podotdelRows(second_, quint16(key.first), key.second);
        return rows.isEmpty() ? QString() : notesOf(rows.first());
    }
    case Via::FreshTable: {
        DbfTable fresh;
        if (!fresh.open(path_, DbfTable::Mode::ReadOnly))
            return {};
        const QList<DbfRow> rows = podotdelRows(fresh, quint16(key.first), key.second);
        return rows.isEmpty() ? QString() : notesOf(rows.first());
    }
    }
    return {};
}

void Episode::lookUp(const Key &key, Via via)
{
    beginStep(0, false);
    const QString answer = lookUpAnswer(key, via);
    const Window window = endStep();
    note(QStringLiteral("look-up of %1 through %2: \"%3\"").arg(keyText(key), QString::fromLatin1(viaName(via)), answer));
    judgeAnswer(key, answer, window, QStringLiteral("through ") + QString::fromLatin1(viaName(via)));
    const QStringList messages = takeMessages();
    if (!messages.isEmpty())
        fail(QStringLiteral("a look-up showed \"%1\"").arg(messages.join(QStringLiteral("\", \""))));
    if (std::all_of(window.states.begin(), window.states.end(), [](const StateP &s) { return s->holdsTable(); }))
        maybeClosed_ = false;
}

QStringList Episode::acceptable(const Key &key, const Window &window) const
{
    QStringList answers;
    for (const StateP &s : window.states) {
        QStringList of = {s->of(key).answer};
        if (s->isCutShort())
            of << s->all(true).value(key).answer;
        for (const QString &answer : of) {
            if (!answers.contains(answer))
                answers << answer;
        }
    }
    if (window.tornFrom) {
        // Each state on the way from the one to the other: the new bytes up to some offset.
        const QByteArray &from = window.tornFrom->bytes;
        const QByteArray &to = window.tornTo->bytes;
        std::vector<qint64> cuts;
        for (qint64 i = window.tornAfter; i < qMin(from.size(), to.size()); ++i) {
            if (from[i] != to[i]) {
                cuts.push_back(i);
                cuts.push_back(i + 1);
            }
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (const qint64 cut : cuts) {
            const State torn(to.left(cut) + from.mid(cut));
            const QString answer = torn.of(key).answer;
            if (!answers.contains(answer))
                answers << answer;
        }
    }
    return answers;
}

void Episode::judgeAnswer(const Key &key, const QString &answer, const Window &window, const QString &how)
{
    QStringList answers;
    for (const StateP &s : window.states) {
        if (s->of(key).answer == answer)
            return;
    }
    answers = acceptable(key, window);
    if (answers.contains(answer))
        return;
    QStringList quoted;
    for (const QString &a : answers)
        quoted << (a.isEmpty() ? QStringLiteral("none") : u'"' + a + u'"');
    // Where the file's row is, and what the table shows there now.
    const int r = window.states.back()->of(key).record;
    const DbfRow shown = r >= 0 && second_.isOpen() ? second_.row(r) : DbfRow();
    fail(QStringLiteral("the look-up of %1 %2 answered %3; the file held %4 during it (in row %5; the table has %6 "
                        "rows, row %5 %7)")
             .arg(keyText(key), how, answer.isEmpty() ? QStringLiteral("none") : u'"' + answer + u'"',
                  quoted.join(QStringLiteral(" or ")))
             .arg(r)
             .arg(second_.isOpen() ? second_.recordCount() : -1)
             .arg(shown.isValid() ? (shown.isDeleted() ? QStringLiteral("deleted: ") : QString()) + notesOf(shown)
                                  : QStringLiteral("none")));
}

void Episode::save(const Key &key)
{
    const QString line = QStringLiteral("наша %1").arg(++counter_);
    PodotdNotesRows rows;
    rows[0] = line;
    if (choices_.chance(30))
        rows[1] = QStringLiteral("втори ред %1").arg(counter_);
    hot_.push_back(key);
    beforeOwnWrite_ = current_;
    beginStep(0, true);
    const bool stored = SavePodotdNotes(quint16(key.first), key.second, rows);
    const Window window = endStep();
    const StateP after = afterStep_;
    const QStringList messages = takeMessages();
    note(QStringLiteral("save of \"%1\" for %2: %3").arg(line, keyText(key), stored ? QStringLiteral("stored") : messages.join(u' ')));
    const StateP &last = window.states.back();
    if (stored) {
        if (!messages.isEmpty())
            fail(QStringLiteral("the save of %1 was stored and showed \"%2\"").arg(keyText(key), messages.join(u' ')));
        // Over the first row it found in some state of the save, or after the last row where
        // some state had none.
        bool right = false;
        QStringList expected;
        QByteArray nearest;
        for (const StateP &s : window.states) {
            const int r = s->of(key).record;
            if (r < 0) {
                QStringList lines(rows.begin(), rows.end());
                const QByteArray file = afterOwnWrite(*last, last->layout.count, newRecord(last->layout, key, lines),
                                                      last->layout.count + 1);
                right = right || sameButTheDate(after->bytes, file);
                expected << QStringLiteral("a row appended as row %1").arg(last->layout.count);
                nearest = file;
                continue;
            }
            if (r >= last->layout.count)
                continue;
            QByteArray record = last->record(r);
            static const char *names[4] = {"ROW1", "ROW2", "ROW3", "ROW4"};
            for (int i = 0; i < 4; ++i)
                record = withField(record, last->layout.field(names[i]), rows[size_t(i)].trimmed());
            record[0] = ' ';
            const bool holdsTheKey = last->keyAt(r, true) == key;
            const QByteArray file = afterOwnWrite(*last, r, record, last->layout.count);
            right = right || (holdsTheKey && sameButTheDate(after->bytes, file));
            expected << QStringLiteral("row %1 written").arg(r) + (holdsTheKey ? QString() : QStringLiteral(" (no row of it)"));
            nearest = file;
        }
        if (!right) {
            fail(QStringLiteral("the save of %1 left the file other than with %2: %3")
                     .arg(keyText(key), expected.join(QStringLiteral(" or ")),
                          nearest.isEmpty() ? QStringLiteral("no row of it was found") : describeDifference(after->bytes, nearest)));
        }
    } else {
        // A table left closed by a reading that found no table says so, at the save or at its write.
        const bool noAccess = messages.size() == 1
            && (messages.first().startsWith(QStringLiteral("Неможе да бъде установен достъп"))
                || messages.first() == QStringLiteral("Неможе да бъде отворен файл ") + path_);
        const bool changed = messages.size() == 1
            && (messages.first() == DbfTable::changedOutsideText(path_)
                || messages.first().contains(QStringLiteral("полетата на таблицата са други")));
        if (after->bytes != last->bytes)
            fail(QStringLiteral("the refused save of %1 changed the file").arg(keyText(key)));
        if (noAccess && !maybeClosed_)
            fail(QStringLiteral("the save of %1 found no table though the file held one").arg(keyText(key)));
        if (!noAccess && !changed)
            fail(QStringLiteral("the save of %1 was refused with \"%2\"").arg(keyText(key), messages.join(u' ')));
        if (changed && window.states.size() < 2)
            fail(QStringLiteral("the save of %1 was refused as changed by another program, though nothing changed the "
                                "file during it: it went by a reading the file no longer held")
                     .arg(keyText(key)));
    }
    remember(current_);
}

void Episode::removeRow(const Key &key)
{
    hot_.push_back(key);
    const int strokesBefore = strokes_;
    beginStep(0, false);
    const QList<int> records = podotdelRecords(second_, quint16(key.first), key.second);
    Window found = endStep();
    // The row found is the first of the subcompartment in some state of the look-up.
    const int r = records.isEmpty() ? -1 : records.first();
    bool first = false;
    for (const StateP &s : found.states)
        first = first || s->of(key).record == r;
    if (!first) {
        QStringList held;
        for (const StateP &s : found.states)
            held << QString::number(s->of(key).record);
        fail(QStringLiteral("the look-up of %1 before its removal found row %2; the file's first row of it was %3")
                 .arg(keyText(key))
                 .arg(r)
                 .arg(held.join(QStringLiteral(" or "))));
    }
    if (r < 0) {
        note(QStringLiteral("removal of %1: no row").arg(keyText(key)));
        return;
    }
    beforeOwnWrite_ = current_;
    beginStep(1, true);
    const bool removed = second_.remove(r);
    const Window window = endStep();
    const StateP after = afterStep_;
    const StateP &last = window.states.back();
    note(QStringLiteral("removal of %1's row %2: %3").arg(keyText(key)).arg(r).arg(removed ? QStringLiteral("removed") : second_.errorString()));
    if (removed) {
        lastRemoved_ = r;
        QByteArray record = last->record(r);
        const bool live = last->keyAt(r, true) == key;
        if (!record.isEmpty())
            record[0] = '*';
        const QByteArray file = afterOwnWrite(*last, r, record, last->layout.count);
        if (!live || !sameButTheDate(after->bytes, file))
            fail(QStringLiteral("the removal of %1's row %2 left the file other than with that row deleted: %3")
                     .arg(keyText(key))
                     .arg(r)
                     .arg(live                 ? describeDifference(after->bytes, file)
                              : last->holdsTable() ? QStringLiteral("the file held no live row of it there")
                                                   : QStringLiteral("it went through while the file held no whole table")));
    } else {
        const QString error = second_.errorString();
        const bool changed = error == DbfTable::changedOutsideText(path_) || error.contains(QStringLiteral("полетата на таблицата са други"));
        if (after->bytes != last->bytes)
            fail(QStringLiteral("the refused removal of %1 changed the file").arg(keyText(key)));
        if (!changed)
            fail(QStringLiteral("the removal of %1 was refused with \"%2\"").arg(keyText(key), error));
        else if (strokesAtStepEnd_ == strokesBefore)
            fail(QStringLiteral("the removal of %1 was refused as changed by another program, though nothing changed "
                                "the file since its row was found")
                     .arg(keyText(key)));
    }
    takeMessages();
    remember(current_);
}

void Episode::reopen()
{
    beginStep(0, false);
    ClosePodotdNotesTable();
    second_.close();
    notesOpen_ = OpenPodotdNotesTable(folder_);
    secondOpen_ = second_.open(path_);
    const Window window = endStep();
    takeMessages();
    note(QStringLiteral("the tables closed and opened again"));
    if (notesOpen_ && secondOpen_)
        return;
    const bool noTable = std::any_of(window.states.begin(), window.states.end(), [](const StateP &s) { return !s->holdsTable(); });
    if (!noTable)
        fail(QStringLiteral("the notes could not be opened again though the file held a table throughout"));
    repairIfBroken();
    if (!notesOpen_)
        notesOpen_ = OpenPodotdNotesTable(folder_);
    if (!secondOpen_)
        secondOpen_ = second_.open(path_);
    if (!notesOpen_ || !secondOpen_)
        fail(QStringLiteral("the notes could not be opened after the other program's change"));
    takeMessages();
}

// The two programs' writes together may leave no whole table (a row this program appended,
// cut off by the other's truncation): the other program then puts its last whole copy back,
// and the tables left closed are opened again, as a user would.
void Episode::repairIfBroken()
{
    // Before any step was remembered, their last whole copy is the table as it was written.
    const StateP whole = snapshots_.empty() ? created_ : snapshots_.back();
    if (current_->holdsTable() || !pending_.empty() || !whole)
        return;
    note(QStringLiteral("their repair: their last whole copy renamed into place"));
    applyStroke({Method::Rename, 0, whole->bytes, 0});
    if (!notesOpen_)
        notesOpen_ = OpenPodotdNotesTable(folder_);
    if (!secondOpen_)
        secondOpen_ = second_.open(path_);
    takeMessages();
}

void Episode::pause()
{
    int ms = int(choices_.among({0, 1, 3, 10, 40, 150}));
    if (limits_.longWaits && longWaits_ > 0 && choices_.chance(15)) {
        --longWaits_;
        ms = int(choices_.among({1100, 2100, 2600}));
    }
    note(QStringLiteral("a pause of %1 ms").arg(ms));
    QThread::msleep(quint64(ms));
}

// Another program writes the whole file again, one to three notes changed, in one write that
// stands still in its middle; the program looks up meanwhile and after it.
void Episode::standing()
{
    const bool local = setting_.reports == Reports::Local;
    const bool async = machine_.standingAsync && choices_.chance(50);
    const State &s = *current_;
    // An asynchronous write is not reported: one that stood for kSettle (2 s) or more across a
    // reading is beyond what the program can see, so it stands shorter.
    int hold = 0;
    if (!limits_.longWaits)
        hold = int(choices_.among({50, 150}));
    else if (async && local)
        hold = int(choices_.among({100, 300, 800, 1200, 1500}));
    else
        hold = int(choices_.among({100, 300, 800, 2000, 3000}));
    QByteArray after = s.bytes;
    std::vector<Key> changed;
    const int changes = 1 + int(choices_.pick(3));
    for (int i = 0; i < changes; ++i) {
        Key key;
        const int r = keyRecord(s, &key);
        if (r < 0)
            break;
        const QString line = QStringLiteral("их %1").arg(++counter_);
        after = written(after, s.layout.recordAt(r), withField(s.record(r), s.layout.field("ROW1"), line));
        changed.push_back(key);
        hot_.push_back(key);
    }
    const int unit = setting_.times == Times::TwoSeconds ? 2 : setting_.times == Times::Fine ? 0 : 1;
    const bool aligned = async && local && unit > 0 && limits_.longWaits && choices_.chance(50);
    const int every = int(choices_.among({0, 20, 50, 250}));
    bool reopenMidway = choices_.chance(15);
    if (aligned) {
        // Begun a tenth of a second before the unit of file times ends, it stands past the
        // moment its rounded change time lies two seconds back.
        hold = unit == 1 ? 1200 : 700;
        waitForFreshTimeUnit(unit);
        QThread::msleep(quint64(unit * 1000 - 110));
    }
    StandingWrite write(path_, after, std::chrono::milliseconds(hold),
                        async ? StandingWrite::How::Asynchronous : StandingWrite::How::Write);
    note(QStringLiteral("their %1 of the whole file, standing %2 ms%3, look-ups every %4 ms")
             .arg(async ? QStringLiteral("asynchronous write") : QStringLiteral("write(2)"))
             .arg(hold)
             .arg(aligned ? QStringLiteral(" from a tenth of a second before the unit of file times ends") : QString())
             .arg(every));
    if (!write.start()) {
        fail(QStringLiteral("the write did not stand: %1").arg(write.refused()));
        return;
    }
    struct Look {
        Key key;
        Via via;
        QString answer;
        qint64 begun;
        qint64 ended;
    };
    std::vector<Look> looks;
    const auto look = [&](const Key &key) {
        const Via via = meanwhile_.among({Via::Notes, Via::Notes, Via::SecondTable, Via::FreshTable});
        const qint64 begun = monotonicNow();
        const QString answer = lookUpAnswer(key, via);
        looks.push_back({key, via, answer, begun, monotonicNow()});
    };
    const qint64 start = monotonicNow();
    const auto someKey = [&] {
        if (!changed.empty() && meanwhile_.chance(70))
            return changed[size_t(meanwhile_.pick(changed.size()))];
        return !hot_.empty() && meanwhile_.chance(20) ? hot_.back() : keys_[size_t(meanwhile_.pick(keys_.size()))];
    };
    while (!write.ended()) {
        look(someKey());
        if (reopenMidway && monotonicNow() - start > qint64(hold) * 500'000) {
            ClosePodotdNotesTable();
            notesOpen_ = OpenPodotdNotesTable(folder_);
            reopenMidway = false;
        }
        QThread::msleep(quint64(every));
    }
    if (!write.waitEnded()) {
        fail(QStringLiteral("the standing write did not write every byte"));
        return;
    }
    for (const int waited : {0, 100, limits_.longWaits ? 500 : 0}) {
        QThread::msleep(quint64(waited));
        for (const Key &key : changed)
            look(key);
        look(someKey());
    }
    takeMessages();
    const StateP standingState = std::make_shared<const State>(after.left(write.standsAt()) + s.bytes.mid(write.standsAt()));
    const StateP whole = readState();
    if (whole->bytes != after) {
        fail(QStringLiteral("the standing write left the file other than planned"));
        current_ = whole;
        return;
    }
    note(QStringLiteral("%1 look-ups while it stood and after it").arg(looks.size()));
    for (const Look &l : looks) {
        Window window;
        if (l.ended < write.resumedAt()) {
            window.states = {standingState};
        } else if (l.begun > write.endedAt()) {
            window.states = {whole};
        } else {
            window.states = {standingState, whole};
            window.tornFrom = standingState;
            window.tornTo = whole;
            window.tornAfter = write.standsAt();
        }
        judgeAnswer(l.key, l.answer, window,
                    QStringLiteral("through %1, %2 ms after the write began (it went on %3 ms after it began, and "
                                   "returned %4 ms after)")
                        .arg(QString::fromLatin1(viaName(l.via)))
                        .arg((l.begun - start) / 1'000'000)
                        .arg((write.resumedAt() - start) / 1'000'000)
                        .arg((write.endedAt() - start) / 1'000'000));
    }
    current_ = whole;
    remember(current_);
}

void Episode::step()
{
    repairIfBroken();
    switch (choices_.pick(40)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        lookUp(anyKey(), anyVia());
        break;
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
        theirChange();
        break;
    case 26:
    case 27:
    case 28:
    case 29:
        save(anyKey());
        break;
    case 30:
    case 31:
        removeRow(anyKey());
        break;
    case 32:
    case 33:
    case 34:
    case 35:
        pause();
        break;
    case 36:
        reopen();
        break;
    default:
        lookUp(anyKey(), anyVia());
    }
}

QStringList Episode::run()
{
    recordedMessages().clear();
    if (!createTable())
        return failures_;
    // The seams the setting takes, for the life of the tables.
    std::optional<TablesReadRowByRow> rowByRow;
    if (setting_.rowByRow)
        rowByRow.emplace();
    std::optional<CoarseFileTimes> coarse;
    if (setting_.times == Times::OneSecond || setting_.times == Times::TwoSeconds)
        coarse.emplace(setting_.times == Times::OneSecond ? 1 : 2);
    std::optional<WritesUnderWayUnseen> unseen;
    if (setting_.writesUnderWayUnseen)
        unseen.emplace();
    std::optional<TablesOnAShare> share;
    if (setting_.reports != Reports::Local) {
        static const TablesOnAShare::Why why[] = {TablesOnAShare::Why::OnAShare, TablesOnAShare::Why::NoWatchLeft,
                                                  TablesOnAShare::Why::NoInstanceLeft, TablesOnAShare::Why::OnAShare};
        share.emplace(why[int(setting_.reports)]);
    }
    notesOpen_ = OpenPodotdNotesTable(folder_);
    secondOpen_ = second_.open(path_);
    if (!notesOpen_ || !secondOpen_) {
        fail(QStringLiteral("the notes could not be opened"));
    } else {
        // One write standing still in each episode that can have one: on a share nothing
        // reports its end, and one that stands across a comparison is beyond what can be seen.
        const int standingAt = setting_.reports != Reports::OnAShare && machine_.standing
            ? int(choices_.pick(quint64(limits_.steps)))
            : -1;
        for (int i = 0; i < limits_.steps && failures_.size() < 6; ++i) {
            if (i == standingAt)
                standing();
            step();
        }
        // Once the other program is done, every subcompartment shows what the file holds.
        for (const Key &key : keys_) {
            lookUp(key, Via::Notes);
            lookUp(key, Via::SecondTable);
        }
    }
    ClosePodotdNotesTable();
    second_.close();
    if (kept_ >= 0)
        ::close(kept_);
    takeMessages();
    if (unreported_ > 0)
        failures_ << QStringLiteral("and %1 more wrong answers or writes").arg(unreported_);
    return failures_;
}

} // namespace

QStringList runEpisode(const Setting &setting, Choices &choices, const Machine &machine, const Limits &limits)
{
    Episode episode(setting, choices, machine, limits);
    return episode.run();
}

} // namespace tablescript
