/*
 * Exercises RestoreParamFile, which handles a parameter file already judged invalid: it asks a
 * prompt which option to take, then copies the installed default file from the program folder over
 * it, loads the built-in defaults into the store, or leaves everything. ScriptedPrompt stands in
 * for the option dialog, giving a fixed answer and recording the stem and label it was shown. The
 * fixture's MessageBoxCapture records every box and supplies the answer to the next one. Each test
 * starts from a results folder holding a broken file already opened into the store, and checks the
 * RestoreResult, the boxes shown, and the file on disk and in the store.
 */
#include "search/ParamFile.h"
#include "search/ParamFileRestore.h"

#include "tests/search/BoxPrompt.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zar;

namespace {

// Answers the Invalid Parameters choice with a scripted option and records what it was shown.
class ScriptedPrompt : public searchtest::BoxPrompt {
  public:
    explicit ScriptedPrompt(InvalidParamsOption option) : option_(option) {}
    InvalidParamsOption ChooseOption(const QString& stem, const QString& label) override {
        // Counted so a test can show that the prompt was never reached.
        ++calls;
        shownStem = stem;
        shownLabel = label;
        return option_;
    }
    int calls = 0;
    QString shownStem;
    QString shownLabel;

  private:
    InvalidParamsOption option_;
};

// Each test gets a fresh temporary folder with a "programs" folder for installed defaults and a
// "results" folder for the user's file.
class RestoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        programs = dir.filePath("programs");
        results = dir.filePath("results");
        QDir().mkpath(programs);
        QDir().mkpath(results);
        paramPath = results + "/sorvex.params";
        // The broken text is read back later to show that a step which must change nothing left
        // these bytes as they were.
        zartest::WriteBytes(paramPath, "[SORVEX]\nbroken = 1\n");
        // The store has to be opened before RestoreParamFile runs, because restoring works on the
        // store's own path.
        ASSERT_TRUE(store.Open(paramPath));
    }
    QTemporaryDir dir;
    QString programs;
    QString results;
    QString paramPath;
    CParamFile store;
    zartest::MessageBoxCapture boxes;
};

// The default file's CRLF line end must reach the results file unchanged, which shows that the
// file is copied byte for byte and not rewritten.
TEST_F(RestoreTest, CopiesTheInstalledDefaultFileAfterTheQuestion) {
    zartest::WriteBytes(programs + "/sorvex.params", "[SORVEX]\nfirst_database_name = x.fasta\r\n");
    ScriptedPrompt prompt(InvalidParamsOption::CopyDefaultFile);
    boxes.answerNext(IDOK);
    // CopiedDefault is returned only after the OK answer queued above; the store is then reloaded,
    // so the copied value can be read from it.
    EXPECT_EQ(RestoreParamFile(store, ParamFileType::Sorvex, programs, prompt),
              RestoreResult::CopiedDefault);
    EXPECT_EQ(prompt.shownStem, "sorvex");
    EXPECT_EQ(prompt.shownLabel, "Sorvex search");
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0],
              "Your Sorvex Search parameters file (sorvex.params) will be overwritten. Is this "
              "OK?\n");
    EXPECT_EQ(boxes.shown()[0].style & MB_TYPEMASK, unsigned(MB_OKCANCEL));
    EXPECT_EQ(zartest::ReadBytes(paramPath), "[SORVEX]\nfirst_database_name = x.fasta\r\n");
    QString value;
    ASSERT_TRUE(store.GetEntryString("first_database_name", value));
    EXPECT_EQ(value, "x.fasta");
    // No file of that name may be left behind in the results folder by the copy.
    EXPECT_FALSE(QFile::exists(results + "/TEMP.LOG"));
}

// A Cancel on the overwrite question stops the copy before it starts, so the broken bytes stay on
// disk.
TEST_F(RestoreTest, CancelledQuestionChangesNothing) {
    zartest::WriteBytes(programs + "/sorvex.params", "[SORVEX]\nfirst_database_name = x.fasta\n");
    ScriptedPrompt prompt(InvalidParamsOption::CopyDefaultFile);
    boxes.answerNext(IDCANCEL);
    EXPECT_EQ(RestoreParamFile(store, ParamFileType::Sorvex, programs, prompt),
              RestoreResult::Unchanged);
    EXPECT_EQ(zartest::ReadBytes(paramPath), "[SORVEX]\nbroken = 1\n");
}

