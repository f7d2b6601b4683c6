#include "grading/PowerPointGrader.h"

#include "grading/ExcelGrader.h"
#include "grading/GradeValues.h"
#include "platform/office/Automation.h"

#include <initializer_list>
#include <string_view>

namespace quarnel {

using office::ObjectRef;
using office::Variant;

namespace {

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
    if (v.IsObject() && v.AsObject()) return Is(v.AsObject()->DefaultValue(), n);
    return false;
}
std::int64_t Number(const Variant& v) {
    if (v.IsInteger()) return v.AsInteger();
    if (v.IsBool()) return v.AsBool() ? -1 : 0;
    if (v.IsReal()) return static_cast<std::int64_t>(v.AsReal());
    if (v.IsObject() && v.AsObject()) return Number(v.AsObject()->DefaultValue());
    throw office::AutomationError("not a number");
}

std::string Text(const ObjectRef& from, std::string_view path) { return ValueToText(Path(from, path)); }

}  // namespace

TPowerPointGrader::~TPowerPointGrader() {
    try {
        DisConnect();
    } catch (...) {
        // a destructor must not throw; the office may already be gone
    }
}

const TGradeRun& TPowerPointGrader::Run() {
    static const TGradeRun run{kDefaultSeparator, "准备对　PowerPoint操作题　评分！",
                               "正在对　PowerPoint操作题　评分！", true, true};
    return run;
}

void TPowerPointGrader::PptGrade(TStrings& GradeInfoStrings, const std::string& filename,
                                 std::int32_t pbHandle) {
    RunGrading(
        Run(), [] { return std::make_unique<TPowerPointGrader>(); }, GradeInfoStrings, filename, pbHandle);
}

void TPowerPointGrader::connect() {
    if (Held(FPptApp)) return;
    FPptApp = Variant(office::Attach("powerpoint.application"));
}

ObjectRef TPowerPointGrader::PptApp() {
    if (!Held(FPptApp)) connect();
    FPptApp.AsObject()->Set("Visible", Variant(true));
    return FPptApp.AsObject();
}

void TPowerPointGrader::ClosePptApp() {
    office::ReleaseRef(Presentation);
    ObjectRef app = PptApp();
    app->Call("Quit");
    office::ReleaseRef(FPptApp);
}

void TPowerPointGrader::DisConnect() {
    if (Held(Presentation)) office::ReleaseRef(Presentation);
    if (Held(FPptApp)) {
        ObjectRef app = FPptApp.AsObject();
        FPptApp = Variant::Null();
        app->Set("Visible", Variant(true));
        app->Release();
    }
}

void TPowerPointGrader::SetFileName(const std::string& value) {
    if (value == FFileName) return;
    FFileName = value;
    if (!FFileName.empty()) OpenPresentation();
}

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
    for (std::int64_t i = 1; i <= n; ++i) {
        Presentation = presentations->Get("Item", {Variant(i)});
        ObjectRef p = Obj(Presentation, "Presentations.Item");
        // The full path compares exactly, letter case included ("/" is this system's separator).
        if (FFileName == ValueToText(p->Get("Path")) + "/" + ValueToText(p->Get("Name"))) return true;
    }
    office::ReleaseRef(Presentation);
    return false;
}

ObjectRef TPowerPointGrader::FindShape(const std::string& objStr) {
    // The same splitting as the spreadsheet grader's cell references.
    const TStrings items = TExcelGrader::SplitObjStr(objStr);
    if (items.size() != 2) return nullptr;
    const std::int32_t s = StrToIntStrict(items[0]);
    const std::int32_t k = StrToIntStrict(items[1]);
    ObjectRef slides = Obj(Obj(Presentation, "Presentation")->Get("Slides"), "Slides");
    if (Number(slides->Get("Count")) < s) return nullptr;
    ObjectRef shapes = Obj(Obj(slides->Get("Item", {Variant(s)}), "Slides.Item")->Get("Shapes"), "Shapes");
    if (Number(shapes->Get("Count")) < k) return nullptr;
    return Obj(shapes->Get("Item", {Variant(k)}), "Shapes.Item");
}

