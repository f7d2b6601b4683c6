/*
 * Grades presentation lines by reading slides and shapes from PowerPoint through automation.
 * PptGrade hands the lines to RunGrading; for a single point, FillKeyGradeInfo looks the ID up in
 * Checks(), and the matching reader returns the value as text. The readers work on the shared
 * Presentation, which must be held before they run; SetFileName finds or opens it. Readers for
 * shapes begin with FindShape and return a fixed text when there is none. The constant tables tie
 * IDs to members and feed both the readers and Reference, so the checks and their description stay
 * together.
 */
#include "grading/PowerPointGrader.h"

#include "grading/CheckReference.h"
#include "grading/ExcelGrader.h"
#include "grading/GradeValues.h"
#include "platform/office/Automation.h"

#include <initializer_list>
#include <string_view>

namespace quarnel {

using office::ObjectRef;
using office::Variant;

namespace {

// These texts are returned as values read, so they are stored and compared exactly like real
// readings. The three for a missing shape differ in wording or punctuation, and each group has to
// keep its own: a StandardValue written with the old text would no longer equal a new reading.
const char* const kNoSlide = "无该索引幻灯片";
const char* const kNoShapeText = "无该索引形状!";
const char* const kNoShape = "无该索引形状";
const char* const kNoFillShape = "无该索引的形状!";
const char* const kNoTextFrame = "该形状无文本框!";

// A value compared with a number as an automation variant compares: Booleans are -1 and 0; Empty,
// Null and texts equal no number.
bool Is(const Variant& v, std::int64_t n) {
    if (v.IsInteger()) return v.AsInteger() == n;
    if (v.IsBool()) return (v.AsBool() ? -1 : 0) == n;
    if (v.IsReal()) return v.AsReal() == static_cast<double>(n);
    // An object is judged by its default value, again and again if that is an object too; a null
    // reference equals no number.
    if (v.IsObject() && v.AsObject()) return Is(v.AsObject()->DefaultValue(), n);
    return false;
}
// Gives the number itself, for counts and kinds, where Is only compares. Booleans become -1 or 0,
// and a real loses its fraction towards zero, so 2.9 gives 2. Empty, Null, texts and null
// references throw; inside a check, FillFromTable catches that and leaves the line as it was.
std::int64_t Number(const Variant& v) {
    if (v.IsInteger()) return v.AsInteger();
    if (v.IsBool()) return v.AsBool() ? -1 : 0;
    if (v.IsReal()) return static_cast<std::int64_t>(v.AsReal());
    if (v.IsObject() && v.AsObject()) return Number(v.AsObject()->DefaultValue());
    throw office::AutomationError("not a number");
}

// Values read through here take ValueToText's form, so a Null property becomes the empty text and
// not an error.
std::string Text(const ObjectRef& from, std::string_view path) { return ValueToText(Path(from, path)); }

// What the groups read, by ID, below the object each reader starts from. Form and example are the
// reference's.
constexpr TIdMember kSlideReads[] = {
    {10, "Parent.TemplateName", form::Text, "Blends"},
    {11, "Layout", form::Constant, "2"},
};
// 16 and 17 are left out because ReadSlide reads them under a condition. An ID added here is
// answered before the reader's switch is reached.
constexpr TIdMember kTransitionReads[] = {
    {13, "EntryEffect", form::Constant, "1537"},
    {14, "Speed", form::Constant, "2"},
    {15, "AdvanceOnClick", form::OnOff, "-1"},
    {18, "LoopSoundUntilNext", form::OnOff, "0"},
};
// Has to cover 30 to 41 without a gap: ReadFont looks its IDs up with MemberOf, which throws for a
// missing one.
constexpr TIdMember kFontReads[] = {
    {30, "NameFarEast", form::Text, "黑体"}, {31, "NameAscii", form::Text, "Arial"},
    {32, "Size", form::Number, "40"},        {33, "Color", form::Colour, "255"},
    {34, "Bold", form::OnOff, "-1"},         {35, "Italic", form::OnOff, "0"},
    {36, "Underline", form::OnOff, "-1"},    {37, "Shadow", form::OnOff, "0"},
    {38, "Emboss", form::OnOff, "0"},        {39, "Superscript", form::OnOff, "0"},
    {40, "Subscript", form::OnOff, "0"},     {41, "BaselineOffset", form::Number, "0"},
};
constexpr TIdMember kParagraphReads[] = {
    {42, "Alignment", form::Constant, "2"},
    {43, "BaselineAlignment", form::Constant, "1"},
};
// 64 is absent because ReadAnimation answers it before the lookup. The other IDs from 60 to 70
// need an entry, since MemberOf throws without one.
constexpr TIdMember kAnimationReads[] = {
    {60, "AnimationOrder", form::Number, "1"},     {61, "AdvanceMode", form::Constant, "1"},
    {62, "AdvanceTime", form::Number, "0"},        {63, "EntryEffect", form::Constant, "3329"},
    {65, "AfterEffect", form::Constant, "2"},      {66, "TextUnitEffect", form::Constant, "0"},
    {67, "TextLevelEffect", form::Constant, "16"}, {68, "AnimateTextInReverse", form::OnOff, "0"},
    {69, "ChartUnitEffect", form::Constant, "0"},  {70, "AnimateBackground", form::OnOff, "0"},
};
// 90 and 92 are absent because ReadTextFrame builds their values itself, one by taking out line
// ends and the other by joining two anchors.
constexpr TIdMember kFrameReads[] = {
    {91, "Orientation", form::Constant, "1"},  {93, "MarginTop", form::Number, "3.6"},
    {94, "MarginBottom", form::Number, "3.6"}, {95, "MarginLeft", form::Number, "7.2"},
    {96, "MarginRight", form::Number, "7.2"},  {97, "WordWrap", form::OnOff, "-1"},
};

// A check that applies to one fill type only. ReadFill compares Fill.Type with Type before it
// reads Member, which may be a path such as "ForeColor.RGB".
struct TFillCheck {
    std::int32_t ID;
    std::int64_t Type;  // the fill type the ID asks for
    const char* Member;
    std::string_view Form;  // the reference's
    std::string_view Example;
};
// 106 has no row because ReadFill answers it with the empty text. The other IDs from 100 to 112
// appear once each, and the search stops at the first match.
constexpr TFillCheck kFillChecks[] = {
    {100, 1, "ForeColor.RGB", form::Colour, "255"},      {101, 1, "Transparency", form::Number, "0.5"},
    {102, 3, "GradientColorType", form::Constant, "2"},  {103, 3, "ForeColor.RGB", form::Colour, "255"},
    {104, 3, "BackColor.RGB", form::Colour, "16777215"}, {105, 3, "PresetGradientType", form::Constant, "1"},
    {107, 3, "GradientStyle", form::Constant, "1"},      {108, 3, "GradientVariant", form::Number, "1"},
    {109, 4, "TextureName", form::Text, "Canvas"},       {110, 2, "Pattern", form::Constant, "1"},
    {111, 2, "ForeColor.RGB", form::Colour, "0"},        {112, 2, "BackColor.RGB", form::Colour, "16777215"}};

}  // namespace

TPowerPointGrader::~TPowerPointGrader() {
    try {
        DisConnect();
    } catch (...) {
        // a destructor must not throw; the office may already be gone
    }
}

const TGradeRun& TPowerPointGrader::Run() {
    // Built once and shared by the grading runs and Reference, which takes its separator from
    // here. The two trues make progress advance by a line's Points and keep an error for
    // TakeQuietFailure instead of throwing it to PptGrade's caller.
    static const TGradeRun run{kDefaultSeparator, "准备对　PowerPoint操作题　评分！",
                               "正在对　PowerPoint操作题　评分！", true, true};
    return run;
}

void TPowerPointGrader::PptGrade(TStrings& GradeInfoStrings, const std::string& filename,
                                 std::int32_t pbHandle) {
    // The mode stays at its default of 1, so values go to ExamineValue and the verdict is set. The
    // factory is called inside RunGrading, so a failure to make the grader is kept quiet as well.
    RunGrading(
        Run(), [] { return std::make_unique<TPowerPointGrader>(); }, GradeInfoStrings, filename, pbHandle);
}

void TPowerPointGrader::connect() {
    if (Held(FPptApp)) return;
    FPptApp = Variant(office::Attach("powerpoint.application"));
}

// The way to the application for the methods that open, search or quit. It attaches when nothing
// is held and sets Visible again on each call, so the returned reference is never null after a
// successful attach.
ObjectRef TPowerPointGrader::PptApp() {
    if (!Held(FPptApp)) connect();
    FPptApp.AsObject()->Set("Visible", Variant(true));
    return FPptApp.AsObject();
}

void TPowerPointGrader::ClosePptApp() {
    // The presentation is given up before Quit, the application only after it, because the call
    // still needs that reference. PptApp attaches when nothing is held, so closing without a
    // connection makes one first.
    office::ReleaseRef(Presentation);
    ObjectRef app = PptApp();
    app->Call("Quit");
    office::ReleaseRef(FPptApp);
}

void TPowerPointGrader::DisConnect() {
    if (Held(Presentation)) office::ReleaseRef(Presentation);
    if (Held(FPptApp)) {
        ObjectRef app = FPptApp.AsObject();
        // The member is cleared before the calls that can throw, so a later DisConnect does not
        // try the same reference again; the local copy keeps the object usable for the last two
        // calls.
        FPptApp = Variant::Null();
        app->Set("Visible", Variant(true));
        app->Release();
    }
}

// Opening is tied to a change of name: the same name again does nothing, and an empty name is
// stored without opening anything. The name is stored first because the search and the Open call
// take it from FFileName.
void TPowerPointGrader::SetFileName(const std::string& value) {
    if (value == FFileName) return;
    FFileName = value;
    if (!FFileName.empty()) OpenPresentation();
}

// Prefers a copy of the file that PowerPoint already has open. Only when the search finds none is
// the file opened, and the presentation that is active right after the Open call is taken as the
// one opened.
void TPowerPointGrader::OpenPresentation() {
    if (FindOpenPresentation()) return;
    Obj(PptApp()->Get("Presentations"), "Presentations")->Call("Open", {Variant(FFileName)});
    Presentation = PptApp()->Get("ActivePresentation");
}

bool TPowerPointGrader::FindOpenPresentation() {
    if (Held(Presentation)) return true;
    ObjectRef presentations = Obj(PptApp()->Get("Presentations"), "Presentations");
    const std::int64_t n = Number(presentations->Get("Count"));
    if (n <= 0) return false;
    // Items count from 1. Presentation itself is the loop's cursor, so on a match it already holds
    // the right document. After a loop without a match it must be released, or the last one tried
    // would pass for the file. A Path of "/exam" and a Name of "a.ppt" are compared as
    // "/exam/a.ppt".
    for (std::int64_t i = 1; i <= n; ++i) {
        Presentation = presentations->Get("Item", {Variant(i)});
        ObjectRef p = Obj(Presentation, "Presentations.Item");
        // The full path compares exactly, letter case included ("/" is this system's separator).
        if (FFileName == ValueToText(p->Get("Path")) + "/" + ValueToText(p->Get("Name"))) return true;
    }
    office::ReleaseRef(Presentation);
    return false;
}

// Turns a reference such as "2-3" into the third shape of the second slide. Null stands for a
// split that does not give two parts, a slide past the last or a shape past the last, and each
// reader answers it with its group's text. Any error thrown on the way fails the check instead.
ObjectRef TPowerPointGrader::FindShape(const std::string& objStr) {
    // The same splitting as the spreadsheet grader's cell references.
    const TStrings items = TExcelGrader::SplitObjStr(objStr);
    if (items.size() != 2) return nullptr;
    const std::int32_t s = StrToIntStrict(items[0]);
    const std::int32_t k = StrToIntStrict(items[1]);
    ObjectRef slides = Obj(Obj(Presentation, "Presentation")->Get("Slides"), "Slides");
    // Tested before Item is called, and against the upper bound only: with 3 slides "4-1" gives
    // null because 3 < 4, while a number below 1 goes on to Item.
    if (Number(slides->Get("Count")) < s) return nullptr;
    ObjectRef shapes = Obj(Obj(slides->Get("Item", {Variant(s)}), "Slides.Item")->Get("Shapes"), "Shapes");
    if (Number(shapes->Get("Count")) < k) return nullptr;
    return Obj(shapes->Get("Item", {Variant(k)}), "Shapes.Item");
}

// Built on first use and shared by all graders of this class. The ranges leave gaps: 25 or 85
// finds no row, so FillFromTable reads nothing, only settles the verdict and gives 0. IDs inside a
// range that have nothing to read, such as 20 and 53, still match and store the empty text.
const TCheckTable<TPowerPointGrader>& TPowerPointGrader::Checks() {
    static const TCheckTable<TPowerPointGrader> table{
        {10, 20, &TPowerPointGrader::ReadSlide},     {30, 41, &TPowerPointGrader::ReadFont},
        {42, 53, &TPowerPointGrader::ReadParagraph}, {60, 70, &TPowerPointGrader::ReadAnimation},
        {75, 82, &TPowerPointGrader::ReadAction},    {90, 97, &TPowerPointGrader::ReadTextFrame},
        {100, 112, &TPowerPointGrader::ReadFill},
    };
    return table;
}

// Judges by FillFromTable's default, kOfficeVerdict. A result of -1 means that a group matched and
// its check raised no error; 0 covers both an unmatched ID and a failed check.
int TPowerPointGrader::FillKeyGradeInfo(TGradeInfo& gradeinfo, int aMode) {
    return FillFromTable(*this, Checks(), gradeinfo, aMode);
}

// Here ObjStr is a slide number alone, not the pair that FindShape takes. The two tables are asked
// first; the switch holds the values that depend on another property, and ID 20 ends in its
// default.
std::optional<std::string> TPowerPointGrader::ReadSlide(const TGradeInfo& info) {
    ObjectRef slides = Obj(Obj(Presentation, "Presentation")->Get("Slides"), "Slides");
    // Answered before ObjStr is parsed, so the count does not depend on what the line names.
    if (info.ID == 12) return ValueToText(slides->Get("Count"));
    const std::int32_t n = StrToIntStrict(info.ObjStr);
    if (Number(slides->Get("Count")) < n) return kNoSlide;
    ObjectRef slide = Obj(slides->Get("Item", {Variant(n)}), "Slides.Item");
    // Fetched for every ID that gets this far, so an error here also fails the template, layout
    // and background checks.
    ObjectRef t = Obj(slide->Get("SlideShowTransition"), "SlideShowTransition");
    if (const TIdMember* m = FindMember(kSlideReads, info.ID)) return Text(slide, m->Member);
    if (const TIdMember* m = FindMember(kTransitionReads, info.ID)) return Text(t, m->Member);
    switch (info.ID) {
        case 16:
            // The time counts only while automatic advance is on: AdvanceOnTime 0 with AdvanceTime
            // 3 gives the empty text, not "3".
            return Is(t->Get("AdvanceOnTime"), -1) ? Text(t, "AdvanceTime") : "";
        case 17:
            // Type 0 is taken as no sound, and the name is then not read at all. The sound checks
            // of the animation and action groups follow the same rule.
            return Is(Path(t, "SoundEffect.Type"), 0) ? "" : Text(t, "SoundEffect.Name");
        case 19: {
            ObjectRef fill = Obj(Path(slide, "Background.Fill"), "Background.Fill");
            // 4 is the textured type, as in kFillChecks; TextureName is left unread for any other
            // background.
            return Is(fill->Get("Type"), 4) ? ValueToText(fill->Get("TextureName")) : "";
        }
        default:
            return "";
    }
}

std::optional<std::string> TPowerPointGrader::ReadFont(const TGradeInfo& info) {
    ObjectRef shape = FindShape(info.ObjStr);
    if (!shape) return kNoShapeText;
    // Asked before the path through TextFrame is walked. Is accepts -1 or a true Boolean, so an
    // Empty or Null answer counts as no text frame.
    if (!Is(shape->Get("HasTextFrame"), -1)) return kNoTextFrame;
    ObjectRef font = Obj(Path(shape, "TextFrame.TextRange.Font"), "Font");
    return ValueToText(font->Get(MemberOf(kFontReads, info.ID)));
}

std::optional<std::string> TPowerPointGrader::ReadParagraph(const TGradeInfo& info) {
    ObjectRef shape = FindShape(info.ObjStr);
    if (!shape) return kNoShapeText;
    if (!Is(shape->Get("HasTextFrame"), -1)) return kNoTextFrame;
    ObjectRef pf = Obj(Path(shape, "TextFrame.TextRange.ParagraphFormat"), "ParagraphFormat");
    // A lambda, so that Bullet.Type is read only by the cases that need it and an error there
    // cannot fail the alignment or spacing checks.
    const auto bulletType = [&] { return Number(Path(pf, "Bullet.Type")); };
    if (const TIdMember* m = FindMember(kParagraphReads, info.ID)) return Text(pf, m->Member);
    switch (info.ID) {
        case 44:
            // Amount and rule are joined with nothing between them, because the rule decides the
            // amount's unit: 6 with rule 0 gives "60", 0.5 with rule -1 gives "0.5-1". IDs 45 and
            // 46 are built the same way, and the order is part of the stored form.
            return Text(pf, "SpaceBefore") + Text(pf, "LineRuleBefore");
        case 45:
            return Text(pf, "SpaceAfter") + Text(pf, "LineRuleAfter");
        case 46:
            return Text(pf, "SpaceWithin") + Text(pf, "LineRuleWithin");
        case 47:
            // Starts from the shape and not from pf, because the orientation belongs to the text
            // frame.
            return Text(shape, "TextFrame.Orientation");
        case 48:
            return bulletType() == 1 ? Text(pf, "Bullet.Character") : "";
        case 49:
            return bulletType() == 2 ? Text(pf, "Bullet.Style") : "";
        case 50:
            return bulletType() == 2 ? Text(pf, "Bullet.StartValue") : "";
        case 51:
            // Colour and size apply to bullets of any positive type, not just one kind as in the
            // cases above. Type 0 or a negative type gives the empty text.
            return bulletType() > 0 ? Text(pf, "Bullet.Font.Color.RGB") : "";
        case 52:
            return bulletType() > 0 ? Text(pf, "Bullet.RelativeSize") : "";
        default:
            return "";
    }
}

std::optional<std::string> TPowerPointGrader::ReadAnimation(const TGradeInfo& info) {
    ObjectRef shape = FindShape(info.ObjStr);
    if (!shape) return kNoShape;
    ObjectRef a = Obj(shape->Get("AnimationSettings"), "AnimationSettings");
    // Comes before any other setting is read, so a shape without animation gives the same empty
    // value whichever ID is asked.
    if (!Is(a->Get("Animate"), -1)) return "";
    // Must stay ahead of the lookup below, which would throw for 64 and so leave the line unread.
    if (info.ID == 64) return Is(Path(a, "SoundEffect.Type"), 0) ? "" : Text(a, "SoundEffect.Name");
    return Text(a, MemberOf(kAnimationReads, info.ID));
}

std::optional<std::string> TPowerPointGrader::ReadAction(const TGradeInfo& info) {
    ObjectRef shape = FindShape(info.ObjStr);
    if (!shape) return kNoShape;
    ObjectRef settings = Obj(shape->Get("ActionSettings"), "ActionSettings");
    // Both action settings are fetched whatever the ID, so an error in either one fails the check
    // even if only the other is asked for.
    ObjectRef click = Obj(settings->Get("Item", {Variant(1)}), "ActionSettings.Item");
    ObjectRef over = Obj(settings->Get("Item", {Variant(2)}), "ActionSettings.Item");
    switch (info.ID) {
        case 75:
            return Text(click, "Action");
        case 76:
            // Address and ScreenTip are read only for action 7, the hyperlink; any other action
            // gives the empty text without touching Hyperlink.
            return Is(click->Get("Action"), 7) ? Text(click, "Hyperlink.Address") : "";
        case 77:
            return Is(click->Get("Action"), 7) ? Text(click, "Hyperlink.ScreenTip") : "";
        case 78:
            return Is(Path(click, "SoundEffect.Type"), 0) ? "" : Text(click, "SoundEffect.Name");
        case 79:
            return Is(click->Get("Action"), 0) ? "" : Text(click, "AnimateAction");
        case 80:
            return Text(over, "Action");
        case 81:
            return Is(Path(over, "SoundEffect.Type"), 0) ? "" : Text(over, "SoundEffect.Name");
        default:
            // This is ID 82, the only one in the table's range of 75 to 82 that has no case of its
            // own.
            return Is(over->Get("Action"), 0) ? "" : Text(over, "AnimateAction");
    }
}

std::optional<std::string> TPowerPointGrader::ReadTextFrame(const TGradeInfo& info) {
    ObjectRef shape = FindShape(info.ObjStr);
    if (!shape) return kNoShapeText;
    if (!Is(shape->Get("HasTextFrame"), -1)) return kNoTextFrame;
    ObjectRef frame = Obj(shape->Get("TextFrame"), "TextFrame");
    if (info.ID == 90) {
        // CR LF pairs go; a CR or LF on its own stays.
        std::string text = Text(frame, "TextRange.Text");
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The test of i + 1 keeps a CR at the very end from being compared with something past
            // the text. The extra step skips the LF and the loop's own step the CR: "a\r\nb\rc"
            // becomes "ab\rc", and "\r\r\n" leaves a single CR.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
                continue;
            }
            out += text[i];
        }
        return out;
    }
    // A horizontal anchor of 1 and a vertical one of 3 give "13". With no separator, the order of
    // the two is part of the stored form.
    if (info.ID == 92) return Text(frame, "HorizontalAnchor") + Text(frame, "VerticalAnchor");
    return Text(frame, MemberOf(kFrameReads, info.ID));
}

