// What sorvex27 and massmap take their spectra and settings from: a list names files of the
// folder searched by their names alone, and a name with a folder fails the run by name before
// anything is written; a list or parameter file handed over open ("-R/dev/fd/N", "-P/dev/fd/N")
// is read as that very file, from its start, whatever stands at its name since, and must be a
// file; in a folder others can write, the program's own names (a parameter file taken by default,
// a list named by its default name) are refused by name when another user could have put what
// stands there, and taken when the user names the file with its path.

#include "tests/tools/ToolTestSupport.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using zartest::RunTool;

namespace {

constexpr uid_t kInputsOtherUser = 54321;
constexpr const char* kInputsSpectrum = "demo.0300.0300.2.dta";
constexpr const char* kInputsPrivateOut = "precious results of the user's own\n";

// A stand-in for Comet that answers for the first spectrum alone.
class InputsComet {
  public:
    InputsComet() {
        QFile script(dir_.filePath("comet-ms"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/bin/sh\n"
            "if [ $# -eq 0 ]; then echo ' Comet version \"2019.01 rev. 5\"'; exit 1; fi\n"
            "if [ \"$1\" = -p ]; then echo '# comet_version 2019.01 rev. 5' > comet.params.new; "
            "exit 0; fi\n"
            "for a; do case $a in -N*) base=${a#-N};; esac; done\n"
            "printf 'S\\t1\\t1\\t2\\t0\\tfake\\t1000.5\\nM\\t1\\n' > $base.sqt\n"
            "printf 'CometVersion 2019.01 rev. 5\\tx\\nscan\\tnum\\tcharge\\texp_neutral_mass\\t"
            "calc_neutral_mass\\txcorr\\tdelta_cn\\tsp_score\\tions_matched\\tions_total\\t"
            "plain_peptide\\tprev_aa\\tnext_aa\\tprotein\\tprotein_count\\tmodifications\\n"
            "1\\t1\\t2\\t999.492724\\t999.5\\t2.5\\t0."
            "1\\t100\\t5\\t10\\tPEPTIDE\\tK\\tR\\tP1\\t1\\t-"
            "\\n' > $base.txt\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment environment() const {
        QProcessEnvironment e;
        e.insert("PATH", dir_.path());
        return e;
    }

  private:
    QTemporaryDir dir_;
};

class SearchInputsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder() + "/sub"));
        ASSERT_TRUE(QDir().mkpath(privateFolder()));
        ASSERT_TRUE(QDir().mkpath(window()));
        const QByteArray dta = "1000.5 2\n200.1 10.0\n300.2 20.0\n";
        Put(folder() + "/" + kInputsSpectrum, dta);
        Put(folder() + "/sub/" + kInputsSpectrum, dta);
        Put(privateFolder() + "/BSA1.0100.0100.2.dta", dta);
        Put(privateFolder() + "/BSA1.0100.0100.2.out", kInputsPrivateOut);
        Put(database(), ">P1 a protein\nMKPEPTIDERK\n");
        Put(privateFolder() + "/secret.fasta", ">SECRET the user's own\nMKPEPTIDERK\n");
    }
    static void Put(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    static QByteArray Bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Puts a file at `path` by rename, as a save does: a descriptor of the old one keeps it.
    static void Replace(const QString& path, const QByteArray& bytes) {
        Put(path + ".new", bytes);
        ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(),
                           QFile::encodeName(path).constData()),
                  0);
    }
    QString folder() const { return top_.filePath("lab/runB"); }
    QString privateFolder() const { return top_.filePath("private"); }
    QString window() const { return top_.filePath("window"); }
    QString database() const { return top_.filePath("db.fasta"); }
    static bool IsMassmap(const char* program) { return QLatin1String(program) == "massmap"; }
    static QString ParamsName(const char* program) {
        return IsMassmap(program) ? "massmap.params" : "sorvex.params";
    }
    static QString ListName(const char* program) {
        return IsMassmap(program) ? "MassmapList" : "SorvexList";
    }
    // The folder searched holds no .out file, and the user's private folder is as it was.
    bool NothingWritten() const {
        return QDir(folder()).entryList({"*.out"}).isEmpty() &&
               QDir(folder() + "/sub").entryList({"*.out"}).isEmpty() &&
               Bytes(privateFolder() + "/BSA1.0100.0100.2.out") == kInputsPrivateOut &&
               QDir(privateFolder()).entryList({"*.out"}) == QStringList{"BSA1.0100.0100.2.out"};
    }
    QString Out() const { return QString::fromUtf8(Bytes(folder() + "/demo.0300.0300.2.out")); }
    void Clear() const {
        for (const QString& name : QDir(folder()).entryList(QDir::Files | QDir::System))
            if (!name.endsWith(".dta")) QFile::remove(folder() + "/" + name);
    }
    zartest::ToolRun Run(const char* program, const QStringList& arguments,
                         const std::vector<zartest::ChildDescriptor>& handed = {}) const {
        return RunTool(program, arguments, folder(), nullptr, comet_.environment(), handed);
    }

    QTemporaryDir top_;
    InputsComet comet_;
};

}  // namespace

