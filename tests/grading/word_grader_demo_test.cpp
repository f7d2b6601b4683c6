// The demo's word-processing task: its key, as the question pack stores it, against the real grader.
// The model answer earns every point, the untouched task document none; `quarnel-admin grade word`
// prints what the grader writes.
#include "admin/KeyCommands.h"
#include "admin/QuestionPack.h"
#include "common/Lines.h"
#include "common/Progress.h"
#include "grading/WordGrader.h"
#include "platform/office/Automation.h"
#include "support/TempDir.h"
#include "tools/admin/AdminRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quarnel {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, not an error.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The key as the import fills it from the model answer in modelDir.
TStrings DemoKey(const std::string& modelDir) {
    const std::string pack = std::string(QUARNEL_SOURCE_DIR) + "/demo/pack.yaml";
    auto questions = admin::ReadQuestionPack(Read(pack), pack);
    // Dropped before the keys are filled, so only this question is passed on with modelDir.
    std::erase_if(questions, [](const admin::PackQuestion& q) { return q.st_no != "E00001"; });
    admin::FillKeysFromModels(questions, modelDir, std::nullopt, pack);
    // The key is read only after the fill. If the question is gone, the failure is recorded and
    // the empty key stops the caller at its size assertion.
    if (!questions.empty()) return SplitLines(questions[0].st_da1);
    ADD_FAILURE() << "the demo has no word-processing task";
    return {};
}

// Works on a copy, so the same key can grade both the model answer and the task document.
TStrings Graded(TStrings lines, const std::string& doc) {
    const std::int32_t handle = TProcessManager::BeginProcess("", 0, 1000, -1);
    TWordGrader::WordGrade(lines, doc, handle);
    TProcessManager::EndProcess(handle);
    return lines;
}

TEST(WordDemo, TheModelAnswerEarnsEveryPointAndTheTaskDocumentNone) {
    test::TempDir dir;
    // Converted as the demo's build converts its documents.
    const std::string cmd = "soffice --headless --norestore --nolockcheck '-env:UserInstallation=file://" +
                            dir.Path() + "/convert-profile' --convert-to doc --outdir '" + dir.Path() +
                            "' '" + QUARNEL_SOURCE_DIR + "/demo/wordst.fodt' '" + QUARNEL_SOURCE_DIR +
                            "/demo/wordst-answer.fodt' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string task = dir.Path() + "/wordst.doc", answer = dir.Path() + "/wordst-answer.doc";
    // The exit status alone doesn't show that both files were written.
    ASSERT_TRUE(fs::exists(task) && fs::exists(answer));

    office::TOfficeConfig c;
    // The process id keeps runs at the same time from sharing an office, and the profile is
    // separate from the one used for the conversion.
    c.Pipe = "quarnel-word-demo-" + std::to_string(::getpid());
    c.ProfileUrl = "file://" + dir.Path() + "/profile";
    c.Headless = true;
    c.StartTimeoutMs = 180000;
    office::Configure(c);

    const TStrings key = DemoKey(dir.Path());
    // With an empty key the loops below would pass without checking a line.
    ASSERT_GE(key.size(), 5u);
    const TStrings model = Graded(key, answer);
    // Verdict -1 means right and 0 wrong, so one key must give -1 on every line here and 0 on
    // every line for the untouched task.
    for (const auto& line : model) EXPECT_EQ(ParseGradeInfo(line).IsRight, -1) << line;
    for (const auto& line : Graded(key, task)) EXPECT_EQ(ParseGradeInfo(line).IsRight, 0) << line;

    // The temporary stream closes at the end of this statement, so the key is completely on disk
    // before the command reads it.
    std::ofstream(dir.Path() + "/key.txt") << JoinLines(key);
    const auto r = test::Admin("grade word " + answer + " " + dir.Path() + "/key.txt");
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::string expected;
    for (const auto& line : model) expected += line + "\n";
    // Standard output must hold the graded lines and nothing else; the progress text is looked for
    // on the error stream.
    EXPECT_EQ(r.Out, expected);
    EXPECT_NE(r.Err.find("准备对　Word操作题　评分！"), std::string::npos) << r.Err;
}

}  // namespace
}  // namespace quarnel