// A wrong fill type gives "Null", a wrong colour type within a gradient "null". Verdicts compare
// letter case too, so these are two different values and their spelling must not be unified.
std::optional<std::string> TPowerPointGrader::ReadFill(const TGradeInfo& info) {
    ObjectRef shape = FindShape(info.ObjStr);
    if (!shape) return kNoFillShape;
    // Placed after the shape lookup, so a missing shape is still reported for an ID that otherwise
    // reads nothing.
    if (info.ID == 106) return "";
    ObjectRef fill = Obj(shape->Get("Fill"), "Fill");
    for (const TFillCheck& c : kFillChecks) {
        if (c.ID != info.ID) continue;
        if (!Is(fill->Get("Type"), c.Type)) return "Null";
        // within a gradient, three IDs ask for a colour type of their own
        if (c.ID >= 103 && c.ID <= 105) {
            const Variant colours = fill->Get("GradientColorType");
            // 103 accepts one or two colours, 104 only two and 105 only a preset. A
            // GradientColorType of 1 therefore lets 103 through and gives "null" for 104 and 105.
            const bool fits =
                c.ID == 103 ? Is(colours, 1) || Is(colours, 2) : Is(colours, c.ID == 104 ? 2 : 3);
            if (!fits) return "null";
        }
        return Text(fill, c.Member);
    }
    return "";
}

}  // namespace quarnel