// A list that names a file in another folder (the user's private results, by a path up or a
// whole one, a subfolder, "..", a Windows path) fails the run, naming it, before anything is
// searched or written; the user's own files elsewhere are untouched.
TEST_F(SearchInputsTest, AListNamesTheFilesOfTheFolderSearchedByTheirNamesAlone) {
    const QString entries[] = {
        "../../private/BSA1.0100.0100.2.dta",     privateFolder() + "/BSA1.0100.0100.2.dta",
        QStringLiteral("sub/") + kInputsSpectrum, "..",
        "C:\\results\\BSA1.0100.0100.2.dta",
    };
    for (const char* program : {"sorvex27", "massmap"}) {
        zartest::WriteSearchParams(folder(), IsMassmap(program), database());
        for (const QString& entry : entries) {
            zartest::WriteSpectrumList(folder() + "/list", {kInputsSpectrum, entry});
            const zartest::ToolRun r = Run(program, {"-Rlist"});
            EXPECT_EQ(r.exitCode, 6) << program << " " << entry.toStdString();
            EXPECT_TRUE(r.errText().contains("The list names " + entry +
                                             ", which is no name of a file of " + folder() +
                                             ": a list names the .dta files of the folder "
                                             "searched by their names alone. Nothing was searched"))
                << program << ": " << r.errText().toStdString();
            EXPECT_TRUE(NothingWritten()) << program << " " << entry.toStdString();
        }
        // The same list without the stray name is searched.
        zartest::WriteSpectrumList(folder() + "/list", {kInputsSpectrum});
        const zartest::ToolRun r = Run(program, {"-Rlist"});
        EXPECT_EQ(r.exitCode, 0) << program << ": " << r.errText().toStdString();
        EXPECT_FALSE(Out().isEmpty()) << program;
        Clear();
    }
}

