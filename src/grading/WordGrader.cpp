/*
 * Grades a Word document by reading one property per grade point through Word's automation objects
 * and handing it back as text. The point's ID selects a reader in Checks. Readers for a located
 * text run Locate, which leaves the match in FRangeObj, and read there; the others start from the
 * document, a table or a numbered shape. An empty string means the ID reads nothing, and nullopt
 * means the text was not found. SetFileName has to open the document before a reader runs. The
 * read tables feed both the readers and Reference, so a changed row changes both.
 */
#include "grading/WordGrader.h"

#include "grading/CheckReference.h"
#include "platform/office/Automation.h"

#include <cmath>
#include <span>

namespace quarnel {

using office::Args;
using office::ObjectRef;
using office::Variant;

namespace {

// Word's truth values come as -1 or as Booleans.
std::int64_t IntOf(const Variant& v) {
    // A Boolean true becomes -1, so callers can compare with -1 whichever way Word delivered the
    // value.
    if (v.IsBool()) return v.AsBool() ? -1 : 0;
    if (v.IsInteger()) return v.AsInteger();
    // The cast cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (v.IsReal()) return static_cast<std::int64_t>(v.AsReal());
    // Empty, null, text and object values end up here, so a missing property fails the check
    // instead of counting as 0.
    throw office::AutomationError("not a number");
}

std::string Form(ValueForm form, const Variant& v) { return FormText(form, v); }

// The result where a shape, drop cap, column or picture property does not apply. GradeFillItem
// answers with "Null" and "null" instead; the three spellings are different results and must not
// be merged.
const std::string kNull = "NULL";
// The result of the fill, line and WordArt checks when the shape is not there. Text box and shape
// checks give kNull in the same case.
const std::string kNoShape = "无该索引的形状!";

// One row of a read table: the ID, the property to read and the form its value is written in. The
// font, shape and line readers build the path with PathOf; the others use Member alone, so in
// their tables Object has to stay nullptr, or the reader would ignore it while Reference still
// printed it.
struct TRead {
    std::int32_t ID;
    const char* Object;  // the object below the range or shape; nullptr: the object itself
    const char* Member;
    ValueForm Form;
    const char* Example = "";  // the reference's
};

// The read's member path from the range or shape.
std::string PathOf(const TRead& r) { return r.Object ? std::string(r.Object) + "." + r.Member : r.Member; }

// Gives a copy of the first row with this ID, or nullopt for an ID without a row. A caller that
// dereferences the result untested relies on its group's range and its table covering the same
// IDs.
std::optional<TRead> FindRead(std::span<const TRead> reads, std::int32_t id) {
    for (const TRead& r : reads)
        if (r.ID == id) return r;
    return std::nullopt;
}

// What the groups read, by ID, below the range, shape or object each reader starts from.
constexpr TRead kFontReads[] = {
    {11, "Font", "Name", ValueForm::Text, "黑体"},
    {12, "Font", "Size", ValueForm::Float3, "16.000"},
    {13, "Font", "ColorIndex", ValueForm::Enum, "6"},
    {14, "Font", "Italic", ValueForm::Int, "-1"},
    {15, "Font", "Bold", ValueForm::Int, "-1"},
    {16, "Font", "Spacing", ValueForm::Float3, "2.000"},
    {17, "Font", "Scaling", ValueForm::Int, "150"},
    {18, "Font", "Underline", ValueForm::Enum, "1"},
    {30, "Shading", "ForegroundPatternColorIndex", ValueForm::Enum, "7"},
    {31, "Shading", "Texture", ValueForm::Enum, "0"},
    {32, "Shading", "BackgroundPatternColorIndex", ValueForm::Enum, "7"},
};
// Read from the ParagraphFormat of the located range. Indents, spacing and line spacing are in
// points: 28.350 is about one centimetre (72 / 2.54 = 28.35).
constexpr TRead kParagraphReads[] = {
    {51, nullptr, "LeftIndent", ValueForm::Float3, "28.350"},
    {52, nullptr, "RightIndent", ValueForm::Float3, "28.350"},
    {53, nullptr, "Alignment", ValueForm::Enum, "1"},
    {54, nullptr, "SpaceBefore", ValueForm::Float3, "12.000"},
    {55, nullptr, "SpaceAfter", ValueForm::Float3, "6.000"},
    {56, nullptr, "LineSpacing", ValueForm::Float3, "18.000"},
    {57, nullptr, "FirstLineIndent", ValueForm::Float3, "24.000"},
};
// Read from ParagraphFormat.Borders. 94 has no row, so GradeParagraphItem answers it with an empty
// string.
constexpr TRead kParagraphBorderReads[] = {
    {90, nullptr, "Enable", ValueForm::Int, "-1"},
    {91, nullptr, "OutsideLineStyle", ValueForm::Enum, "1"},
    {92, nullptr, "OutsideLineWidth", ValueForm::Enum, "6"},
    {93, nullptr, "OutsideColorIndex", ValueForm::Enum, "6"},
    {95, nullptr, "DistanceFromLeft", ValueForm::Int, "4"},
};
// The rows cover 131 to 135 without a gap, and GradePageSetupItem depends on that because it does
// not test for a missing row.
constexpr TRead kPageSetupReads[] = {
    {131, nullptr, "PaperSize", ValueForm::Enum, "7"},
    {132, nullptr, "TopMargin", ValueForm::Float3, "72.000"},
    {133, nullptr, "BottomMargin", ValueForm::Float3, "72.000"},
    {134, nullptr, "LeftMargin", ValueForm::Float3, "90.000"},
    {135, nullptr, "RightMargin", ValueForm::Float3, "90.000"},
};
// Read from the table's Borders. 163 and 167 have no row and give an empty string.
constexpr TRead kTableBorderReads[] = {
    {160, nullptr, "Enable", ValueForm::Int, "-1"},
    {161, nullptr, "OutsideLineStyle", ValueForm::Enum, "1"},
    {162, nullptr, "OutsideLineWidth", ValueForm::Enum, "6"},
    {164, nullptr, "OutsideColorIndex", ValueForm::Enum, "6"},
    {165, nullptr, "InsideLineStyle", ValueForm::Enum, "1"},
    {166, nullptr, "InsideLineWidth", ValueForm::Enum, "4"},
    {168, nullptr, "InsideColorIndex", ValueForm::Enum, "0"},
};
// Covers 301 to 305; GradeTextBoxItem handles 300 and 306 itself and expects a row for every ID
// between them.
constexpr TRead kTextBoxReads[] = {
    {301, nullptr, "MarginTop", ValueForm::Float3, "3.600"},
    {302, nullptr, "MarginLeft", ValueForm::Float3, "7.200"},
    {303, nullptr, "MarginBottom", ValueForm::Float3, "3.600"},
    {304, nullptr, "MarginRight", ValueForm::Float3, "7.200"},
    {305, nullptr, "Orientation", ValueForm::Enum, "1"},
};
// The form decides how a truth value is written: the examples show -1 as "-1" under Int (336) and
// as "4294967295", the same 32 bits without a sign, under Enum (340). Changing a row's form
// therefore changes the text that is stored.
constexpr TRead kShapeReads[] = {
    {321, nullptr, "LockAnchor", ValueForm::Int, "0"},
    {323, nullptr, "RelativeHorizontalPosition", ValueForm::Enum, "0"},
    {324, nullptr, "RelativeVerticalPosition", ValueForm::Enum, "2"},
    {325, nullptr, "Top", ValueForm::Float3, "36.000"},
    {326, nullptr, "Left", ValueForm::Float3, "72.000"},
    {330, "WrapFormat", "Type", ValueForm::Enum, "0"},
    {331, "WrapFormat", "Side", ValueForm::Enum, "0"},
    {332, "WrapFormat", "DistanceTop", ValueForm::Float3, "0.000"},
    {333, "WrapFormat", "DistanceLeft", ValueForm::Float3, "9.000"},
    {334, "WrapFormat", "DistanceBottom", ValueForm::Float3, "0.000"},
    {335, "WrapFormat", "DistanceRight", ValueForm::Float3, "9.000"},
    {336, "WrapFormat", "AllowOverlap", ValueForm::Int, "-1"},
    {340, nullptr, "LockAspectRatio", ValueForm::Enum, "4294967295"},
    {341, nullptr, "Height", ValueForm::Float3, "100.000"},
    {342, nullptr, "Width", ValueForm::Float3, "150.000"},
    {343, nullptr, "Rotation", ValueForm::Float3, "0.000"},
};
// Read from PictureFormat, which GradeShapeItem asks for after it has made sure the shape is a
// picture. 357 is absent because it has a condition of its own.
constexpr TRead kPictureReads[] = {
    {350, nullptr, "CropLeft", ValueForm::Float3, "0.000"},
    {351, nullptr, "CropTop", ValueForm::Float3, "0.000"},
    {352, nullptr, "CropRight", ValueForm::Float3, "0.000"},
    {353, nullptr, "CropBottom", ValueForm::Float3, "0.000"},
    {354, nullptr, "ColorType", ValueForm::Enum, "1"},
    {355, nullptr, "Brightness", ValueForm::Float3, "0.500"},
    {356, nullptr, "Contrast", ValueForm::Float3, "0.500"},
};
// RGB values hold red in the low byte, then green, then blue: 255 is pure red and 16777215 (255 +
// 255 * 256 + 255 * 65536) is white.
constexpr TRead kLineReads[] = {
    {380, "ForeColor", "RGB", ValueForm::Int, "255"},  {381, nullptr, "Style", ValueForm::Enum, "1"},
    {382, nullptr, "DashStyle", ValueForm::Enum, "1"}, {383, nullptr, "Weight", ValueForm::Float3, "0.750"},
    {384, nullptr, "Pattern", ValueForm::Enum, "1"},   {385, "BackColor", "RGB", ValueForm::Int, "16777215"},
};
// Read from the TextEffect of a WordArt shape. The table ends at 410, so 411 to 415 give an empty
// string.
constexpr TRead kWordArtReads[] = {
    {400, nullptr, "Text", ValueForm::Text, "计算机"},
    {401, nullptr, "FontName", ValueForm::Text, "黑体"},
    {402, nullptr, "FontItalic", ValueForm::Enum, "0"},
    {403, nullptr, "FontBold", ValueForm::Enum, "4294967295"},
    {404, nullptr, "FontSize", ValueForm::Float3, "36.000"},
    {405, nullptr, "NormalizedHeight", ValueForm::Enum, "0"},
    {406, nullptr, "PresetTextEffect", ValueForm::Enum, "1"},
    {407, nullptr, "PresetShape", ValueForm::Enum, "1"},
    {408, nullptr, "RotatedChars", ValueForm::Enum, "0"},
    {409, nullptr, "Tracking", ValueForm::Float3, "1.000"},
    {410, nullptr, "KernedPairs", ValueForm::Enum, "0"},
};

// Blanks and control characters at both ends go (the header's closing paragraph mark among them).
std::string TrimControls(const std::string& s) {
    // The text kept is the half-open stretch from b to e. A string of blanks alone ends with b
    // equal to e and gives an empty string. The unsigned casts keep bytes from 0x80 up, as in
    // Chinese text, from counting as control characters where char is signed.
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

}  // namespace

// Lets go of the references from the inside out: search, range, document, application. Word itself
// is not quit here but made visible again, since OpenDocument hid it; otherwise it would go on
// running without a window.
TWordGrader::~TWordGrader() {
    try {
        if (Held(FWordFindObj)) office::ReleaseRef(FWordFindObj);
        if (Held(FRangeObj)) office::ReleaseRef(FRangeObj);
        if (Held(WordDoc)) office::ReleaseRef(WordDoc);
        if (Held(WordApp)) {
            ObjectRef app = WordApp.AsObject();
            // The field is cleared before the calls below, so it no longer holds the application
            // if one of them throws.
            WordApp = Variant::Null();
            app->Set("Visible", Variant(true));
            app->Release();
        }
    } catch (...) {
        // a destructor must not throw; the office may already be gone
    }
}

const TGradeRun& TWordGrader::Run() {
    // Built once, on the first call, and shared by later ones, so the reference handed out stays
    // valid.
    static const TGradeRun run = [] {
        TGradeRun r;
        r.Separator = kDefaultSeparator;
        r.OpeningText = "准备对　Word操作题　评分！";
        r.PointText = "正在对　Word操作题　评分！";
        return r;
    }();
    return run;
}

void TWordGrader::WordGrade(TStrings& GradeInfoStrings, const std::string& filename, std::int32_t pbHandle) {
    // RunGrading receives a factory instead of a finished grader, so the grader comes into being,
    // and attaches to Word, inside the run.
    RunGrading(
        Run(), [] { return std::make_unique<TWordGrader>(); }, GradeInfoStrings, filename, pbHandle);
}

// Opens the document as a side effect of naming it. The same name again does nothing, and an empty
// name is stored without opening anything.
void TWordGrader::SetFileName(const std::string& value) {
    if (value == FFileName) return;
    // Stored before OpenDocument is called, because OpenDocument and FindOpenDocument read the
    // name from this field.
    FFileName = value;
    if (!FFileName.empty()) OpenDocument();
}

// Attaches on first use and again after the reference has been released, so callers need not check
// whether Word is connected.
ObjectRef TWordGrader::App() {
    if (!Held(WordApp)) WordApp = Variant(office::Attach("word.application"));
    return WordApp.AsObject();
}

// Each reader reaches the document through here, directly or through Locate or FindShape, so a
// document has to be open by then.
ObjectRef TWordGrader::Doc() { return Obj(WordDoc, "WordDoc"); }

// Leaves WordDoc holding the document named by FFileName, either one that is already open in Word
// or one opened now.
void TWordGrader::OpenDocument() {
    ObjectRef app = App();
    app->Set("Visible", Variant(false));
    // The search for an open copy has to come first. Open is called with Revert set, which makes
    // Word discard the unsaved changes of a document that is already open and load the file again.
    if (FindOpenDocument()) return;
    // The arguments go by position, in the order of Documents.Open: file name, ConfirmConversions,
    // ReadOnly (false), AddToRecentFiles, document and template password, Revert, the two write
    // passwords, Format, Encoding, Visible. Leaving one out would shift the meaning of those after
    // it.
    const Args args = {Variant(FFileName), Variant(true), Variant(false), Variant(true),
                       Variant(""),        Variant(""),   Variant(true),  Variant(""),
                       Variant(""),        Variant(0),    Variant(true),  Variant(true)};
    WordDoc = Obj(app->Get("Documents"), "Documents")->Call("Open", args);
    // The result is dropped on purpose: the call is made for its check that Open gave back an
    // object.
    Obj(WordDoc, "Documents.Open");
}

// Walks Word's open documents and keeps the first whose path and name match FFileName. Gives
// false, with WordDoc untouched, when there is none.
bool TWordGrader::FindOpenDocument() {
    ObjectRef docs = Obj(App()->Get("Documents"), "Documents");
    const std::int64_t n = IntOf(docs->Get("Count"));
    if (n <= 0) return false;
    // Word's collections count from 1, so the last item has the number n.
    for (std::int64_t i = 1; i <= n; ++i) {
        Variant d = docs->Get("Item", {Variant(i)});
        ObjectRef doc = Obj(d, "Documents.Item");
        // The full path compares exactly, letter case included ("/" is this system's separator).
        if (FFileName == doc->Get("Path").AsText() + "/" + doc->Get("Name").AsText()) {
            // The matching document keeps its reference, now held by WordDoc; documents that do
            // not match are released before the next step.
            WordDoc = d;
            return true;
        }
        doc->Release();
    }
    return false;
}

// Runs one forward search from the current Find object. On a match Word moves the range the Find
// came from, FRangeObj, onto the text found, which is how the readers get at the match and how a
// repeated call moves on to the next one.
void TWordGrader::FindText(const std::string& text) {
    // By position: text, MatchCase, MatchWholeWord, MatchWildcards, MatchSoundsLike,
    // MatchAllWordForms, Forward, Wrap, Format, ReplaceWith, Replace. Wrap 0 stops at the end
    // instead of starting over, without which the loop in GradeTextCount would not end; Replace 0
    // leaves the document's text unchanged.
    Obj(FWordFindObj, "Find")
        ->Call("Execute",
               {Variant(text), Variant(false), Variant(false), Variant(false), Variant(false), Variant(false),
                Variant(true), Variant(0), Variant(false), Variant(""), Variant(0)});
}

// Reports the outcome of the last FindText. Comparing with 0 accepts both a Boolean and Word's -1.
bool TWordGrader::Found() { return IntOf(Obj(FWordFindObj, "Find")->Get("Found")) != 0; }

bool TWordGrader::Locate(const std::string& text) {
    // A fresh Content range on each call makes the search start at the top of the main text,
    // wherever the previous check left its range.
    FRangeObj = Doc()->Get("Content");
    // The Find object has to come from the range just stored, because a search moves the range it
    // belongs to.
    FWordFindObj = Obj(FRangeObj, "Content")->Get("Find");
    FindText(text);
    return Found();
}

// Closes the document and quits Word. The search and range references go first, since they point
// into the document. If Quit throws, WordDoc and WordApp are still held, and the destructor takes
// over releasing them and showing Word.
void TWordGrader::CloseWord() {
    if (Held(FWordFindObj)) office::ReleaseRef(FWordFindObj);
    if (Held(FRangeObj)) office::ReleaseRef(FRangeObj);
    // Word's defaults: a modified document is not closed without a decision, so it stays open with
    // the candidate's changes (and Quit leaves it too) rather than being discarded.
    if (Held(WordDoc)) {
        // A refused Close must not keep Quit from being called, so its error ends here.
        try {
            Doc()->Call("Close");
        } catch (const office::AutomationError&) {
            // refused: unsaved changes
        }
    }
    // The office's calls are synchronous: Close has finished when it returns, so Quit follows at once.
    App()->Call("Quit");
    if (Held(WordDoc)) office::ReleaseRef(WordDoc);
    office::ReleaseRef(WordApp);
}

// Splits at hyphens, but blanks outside quotes separate items too: a-b gives two items and a b-c
// gives three. An item that starts with a double quote runs to the closing quote and keeps blanks
// and hyphens, so "a-b"-c gives a-b and c. An empty text gives an empty list.
TStrings TWordGrader::SplitDelimited(const std::string& text) {
    TStrings items;
    // A NUL character is not a blank here, so it stays part of an item.
    const auto blank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && blank(text[i])) ++i;
    // Each round takes one item and then at most one hyphen. Two hyphens in a row therefore give
    // an empty item between them: a--b becomes a, an empty item and b.
    while (i < n) {
        std::string item;
        // A quote has a special meaning at the start of an item alone; further in it is an
        // ordinary character, so a"b stays one item.
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    // A doubled quote inside quotes stands for one quote character and does not
                    // end the item.
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    // Steps over the closing quote. Without one, the item simply runs to the end
                    // of the text.
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && !blank(text[i]) && text[i] != '-') item += text[i++];
        }
        items.push_back(item);
        while (i < n && blank(text[i])) ++i;
        if (i < n && text[i] == '-') {
            // A hyphen as the very last character adds an empty item, so "a-" gives two items.
            // With a blank after the hyphen this test does not apply, and "a- " gives one.
            if (i + 1 >= n) items.emplace_back();
            ++i;
            while (i < n && blank(text[i])) ++i;
        }
    }
    return items;
}

