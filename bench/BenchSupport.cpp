#include "BenchSupport.h"

#include "core/land/LandAreas.h"
#include "core/nomenclature/AssortmentPercents.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/LetterCodes.h"
#include "core/record/SubcompartmentNames.h"
#include "data/tools/DemoProject.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

int runSpecified(int argc, char **argv, void (*prepare)())
{
    benchmark::Initialize(&argc, argv);
    if (prepare)
        prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace

int runWidgetBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runSpecified(argc, argv, nullptr);
}

int runBenchmarks(int argc, char **argv, void (*prepare)())
{
    QCoreApplication app(argc, argv);
    return runSpecified(argc, argv, prepare);
}

bool writeDemoFixture(const QString &folder, int subcompartments)
{
    const QString program = QStringLiteral(QTA_PROGRAM_DIR);
    BuildPodotdelNames();
    InitLetterCodes();
    if (!LoadNames(program) || !LoadNaturaZones(program) || !LoadProSites(program) || !LoadEkatte(program))
        return false;
    QString error;
    if (!writeDemoProject({folder, 1, subcompartments}, program, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return true;
}

bool openDemoProject(const QString &folder, int subcompartments)
{
    if (!writeDemoFixture(folder, subcompartments))
        return false;
    LoadSortTable(folder);
    OpenZemTable(folder);
    return true;
}

long long readWholeFile(const std::string &path, std::vector<char> &buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st {};
    ::fstat(fd, &st);
    buffer.resize(size_t(st.st_size));
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    return got;
}