// The list and parameter file the window wrote, handed over open: read from their start though
// the window's offset is at their end, never by their names (new files were put there, and the
// folder's own parameter file names another database), and the window's offset stays where it
// was.
TEST_F(SearchInputsTest, HandedFilesAreReadAsTheVeryFilesFromTheirStart) {
    for (const char* program : {"sorvex27", "massmap"}) {
        const QString params = zartest::WriteSearchParams(window(), IsMassmap(program), database());
        const QString list = zartest::WriteSpectrumList(window() + "/list", {kInputsSpectrum});
        const int paramsFd = ::open(QFile::encodeName(params).constData(), O_RDONLY | O_CLOEXEC);
        const int listFd = ::open(QFile::encodeName(list).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(paramsFd, 0);
        ASSERT_GE(listFd, 0);
        const off_t paramsEnd = ::lseek(paramsFd, 0, SEEK_END);
        const off_t listEnd = ::lseek(listFd, 0, SEEK_END);
        zartest::WriteSearchParams(folder(), IsMassmap(program), "/none/other.fasta");
        const QString elsewhere = zartest::WriteSearchParams(privateFolder(), IsMassmap(program),
                                                             "/none/elsewhere.fasta");
        Replace(params, Bytes(elsewhere));
        QFile::remove(elsewhere);
        zartest::WriteSpectrumList(window() + "/other", {"missing.dta"});
        Replace(list, Bytes(window() + "/other"));

        const zartest::ToolRun r =
            Run(program, {"-R/dev/fd/21", "-P/dev/fd/22"}, {{listFd, 21}, {paramsFd, 22}});
        EXPECT_EQ(r.exitCode, 0) << program << ": " << r.errText().toStdString();
        EXPECT_TRUE(Out().contains("database " + database()))
            << program << ": " << Out().toStdString();
        EXPECT_EQ(::lseek(paramsFd, 0, SEEK_CUR), paramsEnd) << program;
        EXPECT_EQ(::lseek(listFd, 0, SEEK_CUR), listEnd) << program;
        ::close(paramsFd);
        ::close(listFd);
        Clear();
    }
}

// A descriptor handed as the list or the parameter file that is no file is refused at once,
// saying what it is; one that was not handed open is named.
TEST_F(SearchInputsTest, AHandedDescriptorThatIsNoFileIsRefused) {
    int pipe[2] = {-1, -1};
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    const int folderFd =
        ::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    const struct {
        const char* what;
        QString argument;
        int fd;
        int exitCode;
        QString told;
    } cases[] = {
        {"a pipe as the parameters", "-P/dev/fd/21", pipe[0], 3,
         "is a named pipe (FIFO), not a file"},
        {"a pipe as the list", "-R/dev/fd/21", pipe[0], 6, "is a named pipe (FIFO), not a file"},
        {"a folder as the list", "-R/dev/fd/21", folderFd, 6, "it is a folder, not a file"},
        {"nothing handed", "-P/dev/fd/23", -1, 3,
         "descriptor 23 was not handed to the program open"},
    };
    for (const char* program : {"sorvex27", "massmap"}) {
        zartest::WriteSearchParams(folder(), IsMassmap(program), database());
        for (const auto& c : cases) {
            std::vector<zartest::ChildDescriptor> handed;
            if (c.fd >= 0) handed.push_back({c.fd, 21});
            const zartest::ToolRun r = Run(program, {c.argument}, handed);
            EXPECT_EQ(r.exitCode, c.exitCode) << program << ", " << c.what;
            EXPECT_TRUE(r.errText().contains(c.told))
                << program << ", " << c.what << ": " << r.errText().toStdString();
            EXPECT_TRUE(NothingWritten()) << program << ", " << c.what;
        }
    }
    ::close(pipe[0]);
    ::close(pipe[1]);
    ::close(folderFd);
}

// In a folder a group writes together (2775, no sticky bit), another user may have put what
// stands at the program's own names: another user's parameter file or list, another user's link
// there, even the user's own link (anyone there may have renamed it), are refused by name, and
// nothing is read through them; named with their path they are taken. In a folder only the user
// writes, or a sticky one for the user's own link, they are the user's.
TEST_F(SearchInputsTest, OwnNamesInAFolderOthersWriteAreTakenOnlyWhereNoOneElseCouldPutThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const auto owner = [](const QString& path, uid_t uid) {
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), uid, uid), 0);
    };
    const auto mode = [this](mode_t bits) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), bits), 0);
    };
    // The lab's group, which the user shares with others.
    ASSERT_EQ(::chown(QFile::encodeName(folder()).constData(), 0, kInputsOtherUser), 0);
    const QString own = privateFolder() + "/own.params";
    const struct {
        const char* what;
        const char* program;
        std::function<void(const QString& params, const QString& list)> put;
        QStringList arguments;
        int exitCode;  // 0: searched
        QString told;
    } cases[] = {
        {"another user's parameter file",
         "massmap",
         [&](const QString& params, const QString&) { owner(params, kInputsOtherUser); },
         {},
         3,
         "The parameter file is refused: " + folder() +
             "/massmap.params is another user's (uid 54321), in a folder others can write. It is "
             "not taken as this search's own: name it with its path (-P./massmap.params) to search "
             "with it"},
        {"another user's parameter file of sorvex27",
         "sorvex27",
         [&](const QString& params, const QString&) { owner(params, kInputsOtherUser); },
         {},
         3,
         folder() + "/sorvex.params is another user's (uid 54321)"},
        {"another user's parameter file named with its path",
         "massmap",
         [&](const QString& params, const QString&) { owner(params, kInputsOtherUser); },
         {"-P./massmap.params"},
         0,
         {}},
        {"another user's parameter file in a folder only the user writes",
         "massmap",
         [&](const QString& params, const QString&) {
             owner(params, kInputsOtherUser);
             mode(0755);
         },
         {},
         0,
         {}},
        {"another user's link to the user's own parameters",
         "massmap",
         [&](const QString& params, const QString&) {
             QFile::rename(params, own);
             ASSERT_TRUE(QFile::link(own, params));
             owner(params, kInputsOtherUser);
         },
         {},
         3,
         folder() + "/massmap.params is a symbolic link of another user (uid 54321)"},
        {"the user's own link",
         "massmap",
         [&](const QString& params, const QString&) {
             QFile::rename(params, own);
             ASSERT_TRUE(QFile::link(own, params));
         },
         {},
         3,
         folder() + "/massmap.params is a symbolic link in " + folder() +
             ", a folder other users may write, where any of them may have put it at that name"},
        {"the user's own link in a sticky folder",
         "massmap",
         [&](const QString& params, const QString&) {
             QFile::rename(params, own);
             ASSERT_TRUE(QFile::link(own, params));
             mode(03775);
         },
         {},
         0,
         {}},
        {"another user's list at its own name",
         "massmap",
         [&](const QString&, const QString& list) { owner(list, kInputsOtherUser); },
         {"-RMassmapList"},
         6,
         "The list file is refused: " + folder() +
             "/MassmapList is another user's (uid 54321), in a folder others can write. It is not "
             "taken as this search's own: name it with its path (-R./MassmapList)"},
        {"another user's link at the list's own name",
         "sorvex27",
         [&](const QString&, const QString& list) {
             QFile::rename(list, privateFolder() + "/list");
             ASSERT_TRUE(QFile::link(privateFolder() + "/list", list));
             owner(list, kInputsOtherUser);
         },
         {"-RSorvexList"},
         6,
         folder() + "/SorvexList is a symbolic link of another user (uid 54321)"},
        {"another user's list named with its path",
         "massmap",
         [&](const QString&, const QString& list) { owner(list, kInputsOtherUser); },
         {"-R./MassmapList"},
         0,
         {}},
    };
    for (const auto& c : cases) {
        Clear();
        QFile::remove(own);
        QFile::remove(privateFolder() + "/list");
        mode(02775);
        // The user's own files name the user's private database: read through a refused name,
        // its proteins would land in the folder others read.
        const QString params = zartest::WriteSearchParams(folder(), IsMassmap(c.program),
                                                          privateFolder() + "/secret.fasta");
        const QString list =
            zartest::WriteSpectrumList(folder() + "/" + ListName(c.program), {kInputsSpectrum});
        c.put(params, list);
        const zartest::ToolRun r = Run(c.program, c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.errText().toStdString();
        if (c.exitCode == 0) {
            EXPECT_TRUE(Out().contains("database " + privateFolder() + "/secret.fasta"))
                << c.what << ": " << Out().toStdString();
            continue;
        }
        EXPECT_TRUE(r.errText().contains(c.told)) << c.what << ": " << r.errText().toStdString();
        EXPECT_TRUE(NothingWritten()) << c.what;
    }
    mode(0700);
}