const TCheckTable<TPowerPointGrader>& TPowerPointGrader::Checks() {
    static const TCheckTable<TPowerPointGrader> table{
        {10, 20, &TPowerPointGrader::ReadSlide},     {30, 41, &TPowerPointGrader::ReadFont},
        {42, 53, &TPowerPointGrader::ReadParagraph}, {60, 70, &TPowerPointGrader::ReadAnimation},
        {75, 82, &TPowerPointGrader::ReadAction},    {90, 97, &TPowerPointGrader::ReadTextFrame},
        {100, 112, &TPowerPointGrader::ReadFill},
    };
    return table;
}

int TPowerPointGrader::FillKeyGradeInfo(TGradeInfo& gradeinfo, int aMode) {
    return FillFromTable(*this, Checks(), gradeinfo, aMode);
}

std::optional<std::string> TPowerPointGrader::ReadSlide(const TGradeInfo& info) {
    ObjectRef slides = Obj(Obj(Presentation, "Presentation")->Get("Slides"), "Slides");
    if (info.ID == 12) return ValueToText(slides->Get("Count"));
    const std::int32_t n = StrToIntStrict(info.ObjStr);
    if (Number(slides->Get("Count")) < n) return kNoSlide;
    ObjectRef slide = Obj(slides->Get("Item", {Variant(n)}), "Slides.Item");
    ObjectRef t = Obj(slide->Get("SlideShowTransition"), "SlideShowTransition");
    switch (info.ID) {
        case 10:
            return Text(slide, "Parent.TemplateName");
        case 11:
            return Text(slide, "Layout");
        case 13:
            return Text(t, "EntryEffect");
        case 14:
            return Text(t, "Speed");
        case 15:
            return Text(t, "AdvanceOnClick");
        case 16:
            return Is(t->Get("AdvanceOnTime"), -1) ? Text(t, "AdvanceTime") : "";
        case 17:
            return Is(Path(t, "SoundEffect.Type"), 0) ? "" : Text(t, "SoundEffect.Name");
        case 18:
            return Text(t, "LoopSoundUntilNext");
        case 19: {
            ObjectRef fill = Obj(Path(slide, "Background.Fill"), "Background.Fill");
            return Is(fill->Get("Type"), 4) ? ValueToText(fill->Get("TextureName")) : "";
        }
        default:
            return "";
    }
}

std::optional<std::string> TPowerPointGrader::ReadFont(const TGradeInfo& info) {
    ObjectRef shape = FindShape(info.ObjStr);
    if (!shape) return kNoShapeText;
    if (!Is(shape->Get("HasTextFrame"), -1)) return kNoTextFrame;
    ObjectRef font = Obj(Path(shape, "TextFrame.TextRange.Font"), "Font");
    static const std::initializer_list<TIdMember> members = {
        {30, "NameFarEast"}, {31, "NameAscii"},   {32, "Size"},      {33, "Color"},
        {34, "Bold"},        {35, "Italic"},      {36, "Underline"}, {37, "Shadow"},
        {38, "Emboss"},      {39, "Superscript"}, {40, "Subscript"}, {41, "BaselineOffset"}};
    return ValueToText(font->Get(MemberOf(members, info.ID)));
}

