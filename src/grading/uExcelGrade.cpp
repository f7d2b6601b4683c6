/*
 * Grades spreadsheet exercise lines by reading properties of one workbook through Excel's object
 * model and writing the results back into the lines. The static entry point attaches to the
 * office, finds or opens the workbook, then takes the lines in order: parse, read the property
 * chosen by the ID, set the verdict, format. The readers share the application, workbook and sheet
 * references, so the file name has to be set before a point is filled. A failed check is swallowed
 * per point, while errors in attaching, opening or parsing end the run and reach the caller.
 */
#include "grading/uExcelGrade.h"

#include "common/Progress.h"
#include "common/Settings.h"
#include "platform/office/Automation.h"

#include <filesystem>

namespace quarnel {

using office::Args;
using office::ObjectRef;
using office::ToObject;
using office::Variant;

namespace {

// A variant can be of object type and still carry a null reference, so both tests are needed
// before the result of AsObject() is dereferenced.
bool Held(const Variant& ref) { return ref.IsObject() && ref.AsObject() != nullptr; }

ObjectRef Obj(const Variant& v, const std::string& member) { return ToObject(v, member); }

// The exam office named by the installation's settings, unless the session configured it already.
void ConfigureOffice() {
    if (office::IsConfigured()) return;
    const std::string path = Settings::DefaultPath();
    std::error_code ec;
    // With no settings file the configuration is left untouched. The error_code overload makes an
    // unreadable path count as missing instead of throwing.
    if (!std::filesystem::exists(path, ec)) return;
    const Settings s = Settings::Load(path);
    office::TOfficeConfig c;
    c.Program = s.OfficeProgram;
    c.Pipe = s.OfficePipe;
    office::Configure(c);
}

// Border index of an edge number; 0 for the whole collection.
int BorderIndex(int edge) {
    switch (edge) {
        case 1: return 8;
        case 2: return 9;
        case 3: return 7;
        case 4: return 10;
        case 5: return 12;
        case 6: return 11;
        default: return 0;
    }
}

}  // namespace

TExcelGrade::~TExcelGrade() {
    try {
        DisConnect();
    } catch (...) {
        // a destructor must not throw; the office may already be gone
    }
}

void TExcelGrade::ExcelGrade(TStrings& GradeInfoStrings, const std::string& filename, std::int32_t pbHandle) {
    TProcessManager::OnProcess(pbHandle, "准备对　Excel操作题　评分！", 0);
    // What the points read is kept for this grading only: the next one reads the workbook afresh.
    office::TOfficeReadRun run;
    // Declared after the read run, so the grader is destroyed first and its disconnect still
    // happens inside that run.
    auto grade = std::make_unique<TExcelGrade>();
    try {
        grade->SetFileName(filename);
        for (auto& line : GradeInfoStrings) {
            TGradeInfo info = ParseGradeInfo(line, kExcelSeparator);
            grade->FillKeyGradeInfo(info, 1);
            // Each line is rewritten as soon as its point is done, so earlier results stay in the
            // list if a later line fails to parse.
            line = FormatGradeInfo(info, kExcelSeparator);
            TProcessManager::OnProcess(pbHandle, "正在对　Excel操作题　评分！", info.Points);
        }
    } catch (...) {
        if (pbHandle > 0) {
            try {
                grade->CloseExcelApp();
            } catch (...) {
                // the first error is the one the caller needs
            }
        }
        // Unwinding destroys the grader; with pbHandle 0 its destructor is what leaves Excel
        // visible again.
        throw;
    }
    if (pbHandle > 0) grade->CloseExcelApp();
}

void TExcelGrade::connect() {
    if (Held(FExcelApp)) return;
    ConfigureOffice();
    FExcelApp = Variant(office::Attach("excel.application"));
}

ObjectRef TExcelGrade::ExcelApp() {
    if (!Held(FExcelApp)) {
        connect();
        // Runs only when this call made the attachment; an application already held keeps its
        // current visibility.
        FExcelApp.AsObject()->Set("Visible", Variant(false));
    }
    return FExcelApp.AsObject();
}

void TExcelGrade::CloseExcelApp() {
    office::ReleaseRef(WorkSheet);
    office::ReleaseRef(WorkBook);
    // Quit goes through the application reference, so that one is released last, after the sheet
    // and the workbook.
    ExcelApp()->Call("Quit");
    office::ReleaseRef(FExcelApp);
}

void TExcelGrade::DisConnect() {
    if (Held(WorkSheet)) office::ReleaseRef(WorkSheet);
    if (Held(WorkBook)) office::ReleaseRef(WorkBook);
    if (Held(FExcelApp)) {
        ObjectRef app = FExcelApp.AsObject();
        // The field is cleared before the call that can throw; the local reference keeps the
        // application alive for the last two steps.
        FExcelApp = Variant::Null();
        app->Set("Visible", Variant(true));
        app->Release();
    }
}

void TExcelGrade::SetFileName(const std::string& value) {
    if (value == FFileName) return;
    FFileName = value;
    if (!FFileName.empty()) OpenWorkbook();
}

void TExcelGrade::OpenWorkbook() {
    if (FindOpenWorkbook()) return;
    Obj(ExcelApp()->Get("Workbooks"), "Workbooks")->Call("Open", {Variant(FFileName)});
    // A freshly opened workbook is graded on its active sheet, whereas one found already open
    // starts on its first worksheet.
    WorkBook = ExcelApp()->Get("ActiveWorkbook");
    WorkSheet = Obj(ExcelApp()->Get("ActiveWorkbook"), "ActiveWorkbook")->Get("ActiveSheet");
}

bool TExcelGrade::FindOpenWorkbook() {
    if (Held(WorkBook)) return true;
    ObjectRef books = Obj(ExcelApp()->Get("Workbooks"), "Workbooks");
    const std::int64_t n = books->Get("Count").AsInteger();
    if (n <= 0) return false;
    for (std::int64_t i = 1; i <= n; ++i) {
        // The member doubles as the loop variable: on a match it already holds the right workbook,
        // and after a full pass it holds the last one tried, hence the releases below.
        WorkBook = books->Get("Item", {Variant(i)});
        ObjectRef book = Obj(WorkBook, "Workbooks.Item");
        // The full path compares exactly, letter case included ("/" is this system's separator).
        if (FFileName == book->Get("Path").AsText() + "/" + book->Get("Name").AsText()) {
            if (!Held(WorkSheet)) WorkSheet = Obj(book->Get("Worksheets"), "Worksheets")->Get("Item", {Variant(1)});
            return true;
        }
    }
    office::ReleaseRef(WorkBook);
    office::ReleaseRef(WorkSheet);
    return false;
}

// Splits at "-" and at blanks: "B2:D5-3" gives "B2:D5" and "3", "A1-" gives "A1" and an empty
// item, and an empty string gives no items.
TStrings TExcelGrade::SplitObjStr(const std::string& objStr) {
    TStrings items;
    // Without the cast, bytes above 127 would be negative where char is signed and would count as
    // blanks, breaking up non-ASCII names.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t i = 0;
    const std::size_t n = objStr.size();
    while (true) {
        while (i < n && blank(objStr[i])) ++i;
        if (i >= n) break;
        std::string item;
        // A quoted part keeps its hyphens and blanks; an unclosed quote takes the rest of the
        // string. Text directly after the closing quote joins the same item.
        if (objStr[i] == '"') {
            const std::size_t close = objStr.find('"', i + 1);
            item = objStr.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            i = close == std::string::npos ? n : close + 1;
        }
        while (i < n && objStr[i] != '-' && !blank(objStr[i])) item += objStr[i++];
        items.push_back(item);
        while (i < n && blank(objStr[i])) ++i;
        if (i < n && objStr[i] == '-') {
            ++i;
            if (i >= n) items.emplace_back();
        }
    }
    return items;
}

ObjectRef TExcelGrade::Range(const std::string& address) {
    // The address is passed as both corners, so "B2" yields that cell and "A1:C3" that same area.
    return Obj(Obj(WorkSheet, "WorkSheet")->Get("Range", {Variant(address), Variant(address)}), "Range");
}

void TExcelGrade::Store(TGradeInfo& info, const std::string& value, int aMode) {
    if (aMode == -1)
        info.StandardValue = value;
    else
        info.ExamineValue = value;
}

// Returns -1 once a reader has stored its value, and 0 for an ID outside the ranges or a read that
// threw. The ID bounds here also keep the readers' table indexes in range, so widen both together.
int TExcelGrade::FillKeyGradeInfo(TGradeInfo& gradeinfo, int aMode) {
    int result = 0;
    try {
        const int id = gradeinfo.ID;
        if (id >= 10 && id <= 17) result = ReadCellFont(gradeinfo, aMode);
        else if (id >= 20 && id <= 22) result = ReadBorder(gradeinfo, aMode);
        else if (id >= 30 && id <= 32) result = ReadInterior(gradeinfo, aMode);
        else if (id >= 50 && id <= 70) result = ReadChart(gradeinfo, aMode);
        else if (id >= 100 && id <= 110) result = ReadRangeFormat(gradeinfo, aMode);
        else if (id >= 150 && id <= 160) result = ReadSheet(gradeinfo, aMode);
        // Placed after the read and inside the try: a read that throws skips the verdict, while an
        // ID outside the ranges still gets one.
        if (aMode == 1) ApplyVerdict(gradeinfo, 0);
    } catch (...) {
        // a failed check keeps the line as it came in; grading goes on
    }
    return result;
}

int TExcelGrade::ReadCellFont(TGradeInfo& info, int aMode) {
    ObjectRef range = Range(info.ObjStr);
    Variant v;
    if (info.ID == 10) {
        v = range->Get("Text");
    } else {
        static const char* const members[] = {"Name", "Size", "Color", "Italic", "Bold", "Shadow", "Underline"};
        // ID 11 is the first entry, so ID 13 takes index 2 and reads Color.
        v = Obj(range->Get("Font"), "Font")->Get(members[info.ID - 11]);
    }
    Store(info, ValueToText(v), aMode);
    return -1;
}

int TExcelGrade::ReadBorder(TGradeInfo& info, int aMode) {
    const TStrings items = SplitObjStr(info.ObjStr);
    // An empty ObjStr gives no items, and at(0) then throws, which leaves the record unchanged.
    ObjectRef range = Range(items.at(0));
    int index = 0;
    // For "B2:D5-3" edge 3 becomes index 7. With one item, or an edge outside 1 to 6, the index
    // stays 0 and the whole collection is read.
    if (items.size() == 2) index = BorderIndex(StrToIntStrict(items[1]));
    ObjectRef borders = Obj(range->Get("Borders"), "Borders");
    if (index) borders = Obj(borders->Get("Item", {Variant(index)}), "Borders.Item");
    static const char* const members[] = {"LineStyle", "Color", "Weight"};
    Store(info, ValueToText(borders->Get(members[info.ID - 20])), aMode);
    return -1;
}

int TExcelGrade::ReadInterior(TGradeInfo& info, int aMode) {
    static const char* const members[] = {"Color", "Pattern", "PatternColor"};
    Store(info, ValueToText(Obj(Range(info.ObjStr)->Get("Interior"), "Interior")->Get(members[info.ID - 30])), aMode);
    return -1;
}

int TExcelGrade::ReadChart(TGradeInfo& info, int aMode) {
    const std::int32_t n = StrToIntStrict(info.ObjStr);
    ObjectRef sheet = Obj(WorkSheet, "WorkSheet");
    // A missing chart is an answer, not a failure: an empty value is stored and the verdict still
    // follows, where a throw would leave the line as it came.
    if (Obj(sheet->Get("ChartObjects"), "ChartObjects")->Get("Count").AsInteger() < n) {
        Store(info, "", aMode);
        return -1;
    }
    ObjectRef chart = Obj(Obj(sheet->Get("ChartObjects", {Variant(n)}), "ChartObjects")->Get("Chart"), "Chart");
    // Accepts a Boolean or an integer flag; anything else throws, so the point is left unchanged
    // rather than graded on a guess.
    const auto truth = [](const Variant& v) {
        if (v.IsBool()) return v.AsBool();
        if (v.IsInteger()) return v.AsInteger() != 0;
        throw office::AutomationError("not a truth value");
    };
    std::string value;
    switch (info.ID) {
        case 50:
            if (truth(chart->Get("HasTitle")))
                value = ValueToTextStrict(Obj(chart->Get("ChartTitle"), "ChartTitle")->Get("Caption"));
            break;
        case 51:
        case 52:
        case 53: value = ValueToTextStrict(chart->Get("ChartType")); break;
        case 54:
        case 55: {
            // IDs 54 and 55 ask for axis 1 and axis 2. An axis without a title stores an empty
            // value.
            ObjectRef axis = Obj(chart->Get("Axes", {Variant(info.ID - 53)}), "Axes");
            if (truth(axis->Get("HasTitle")))
                value = ValueToTextStrict(Obj(axis->Get("AxisTitle"), "AxisTitle")->Get("Caption"));
            break;
        }
        case 56: value = ValueToText(Obj(chart->Get("SeriesCollection"), "SeriesCollection")->Get("Count")); break;
        case 57: value = ValueToText(Obj(chart->Get("SeriesCollection", {Variant(1)}), "Series")->Get("Formula")); break;
        case 58:
            if (truth(chart->Get("HasLegend")))
                value = ValueToTextStrict(Obj(chart->Get("Legend"), "Legend")->Get("Position"));
            break;
        // IDs 59 to 70 reach this reader too and store an empty value, provided the chart exists.
        default: break;
    }
    Store(info, value, aMode);
    return -1;
}

int TExcelGrade::ReadRangeFormat(TGradeInfo& info, int aMode) {
    // Eleven entries for IDs 100 to 110, in ID order: 104 takes index 4, MergeCells. Reordering
    // them would change what existing grade lines check.
    static const char* const members[] = {"Formula",     "NumberFormat", "HorizontalAlignment", "VerticalAlignment",
                                          "MergeCells",  "Orientation",  "WrapText",            "ColumnWidth",
                                          "RowHeight",   "UseStandardWidth", "UseStandardHeight"};
    Store(info, ValueToText(Range(info.ObjStr)->Get(members[info.ID - 100])), aMode);
    return -1;
}

int TExcelGrade::ReadSheet(TGradeInfo& info, int aMode) {
    ObjectRef sheet = Obj(WorkSheet, "WorkSheet");
    std::string value;
    if (info.ID == 150) value = ValueToText(sheet->Get("Name"));
    else if (info.ID == 151) value = ValueToText(sheet->Get("StandardWidth"));
    else if (info.ID == 152) value = ValueToText(sheet->Get("StandardHeight"));
    // IDs 153 to 160 match no branch and store an empty value.
    Store(info, value, aMode);
    return -1;
}

}  // namespace quarnel
