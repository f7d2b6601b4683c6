// The word-processor grader's contract on an in-memory object model: the calls it makes, the guard
// that keeps a line, the verdict, the value forms, the progress texts and what it leaves running.
#include "grading/WordGrader.h"

#include "common/Progress.h"
#include "platform/office/Automation.h"
#include "support/MemoryObject.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quarnel;
using namespace quarnel::office;

namespace {

// Keeps what the grader reports in vectors that belong to the test, because the view itself is
// handed over to the process manager. The pointers are borrowed, so both vectors must outlive the
// view.
struct TRecordingView : TProgressView {
    std::vector<std::string>* Infos;
    std::vector<std::int32_t>* Positions;
    std::int32_t FMin = 0, FMax = 1000, FPos = 0;
    TRecordingView(std::vector<std::string>* i, std::vector<std::int32_t>* p) : Infos(i), Positions(p) {}
    void SetInfo(const std::string& info) override { Infos->push_back(info); }
    void SetMin(std::int32_t v) override { FMin = v; }
    void SetMax(std::int32_t v) override { FMax = v; }
    std::int32_t Min() const override { return FMin; }
    std::int32_t Max() const override { return FMax; }
    std::int32_t Position() const override { return FPos; }
    // Stores the position before recording it, so Position() agrees with the last entry.
    void SetPosition(std::int32_t v) override { Positions->push_back(FPos = v); }
    void Show() override {}
    void ProcessMessages() override {}
};

Variant Ref(const MemoryRef& o) { return Variant(ObjectRef(o)); }

// Word with the document /k/wordst.doc, whose text holds "abc" Hits times; every search reports the
// next occurrence until they run out.
class WordContractTest : public ::testing::Test {
  protected:
    // Builds the smallest object model that the checks read: one document without tables and with
    // a single shape, a text box. Nothing is open at first, so a run has to call Open unless a
    // test puts Doc into Docs.
    void SetUp() override {
        App = TMemoryObject::Create("Application");
        Docs = TMemoryObject::Create("Documents");
        Doc = TMemoryObject::Create("Document");
        Doc->Prop("Path", "/k").Prop("Name", "wordst.doc");
        // Each read of Content yields a new range with its own search state, while Served goes on
        // counting across all of them.
        Doc->OnGet("Content", [this](const Args&) { return Ref(NewRange()); });
        // Keeps only the number of arguments; 0 shows that Close was called bare.
        Doc->OnCall("Close", [this](const Args& a) {
            Closes.push_back(a.size());
            return Variant();
        });
        auto tables = TMemoryObject::Create("Tables");
        tables->Items({});
        Doc->Prop("Tables", Ref(tables));
        auto shapes = TMemoryObject::Create("Shapes");
        auto box = TMemoryObject::Create("Shape");
        auto frame = TMemoryObject::Create("TextFrame");
        frame->Prop("HasText", 0).Prop("MarginTop", 3.6);
        // These values come back in the 3xx checks: -1 read as an enum gives 4294967295, and 21.0
        // gives 21.000.
        box->Prop("Type", 17).Prop("TextFrame", Ref(frame)).Prop("LockAspectRatio", -1).Prop("Top", 21.0);
        shapes->Items({box});
        Doc->Prop("Shapes", Ref(shapes));
        App->Prop("Visible", true).Prop("Documents", Ref(Docs));
        App->OnCall("Quit", [this](const Args&) {
            ++Quits;
            return Variant();
        });
        Docs->Items({});
        Docs->OnCall("Open", [this](const Args& a) {
            // Recorded before the path is tested, so a refused Open leaves its arguments behind as
            // well.
            OpenArgs = a;
            if (a.at(0).AsText().find("missing") != std::string::npos) throw AutomationError("no such file");
            return Ref(Doc);
        });
        // The factory is global: whatever id is asked for gets App, and the id is noted for the
        // test to compare. The previous factory is kept for TearDown.
        OldFactory = SetAttachFactory([this](const std::string& id, bool) -> ObjectRef {
            Attached.push_back(id);
            return App;
        });
    }
    // The lambda installed by SetUp captures this fixture, so it must not stay in place once the
    // fixture is gone.
    void TearDown() override { SetAttachFactory(OldFactory); }

    MemoryRef NewRange() {
        auto range = TMemoryObject::Create("Range");
        auto font = TMemoryObject::Create("Font");
        // 9999999 is Word's value for mixed formatting; -2 is there to show how a negative enum
        // wraps.
        font->Prop("Name", "黑体").Prop("Size", 9999999.0).Prop("Bold", 9999999).Prop("Underline", -2);
        // A property that throws stands for a call that Word refuses; check 14 runs into it.
        font->OnGet("Italic", [](const Args&) -> Variant { throw AutomationError("refused"); });
        range->Prop("Font", Ref(font));
        auto find = TMemoryObject::Create("Find");
        // Shared by the Execute and Found handlers, which outlive this function; a plain local
        // would dangle.
        auto found = std::make_shared<bool>(false);
        find->OnCall("Execute", [this, found](const Args& a) {
            ExecuteArgs.push_back(a);
            *found = a.at(0).AsText() == "abc" && Served < Hits;
            // Only a hit uses up an occurrence: with Hits at 3, Execute answers true three times
            // and false from then on.
            if (*found) ++Served;
            return Variant(*found);
        });
        find->OnGet("Found", [found](const Args&) { return Variant(*found); });
        range->Prop("Find", Ref(find));
        return range;
    }