// Writes a value without a fixed number of decimals, for the fill checks. Booleans come out as
// Word's -1 and 0.
std::string TWordGrader::GeneralText(const Variant& value) {
    if (value.IsReal()) {
        // Narrowing to float and widening again gives the text single precision: 0.5 is exact and
        // stays 0.5, while 0.1 goes on as about 0.10000000149. Removing the step would change the
        // text of such values.
        const double widened = static_cast<float>(value.AsReal());
        return FloatToText(widened);
    }
    if (value.IsBool()) return value.AsBool() ? "-1" : "0";
    return ValueToTextStrict(value);
}

// FillFromTable finds the reader for the ID and handles the result according to aMode. The return
// value is -1 for any ID and so tells nothing about whether a check ran.
int TWordGrader::FillKeyGradeInfo(TGradeInfo& gradeinfo, int aMode) {
    FillFromTable(*this, Checks(), gradeinfo, aMode);
    return -1;
}

// Maps ID ranges, both ends included, to readers. Several readers dereference a table row without
// testing it, so widening a range here calls for rows, or a branch in the reader, for the new IDs.
const TCheckTable<TWordGrader>& TWordGrader::Checks() {
    static const TCheckTable<TWordGrader> table = {
        {1, 50, &TWordGrader::GradeFontItem},          {51, 100, &TWordGrader::GradeParagraphItem},
        {131, 135, &TWordGrader::GradePageSetupItem},  {151, 180, &TWordGrader::GradeTableItem},
        {181, 186, &TWordGrader::GradePageNumberItem}, {191, 194, &TWordGrader::GradeHeaderItem},
        {201, 201, &TWordGrader::GradeTextCount},      {300, 306, &TWordGrader::GradeTextBoxItem},
        {320, 359, &TWordGrader::GradeShapeItem},      {360, 375, &TWordGrader::GradeFillItem},
        {380, 389, &TWordGrader::GradeLineItem},       {400, 415, &TWordGrader::GradeWordArtItem},
        {450, 451, &TWordGrader::GradeParagraphOrder},
    };
    return table;
}

