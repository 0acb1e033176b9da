// sorvex27's folders for Comet's files, in a results folder that another user may write: the
// run reaches the folder it made through what made it, so that a name swapped for a link (of
// another user's, where the test runs as root) at the exact moment (done by the stand-in
// engine itself, as it runs) neither receives the run's files nor loses the user's; a folder
// named for Comet's files may be relative to where sorvex27 was started; a run that fails
// leaves no folder behind.

#include "tests/tools/ToolTestSupport.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using zartest::RunTool;

namespace {

constexpr const char* kSwapOtherUser = "54321";

// A stand-in for Comet that answers for the spectrum "demo.0300.0300.2.dta" alone, after
// checking that the files it is given are there, and runs the given shell code as it writes its
// template (`atTemplate`) and once its results are written (`atEnd`), ending with `exitCode`.
class SwappingComet {
  public:
    SwappingComet(const QByteArray& atTemplate, const QByteArray& atEnd, int exitCode = 0) {
        QFile script(dir_.filePath("comet-ms"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/bin/sh\n"
            "if [ $# -eq 0 ]; then echo ' Comet version \"2019.01 rev. 5\"'; exit 1; fi\n"
            "if [ \"$1\" = -p ]; then echo '# comet_version 2019.01 rev. 5' > comet.params.new\n" +
            atTemplate +
            "\nexit 0; fi\n"
            "for a; do case $a in -N*) base=${a#-N};; -P*) params=${a#-P};; esac; spectra=$a; "
            "done\n"
            "[ -f \"$params\" ] || { echo \"cannot open parameter file \\\"$params\\\"\"; exit 5; "
            "}\n"
            "[ -f \"$spectra\" ] || { echo \"cannot read $spectra\"; exit 5; }\n"
            "printf 'S\\t1\\t1\\t2\\t0\\tfake\\t1000.5\\nM\\t1\\n' > $base.sqt\n"
            "printf 'CometVersion 2019.01 rev. 5\\tx\\nscan\\tnum\\tcharge\\texp_neutral_mass\\t"
            "calc_neutral_mass\\txcorr\\tdelta_cn\\tsp_score\\tions_matched\\tions_total\\t"
            "plain_peptide\\tprev_aa\\tnext_aa\\tprotein\\tprotein_count\\tmodifications\\n"
            "1\\t1\\t2\\t999.492724\\t999.5\\t2.5\\t0."
            "1\\t100\\t5\\t10\\tPEPTIDE\\tK\\tR\\tP1\\t1\\t-\\n'"
            " > $base.txt\n" +
            atEnd + "\nexit " + QByteArray::number(exitCode) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment environment(const QString& users) const {
        QProcessEnvironment e;
        e.insert("PATH", dir_.path());
        e.insert("USERS_FOLDER", users);
        return e;
    }

  private:
    QTemporaryDir dir_;
};

// Shell code that moves the folder `folderOf` names away and puts a link to the user's folder
// at its name, given to another user where the test runs as root.
QByteArray SwapForLink(const char* folderOf) {
    return QByteArray("at=") + folderOf +
           "; /bin/mv \"$at\" \"$at.moved\" && /bin/ln -s \"$USERS_FOLDER\" \"$at\" && "
           "{ [ \"$(/usr/bin/id -u)\" != 0 ] || /bin/chown -h " +
           kSwapOtherUser + " \"$at\"; }";
}
// The folder Comet works in, and the folder named for Comet's files that holds it.
constexpr const char* kCometsFolder = "$(/bin/pwd -P)";
constexpr const char* kNamedFolder = "$(/usr/bin/dirname \"$(/bin/pwd -P)\")";

class SorvexFoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(results()));
        ASSERT_TRUE(QDir().mkpath(users() + "/chapter"));
        Put(users() + "/thesis.txt", "my thesis");
        Put(users() + "/chapter/data.csv", "1,2,3");
        Put(results() + "/demo.0300.0300.2.dta", "1000.5 2\n200.1 10.0\n300.2 20.0\n");
        Put(top_.filePath("db.fasta"), ">P1 a protein\nMKPEPTIDERK\n");
        zartest::WriteSearchParams(results(), false, top_.filePath("db.fasta"));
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
    QString results() const { return top_.filePath("results"); }
    QString users() const { return top_.filePath("users-own"); }
    // The user's folder as it was, nothing added, nothing taken.
    bool UsersFolderWhole() const {
        return Bytes(users() + "/thesis.txt") == "my thesis" &&
               Bytes(users() + "/chapter/data.csv") == "1,2,3" &&
               QDir(users()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) ==
                   QStringList({"chapter", "thesis.txt"});
    }
    QStringList Entries(const QString& folder, const QString& filter = "*") const {
        return QDir(folder).entryList(
            {filter}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    QTemporaryDir top_;
};

}  // namespace

// sorvex27 run by hand (no folder named for Comet's files) makes its scratch folder in the
// results folder; the other user swaps it for a link to a folder of the user's as Comet ends.
// The run reads its own results, writes its .out file, and removes what it wrote in its own
// folder: the user's folder is whole and the link is left, named in the run's note.
TEST_F(SorvexFoldersTest, AScratchFolderSwappedForALinkLeavesTheUsersFolderWhole) {
    const SwappingComet comet("", SwapForLink(kCometsFolder));
    const zartest::ToolRun r =
        RunTool("sorvex27", {}, results(), nullptr, comet.environment(users()));
    EXPECT_EQ(r.exitCode, 0) << r.errText().toStdString();
    EXPECT_TRUE(r.outText().contains("1 .out files written")) << r.outText().toStdString();
    EXPECT_TRUE(Bytes(results() + "/demo.0300.0300.2.out").contains("K.PEPTIDE.R"));
    EXPECT_TRUE(UsersFolderWhole()) << Entries(users()).join(' ').toStdString();

    const QStringList scratch = Entries(results(), "sorvex27-*");
    ASSERT_EQ(scratch.size(), 2) << scratch.join(' ').toStdString();
    const QString link = results() + "/" + scratch[0];
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(r.outText().contains(link + " is no longer the folder the program made there"))
        << r.outText().toStdString();
    // Its own folder, moved away, holds nothing of the run's any more.
    EXPECT_EQ(Entries(results() + "/" + scratch[1]), QStringList());
}

// The folder named for Comet's files (the window's scratch folder) is swapped for a link to a
// folder of the user's after sorvex27 has opened it, as it asks Comet for its template: the
// run's input, Comet's output and their removal when the run fails all go to the folder opened.
TEST_F(SorvexFoldersTest, ANamedFolderSwappedMeanwhileNeitherReceivesNorLosesAnything) {
    for (const int exitCode : {0, 1}) {
        const QString named = top_.filePath(QStringLiteral("scratch-%1").arg(exitCode));
        ASSERT_TRUE(QDir().mkpath(named));
        const SwappingComet comet(SwapForLink(kNamedFolder), "", exitCode);
        QProcessEnvironment environment = comet.environment(users());
        environment.insert("ZAR_COMET_WORK_DIR", named);
        const zartest::ToolRun r = RunTool("sorvex27", {}, results(), nullptr, environment);
        EXPECT_EQ(r.exitCode, exitCode == 0 ? 0 : 5) << r.errText().toStdString();
        EXPECT_TRUE(UsersFolderWhole()) << Entries(users()).join(' ').toStdString();
        EXPECT_TRUE(QFileInfo(named).isSymLink());
        const QStringList runs = zartest::CometRunFolders(named + ".moved");
        if (exitCode == 0) {
            ASSERT_EQ(runs.size(), 1);
            EXPECT_EQ(Entries(runs[0], "comet.*"),
                      QStringList({"comet.params", "comet.params.new", "comet.sqt", "comet.txt"}));
        } else {
            EXPECT_EQ(runs, QStringList());
        }
        ASSERT_TRUE(QFile::remove(named));
        const QStringList outs = Entries(results(), "*.out");
        for (const QString& out : outs) QFile::remove(results() + "/" + out);
    }
}

// A folder named for Comet's files that is a link of another user's is refused by name before
// anything is written through it.
TEST_F(SorvexFoldersTest, ANamedFolderThatIsAnotherUsersLinkIsRefusedByName) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
    const QString named = results() + "/sorvex27-Swap01";
    ASSERT_TRUE(QFile::link(users(), named));
    ASSERT_EQ(::lchown(QFile::encodeName(named).constData(), 54321, 54321), 0);
    const SwappingComet comet("", "");
    QProcessEnvironment environment = comet.environment(users());
    environment.insert("ZAR_COMET_WORK_DIR", named);
    const zartest::ToolRun r = RunTool("sorvex27", {}, results(), nullptr, environment);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.errText().contains(
        "Cannot make a folder for Comet's files in " + named + ": " + named +
        " is a symbolic link of another user (uid 54321): nothing is written through it"))
        << r.errText().toStdString();
    EXPECT_TRUE(UsersFolderWhole()) << Entries(users()).join(' ').toStdString();
    EXPECT_EQ(Entries(results(), "*.out"), QStringList());
}

// A folder named for Comet's files relative to the folder sorvex27 was started in serves as an
// absolute one: the run's folder is made there, named whole in the note, and kept; a run that
// fails takes its folder with it.
TEST_F(SorvexFoldersTest, ARelativeNamedFolderRunsAndAFailedRunLeavesNothing) {
    ASSERT_TRUE(QDir().mkpath(results() + "/work"));
    ASSERT_TRUE(QDir().mkpath(top_.filePath("small-work")));
    const struct {
        const char* named;
        QString folder;
    } cases[] = {
        {"work", results() + "/work"},
        {".", results()},
        {"../small-work", top_.filePath("small-work")},
    };
    for (const auto& c : cases) {
        for (const int exitCode : {0, 1}) {
            const SwappingComet comet("", "", exitCode);
            QProcessEnvironment environment = comet.environment(users());
            environment.insert("ZAR_COMET_WORK_DIR", c.named);
            const QStringList before = zartest::CometRunFolders(c.folder);
            const zartest::ToolRun r = RunTool("sorvex27", {}, results(), nullptr, environment);
            QStringList made = zartest::CometRunFolders(c.folder);
            for (const QString& old : before) made.removeAll(old);
            if (exitCode != 0) {
                EXPECT_EQ(r.exitCode, 5) << c.named << ": " << r.errText().toStdString();
                EXPECT_EQ(made, QStringList()) << c.named;
                EXPECT_TRUE(r.outText().contains(" was removed with the search that failed"))
                    << c.named << ": " << r.outText().toStdString();
                EXPECT_FALSE(r.outText().contains("kept in")) << c.named;
                continue;
            }
            EXPECT_EQ(r.exitCode, 0) << c.named << ": " << r.errText().toStdString();
            ASSERT_EQ(made.size(), 1) << c.named;
            EXPECT_TRUE(r.outText().contains("Comet's input and output are kept in " + made[0]))
                << c.named << ": " << r.outText().toStdString();
            EXPECT_TRUE(QFile::exists(made[0] + "/comet.txt")) << c.named;
            EXPECT_TRUE(Bytes(results() + "/demo.0300.0300.2.out").contains("K.PEPTIDE.R"));
            QFile::remove(results() + "/demo.0300.0300.2.out");
        }
    }
    EXPECT_EQ(Entries(results(), "sorvex27-*"), QStringList());
}

// A named folder that does not exist yet is made, folder by folder inside the folders of its
// path that exist, once each of those is reached through the rule for links: a search done keeps
// it, a search that fails takes it away again with its own folder, and says so (never that the
// files are kept).
TEST_F(SorvexFoldersTest, AMissingNamedFolderIsMadeForTheRunAndGoesWithAFailedOne) {
    for (const int exitCode : {0, 1}) {
        const SwappingComet comet("", "", exitCode);
        QProcessEnvironment environment = comet.environment(users());
        environment.insert("ZAR_COMET_WORK_DIR", "new/deeper/work");
        const zartest::ToolRun r = RunTool("sorvex27", {}, results(), nullptr, environment);
        const QString named = results() + "/new/deeper/work";
        if (exitCode == 0) {
            EXPECT_EQ(r.exitCode, 0) << r.errText().toStdString();
            const QStringList made = zartest::CometRunFolders(named);
            ASSERT_EQ(made.size(), 1);
            EXPECT_TRUE(r.outText().contains("Comet's input and output are kept in " + made[0]))
                << r.outText().toStdString();
            EXPECT_FALSE(r.outText().contains("removed")) << r.outText().toStdString();
            ASSERT_TRUE(QDir(results() + "/new").removeRecursively());
            QFile::remove(results() + "/demo.0300.0300.2.out");
            continue;
        }
        EXPECT_EQ(r.exitCode, 5) << r.errText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(results() + "/new"));
        EXPECT_TRUE(r.outText().contains(" was removed with the search that failed, and so was " +
                                         results() + "/new, made for it"))
            << r.outText().toStdString();
        EXPECT_FALSE(r.outText().contains("kept in")) << r.outText().toStdString();
    }
    EXPECT_EQ(Entries(results(), "sorvex27-*"), QStringList());
}

