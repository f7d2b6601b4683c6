// The demo's presentation task against the real grader: its model answer earns every point of the key,
// the untouched task document only what it earns. Both are converted from their flat sources as the
// demo's build converts them.
#include "admin/KeyCommands.h"
#include "admin/QuestionPack.h"
#include "common/GradeLines.h"
#include "common/Lines.h"
#include "session/Sections.h"

#include "OfficeTestSupport.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XStorable.hpp>

#include <fstream>
#include <sstream>

using namespace quarnel;
using namespace quarnel::office::test;
using namespace com::sun::star;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

namespace {

const ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new TOfficeEnvironment);

std::string Demo(const std::string& name) { return std::string(QUARNEL_SOURCE_DIR) + "/demo/" + name; }

// The flat source stored as PowerPoint 97, closed.
std::string ToPpt(const std::string& source, const std::string& name) {
    Sequence<beans::PropertyValue> hidden(1);
    hidden.getArray()[0].Name = "Hidden";
    hidden.getArray()[0].Value <<= true;
    auto doc = lo::Desktop(true)->loadComponentFromURL(lo::ToUrl(Demo(source)), "_blank", 0, hidden);
    const std::string path = TempDir() + "/" + name;
    Sequence<beans::PropertyValue> filter(1);
    filter.getArray()[0].Name = "FilterName";
    filter.getArray()[0].Value <<= OUString("MS PowerPoint 97");
    Reference<frame::XStorable>(doc, UNO_QUERY_THROW)->storeToURL(lo::ToUrl(path), filter);
    Close(doc);
    return path;
}

// The task's key as the import fills it from the model answer in modelDir.
TStrings Key(const std::string& modelDir) {
    std::ifstream in(Demo("pack.yaml"));
    std::stringstream text;
    text << in.rdbuf();
    auto questions = admin::ReadQuestionPack(text.str(), "pack.yaml");
    std::erase_if(questions, [](const admin::PackQuestion& q) { return q.st_no.rfind("G", 0) != 0; });
    admin::FillKeysFromModels(questions, modelDir, std::nullopt, "pack.yaml");
    return questions.empty() ? TStrings{} : SplitLines(questions[0].st_da1);
}

int RightPoints(const TStrings& lines) {
    int points = 0;
    for (const auto& l : lines) {
        const TGradeInfo g = ParseGradeInfo(l);
        if (g.IsRight == -1) points += g.Points;
    }
    return points;
}

TEST(PptDemo, TheModelAnswerEarnsEveryPointAndTheTaskDocumentNone) {
    UseOffice();
    const std::string model = ToPpt("powerpointst-answer.fodp", "powerpointst-answer.ppt");
    const TStrings key = Key(TempDir());
    ASSERT_GE(key.size(), 3u);
    int all = 0;
    for (const auto& l : key) all += ParseGradeInfo(l).Points;

    TStrings answer = key;
    GradeSection(section::PowerPoint, answer, model, 0);
    EXPECT_EQ(RightPoints(answer), all) << JoinLines(answer);

    TStrings task = key;
    GradeSection(section::PowerPoint, task, ToPpt("powerpointst.fodp", "powerpointst.ppt"), 0);
    EXPECT_EQ(RightPoints(task), 0) << JoinLines(task);
    // every point was read, none kept the key's empty value
    for (const auto& l : task) EXPECT_NE(ParseGradeInfo(l).ExamineValue, "") << l;
}

}  // namespace