// --- checks on located text ----------------------------------------------------------------------

std::optional<std::string> TWordGrader::GradeFontItem(const TGradeInfo& info) {
    // A text that is not found gives nullopt, which is different from the empty string below: the
    // first stores nothing, the second is a value.
    if (!Locate(info.ObjStr)) return std::nullopt;
    const std::optional<TRead> r = FindRead(kFontReads, info.ID);
    if (!r) return std::string();
    // After Locate the range is the match itself, so the value describes the found characters.
    // Where they differ, for instance half of them bold, Word reports its undefined value 9999999.
    return Form(r->Form, Path(Obj(FRangeObj, "Range"), PathOf(*r)));
}

// Reads the paragraph, drop cap, columns or borders at the first match. The ID decides which
// object is fetched, so a check does not depend on objects it has no use for. IDs without a read,
// such as 62 to 70, give an empty string.
std::optional<std::string> TWordGrader::GradeParagraphItem(const TGradeInfo& info) {
    if (!Locate(info.ObjStr)) return std::nullopt;
    ObjectRef range = Obj(FRangeObj, "Range");
    const std::int32_t id = info.ID;
    // A lambda, so that ParagraphFormat is requested for the IDs that need it and not for drop
    // caps and columns.
    const auto pf = [&] { return Obj(range->Get("ParagraphFormat"), "ParagraphFormat"); };
    if (const std::optional<TRead> r = FindRead(kParagraphReads, id))
        return Form(r->Form, pf()->Get(r->Member));
    if (id >= 58 && id <= 61) {
        ObjectRef dc = Obj(Path(range, "Paragraphs.First.DropCap"), "DropCap");
        const Variant position = dc->Get("Position");
        if (id == 58) return Form(ValueForm::Enum, position);
        // Position 0 means there is no drop cap. 58 has already reported that 0 as its value; 59
        // to 61 would describe something that is not there and give NULL.
        if (IntOf(position) == 0) return kNull;
        if (id == 59) return Form(ValueForm::Text, dc->Get("FontName"));
        if (id == 60) return Form(ValueForm::Int, dc->Get("LinesToDrop"));
        return Form(ValueForm::Float3, dc->Get("DistanceFromText"));
    }
    if (id >= 71 && id <= 79) {
        ObjectRef tc = Obj(Path(range, "PageSetup.TextColumns"), "TextColumns");
        if (id == 71) return Form(ValueForm::Int, tc->Get("Count"));
        if (id == 72) return Form(ValueForm::Int, tc->Get("EvenlySpaced"));
        const auto column = [&](int i) { return Obj(tc->Get("Item", {Variant(i)}), "TextColumns.Item"); };
        // Answered before the column count is looked at, because text in a single column has a
        // first column too.
        if (id == 76) return Form(ValueForm::Float3, column(1)->Get("Width"));
        const std::int64_t count = IntOf(tc->Get("Count"));
        if (id >= 73 && id <= 75) {
            // Spacing, width and dividing line are reported for evenly spaced columns alone. With
            // three columns of unequal width, 73 to 75 give NULL, while 76 to 79 still read the
            // single columns.
            if (count <= 1 || IntOf(tc->Get("EvenlySpaced")) != -1) return kNull;
            if (id == 73) return Form(ValueForm::Float3, tc->Get("Spacing"));
            if (id == 74) return Form(ValueForm::Float3, tc->Get("Width"));
            return Form(ValueForm::Int, tc->Get("LineBetween"));
        }
        if (id == 77 || id == 78) {
            // The gap after column 1 and the width of column 2 need a second column.
            if (count <= 1) return kNull;
            return id == 77 ? Form(ValueForm::Float3, column(1)->Get("SpaceAfter"))
                            : Form(ValueForm::Float3, column(2)->Get("Width"));
        }
        if (id == 79) {
            // The gap after column 2 exists when a third column follows, so two columns give NULL
            // here although 77 and 78 have a value.
            if (count <= 2) return kNull;
            return Form(ValueForm::Float3, column(2)->Get("SpaceAfter"));
        }
        return std::string();
    }
    if (const std::optional<TRead> r = FindRead(kParagraphBorderReads, id))
        return Form(r->Form, Obj(pf()->Get("Borders"), "Borders")->Get(r->Member));
    return std::string();
}