// A folder made for the run is removed after a failed run only while it is empty and still the
// folder made at its name: one that holds a file put there meanwhile (the folders in it, empty,
// go), and a folder put at the name of one (the one made moved away), are left as they are and
// said.
TEST_F(SorvexFoldersTest, AFolderMadeForTheRunIsLeftWhenItHoldsFilesOrIsAnotherNow) {
    const struct {
        const char* what;
        QByteArray atEnd;
        QStringList left;  // in new/, after the run
        QString told;
    } cases[] = {
        {"a file put in it",
         QByteArray("echo mine > \"$(/usr/bin/dirname ") + kNamedFolder + ")/mine.txt\"",
         {"mine.txt"},
         results() + "/new, made for the run, holds files now: it was left as it is"},
        {"another folder at its name",
         QByteArray("at=") + kNamedFolder + "; /bin/mv \"$at\" \"$at.moved\" && /bin/mkdir \"$at\"",
         {"deeper", "deeper.moved"},
         results() + "/new/deeper is no longer the folder made for the run: it was left as it "
                     "is"},
    };
    for (const auto& c : cases) {
        const SwappingComet comet("", c.atEnd, 1);
        QProcessEnvironment environment = comet.environment(users());
        environment.insert("ZAR_COMET_WORK_DIR", "new/deeper");
        const zartest::ToolRun r = RunTool("sorvex27", {}, results(), nullptr, environment);
        EXPECT_EQ(r.exitCode, 5) << c.what << ": " << r.errText().toStdString();
        EXPECT_EQ(Entries(results() + "/new"), c.left) << c.what;
        EXPECT_TRUE(r.outText().contains(c.told)) << c.what << ": " << r.outText().toStdString();
        EXPECT_FALSE(r.outText().contains("kept in")) << c.what;
        ASSERT_TRUE(QDir(results() + "/new").removeRecursively());
    }
}