std::optional<std::string> TPowerPointGrader::ReadParagraph(const TGradeInfo& info) {
    ObjectRef shape = FindShape(info.ObjStr);
    if (!shape) return kNoShapeText;
    if (!Is(shape->Get("HasTextFrame"), -1)) return kNoTextFrame;
    ObjectRef pf = Obj(Path(shape, "TextFrame.TextRange.ParagraphFormat"), "ParagraphFormat");
    const auto bulletType = [&] { return Number(Path(pf, "Bullet.Type")); };
    switch (info.ID) {
        case 42:
            return Text(pf, "Alignment");
        case 43:
            return Text(pf, "BaselineAlignment");
        case 44:
            return Text(pf, "SpaceBefore") + Text(pf, "LineRuleBefore");
        case 45:
            return Text(pf, "SpaceAfter") + Text(pf, "LineRuleAfter");
        case 46:
            return Text(pf, "SpaceWithin") + Text(pf, "LineRuleWithin");
        case 47:
            return Text(shape, "TextFrame.Orientation");
        case 48:
            return bulletType() == 1 ? Text(pf, "Bullet.Character") : "";
        case 49:
            return bulletType() == 2 ? Text(pf, "Bullet.Style") : "";
        case 50:
            return bulletType() == 2 ? Text(pf, "Bullet.StartValue") : "";
        case 51:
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
    if (!Is(a->Get("Animate"), -1)) return "";
    if (info.ID == 64) return Is(Path(a, "SoundEffect.Type"), 0) ? "" : Text(a, "SoundEffect.Name");
    static const std::initializer_list<TIdMember> members = {
        {60, "AnimationOrder"},   {61, "AdvanceMode"},          {62, "AdvanceTime"},
        {63, "EntryEffect"},      {65, "AfterEffect"},          {66, "TextUnitEffect"},
        {67, "TextLevelEffect"},  {68, "AnimateTextInReverse"}, {69, "ChartUnitEffect"},
        {70, "AnimateBackground"}};
    return Text(a, MemberOf(members, info.ID));
}

std::optional<std::string> TPowerPointGrader::ReadAction(const TGradeInfo& info) {
    ObjectRef shape = FindShape(info.ObjStr);
    if (!shape) return kNoShape;
    ObjectRef settings = Obj(shape->Get("ActionSettings"), "ActionSettings");
    ObjectRef click = Obj(settings->Get("Item", {Variant(1)}), "ActionSettings.Item");
    ObjectRef over = Obj(settings->Get("Item", {Variant(2)}), "ActionSettings.Item");
    switch (info.ID) {
        case 75:
            return Text(click, "Action");
        case 76:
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
            return Is(over->Get("Action"), 0) ? "" : Text(over, "AnimateAction");
    }
}

std::optional<std::string> TPowerPointGrader::ReadTextFrame(const TGradeInfo& info) {
    ObjectRef shape = FindShape(info.ObjStr);
    if (!shape) return kNoShapeText;
    if (!Is(shape->Get("HasTextFrame"), -1)) return kNoTextFrame;
    ObjectRef frame = Obj(shape->Get("TextFrame"), "TextFrame");
    switch (info.ID) {
        case 90: {
            // CR LF pairs go; a CR or LF on its own stays.
            std::string text = Text(frame, "TextRange.Text");
            std::string out;
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                    ++i;
                    continue;
                }
                out += text[i];
            }
            return out;
        }
        case 91:
            return Text(frame, "Orientation");
        case 92:
            return Text(frame, "HorizontalAnchor") + Text(frame, "VerticalAnchor");
        case 93:
            return Text(frame, "MarginTop");
        case 94:
            return Text(frame, "MarginBottom");
        case 95:
            return Text(frame, "MarginLeft");
        case 96:
            return Text(frame, "MarginRight");
        default:
            return Text(frame, "WordWrap");
    }
}

std::optional<std::string> TPowerPointGrader::ReadFill(const TGradeInfo& info) {
    ObjectRef shape = FindShape(info.ObjStr);
    if (!shape) return kNoFillShape;
    if (info.ID == 106) return "";
    ObjectRef fill = Obj(shape->Get("Fill"), "Fill");
    struct TFillCheck {
        std::int32_t ID;
        std::int64_t Type;  // the fill type the ID asks for
        const char* Member;
    };
    static const TFillCheck checks[] = {
        {100, 1, "ForeColor.RGB"}, {101, 1, "Transparency"},    {102, 3, "GradientColorType"},
        {103, 3, "ForeColor.RGB"}, {104, 3, "BackColor.RGB"},   {105, 3, "PresetGradientType"},
        {107, 3, "GradientStyle"}, {108, 3, "GradientVariant"}, {109, 4, "TextureName"},
        {110, 2, "Pattern"},       {111, 2, "ForeColor.RGB"},   {112, 2, "BackColor.RGB"}};
    for (const TFillCheck& c : checks) {
        if (c.ID != info.ID) continue;
        if (!Is(fill->Get("Type"), c.Type)) return "Null";
        // within a gradient, three IDs ask for a colour type of their own
        if (c.ID >= 103 && c.ID <= 105) {
            const Variant colours = fill->Get("GradientColorType");
            const bool fits =
                c.ID == 103 ? Is(colours, 1) || Is(colours, 2) : Is(colours, c.ID == 104 ? 2 : 3);
            if (!fits) return "null";
        }
        return Text(fill, c.Member);
    }
    return "";
}

}  // namespace quarnel