// Counts by searching on from match to match. A text that occurs three times is placed by Locate
// on the first, then found twice more, which gives 2. A text that is missing gives 0 and not
// nullopt, since the result of Locate is not used.
std::optional<std::string> TWordGrader::GradeTextCount(const TGradeInfo& info) {
    // The first search only places the range: the count is one less than the occurrences.
    Locate(info.ObjStr);
    std::int32_t count = 0;
    FindText(info.ObjStr);
    while (Found()) {
        ++count;
        FindText(info.ObjStr);
    }
    return IntText(count);
}

// Tests whether the second text stands in the paragraph right after the first occurrence of the
// first text. Later occurrences of the first text are not tried. A first text that is not found
// gives "False", unlike the other checks on a located text, which store nothing.
std::optional<std::string> TWordGrader::GradeParagraphOrder(const TGradeInfo& info) {
    FRangeObj = Doc()->Get("Content");
    FWordFindObj = Obj(FRangeObj, "Content")->Get("Find");
    if (info.ID == 451) return std::string();
    const TStrings items = SplitDelimited(info.ObjStr);
    // Exactly two items are required. Since blanks split as well, a phrase with blanks and no
    // quotes gives three or more items and so "False".
    if (items.size() != 2) return std::string("False");
    FindText(items[0]);
    if (!Found()) return std::string("False");
    // The paragraph after the one that holds the first text; the second is searched there alone.
    Variant next = Path(Obj(FRangeObj, "Range"), "Paragraphs.First");
    next = Obj(next, "Paragraphs.First")->Get("Next", {Variant(1)});
    FRangeObj = Obj(next, "Paragraph.Next")->Get("Range");
    // The old Find belongs to the old range, so a new one is taken from the next paragraph; that
    // is what confines the second search to it.
    FWordFindObj = Obj(FRangeObj, "Paragraph.Range")->Get("Find");
    FindText(items[1]);
    return std::string(Found() ? "True" : "False");
}

