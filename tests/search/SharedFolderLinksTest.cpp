// A results folder a group writes together (2775: no sticky bit, so the kernel's protection of
// links does not hold), where a second user has put links at the names a search writes and
// reads back as its own: the list of spectra ("SorvexList"), the parameter file ("sorvex.params")
// and the option summary ("sorvex_options.params"). Each is refused by name, nothing of the
// user's is written through it or read as the program's parameters; the user's own links are
// followed as before. The second user is a link given to another uid, which needs root.

#include "search/DtaListFile.h"
#include "search/ParamFile.h"
#include "search/SearchParamsModel.h"
#include "search/SorvexQueueClient.h"
#include "search/SorvexQueueJob.h"

#include "document/Settings.h"
#include "platform/core/FileSave.h"
#include "tests/search/BoxPrompt.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace zar;

namespace {

constexpr uid_t kLinkingUser = 54321;

class LinkedResultsPrompt : public searchtest::BoxPrompt {
  public:
    InvalidParamsOption ChooseOption(const QString&, const QString&) override {
        return InvalidParamsOption::LeaveFile;
    }
};

class SharedResultsFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(dir.path()).mkdir("results"));
        ASSERT_TRUE(QDir(dir.path()).mkdir("home"));
        ASSERT_TRUE(QDir(dir.path()).mkdir("db"));
        ASSERT_EQ(::chmod(QFile::encodeName(Results()).constData(), 02775), 0);
        zartest::WriteBytes(Thesis(), kThesisText);
        zartest::WriteBytes(Home("sorvex.params"), kOwnParams);
        settings.resultsDirectory = Results();
        settings.databaseDirectory = dir.filePath("db") + "/";
    }
    QString Results(const QString& name = QString()) const {
        return name.isEmpty() ? dir.filePath("results") : dir.filePath("results/" + name);
    }
    QString Home(const QString& name) const { return dir.filePath("home/" + name); }
    QString Thesis() const { return Home("thesis.txt"); }
    // The second user's link at `name` of the results folder to `to`.
    bool Plant(const QString& name, const QString& to) const {
        const QByteArray at = QFile::encodeName(Results(name));
        return ::geteuid() == 0 && QFile::link(to, Results(name)) &&
               ::lchown(at.constData(), kLinkingUser, kLinkingUser) == 0;
    }
    // What names the link refused.
    QString Refusal(const QString& name) const {
        return Results(name) + " is a symbolic link of another user (uid 54321)";
    }
    void ExpectTheUsersFilesAsTheyWere() const {
        EXPECT_EQ(zartest::ReadBytes(Thesis()), kThesisText);
        EXPECT_EQ(zartest::ReadBytes(Home("sorvex.params")), kOwnParams);
        EXPECT_EQ(QDir(dir.filePath("home")).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"sorvex.params", "thesis.txt"}));
    }

    static constexpr char kThesisText[] = "chapter 1, the user's own";
    static constexpr char kOwnParams[] = "[SORVEX]\r\nnum_results = 7\r\n";
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    SearchSettings settings;
    LinkedResultsPrompt prompt;
};

}  // namespace

TEST_F(SharedResultsFolder, TheListOfSpectraIsNotWrittenThroughAnotherUsersLink) {
    if (!Plant("SorvexList", Thesis())) GTEST_SKIP() << "giving a link to a second user needs root";
    CDtaListFile list;
    EXPECT_FALSE(list.Open(Results("SorvexList")));
    EXPECT_TRUE(list.ErrorString().contains(Refusal("SorvexList")))
        << list.ErrorString().toStdString();
    ExpectTheUsersFilesAsTheyWere();
    EXPECT_TRUE(QFileInfo(Results("SorvexList")).isSymLink()) << "the link is left as it is";
}

