// The graders' shared contract: the verdict store, the grading run with its two endings and its
// clean-up, the dispatch table, and the value forms.
#include "common/Progress.h"
#include "grading/GradeValues.h"
#include "grading/Grader.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <stdexcept>

namespace quarnel {
namespace {

// Each row starts from the same line and names the mode, the rule and the whole expected record. A
// verdict of -1 means right and 0 wrong; the file-system rule also gives 1, as for "12" against
// "12.0". Case and trailing blanks count, while two empty values are equal and so right.
TEST(Verdict, OnlyExactTextIsRightAndTheModeDecidesWhatIsJudged) {
    struct Case {
        std::string standard, examined;
        TVerdictRule rule;
        int aMode;
        TGradeInfo expected;
    } cases[] = {
        {"宋体", "宋体", kOfficeVerdict, 1, {1, "x", "宋体", "d", 10, "宋体", -1}},
        {"Arial", "arial", kOfficeVerdict, 1, {1, "x", "Arial", "d", 10, "arial", 0}},
        {"12", "12.0", kFileSystemVerdict, 1, {1, "x", "12", "d", 10, "12.0", 1}},
        {"a ", "a", kOfficeVerdict, 1, {1, "x", "a ", "d", 10, "a", 0}},
        {"", "", kFileSystemVerdict, 1, {1, "x", "", "d", 10, "", -1}},
        // Key mode fills the standard value only.
        {"", "value", kOfficeVerdict, -1, {1, "x", "value", "d", 10, "old", 7}},
        {"", "value", kFileSystemVerdict, -1, {1, "x", "value", "d", 10, "old", 7}},
        // Another mode stores the examined value; only the file-system grader judges it.
        {"v", "v", kOfficeVerdict, 0, {1, "x", "v", "d", 10, "v", 7}},
        {"v", "v", kFileSystemVerdict, 2, {1, "x", "v", "d", 10, "v", -1}},
    };
    for (const auto& c : cases) {
        // "old" and 7 are markers no rule here produces, so a row that expects them back proves
        // that the mode left that field alone.
        TGradeInfo g{1, "x", c.standard, "d", 10, "old", 7};
        // The value has to be stored first: SettleVerdict gets no examined value of its own and
        // can judge only what the record holds by then.
        StoreValue(g, c.examined, c.aMode);
        SettleVerdict(g, c.aMode, c.rule);
        EXPECT_EQ(g, c.expected) << c.standard << " vs " << c.examined << " mode " << c.aMode;
    }
}

// A grader whose checks are a table: 10-19 read "v<ID>", 20-29 fail, 30 stores nothing.
class TTableGrader : public TGrader {
  public:
    // The point is handed to the shared dispatcher together with this grader, on which the member
    // pointers in the table are called.
    void FillPoint(TGradeInfo& info, int aMode) override { FillFromTable(*this, Checks(), info, aMode); }
    // The ID goes into the value so that the result shows which line was read: ID 12 gives "v12".
    std::optional<std::string> Read(const TGradeInfo& info) {
        ++Reads;
        return "v" + std::to_string(info.ID);
    }
    std::optional<std::string> Fail(const TGradeInfo&) { throw std::runtime_error("the office refused"); }
    // An empty optional is no failure: the check counts as run, but the record keeps its values
    // and they are judged as they are.
    std::optional<std::string> Nothing(const TGradeInfo&) { return std::nullopt; }
    int Reads = 0;
    // The table is built on the first call and shared from then on. Both ends of a range belong to
    // it, so IDs 10 and 19 both reach Read, while 9 and 31 reach no check.
    static const TCheckTable<TTableGrader>& Checks() {
        static const TCheckTable<TTableGrader> t{
            {10, 19, &TTableGrader::Read}, {20, 29, &TTableGrader::Fail}, {30, 30, &TTableGrader::Nothing}};
        return t;
    }
};

// The result is -1 when a check ran through, even one that stored nothing, and 0 when it threw or
// no range holds the ID. The two zero cases differ in the verdict: ID 25 fails and keeps its 3,
// while ID 9 has no check, so "s" is compared with "s" and the 3 becomes -1.
TEST(CheckTable, DispatchesByRangeAndKeepsAFailedLine) {
    struct Case {
        TGradeInfo in;
        int aMode;
        int result;
        TGradeInfo out;
    } cases[] = {
        {{10, "", "v10", "", 5, "", 0}, 1, -1, {10, "", "v10", "", 5, "v10", -1}},
        {{19, "", "x", "", 5, "", -1}, 1, -1, {19, "", "x", "", 5, "v19", 0}},
        {{12, "", "x", "", 5, "e", 3}, -1, -1, {12, "", "v12", "", 5, "e", 3}},
        // A failing check leaves value and verdict as they came.
        {{25, "", "s", "", 5, "s", 3}, 1, 0, {25, "", "s", "", 5, "s", 3}},
        // Outside every group, and a check that stores nothing: the line's own values are judged.
        {{9, "", "s", "", 5, "s", 3}, 1, 0, {9, "", "s", "", 5, "s", -1}},
        {{31, "", "s", "", 5, "t", 3}, 1, 0, {31, "", "s", "", 5, "t", 0}},
        {{30, "", "s", "", 5, "s", 3}, 1, -1, {30, "", "s", "", 5, "s", -1}},
    };
    TTableGrader g;
    for (const auto& c : cases) {
        // The dispatcher rewrites the record it gets, so it works on a copy of the row.
        TGradeInfo info = c.in;
        EXPECT_EQ(FillFromTable(g, TTableGrader::Checks(), info, c.aMode), c.result) << c.in.ID;
        EXPECT_EQ(info, c.out) << c.in.ID;
    }
    EXPECT_EQ(MemberOf({{11, "Name"}, {12, "Size"}}, 12), "Size");
    // An ID without an entry is an error for the caller, not an empty name.
    EXPECT_THROW(MemberOf({{11, "Name"}}, 13), std::out_of_range);
}

// Records each move of the position as the text shown at that moment and the size of the step.
// Moving from 15 to 20 under "正在" is kept as {"正在", 5}.
struct TRecordingView : TProgressView {
    // The list belongs to the test and is not owned here, since the progress manager holds the
    // view; it must outlive the view.
    std::vector<std::pair<std::string, std::int32_t>>* Reports;
    std::string FInfo;
    std::int32_t FPos = 0;
    explicit TRecordingView(std::vector<std::pair<std::string, std::int32_t>>* r) : Reports(r) {}
    void SetInfo(const std::string& info) override { FInfo = info; }
    void SetMin(std::int32_t) override {}
    void SetMax(std::int32_t) override {}
    std::int32_t Min() const override { return 0; }
    std::int32_t Max() const override { return 1000; }
    std::int32_t Position() const override { return FPos; }
    void SetPosition(std::int32_t v) override {
        // The step is taken from the old position, so it has to be computed before FPos moves on.
        Reports->emplace_back(FInfo, v - FPos);
        FPos = v;
    }
    void Show() override {}
    void ProcessMessages() override {}
};

// What a grader object went through.
struct TTrace {
    std::vector<std::string> Calls;
};

class TTraceGrader : public TGrader {
  public:
    explicit TTraceGrader(TTrace& t) : FTrace(t) {}
    // Written by the destructor, so the place of "freed" in the trace shows that the application
    // was closed before the object went.
    ~TTraceGrader() override { FTrace.Calls.push_back("freed"); }
    void Open(const std::string& target) override {
        // Logged before the throw, so a target that does not open still leaves its entry.
        FTrace.Calls.push_back("open " + target);
        if (target == "missing") throw std::runtime_error("cannot open");
    }
    void FillPoint(TGradeInfo& info, int aMode) override {
        FTrace.Calls.push_back("point " + std::to_string(info.ID) + " mode " + std::to_string(aMode));
        // Fixed results make a graded line easy to tell from an untouched one: "1,a,s,d,15,,1,"
        // comes back as "1,a,s,d,15,read,0,".
        info.ExamineValue = "read";
        info.IsRight = 0;
    }
    void CloseApplication() override { FTrace.Calls.push_back("close"); }