// --- checks on the document's objects ------------------------------------------------------------

std::optional<std::string> TWordGrader::GradePageSetupItem(const TGradeInfo& info) {
    const std::optional<TRead> r = FindRead(kPageSetupReads, info.ID);
    // The row is used without a test, because the group and kPageSetupReads both run from 131 to
    // 135. PageSetup is taken from the whole document, so the point's object plays no part.
    return Form(r->Form, Path(Doc(), std::string("PageSetup.") + r->Member));
}

// Reads one numbered table. IDs of the group without a read, such as 155 to 159, give an empty
// string once the table has been found.
std::optional<std::string> TWordGrader::GradeTableItem(const TGradeInfo& info) {
    ObjectRef tables = Obj(Doc()->Get("Tables"), "Tables");
    const std::int64_t n = IntOf(tables->Get("Count"));
    // This comes before the number is parsed, so a blank object gives "0" instead of failing the
    // check.
    if (n <= 0 || TrimControls(info.ObjStr).empty()) return std::string("0");
    // The table is taken for every ID of the group: a number past the count fails them all.
    ObjectRef t = Obj(tables->Get("Item", {Variant(StrToIntStrict(info.ObjStr))}), "Tables.Item");
    const std::int32_t id = info.ID;
    if (id == 151) return IntText(static_cast<std::int32_t>(n));
    if (id == 152) return Form(ValueForm::Int, Path(t, "Rows.Count"));
    if (id == 153) return Form(ValueForm::Int, Path(t, "Columns.Count"));
    // Always the second column; the object names the table and not a column.
    if (id == 154)
        return Form(ValueForm::Float3,
                    Obj(Obj(t->Get("Columns"), "Columns")->Get("Item", {Variant(2)}), "Columns.Item")
                        ->Get("PreferredWidth"));
    if (const std::optional<TRead> r = FindRead(kTableBorderReads, id))
        return Form(r->Form, Path(t, std::string("Borders.") + r->Member));
    return std::string();
}

std::optional<std::string> TWordGrader::GradePageNumberItem(const TGradeInfo& info) {
    ObjectRef section =
        Obj(Obj(Doc()->Get("Sections"), "Sections")->Get("Item", {Variant(1)}), "Sections.Item");
    // The two halves of the group mirror each other: 181 to 183 read the header and 184 to 186 the
    // footer. The switch reduces both to 1 to 3, so 185 becomes 185 - 183 = 2, the starting number
    // of the footer.
    const bool header = info.ID <= 183;
    ObjectRef hf =
        Obj(Obj(section->Get(header ? "Headers" : "Footers"), "HeadersFooters")->Get("Item", {Variant(1)}),
            "HeadersFooters.Item");
    ObjectRef p = Obj(hf->Get("PageNumbers"), "PageNumbers");
    switch (header ? info.ID - 180 : info.ID - 183) {
        case 1:
            return Form(ValueForm::Int, p->Get("Count"));
        case 2:
            return Form(ValueForm::Int, p->Get("StartingNumber"));
        default:
            // Without this test the request for the first page number would fail; "-1" is stored
            // instead as the sign that there is none.
            if (IntOf(p->Get("Count")) <= 0) return std::string("-1");
            return Form(ValueForm::Enum,
                        Obj(p->Get("Item", {Variant(1)}), "PageNumbers.Item")->Get("Alignment"));
    }
}

std::optional<std::string> TWordGrader::GradeHeaderItem(const TGradeInfo& info) {
    ObjectRef section =
        Obj(Obj(Doc()->Get("Sections"), "Sections")->Get("Item", {Variant(1)}), "Sections.Item");
    ObjectRef h = Obj(
        Obj(Obj(section->Get("Headers"), "HeadersFooters")->Get("Item", {Variant(1)}), "HeadersFooters.Item")
            ->Get("Range"),
        "Header.Range");
    // Odd IDs give the text and even ones the alignment. The text of a range ends with its
    // paragraph mark, which TrimControls takes off so that it does not become part of the value.
    if (info.ID == 191 || info.ID == 193) return TrimControls(ValueToTextStrict(h->Get("Text")));
    return std::to_string(IntOf(Path(h, "ParagraphFormat.Alignment")));
}

// Turns the object text into a shape. A number past the last shape gives null, which each caller
// answers with its own text. The upper end alone is tested: 0 or a negative number is passed on to
// Shapes.Item. Text that is no number fails in the conversion, even when the document has no
// shapes.
ObjectRef TWordGrader::FindShape(const std::string& objStr) {
    const std::int32_t n = StrToIntStrict(objStr);
    ObjectRef shapes = Obj(Doc()->Get("Shapes"), "Shapes");
    if (n > IntOf(shapes->Get("Count"))) return nullptr;
    return Obj(shapes->Get("Item", {Variant(n)}), "Shapes.Item");
}