TEST_F(SharedResultsFolder, TheParametersAreNeitherReadNorWrittenThroughAnotherUsersLink) {
    if (!Plant("sorvex.params", Home("sorvex.params")))
        GTEST_SKIP() << "giving a link to a second user needs root";
    CParamFile file;
    EXPECT_FALSE(file.Open(Results("sorvex.params")));
    EXPECT_TRUE(file.LastStatus().text.contains(Refusal("sorvex.params")))
        << file.LastStatus().text.toStdString();
    file.LoadDefaults(ParamFileType::Sorvex);
    EXPECT_FALSE(file.SaveAs(Results("sorvex.params")));
    EXPECT_TRUE(file.LastStatus().text.contains(Refusal("sorvex.params")))
        << file.LastStatus().text.toStdString();

    // The sheet's model: the file behind the link is not taken for its parameters, and
    // neither a save nor the option summary writes through a link.
    SearchParamsModel model(SearchKind::Sorvex, settings);
    const auto read = model.ReadParamFile(prompt);
    EXPECT_FALSE(read.opened);
    EXPECT_TRUE(read.status.text.contains(Refusal("sorvex.params")))
        << read.status.text.toStdString();
    model.LoadPages();
    EXPECT_EQ(model.advanced.numResults, 500) << "the defaults, not the linked file's 7";
    model.basic.resultsDirectory = Results();
    EXPECT_FALSE(model.SaveParamFile());
    EXPECT_TRUE(model.SaveStatus().text.contains(Refusal("sorvex.params")))
        << model.SaveStatus().text.toStdString();
    ASSERT_TRUE(Plant("sorvex_options.params", Thesis()));
    const Status summary = model.WriteOptionSummary();
    EXPECT_TRUE(summary.text.contains(Refusal("sorvex_options.params")))
        << summary.text.toStdString();
    ExpectTheUsersFilesAsTheyWere();
}

// The user's own links (and root's) are followed as before: the file they point at is written
// and read.
TEST_F(SharedResultsFolder, TheUsersOwnLinksAreStillWrittenThrough) {
    ASSERT_TRUE(QFile::link(Home("sorvex.params"), Results("sorvex.params")));
    ASSERT_TRUE(QFile::link(Home("list"), Results("SorvexList")));
    CParamFile file;
    ASSERT_TRUE(file.Open(Results("sorvex.params")));
    ASSERT_TRUE(file.SetEntryInt("num_results", 9));
    ASSERT_TRUE(file.SaveAs(Results("sorvex.params")));
    EXPECT_TRUE(zartest::ReadBytes(Home("sorvex.params")).contains("num_results = 9"));
    EXPECT_TRUE(QFileInfo(Results("sorvex.params")).isSymLink());
    CDtaListFile list;
    ASSERT_TRUE(list.Open(Results("SorvexList"))) << list.ErrorString().toStdString();
    list.AddName("a.dta");
    ASSERT_TRUE(list.Close());
    EXPECT_EQ(ReadDtaList(Home("list")), QStringList{"a.dta"});
    EXPECT_TRUE(QFileInfo(Results("SorvexList")).isSymLink());
}

// A list the search wrote goes at its end only while it is that file: whatever the second user
// put at its name meanwhile (a link to the user's own file, or a file of theirs) stays.
TEST_F(SharedResultsFolder, AWrittenListIsRemovedOnlyWhileItIsTheListWritten) {
    CDtaListFile list;
    ASSERT_TRUE(list.Open(Results("SorvexList"))) << list.ErrorString().toStdString();
    list.AddName("a.dta");
    ASSERT_TRUE(list.Close());
    const FileIdentity written = list.Written();
    ASSERT_TRUE(written.exists());
    EXPECT_EQ(IdentityOf(Results("SorvexList")), written);

    // Swapped for a link to the user's thesis: left, and the thesis with it.
    ASSERT_TRUE(QFile::remove(Results("SorvexList")));
    ASSERT_TRUE(QFile::link(Thesis(), Results("SorvexList")));
    QString why;
    EXPECT_FALSE(RemoveSavedFile(Results("SorvexList"), written, &why));
    EXPECT_TRUE(why.contains("is no longer the file the program wrote")) << why.toStdString();
    EXPECT_TRUE(QFileInfo(Results("SorvexList")).isSymLink());
    ExpectTheUsersFilesAsTheyWere();

    // The list itself goes; a name with nothing at it is gone already.
    ASSERT_TRUE(QFile::remove(Results("SorvexList")));
    ASSERT_TRUE(list.Open(Results("SorvexList")));
    ASSERT_TRUE(list.Close());
    EXPECT_TRUE(RemoveSavedFile(Results("SorvexList"), list.Written()));
    EXPECT_FALSE(QFileInfo::exists(Results("SorvexList")));
    EXPECT_TRUE(RemoveSavedFile(Results("SorvexList"), list.Written()));
}