  private:
    // A reference, so the trace must live until the destructor has written its last entry.
    TTrace& FTrace;
};

// Lines are replaced one by one, so a failure at the third leaves the first two graded and the
// rest as they came. "close" appears just in the rows with a progress handle, "freed" in every
// row. Quiet decides only whether the error reaches the caller, not which clean-up runs.
TEST(GradingRun, RewritesInPlaceReportsEachLineAndClosesInEveryPath) {
    const TStrings key = {"1,a,s,d,15,,1,", "2,b,s,d,5,,1,", "3;bad", "4,c,s,d,5,,1,"};
    const std::string graded1 = "1,a,s,d,15,read,0,", graded2 = "2,b,s,d,5,read,0,";
    struct Case {
        const char* what;
        bool quiet;
        std::string target;
        bool withHandle;
        bool badLine;
        bool raises;
        TStrings lines;
        std::vector<std::string> calls;
    } cases[] = {
        {"clean run with a progress window",
         false,
         "doc",
         true,
         false,
         false,
         {graded1, graded2, "4,c,s,d,5,read,0,"},
         {"open doc", "point 1 mode 1", "point 2 mode 1", "point 4 mode 1", "close", "freed"}},
        {"on the spot: the application stays",
         false,
         "doc",
         false,
         false,
         false,
         {graded1, graded2, "4,c,s,d,5,read,0,"},
         {"open doc", "point 1 mode 1", "point 2 mode 1", "point 4 mode 1", "freed"}},
        {"a bad line lets the error through after the clean-up",
         false,
         "doc",
         true,
         true,
         true,
         {graded1, graded2, "3;bad", "4,c,s,d,5,,1,"},
         {"open doc", "point 1 mode 1", "point 2 mode 1", "close", "freed"}},
        {"a bad line ends a quiet run normally",
         true,
         "doc",
         true,
         true,
         false,
         {graded1, graded2, "3;bad", "4,c,s,d,5,,1,"},
         {"open doc", "point 1 mode 1", "point 2 mode 1", "close", "freed"}},
        {"a document that does not open",
         false,
         "missing",
         true,
         false,
         true,
         {"1,a,s,d,15,,1,", "2,b,s,d,5,,1,", "4,c,s,d,5,,1,"},
         {"open missing", "close", "freed"}},
        {"quietly, a document that does not open",
         true,
         "missing",
         false,
         false,
         false,
         {"1,a,s,d,15,,1,", "2,b,s,d,5,,1,", "4,c,s,d,5,,1,"},
         {"open missing", "freed"}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::int32_t>> reports;
        // The factory must be in place before BeginProcess, which creates the window through it.
        // It refers to this round's reports, so the old one has to return before the round ends.
        auto old =
            TProcessManager::SetViewFactory([&] { return std::make_unique<TRecordingView>(&reports); });
        // Handle 0 stands for grading without a progress window, the case in which the application
        // stays open.
        const std::int32_t handle = c.withHandle ? TProcessManager::BeginProcess("", 0, 1000, 0) : 0;
        reports.clear();  // what opening the window reported
        TGradeRun run;
        run.OpeningText = "准备";
        run.PointText = "正在";
        run.Quiet = c.quiet;
        TStrings lines = key;
        // Index 2 is "3;bad", which cannot be parsed; without it three good lines remain, with the
        // points 15, 5 and 5.
        if (!c.badLine) lines.erase(lines.begin() + 2);
        TTrace trace;
        const auto grade = [&] {
            // The run takes a maker instead of a grader, so it decides when the object is created
            // and freed.
            RunGrading(
                run, [&] { return std::make_unique<TTraceGrader>(trace); }, lines, c.target, handle);
        };
        if (c.raises)
            EXPECT_ANY_THROW(grade()) << c.what;
        else
            EXPECT_NO_THROW(grade()) << c.what;
        // Checked after a raised error too: the caller's list must then hold the lines graded so
        // far.
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(trace.Calls, c.calls) << c.what;
        // Just the first row meets all three conditions. Its opening text moves the position by 0,
        // then each line moves it by its points: 15, 5 and 5.
        if (c.withHandle && c.target == "doc" && !c.badLine) {
            const std::vector<std::pair<std::string, std::int32_t>> steps = {
                {"准备", 0}, {"正在", 15}, {"正在", 5}, {"正在", 5}};
            EXPECT_EQ(reports, steps) << c.what;
        }
        if (handle) TProcessManager::EndProcess(handle);
        TProcessManager::SetViewFactory(std::move(old));
    }
}

// Float3 goes through single precision and 8 significant digits before it gets three decimals:
// 123456.789 becomes 123456.79 and prints as "123456.790". A result that rounds to zero loses its
// minus sign. Enum reads the number as unsigned 32-bit, so -1 gives 4294967295, and true counts as
// -1 in both integer forms.
TEST(ValueForms, WordAndPresentationForms) {
    struct Case {
        ValueForm form;
        office::Variant v;
        std::string text;
    } cases[] = {
        {ValueForm::Float3, office::Variant(12.0), "12.000"},
        {ValueForm::Float3, office::Variant(0.5), "0.500"},
        {ValueForm::Float3, office::Variant(std::int64_t{-18}), "-18.000"},
        {ValueForm::Float3, office::Variant(10.35), "10.350"},  // the single-precision value rounds back
        {ValueForm::Float3, office::Variant(9999999.0), "9999999.000"},
        {ValueForm::Float3, office::Variant(123456.789), "123456.790"},  // 8 significant digits
        {ValueForm::Float3, office::Variant(-0.0001), "0.000"},
        {ValueForm::Int, office::Variant(true), "-1"},
        {ValueForm::Int, office::Variant(false), "0"},
        {ValueForm::Int, office::Variant(std::int64_t{-5}), "-5"},
        {ValueForm::Enum, office::Variant(std::int64_t{-1}), "4294967295"},
        {ValueForm::Enum, office::Variant(std::int64_t{-2}), "4294967294"},
        {ValueForm::Enum, office::Variant(true), "4294967295"},
        {ValueForm::Enum, office::Variant(std::int64_t{3}), "3"},
        {ValueForm::Text, office::Variant(std::string(" 宋体")), " 宋体"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormText(c.form, c.v), c.text) << c.text;
    EXPECT_THROW(FormText(ValueForm::Float3, office::Variant::Null()), ConversionError);
    EXPECT_THROW(FormText(ValueForm::Int, office::Variant(std::string("x"))), ConversionError);
    // 5000000000 does not fit into 32 bits and is refused instead of being cut down to a wrong
    // number.
    EXPECT_THROW(FormText(ValueForm::Int, office::Variant(std::int64_t{5000000000})), ConversionError);
}

// An automation object that has nothing but a default value, for testing how an object is turned
// into text.
class FakeObject : public office::AutomationObject {
  public:
    explicit FakeObject(office::Variant v) : FValue(std::move(v)) {}
    office::Variant DefaultValue() override { return FValue; }
    office::Variant Get(const std::string&, const office::Args&) override { return {}; }
    void Set(const std::string&, const office::Args&, const office::Variant&) override {}
    office::Variant Call(const std::string&, const office::Args&) override { return {}; }
    void Release() override {}

  private:
    office::Variant FValue;
};

// Numbers are written with up to 15 significant digits, so 0.1 + 0.2 gives "0.3" and
// 999999999999999.9 rounds up to "1E15". Fifteen digits before the point stay plain, sixteen
// switch to an exponent; on the small side 0.00001 is plain and 0.000001 is "1E-6". An object
// gives the text of its default value.
TEST(ValueText, ConvertsEveryKindOfValue) {
    using office::Variant;
    struct Case {
        Variant v;
        std::string text;
    } cases[] = {
        {Variant(), ""},
        {Variant::Null(), ""},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant(std::int64_t{-42}), "-42"},
        {Variant(11.0), "11"},
        {Variant(8.38), "8.38"},
        {Variant(16777215.0), "16777215"},
        {Variant(-0.5), "-0.5"},
        {Variant(0.1 + 0.2), "0.3"},
        {Variant(1.0 / 3), "0.333333333333333"},
        {Variant(123456789012345.0), "123456789012345"},
        {Variant(1234567890123456.0), "1.23456789012346E15"},
        {Variant(0.00001), "0.00001"},
        {Variant(0.000001), "1E-6"},
        {Variant(-1.5e-7), "-1.5E-7"},
        {Variant(1e20), "1E20"},
        {Variant(0.0), "0"},
        {Variant(999999999999999.9), "1E15"},
        {Variant(std::string("宋体 ")), "宋体 "},
        {Variant(office::ObjectRef(std::make_shared<FakeObject>(Variant(12.5)))), "12.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(ValueToText(c.v), c.text) << c.text;
}

// An exam desktop in a decimal-comma locale (the client's Qt takes the desktop's locale) reads the
// same values as any other.
TEST(ValueForms, KeepTheirDecimalPointInADecimalCommaLocale) {
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // When the locale is missing, setlocale changes nothing, so leaving the test here needs no
    // restoring.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the set-up script makes de_DE.UTF-8";
    char probe[16];
    // Proves that the comma is in force; without it the checks below could pass in a locale that
    // puts nothing to the test.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale does use a decimal comma";
    EXPECT_EQ(ValueToText(office::Variant(1.5)), "1.5");
    EXPECT_EQ(ValueToText(office::Variant(1234567890123456.0)), "1.23456789012346E15");
    EXPECT_EQ(FormText(ValueForm::Float3, office::Variant(10.35)), "10.350");
    // 2.25 is exact in binary and lies halfway, so it rounds to the even digit: "2.2", not "2.3".
    EXPECT_EQ(CFormat(2.25, std::chars_format::fixed, 1), "2.2");
    // The locale belongs to the whole process and would otherwise carry over into later tests.
    std::setlocale(LC_ALL, previous.c_str());
}

// The strict form differs from ValueToText on Null, which the other turns into an empty text. An
// empty Variant is still "", and a Null that comes out of an object's default value is refused as
// well.
TEST(ValueText, StrictRefusesNull) {
    using office::Variant;
    EXPECT_THROW(ValueToTextStrict(Variant::Null()), ConversionError);
    EXPECT_EQ(ValueToTextStrict(Variant()), "");
    EXPECT_EQ(ValueToTextStrict(Variant(std::int64_t{3})), "3");
    EXPECT_THROW(ValueToTextStrict(Variant(office::ObjectRef(std::make_shared<FakeObject>(Variant::Null())))),
                 ConversionError);
}

}  // namespace
}  // namespace quarnel