std::optional<std::string> TWordGrader::GradeTextBoxItem(const TGradeInfo& info) {
    ObjectRef s = FindShape(info.ObjStr);
    if (!s) return kNull;
    ObjectRef f = Obj(s->Get("TextFrame"), "TextFrame");
    // Applies to the whole group: a shape without text gives NULL even for 300, which would
    // otherwise read just the type.
    if (IntOf(f->Get("HasText")) != -1) return kNull;
    if (info.ID == 300) return Form(ValueForm::Enum, s->Get("Type"));
    if (info.ID == 306) return Form(ValueForm::Text, Path(f, "TextRange.Text"));
    const std::optional<TRead> r = FindRead(kTextBoxReads, info.ID);
    // 300 and 306 have returned by now, and kTextBoxReads has a row for each ID left, 301 to 305.
    return Form(r->Form, f->Get(r->Member));
}

// Reads the anchor word, the general shape properties or, for 350 to 357, the picture properties.
// Other IDs, such as 322 or 358, give an empty string, but a missing shape gives NULL first.
std::optional<std::string> TWordGrader::GradeShapeItem(const TGradeInfo& info) {
    ObjectRef s = FindShape(info.ObjStr);
    if (!s) return kNull;
    const std::int32_t id = info.ID;
    if (id == 320) {
        ObjectRef words = Obj(Obj(s->Get("Anchor"), "Anchor")->Get("Words"), "Words");
        return Form(ValueForm::Text, Obj(words->Get("Item", {Variant(1)}), "Words.Item")->Get("Text"));
    }
    if (const std::optional<TRead> r = FindRead(kShapeReads, id)) return Form(r->Form, Path(s, PathOf(*r)));
    if (id >= 350 && id <= 357) {
        if (IntOf(s->Get("Type")) != 13) return kNull;  // msoPicture
        ObjectRef pf = Obj(s->Get("PictureFormat"), "PictureFormat");
        if (id == 357) {
            // The transparent colour counts when the picture's background is set to transparent;
            // otherwise the check gives NULL.
            if (IntOf(pf->Get("TransparentBackground")) != -1) return kNull;
            return Form(ValueForm::Int, pf->Get("TransparencyColor"));
        }
        const std::optional<TRead> r = FindRead(kPictureReads, id);
        return Form(r->Form, pf->Get(r->Member));
    }
    return std::string();
}

// Each ID belongs to one fill type, tested against Fill.Type: 1 solid, 2 patterned, 3 gradient, 4
// textured. The wrong fill type gives "Null", and a gradient of the wrong kind gives "null".
std::optional<std::string> TWordGrader::GradeFillItem(const TGradeInfo& info) {
    ObjectRef s = FindShape(info.ObjStr);
    if (!s) return kNoShape;
    const std::int32_t id = info.ID;
    // These IDs read nothing, but they are answered after the shape test, so a missing shape still
    // gives kNoShape for them.
    if (id == 366 || id >= 373) return std::string();
    ObjectRef ff = Obj(s->Get("Fill"), "Fill");
    const std::int64_t type = IntOf(ff->Get("Type"));
    const auto needs = [&](std::int64_t t) { return type == t; };
    const auto rgb = [&](const char* colour) { return GeneralText(Path(ff, std::string(colour) + ".RGB")); };
    // Settles the IDs for solid, patterned and textured fills. What passes through the default
    // branch are the gradient IDs, which share the single test below.
    switch (id) {
        case 360:
            return needs(1) ? rgb("ForeColor") : "Null";
        case 361:
            return needs(1) ? GeneralText(ff->Get("Transparency")) : "Null";
        case 370:
            return needs(2) ? GeneralText(ff->Get("Pattern")) : "Null";
        case 371:
            return needs(2) ? rgb("ForeColor") : "Null";
        case 372:
            return needs(2) ? rgb("BackColor") : "Null";
        case 369:
            return needs(4) ? ValueToTextStrict(ff->Get("TextureName")) : "Null";
        default:
            break;
    }
    // For a solid fill, 365 stops here with "Null". For a two-colour gradient it passes and gets
    // "null" in the switch below, because preset colours need kind 3.
    if (!needs(3)) return std::string("Null");
    const Variant g = ff->Get("GradientColorType");
    const std::int64_t gradient = IntOf(g);
    switch (id) {
        case 362:
            return GeneralText(g);
        case 363:
            // One-colour and two-colour gradients both have a foreground colour; the background
            // colour of 364 needs two colours, and the preset type of 365 a gradient of preset
            // colours.
            return gradient == 1 || gradient == 2 ? rgb("ForeColor") : "null";
        case 364:
            return gradient == 2 ? rgb("BackColor") : "null";
        case 365:
            return gradient == 3 ? GeneralText(ff->Get("PresetGradientType")) : "null";
        case 367:
            return GeneralText(ff->Get("GradientStyle"));
        case 368:
            return GeneralText(ff->Get("GradientVariant"));
        default:
            return std::string();
    }
}

std::optional<std::string> TWordGrader::GradeLineItem(const TGradeInfo& info) {
    ObjectRef s = FindShape(info.ObjStr);
    if (!s) return kNoShape;
    // Has to stand before the row is used: kLineReads ends at 385, so r would be empty from 386
    // on.
    if (info.ID >= 386) return std::string();
    const std::optional<TRead> r = FindRead(kLineReads, info.ID);
    ObjectRef line = Obj(s->Get("Line"), "Line");
    return Form(r->Form, Path(line, PathOf(*r)));
}

std::optional<std::string> TWordGrader::GradeWordArtItem(const TGradeInfo& info) {
    ObjectRef s = FindShape(info.ObjStr);
    // A shape of another type is answered like a missing one. The type test precedes the row
    // lookup, so 411 to 415 give an empty string for WordArt and kNoShape for other shapes.
    if (!s || IntOf(s->Get("Type")) != 15) return kNoShape;  // msoTextEffect
    const std::optional<TRead> r = FindRead(kWordArtReads, info.ID);
    if (!r) return std::string();
    return Form(r->Form, Obj(s->Get("TextEffect"), "TextEffect")->Get(r->Member));
}

}  // namespace quarnel