// The queue takes the list and the parameters the sheet wrote as the program's own: not through
// the second user's link, and says why.
TEST_F(SharedResultsFolder, TheQueueReadsNoListOrParametersThroughAnotherUsersLink) {
    zartest::WriteBytes(Home("list"), "a.dta\n");
    if (!Plant("SorvexList", Home("list")))
        GTEST_SKIP() << "giving a link to a second user needs root";
    zartest::WriteBytes(Results("sorvex.params"), kOwnParams);
    QString error;
    const auto job =
        MakeSorvexQueueJob(dir.filePath("run.mzML"), dir.filePath("db/x.fasta"), Results(),
                           Results(), CommandListText({"sorvex27", "-R" + Results("SorvexList")}),
                           CommandListText({"sorvex27"}), "High", &error);
    EXPECT_FALSE(job.has_value());
    EXPECT_TRUE(error.contains(Refusal("SorvexList"))) << error.toStdString();
}

// Another user's parameter file at the program's own name, in a folder others may write, is no
// file of the user's: it is not taken as the search's parameters (it could name a database of the
// user's that its owner wants to read through the results), the defaults are, and the user's
// own save replaces it. In a folder no one else may write, such a file is taken.
TEST_F(SharedResultsFolder, AnotherUsersParameterFileInTheSharedFolderIsNotTaken) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to a second user needs root";
    const QByteArray folder = QFile::encodeName(Results());
    const QByteArray at = QFile::encodeName(Results("sorvex.params"));
    zartest::WriteBytes(Results("sorvex.params"),
                        "[SORVEX]\r\nfirst_database_name = " + Home("secret.fasta").toUtf8() +
                            "\r\nnum_results = 7\r\n");
    ASSERT_EQ(::chown(at.constData(), kLinkingUser, kLinkingUser), 0);
    // The folder's group is not the user's own: its members may write it.
    ASSERT_EQ(::chown(folder.constData(), 0, kLinkingUser), 0);
    ASSERT_EQ(::chmod(folder.constData(), 02775), 0);
    CParamFile file;
    EXPECT_FALSE(file.Open(Results("sorvex.params")));
    EXPECT_TRUE(file.LastStatus().text.contains(Results("sorvex.params") +
                                                " belongs to another user (uid 54321)"))
        << file.LastStatus().text.toStdString();

    SearchParamsModel model(SearchKind::Sorvex, settings);
    const auto read = model.ReadParamFile(prompt);
    EXPECT_FALSE(read.opened);
    EXPECT_TRUE(read.status.text.contains("belongs to another user"))
        << read.status.text.toStdString();
    model.LoadPages();
    EXPECT_EQ(model.advanced.numResults, 500) << "the defaults, not the other user's 7";
    EXPECT_FALSE(model.basic.databaseName.contains("secret"));
    model.basic.resultsDirectory = Results();
    ASSERT_TRUE(model.SaveParamFile()) << model.SaveStatus().text.toStdString();
    struct stat written {};
    ASSERT_EQ(::stat(at.constData(), &written), 0);
    EXPECT_EQ(written.st_uid, ::geteuid());
    EXPECT_FALSE(zartest::ReadBytes(Results("sorvex.params")).contains("secret"));

    // Where no one else may put a file, a file given to another user is still taken.
    ASSERT_EQ(::chown(at.constData(), kLinkingUser, kLinkingUser), 0);
    ASSERT_EQ(::chown(folder.constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    EXPECT_TRUE(file.Open(Results("sorvex.params"))) << file.LastStatus().text.toStdString();
}