    // Takes the lines by value and returns them graded. When the grader throws, the copy is lost,
    // so a test that needs the lines afterwards calls WordGrade itself.
    TStrings Run(TStrings lines, const std::string& file = "/k/wordst.doc", std::int32_t handle = 0) {
        TWordGrader::WordGrade(lines, file, handle);
        return lines;
    }

    MemoryRef App, Docs, Doc;
    std::vector<std::string> Attached;
    std::vector<Args> ExecuteArgs;
    std::vector<std::size_t> Closes;
    Args OpenArgs;
    // Served is not reset between runs of one test; a second run that should find text again needs
    // it set back to 0.
    int Hits = 1, Served = 0, Quits = 0;
    TAttachFactory OldFactory;
};

TEST_F(WordContractTest, OpensWithTheTwelveArgumentsAndSearchesWithTheElevenOnes) {
    const TStrings out = Run({"11,abc,黑体,t,5,,0,"});
    EXPECT_EQ(Attached, TStrings{"word.application"});
    // The sizes are asserted, not just expected, because the indexing below relies on them.
    ASSERT_EQ(OpenArgs.size(), 12u);
    EXPECT_EQ(OpenArgs[0].AsText(), "/k/wordst.doc");
    EXPECT_EQ(OpenArgs[6].AsBool(), true);   // Revert
    EXPECT_EQ(OpenArgs[9].AsInteger(), 0);   // wdOpenFormatAuto
    EXPECT_EQ(OpenArgs[11].AsBool(), true);  // Visible
    ASSERT_EQ(ExecuteArgs.size(), 1u);
    ASSERT_EQ(ExecuteArgs[0].size(), 11u);
    EXPECT_EQ(ExecuteArgs[0][1].AsBool(), false);  // MatchCase
    EXPECT_EQ(ExecuteArgs[0][6].AsBool(), true);   // Forward
    EXPECT_EQ(ExecuteArgs[0][7].AsInteger(), 0);   // wdFindStop
    EXPECT_EQ(ExecuteArgs[0][10].AsInteger(), 0);  // wdReplaceNone
    EXPECT_EQ(out, TStrings{"11,abc,黑体,t,5,黑体,-1,"});
    // on the spot: visible again, nothing closed or quit
    EXPECT_EQ(App->Value("Visible").AsBool(), true);
    EXPECT_TRUE(Closes.empty());
    EXPECT_EQ(Quits, 0);
}

// Paths are compared with their case: /k/wordst.doc matches the open document and Open is never
// called, whereas /k/WORDST.doc is opened anew.
TEST_F(WordContractTest, TheDocumentFoundOpenUnderItsExactPathIsUsed) {
    Docs->Items({Doc});
    Run({"11,abc,黑体,t,5,,0,"});
    EXPECT_TRUE(OpenArgs.empty());
    Run({"11,abc,黑体,t,5,,0,"}, "/k/WORDST.doc");
    EXPECT_EQ(OpenArgs.at(0).AsText(), "/k/WORDST.doc");
}

// Grades all forms in one run, which also shows that a failing check leaves the lines after it
// unaffected. A verdict is -1 when the examined value equals the expected one, otherwise 0; a
// check that fails keeps both fields as they came.
TEST_F(WordContractTest, ValueFormsAndTheGuard) {
    // Plenty for every search in the list, so "abc" doesn't run out midway.
    Hits = 100;
    const TStrings out = Run({
        "15,abc,9999999,t,5,,0,",  // mixed bold as int
        "12,abc,,t,5,,0,",         // mixed size as float3
        "18,abc,,t,5,,0,",         // an enum wraps
        "14,abc,x,t,5,old,1,",     // a refused call keeps the line
        "11,zzz,x,t,5,old,1,",     // not found: nothing stored, the verdict compares what came in
        "120,abc,y,t,5,y,0,",      // no group: the line's own values
        "300,1,NULL,t,5,,0,",      // a text box without text
        "340,1,,t,5,,0,",          // msoTrue as enum
        "325,1,,t,5,,0,",
        "341,2,,t,5,,0,",  // one past the count
        "360,2,,t,5,,0,",
        "151,1,,t,5,,0,",     // no tables
        "300,0,,t,5,old,1,",  // no shape 0: the check fails
        "320,x,,t,5,old,1,",  // not a number
    });
    // Enums are shown as unsigned 32-bit numbers: -2 becomes 4294967296 - 2 = 4294967294. Floats
    // get three decimals, so 9999999 reads 9999999.000 as a size but 9999999 as bold.
    const TStrings expected = {
        "15,abc,9999999,t,5,9999999,-1,",
        "12,abc,,t,5,9999999.000,0,",
        "18,abc,,t,5,4294967294,0,",
        "14,abc,x,t,5,old,1,",
        "11,zzz,x,t,5,old,0,",
        "120,abc,y,t,5,y,-1,",
        "300,1,NULL,t,5,NULL,-1,",
        "340,1,,t,5,4294967295,0,",
        "325,1,,t,5,21.000,0,",
        "341,2,,t,5,NULL,0,",
        "360,2,,t,5,无该索引的形状!,0,",
        "151,1,,t,5,0,0,",
        "300,0,,t,5,old,1,",
        "320,x,,t,5,old,1,",
    };
    EXPECT_EQ(out, expected);
}

TEST_F(WordContractTest, TheCountIsOneLessThanTheOccurrences) {
    Hits = 3;
    EXPECT_EQ(Run({"201,abc,,t,5,,0,"}), TStrings{"201,abc,,t,5,2,0,"});
    // The first run used up all three occurrences; without this the second would find nothing and
    // no longer test a single hit.
    Served = 0;
    Hits = 1;
    EXPECT_EQ(Run({"201,abc,0,t,5,,0,"}), TStrings{"201,abc,0,t,5,0,-1,"});
}

TEST_F(WordContractTest, ProgressTextsAndAFinalGradingClosesAndQuits) {
    std::vector<std::string> infos;
    std::vector<std::int32_t> steps;
    // The views made here point at this test's local vectors, so the old factory is put back
    // before they go out of scope.
    auto old =
        TProcessManager::SetViewFactory([&] { return std::make_unique<TRecordingView>(&infos, &steps); });
    // A handle from a running process makes the grading final, unlike the default 0: the document
    // is closed and Word quits.
    const std::int32_t handle = TProcessManager::BeginProcess("", 0, 1000, -1);
    Run({"11,abc,黑体,t,5,,0,", "12,abc,,t,7,,0,"}, "/k/wordst.doc", handle);
    TProcessManager::EndProcess(handle);
    TProcessManager::SetViewFactory(std::move(old));
    EXPECT_NE(std::find(infos.begin(), infos.end(), "准备对　Word操作题　评分！"), infos.end());
    EXPECT_NE(std::find(infos.begin(), infos.end(), "正在对　Word操作题　评分！"), infos.end());
    EXPECT_EQ(Closes, std::vector<std::size_t>{0});  // Close with Word's defaults
    EXPECT_EQ(Quits, 1);
    EXPECT_EQ(App->Value("Visible").AsBool(), false);  // hidden by the grader, never shown again
}

TEST_F(WordContractTest, AMissingDocumentLetsTheErrorThroughAfterTheCleanUp) {
    TStrings lines{"11,abc,x,t,5,old,1,"};
    // Calls the grader directly, so that the lines can be compared after the exception. The line
    // keeps even its old value and verdict, and Quit still happens once.
    EXPECT_THROW(TWordGrader::WordGrade(lines, "/k/missing.doc", 1), AutomationError);
    EXPECT_EQ(lines, TStrings{"11,abc,x,t,5,old,1,"});
    EXPECT_EQ(Quits, 1);
}

// Dashes and spaces both separate, and spaces around a dash add no empty items. Quotes protect
// either one, and a doubled quote inside them stands for one. A trailing dash yields an empty last
// item, but an empty text yields no items at all.
TEST_F(WordContractTest, SplitDelimitedFollowsTheListRules) {
    const std::pair<const char*, TStrings> cases[] = {
        {"a-b", {"a", "b"}},
        {"  a - b ", {"a", "b"}},
        {"a b-c", {"a", "b", "c"}},
        {"\"a b\"-\"c-d\"", {"a b", "c-d"}},
        {"\"say \"\"hi\"\"\"-x", {"say \"hi\"", "x"}},
        {"a-", {"a", ""}},
        {"", {}},
        {"第一项-第二项", {"第一项", "第二项"}},
    };
    for (const auto& [text, items] : cases) EXPECT_EQ(TWordGrader::SplitDelimited(text), items) << text;
}

// 0.3 has no exact single-precision form, so widening it exposes 0.300000011920929; 0.5 is exact
// and stays short, and whole numbers pass unchanged.
TEST_F(WordContractTest, GeneralFormWidensSinglePrecision) {
    EXPECT_EQ(TWordGrader::GeneralText(Variant(0.5)), "0.5");
    EXPECT_EQ(TWordGrader::GeneralText(Variant(0.0)), "0");
    EXPECT_EQ(TWordGrader::GeneralText(Variant(0.3)), "0.300000011920929");
    EXPECT_EQ(TWordGrader::GeneralText(Variant(16711680)), "16711680");
}

}  // namespace