namespace quarnel {

namespace {

// The name of a fill type in the reference.
std::string FillTypeName(std::int64_t type) {
    switch (type) {
        case 1:
            return "solid";
        case 2:
            return "patterned";
        case 3:
            return "gradient";
        // Type 4 lands here, the only type in kFillChecks without a case. A row with a new type
        // needs a case too, or the reference would call it textured.
        default:
            return "textured";
    }
}

}  // namespace

// Describes the checks without reading a presentation. Rows made from the member tables follow the
// readers by themselves; rows written by hand repeat the conditions in the readers' switches and
// have to be changed together with them.
TGraderDoc TPowerPointGrader::Reference() {
    TGraderDoc d;
    d.Name = "The presentation grader";
    d.Kind = "powerpoint";
    d.Target = "the presentation powerpointst.ppt";
    d.About =
        "A shape is named by its slide's number and its number on the slide, both from 1, joined by \"-\": "
        "2-3 is the third shape of the second slide. A reference that is not two numbers, or a slide or "
        "shape past the last, gives the group's text for a missing object; a number below 1 fails the "
        "check, and the line stays as it was. PowerPoint's on and off are -1 and 0, its kinds and effects "
        "numbers.";
    d.Separator = Run().Separator;
    d.Verdict = kOfficeVerdict;
    const std::string shape = "a shape: slide-shape, such as 1-2";
    const std::string noFrame = std::string("A shape without a text frame gives `") + kNoTextFrame + "`.";

    // First and Last repeat the range that Checks() gives to ReadSlide. The two are not linked in
    // code, so a changed range has to be changed in both places; the same holds for the groups
    // below.
    TCheckGroupDoc slide{.First = 10,
                         .Last = 20,
                         .Name = "Slides, transitions and backgrounds",
                         .Object = "the slide's number, from 1",
                         .ExampleObject = "2",
                         .ExampleText = "第二张幻灯片",
                         .Missing = kNoSlide};
    AddMembers(slide.Checks, kSlideReads, "Slide.");
    slide.Checks.push_back(
        CheckRow(12, "Slides.Count, the number of slides (the object is not used)", form::Number, "5"));
    AddMembers(slide.Checks, kTransitionReads, "SlideShowTransition.");
    slide.Checks.push_back(CheckRow(
        16, "SlideShowTransition.AdvanceTime when AdvanceOnTime is -1, else empty", form::Number, "3"));
    slide.Checks.push_back(CheckRow(
        17, "SlideShowTransition.SoundEffect.Name when it has a sound, else empty", form::Text, "applause"));
    slide.Checks.push_back(CheckRow(
        19, "Background.Fill.TextureName when the background is textured, else empty", form::Text, "Canvas"));
    // ReadSlide gives 20 the empty text through its default, and the entry accounts for it so that
    // the group's range has no unexplained ID.
    slide.Checks.push_back(NothingRead(20, 20));

    TCheckGroupDoc font{.First = 30,
                        .Last = 41,
                        .Name = "The font of a shape's text",
                        .Object = shape,
                        .ExampleObject = "1-1",
                        .ExampleText = "标题文字",
                        .Missing = kNoShapeText,
                        .Note = noFrame + " A property that differs across the text gives its own number."};
    AddMembers(font.Checks, kFontReads, "TextFrame.TextRange.Font.");

    TCheckGroupDoc paragraph{.First = 42,
                             .Last = 53,
                             .Name = "Paragraph format and bullets",
                             .Object = shape,
                             .ExampleObject = "1-2",
                             .ExampleText = "正文段落",
                             .Missing = kNoShapeText,
                             .Note = noFrame + " ParagraphFormat is TextFrame.TextRange.ParagraphFormat."};
    AddMembers(paragraph.Checks, kParagraphReads, "ParagraphFormat.");
    // The hand-written rows from here on describe the cases of ReadParagraph. Their examples show
    // the joined forms as stored, without a space or sign between amount and rule.
    paragraph.Checks.push_back(
        CheckRow(44, "ParagraphFormat.SpaceBefore, then LineRuleBefore, side by side (0.5 lines: 0.5-1)",
                 form::Text, "0.5-1"));
    paragraph.Checks.push_back(
        CheckRow(45, "ParagraphFormat.SpaceAfter, then LineRuleAfter (6 points: 60)", form::Text, "60"));
    paragraph.Checks.push_back(
        CheckRow(46, "ParagraphFormat.SpaceWithin, then LineRuleWithin", form::Text, "1.5-1"));
    paragraph.Checks.push_back(CheckRow(47, "TextFrame.Orientation (as ID 91)", form::Constant, "1"));
    paragraph.Checks.push_back(
        CheckRow(48, "Bullet.Character when Bullet.Type is 1 (a bullet), else empty", form::Number, "8226"));
    paragraph.Checks.push_back(
        CheckRow(49, "Bullet.Style when Bullet.Type is 2 (numbered), else empty", form::Constant, "3"));
    paragraph.Checks.push_back(
        CheckRow(50, "Bullet.StartValue when Bullet.Type is 2, else empty", form::Number, "1"));
    paragraph.Checks.push_back(
        CheckRow(51, "Bullet.Font.Color.RGB when there is a bullet, else empty", form::Colour, "255"));
    paragraph.Checks.push_back(
        CheckRow(52, "Bullet.RelativeSize when there is a bullet, else empty", form::Number, "1"));
    paragraph.Checks.push_back(NothingRead(53, 53));

    TCheckGroupDoc animation{
        .First = 60,
        .Last = 70,
        .Name = "Animation",
        .Object = shape,
        .ExampleObject = "1-2",
        .ExampleText = "正文的动画",
        .Missing = kNoShape,
        .Note =
            "A shape that is not animated (AnimationSettings.Animate is not -1) gives the "
            "empty text for every ID."};
    AddMembers(animation.Checks, kAnimationReads, "AnimationSettings.");
    animation.Checks.push_back(CheckRow(
        64, "AnimationSettings.SoundEffect.Name when it has a sound, else empty", form::Text, "applause"));

    TCheckGroupDoc action{
        .First = 75,
        .Last = 82,
        .Name = "Actions on click and on mouse over",
        .Object = shape,
        .ExampleObject = "2-1",
        .ExampleText = "按钮的动作",
        .Missing = kNoShape,
        .Note = "ActionSettings(1) is the action on a click, ActionSettings(2) on mouse over."};
    action.Checks = {
        CheckRow(75, "ActionSettings(1).Action", form::Constant, "7"),
        CheckRow(76, "ActionSettings(1).Hyperlink.Address when the action is a hyperlink (7), else empty",
                 form::Text, "http://www.example.com/"),
        CheckRow(77, "ActionSettings(1).Hyperlink.ScreenTip when the action is a hyperlink, else empty",
                 form::Text, "示例网站"),
        CheckRow(78, "ActionSettings(1).SoundEffect.Name when it has a sound, else empty", form::Text,
                 "applause"),
        CheckRow(79, "ActionSettings(1).AnimateAction when there is an action, else empty", form::OnOff,
                 "-1"),
        CheckRow(80, "ActionSettings(2).Action", form::Constant, "0"),
        CheckRow(81, "ActionSettings(2).SoundEffect.Name when it has a sound, else empty", form::Text,
                 "applause"),
        CheckRow(82, "ActionSettings(2).AnimateAction when there is an action, else empty", form::OnOff,
                 "-1"),
    };

    TCheckGroupDoc frame{.First = 90,
                         .Last = 97,
                         .Name = "The text frame",
                         .Object = shape,
                         .ExampleObject = "1-1",
                         .ExampleText = "标题文本框",
                         .Missing = kNoShapeText,
                         .Note = noFrame};
    frame.Checks.push_back(
        CheckRow(90, "TextFrame.TextRange.Text, every CR LF pair taken out (a CR or LF alone stays)",
                 form::Text, "计算机基础"));
    frame.Checks.push_back(
        CheckRow(92, "TextFrame.HorizontalAnchor, then VerticalAnchor, side by side", form::Text, "13"));
    AddMembers(frame.Checks, kFrameReads, "TextFrame.");

    TCheckGroupDoc fill{.First = 100,
                        .Last = 112,
                        .Name = "The fill of a shape",
                        .Object = shape,
                        .ExampleObject = "1-3",
                        .ExampleText = "图形的填充",
                        .Missing = kNoFillShape,
                        .Note = "Each ID asks for one fill type (Fill.Type): another type gives Null."};
    // Each sentence is put together from the check's own row, so 104 reads "Fill.BackColor.RGB of
    // a gradient fill of two colours (GradientColorType 2), else null". The three additions mirror
    // the colour types tested in ReadFill and must change with them.
    for (const TFillCheck& c : kFillChecks) {
        std::string reads = "Fill." + std::string(c.Member) + " of a " + FillTypeName(c.Type) + " fill";
        if (c.ID == 103) reads += " of one or two colours (GradientColorType 1 or 2), else null";
        if (c.ID == 104) reads += " of two colours (GradientColorType 2), else null";
        if (c.ID == 105) reads += " of preset colours (GradientColorType 3), else null";
        fill.Checks.push_back(CheckRow(c.ID, reads, c.Form, std::string(c.Example)));
    }
    fill.Checks.push_back(NothingRead(106, 106));

    // The groups are copied in here, so they must be complete by now; a row added to one of the
    // locals afterwards would not reach the result.
    d.Groups = {slide, font, paragraph, animation, action, frame, fill};
    return d;
}

}  // namespace quarnel