// Another user's link one folder up the named folder (lab/p1/w3 -> a folder of the user's) is
// refused by name before anything is made, whether or not the rest of the path exists beyond it.
TEST_F(SorvexFoldersTest, AnotherUsersLinkUpTheNamedFolderIsRefusedBeforeAnythingIsMade) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
    const QString link = top_.filePath("lab/p1/w3");
    ASSERT_TRUE(QDir().mkpath(top_.filePath("lab/p1")));
    ASSERT_TRUE(QFile::link(users(), link));
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 54321, 54321), 0);
    for (const char* beyond : {"/sub", "/chapter", ""}) {
        const SwappingComet comet("", "");
        QProcessEnvironment environment = comet.environment(users());
        environment.insert("ZAR_COMET_WORK_DIR", link + beyond);
        const zartest::ToolRun r = RunTool("sorvex27", {}, results(), nullptr, environment);
        EXPECT_NE(r.exitCode, 0) << beyond;
        EXPECT_TRUE(r.errText().contains(
            link +
            " is a symbolic link of another user (uid 54321): nothing is written "
            "through it"))
            << beyond << ": " << r.errText().toStdString();
        EXPECT_TRUE(UsersFolderWhole())
            << beyond << ": " << Entries(users()).join(' ').toStdString();
        EXPECT_EQ(Entries(users() + "/chapter"), QStringList{"data.csv"}) << beyond;
        EXPECT_EQ(Entries(results(), "*.out"), QStringList()) << beyond;
    }
}
