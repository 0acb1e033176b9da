// Every reader of a file that the user or the settings name (parameter files, databases, lists
// of spectra, what the queue copies) refuses a FIFO at once: none waits in open() for a writer
// that never comes. Each reader is tried in a child process that is ended if it waits.

#include "search/DatabaseHeader.h"
#include "search/DtaListFile.h"
#include "search/ParamFile.h"
#include "search/SorvexQueueClient.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace zar;

TEST(NotAFile, TheSearchReadersRefuseAFifoAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("sorvex.params");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char* reader;
        std::function<bool()> refuses;
    } cases[] = {
        {"parameter file",
         [&] {
             CParamFile file;
             return !file.Open(fifo) && file.LastStatus().text.contains(fifo);
         }},
        {"database",
         [&] {
             zartest::MessageBoxCapture boxes;
             return !IsValidDatabaseFile(fifo);
         }},
        {"database header",
         [&] {
             double low = 0, high = 0;
             return !ReadHeaderMassRange(fifo, low, high);
         }},
        {"list of spectra", [&] { return ReadDtaList(fifo).isEmpty(); }},
        {"queue job's list",
         [&] {
             QString error;
             return !MakeSorvexQueueJob("run.mzML", "db.fasta", dir.path(), dir.path(),
                                        CommandListText({"sorvex27", "-R" + fifo}),
                                        CommandListText({"sorvex27"}), "Normal", &error) &&
                    error.contains(fifo);
         }},
    };
    for (const auto& c : cases) {
        const int result = zartest::RunInChildProcess([&] { return c.refuses() ? 0 : 1; });
        EXPECT_EQ(result, 0) << c.reader << (result == zartest::kChildHung ? ": it waited" : "");
    }
}
