// qta-demo: writes a demo project folder for trying the programs and for benchmarks.
//   qta-demo --out <folder> [--seed <n>] [--size <subcompartments>]

#include "data/tools/DemoProject.h"

#include "core/app/UserMessages.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Asked for, the usage goes to standard output and is no failure; after a wrong
// command line it goes to the error output.
void usage(FILE *out = stderr)
{
    std::fprintf(out,
                 "usage: qta-demo --out <folder> [--seed <n>] [--size <subcompartments>]\n"
                 "  --seed  any whole number, default 1: the same seed writes the same project\n"
                 "  --size  subcompartments, 1..%d, default 400 (about %d per compartment)\n",
                 kMaxDemoSize, kDemoPodotdelsPerOtdel);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(u"--help"_s) || args.contains(u"-h"_s)) {
        usage(stdout);
        return 0;
    }
    DemoOptions options;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (i + 1 >= args.size()) {
            usage();
            return 2;
        }
        const QString value = args.at(++i);
        bool ok = true;
        if (arg == u"--out")
            options.folder = value;
        else if (arg == u"--seed")
            options.seed = value.toULongLong(&ok);
        else if (arg == u"--size")
            options.size = value.toInt(&ok);
        else
            ok = false;
        if (!ok) {
            usage();
            return 2;
        }
    }
    if (options.folder.isEmpty() || options.size < 1 || options.size > kMaxDemoSize) {
        usage();
        return 2;
    }
    QString error;
    const bool written = writeDemoProject(options, QCoreApplication::applicationDirPath(), error);
    for (const QString &message : recordedMessages().texts())
        std::fprintf(stderr, "qta-demo: %s\n", message.toUtf8().constData());
    if (!written) {
        std::fprintf(stderr, "qta-demo: %s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}