// No default file is written in the programs folder, so the copy cannot start; the one box shown
// names the missing path, and no overwrite question comes before it.
TEST_F(RestoreTest, MissingDefaultFileEndsTheStep) {
    ScriptedPrompt prompt(InvalidParamsOption::CopyDefaultFile);
    EXPECT_EQ(RestoreParamFile(store, ParamFileType::Sorvex, programs, prompt),
              RestoreResult::EndStep);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], programs +
                                    "/sorvex.params file \ndoes not exist. This should have been "
                                    "installed \non your system when you installed "
                                    "ZarvikBrowser.\nUnable to complete request\n");
    EXPECT_EQ(zartest::ReadBytes(paramPath), "[SORVEX]\nbroken = 1\n");
}

// The default exists and OK is given, so the failure comes only from replacing the target.
TEST_F(RestoreTest, CopyThatCannotBeWrittenKeepsWhatIsThereAndEndsTheStep) {
    zartest::WriteBytes(programs + "/sorvex.params", "[SORVEX]\nfirst_database_name = x.fasta\n");
    // A folder now stands where the parameter file was: it cannot be replaced.
    ASSERT_TRUE(QFile::remove(paramPath));
    ASSERT_TRUE(QDir().mkpath(paramPath + "/inside"));
    ScriptedPrompt prompt(InvalidParamsOption::CopyDefaultFile);
    boxes.answerNext(IDOK);
    EXPECT_EQ(RestoreParamFile(store, ParamFileType::Sorvex, programs, prompt),
              RestoreResult::EndStep);
    // The folder standing in the way is not removed, and the store keeps its old text.
    EXPECT_TRUE(QDir(paramPath + "/inside").exists());
    EXPECT_EQ(store.Text(), "[SORVEX]\nbroken = 1\n");
    // The first box is the overwrite question and the second is the failed open of the target.
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts()[1].startsWith("Couldn't open the parameter file:\n" + paramPath));
}

// UseDefaultValues removes the file from disk and fills the store with the built-in Sorvex text
// (75 lines), keeping the old path for a later save.
TEST_F(RestoreTest, DefaultValuesReplaceTheFileContents) {
    ScriptedPrompt prompt(InvalidParamsOption::UseDefaultValues);
    boxes.answerNext(IDOK);
    EXPECT_EQ(RestoreParamFile(store, ParamFileType::Sorvex, programs, prompt),
              RestoreResult::DefaultsLoaded);
    EXPECT_FALSE(QFile::exists(paramPath));
    EXPECT_EQ(store.GetLineCount(), 75);
    EXPECT_EQ(store.GetPath(), paramPath);
    // The question, then the open message as the file is gone.
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts()[1].startsWith("Couldn't open the parameter file\n\n"));
}

// LeaveFile returns before any box is shown; the Massmap type gives the prompt its own stem and
// label.
TEST_F(RestoreTest, LeavingTheFileChangesNothing) {
    ScriptedPrompt prompt(InvalidParamsOption::LeaveFile);
    EXPECT_EQ(RestoreParamFile(store, ParamFileType::Massmap, programs, prompt),
              RestoreResult::Unchanged);
    EXPECT_EQ(prompt.shownStem, "massmap");
    EXPECT_EQ(prompt.shownLabel, "Peptide Mapping");
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(store.Text(), "[SORVEX]\nbroken = 1\n");
}

// With an empty program folder the call returns Unchanged before the prompt, so no file is
// touched.
TEST_F(RestoreTest, NoProgramFolderDoesNothing) {
    ScriptedPrompt prompt(InvalidParamsOption::UseDefaultValues);
    EXPECT_EQ(RestoreParamFile(store, ParamFileType::Sorvex, QString(), prompt),
              RestoreResult::Unchanged);
    EXPECT_EQ(prompt.calls, 0);
    EXPECT_TRUE(QFile::exists(paramPath));
}

// The intro text quotes the stem with ".params", and the exit option text puts the label in its
// first sentence.
TEST(InvalidParamsTexts, AreFormattedWithStemAndLabel) {
    EXPECT_EQ(InvalidParamsIntroText("sorvex"),
              "A parameter file (\"sorvex.params\") is required but the current parameter file "
              "is\ninvalid.  Please choose one of the options below (the first 2 choices "
              "will\noverwrite the current parameter file) and then click OK:");
    EXPECT_EQ(InvalidParamsExitOptionText("Peptide Mapping"),
              "&Exit Peptide Mapping and manually edit the parameters file.\nNote : An editor "
              "will not be started automatically.");
}

}  // namespace