namespace quarnel {

namespace {

// Turns a read table into reference rows, one per ID, so the reference names the same member the
// reader reads. With the prefix "Range." the row for 11 reads "Range.Font.Name". The condition is
// added behind the path and is plain text for the reader of the reference.
void AddReads(std::vector<TCheckDoc>& rows, std::span<const TRead> reads, const std::string& prefix,
              const std::string& condition = {}) {
    for (const TRead& r : reads)
        rows.push_back({r.ID, r.ID, prefix + PathOf(r) + condition, std::string(FormName(r.Form)), r.Example,
                        std::nullopt});
}

}  // namespace

// Describes the checks group by group. Rows from the read tables follow the code by themselves;
// those written out with CheckRow describe branches in the readers and have to be changed together
// with them.
TGraderDoc TWordGrader::Reference() {
    TGraderDoc d;
    d.Name = "The word-processor grader";
    d.Kind = "word";
    d.Target = "the document wordst.doc";
    d.About =
        "The checks on a located text search the document's main text for the object (letter case ignored, "
        "inside words too; not in headers, footers or text boxes) from its start, and read at the first "
        "occurrence. The shape checks number the document's floating shapes (Document.Shapes) from 1. "
        "Lengths are in points. A check that fails (a number that is no number, a table past the last, a "
        "call the office refuses) leaves the line as it was.";
    d.Separator = Run().Separator;
    d.Verdict = kOfficeVerdict;
    const std::string located = "a text to locate";
    const std::string notFound =
        "A text that is not found stores nothing: the line keeps the values it came with.";
    const std::string shape = "the shape's number, from 1";

    TCheckGroupDoc font{.First = 1,
                        .Last = 50,
                        .Name = "Font and shading of a located text",
                        .Object = located,
                        .ExampleObject = "计算机的发展",
                        .ExampleText = "标题文字",
                        .Note = notFound};
    AddReads(font.Checks, kFontReads, "Range.");
    // Called once the group's rows are in place, as for the other groups with gaps between their
    // IDs: paragraph, table and shapes. Groups whose rows cover the whole range do without it.
    NothingElse(font);

    TCheckGroupDoc paragraph{.First = 51,
                             .Last = 100,
                             .Name = "The paragraph of a located text",
                             .Object = located,
                             .ExampleObject = "网络把世界各地的计算机",
                             .ExampleText = "第二段",
                             .Note = notFound +
                                     " DropCap is the drop cap of the paragraph where the text begins, "
                                     "TextColumns the columns of its section."};
    AddReads(paragraph.Checks, kParagraphReads, "Range.ParagraphFormat.");
    paragraph.Checks.push_back(CheckRow(58, "Range.Paragraphs.First.DropCap.Position", form::Enum, "1"));
    paragraph.Checks.push_back(CheckRow(
        59, "DropCap.FontName when there is a drop cap (Position not 0), else NULL", form::Text, "黑体"));
    paragraph.Checks.push_back(
        CheckRow(60, "DropCap.LinesToDrop when there is a drop cap, else NULL", form::Int, "3"));
    paragraph.Checks.push_back(
        CheckRow(61, "DropCap.DistanceFromText when there is a drop cap, else NULL", form::Float3, "0.000"));
    paragraph.Checks.push_back(CheckRow(71, "Range.PageSetup.TextColumns.Count", form::Int, "2"));
    paragraph.Checks.push_back(CheckRow(72, "TextColumns.EvenlySpaced", form::Int, "-1"));
    // The condition shared by 73 to 75, the same one GradeParagraphItem tests before reading them.
    const std::string even = " of two or more evenly spaced columns, else NULL";
    paragraph.Checks.push_back(CheckRow(73, "TextColumns.Spacing" + even, form::Float3, "21.000"));
    paragraph.Checks.push_back(CheckRow(74, "TextColumns.Width" + even, form::Float3, "189.250"));
    paragraph.Checks.push_back(CheckRow(75, "TextColumns.LineBetween" + even, form::Int, "-1"));
    paragraph.Checks.push_back(CheckRow(76, "TextColumns.Item(1).Width", form::Float3, "189.250"));
    paragraph.Checks.push_back(CheckRow(
        77, "TextColumns.Item(1).SpaceAfter of two or more columns, else NULL", form::Float3, "21.000"));
    paragraph.Checks.push_back(
        CheckRow(78, "TextColumns.Item(2).Width of two or more columns, else NULL", form::Float3, "189.250"));
    paragraph.Checks.push_back(CheckRow(
        79, "TextColumns.Item(2).SpaceAfter of three or more columns, else NULL", form::Float3, "21.000"));
    AddReads(paragraph.Checks, kParagraphBorderReads, "Range.ParagraphFormat.Borders.");
    NothingElse(paragraph);

    TCheckGroupDoc page{.First = 131,
                        .Last = 135,
                        .Name = "Page size and margins",
                        .Object = "not used",
                        .ExampleText = "页面设置"};
    AddReads(page.Checks, kPageSetupReads, "Document.PageSetup.");

    TCheckGroupDoc table{.First = 151,
                         .Last = 180,
                         .Name = "Tables",
                         .Object = "the table's number, from 1",
                         .ExampleObject = "1",
                         .ExampleText = "第一个表格",
                         .Note =
                             "A document without tables, or an empty object, gives 0 for every ID; a number "
                             "past the last table fails the check, 151 too."};
    table.Checks.push_back(CheckRow(151, "Document.Tables.Count", form::Int, "1"));
    table.Checks.push_back(CheckRow(152, "Table.Rows.Count", form::Int, "5"));
    table.Checks.push_back(CheckRow(153, "Table.Columns.Count", form::Int, "4"));
    table.Checks.push_back(CheckRow(154, "Table.Columns.Item(2).PreferredWidth", form::Float3, "85.000"));
    AddReads(table.Checks, kTableBorderReads, "Table.Borders.");
    NothingElse(table);

    TCheckGroupDoc numbers{
        .First = 181,
        .Last = 186,
        .Name = "Page numbers",
        .Object = "not used",
        .ExampleText = "页码",
        .Note = "The first section's primary header (181 to 183) and footer (184 to 186)."};
    // Two rounds produce the six rows: 181 to 183 for the header and 184 to 186 for the footer, in
    // the same order as the switch in GradePageNumberItem.
    for (const auto& [first, part] :
         {std::pair{181, std::string("Headers")}, std::pair{184, std::string("Footers")}}) {
        const std::string p = "Sections(1)." + part + "(1).PageNumbers.";
        numbers.Checks.push_back(CheckRow(first, p + "Count", form::Int, "1"));
        numbers.Checks.push_back(CheckRow(first + 1, p + "StartingNumber", form::Int, "1"));
        numbers.Checks.push_back(CheckRow(
            first + 2, p + "Item(1).Alignment when there is a page number, else -1", form::Enum, "1"));
    }

    TCheckGroupDoc header{.First = 191,
                          .Last = 194,
                          .Name = "The header",
                          .Object = "not used",
                          .ExampleText = "页眉",
                          .Note = "193 and 194 read the same header as 191 and 192."};
    // The same two rows are written for 191 and 193, since GradeHeaderItem treats the pairs alike.
    for (const std::int32_t first : {191, 193}) {
        header.Checks.push_back(
            CheckRow(first,
                     "Sections(1).Headers(1).Range.Text, blanks and control characters taken off "
                     "both ends",
                     form::Text, "计算机基础"));
        header.Checks.push_back(
            CheckRow(first + 1, "Sections(1).Headers(1).Range.ParagraphFormat.Alignment", form::Int, "1"));
    }

    TCheckGroupDoc count{.First = 201,
                         .Last = 201,
                         .Name = "How often a text occurs",
                         .Object = "a text",
                         .ExampleObject = "计算机",
                         .ExampleText = "文字出现的次数"};
    count.Checks.push_back(
        CheckRow(201, "the number of occurrences less one (0 when it occurs once or never)", form::Int, "2"));

    TCheckGroupDoc box{.First = 300,
                       .Last = 306,
                       .Name = "Text boxes",
                       .Object = shape,
                       .ExampleObject = "1",
                       .ExampleText = "第一个文本框",
                       .Missing = kNull,
                       .Note = "A shape without text (TextFrame.HasText not -1) gives NULL too."};
    box.Checks.push_back(CheckRow(300, "Shape.Type", form::Enum, "17"));
    AddReads(box.Checks, kTextBoxReads, "TextFrame.");
    box.Checks.push_back(CheckRow(306, "TextFrame.TextRange.Text", form::Text, "计算机基础"));

    TCheckGroupDoc shapes{.First = 320,
                          .Last = 359,
                          .Name = "Anchor, position, wrapping, size, pictures",
                          .Object = shape,
                          .ExampleObject = "1",
                          .ExampleText = "第一个图形",
                          .Missing = kNull};
    shapes.Checks.push_back(
        CheckRow(320, "Shape.Anchor.Words.Item(1).Text, the first word where the shape is anchored",
                 form::Text, "计算机"));
    AddReads(shapes.Checks, kShapeReads, "Shape.");
    // The condition text states the Type 13 test that GradeShapeItem makes before it reads from
    // kPictureReads.
    AddReads(shapes.Checks, kPictureReads, "Shape.PictureFormat.", " of a picture (Type 13), else NULL");
    shapes.Checks.push_back(CheckRow(
        357, "Shape.PictureFormat.TransparencyColor of a picture with a transparent background, else NULL",
        form::Int, "16777215"));
    NothingElse(shapes);

    TCheckGroupDoc fill{.First = 360,
                        .Last = 375,
                        .Name = "The fill of a shape",
                        .Object = shape,
                        .ExampleObject = "1",
                        .ExampleText = "图形的填充",
                        .Missing = kNoShape,
                        .Note = "Each ID asks for one fill type (Fill.Type): another type gives Null."};
    // Written out in full because GradeFillItem has no read table. The rows run from 360 to 375
    // without a gap, with 366 and 373 to 375 marked as reading nothing.
    fill.Checks = {
        CheckRow(360, "Fill.ForeColor.RGB of a solid fill", form::General, "255"),
        CheckRow(361, "Fill.Transparency of a solid fill", form::General, "0.5"),
        CheckRow(362, "Fill.GradientColorType of a gradient fill", form::General, "2"),
        CheckRow(363, "Fill.ForeColor.RGB of a gradient of one or two colours, else null", form::General,
                 "255"),
        CheckRow(364, "Fill.BackColor.RGB of a gradient of two colours, else null", form::General,
                 "16777215"),
        CheckRow(365, "Fill.PresetGradientType of a gradient of preset colours, else null", form::General,
                 "1"),
        NothingRead(366, 366),
        CheckRow(367, "Fill.GradientStyle of a gradient fill", form::General, "1"),
        CheckRow(368, "Fill.GradientVariant of a gradient fill", form::General, "1"),
        CheckRow(369, "Fill.TextureName of a textured fill", form::Text, "Canvas"),
        CheckRow(370, "Fill.Pattern of a patterned fill", form::General, "1"),
        CheckRow(371, "Fill.ForeColor.RGB of a patterned fill", form::General, "0"),
        CheckRow(372, "Fill.BackColor.RGB of a patterned fill", form::General, "16777215"),
        NothingRead(373, 375),
    };

    TCheckGroupDoc line{.First = 380,
                        .Last = 389,
                        .Name = "The line of a shape",
                        .Object = shape,
                        .ExampleObject = "1",
                        .ExampleText = "图形的线条",
                        .Missing = kNoShape};
    AddReads(line.Checks, kLineReads, "Line.");
    // Matches the early return for 386 and above in GradeLineItem.
    line.Checks.push_back(NothingRead(386, 389));

    TCheckGroupDoc art{.First = 400,
                       .Last = 415,
                       .Name = "WordArt",
                       .Object = shape,
                       .ExampleObject = "1",
                       .ExampleText = "艺术字",
                       .Missing = kNoShape,
                       .Note = "A shape that is no WordArt (Type not 15) gives it too."};
    AddReads(art.Checks, kWordArtReads, "TextEffect.");
    art.Checks.push_back(NothingRead(411, 415));

    TCheckGroupDoc order{.First = 450,
                         .Last = 451,
                         .Name = "The order of two paragraphs",
                         .Object = "two texts joined by \"-\"; double quotes keep blanks and hyphens",
                         .ExampleObject = "计算机的发展-世界上第一台",
                         .ExampleText = "段落顺序"};
    order.Checks.push_back(CheckRow(
        450,
        "True when the second text stands in the paragraph after the one that holds the first, else False",
        form::Text, "True"));
    order.Checks.push_back(NothingRead(451, 451));

    // The groups are listed by rising ID, and their ranges are the same as those in Checks; a new
    // check group has to be entered in both places.
    d.Groups = {font, paragraph, page, table, numbers, header, count, box, shapes, fill, line, art, order};
    return d;
}

}  // namespace quarnel
