#include "grading/ExcelGrader.h"

#include "common/Progress.h"
#include "platform/office/Automation.h"

namespace quarnel {

using office::Args;
using office::ObjectRef;
using office::Variant;

namespace {

// Border index of an edge number; 0 for the whole collection.
int BorderIndex(int edge) {
    switch (edge) {
        case 1:
            return 8;
        case 2:
            return 9;
        case 3:
            return 7;
        case 4:
            return 10;
        case 5:
            return 12;
        case 6:
            return 11;
        default:
            return 0;
    }
}

}  // namespace

TExcelGrader::~TExcelGrader() {
    try {
        DisConnect();
    } catch (...) {
        // a destructor must not throw; the office may already be gone
    }
}

const TGradeRun& TExcelGrader::Run() {
    static const TGradeRun run{kExcelSeparator, "准备对　Excel操作题　评分！", "正在对　Excel操作题　评分！",
                               true, false};
    return run;
}

void TExcelGrader::ExcelGrade(TStrings& GradeInfoStrings, const std::string& filename,
                              std::int32_t pbHandle) {
    RunGrading(
        Run(), [] { return std::make_unique<TExcelGrader>(); }, GradeInfoStrings, filename, pbHandle);
}

void TExcelGrader::connect() {
    if (Held(FExcelApp)) return;
    FExcelApp = Variant(office::Attach("excel.application"));
}

ObjectRef TExcelGrader::ExcelApp() {
    if (!Held(FExcelApp)) {
        connect();
        FExcelApp.AsObject()->Set("Visible", Variant(false));
    }
    return FExcelApp.AsObject();
}

void TExcelGrader::CloseExcelApp() {
    office::ReleaseRef(WorkSheet);
    office::ReleaseRef(WorkBook);
    ExcelApp()->Call("Quit");
    office::ReleaseRef(FExcelApp);
}

void TExcelGrader::DisConnect() {
    if (Held(WorkSheet)) office::ReleaseRef(WorkSheet);
    if (Held(WorkBook)) office::ReleaseRef(WorkBook);
    if (Held(FExcelApp)) {
        ObjectRef app = FExcelApp.AsObject();
        FExcelApp = Variant::Null();
        app->Set("Visible", Variant(true));
        app->Release();
    }
}

void TExcelGrader::SetFileName(const std::string& value) {
    if (value == FFileName) return;
    FFileName = value;
    if (!FFileName.empty()) OpenWorkbook();
}

void TExcelGrader::OpenWorkbook() {
    if (FindOpenWorkbook()) return;
    Obj(ExcelApp()->Get("Workbooks"), "Workbooks")->Call("Open", {Variant(FFileName)});
    WorkBook = ExcelApp()->Get("ActiveWorkbook");
    WorkSheet = Obj(ExcelApp()->Get("ActiveWorkbook"), "ActiveWorkbook")->Get("ActiveSheet");
}

bool TExcelGrader::FindOpenWorkbook() {
    if (Held(WorkBook)) return true;
    ObjectRef books = Obj(ExcelApp()->Get("Workbooks"), "Workbooks");
    const std::int64_t n = books->Get("Count").AsInteger();
    if (n <= 0) return false;
    for (std::int64_t i = 1; i <= n; ++i) {
        WorkBook = books->Get("Item", {Variant(i)});
        ObjectRef book = Obj(WorkBook, "Workbooks.Item");
        // The full path compares exactly, letter case included ("/" is this system's separator).
        if (FFileName == book->Get("Path").AsText() + "/" + book->Get("Name").AsText()) {
            if (!Held(WorkSheet))
                WorkSheet = Obj(book->Get("Worksheets"), "Worksheets")->Get("Item", {Variant(1)});
            return true;
        }
    }
    office::ReleaseRef(WorkBook);
    office::ReleaseRef(WorkSheet);
    return false;
}

TStrings TExcelGrader::SplitObjStr(const std::string& objStr) {
    TStrings items;
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t i = 0;
    const std::size_t n = objStr.size();
    while (true) {
        while (i < n && blank(objStr[i])) ++i;
        if (i >= n) break;
        std::string item;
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

ObjectRef TExcelGrader::Range(const std::string& address) {
    return Obj(Obj(WorkSheet, "WorkSheet")->Get("Range", {Variant(address), Variant(address)}), "Range");
}

const TCheckTable<TExcelGrader>& TExcelGrader::Checks() {
    static const TCheckTable<TExcelGrader> table{
        {10, 17, &TExcelGrader::ReadCellFont},      {20, 22, &TExcelGrader::ReadBorder},
        {30, 32, &TExcelGrader::ReadInterior},      {50, 70, &TExcelGrader::ReadChart},
        {100, 110, &TExcelGrader::ReadRangeFormat}, {150, 160, &TExcelGrader::ReadSheet},
    };
    return table;
}

int TExcelGrader::FillKeyGradeInfo(TGradeInfo& gradeinfo, int aMode) {
    return FillFromTable(*this, Checks(), gradeinfo, aMode);
}

std::optional<std::string> TExcelGrader::ReadCellFont(const TGradeInfo& info) {
    ObjectRef range = Range(info.ObjStr);
    if (info.ID == 10) return ValueToText(range->Get("Text"));
    const std::string member = MemberOf({{11, "Name"},
                                         {12, "Size"},
                                         {13, "Color"},
                                         {14, "Italic"},
                                         {15, "Bold"},
                                         {16, "Shadow"},
                                         {17, "Underline"}},
                                        info.ID);
    return ValueToText(Obj(range->Get("Font"), "Font")->Get(member));
}

std::optional<std::string> TExcelGrader::ReadBorder(const TGradeInfo& info) {
    const TStrings items = SplitObjStr(info.ObjStr);
    ObjectRef range = Range(items.at(0));
    int index = 0;
    if (items.size() == 2) index = BorderIndex(StrToIntStrict(items[1]));
    ObjectRef borders = Obj(range->Get("Borders"), "Borders");
    if (index) borders = Obj(borders->Get("Item", {Variant(index)}), "Borders.Item");
    return ValueToText(borders->Get(MemberOf({{20, "LineStyle"}, {21, "Color"}, {22, "Weight"}}, info.ID)));
}

std::optional<std::string> TExcelGrader::ReadInterior(const TGradeInfo& info) {
    const std::string member = MemberOf({{30, "Color"}, {31, "Pattern"}, {32, "PatternColor"}}, info.ID);
    return ValueToText(Obj(Range(info.ObjStr)->Get("Interior"), "Interior")->Get(member));
}

std::optional<std::string> TExcelGrader::ReadChart(const TGradeInfo& info) {
    const std::int32_t n = StrToIntStrict(info.ObjStr);
    ObjectRef sheet = Obj(WorkSheet, "WorkSheet");
    if (Obj(sheet->Get("ChartObjects"), "ChartObjects")->Get("Count").AsInteger() < n) return std::string();
    ObjectRef chart =
        Obj(Obj(sheet->Get("ChartObjects", {Variant(n)}), "ChartObjects")->Get("Chart"), "Chart");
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
        case 53:
            value = ValueToTextStrict(chart->Get("ChartType"));
            break;
        case 54:
        case 55: {
            const int axis = info.ID == 54 ? 1 : 2;  // category axis, value axis
            ObjectRef axes = Obj(chart->Get("Axes", {Variant(axis)}), "Axes");
            if (truth(axes->Get("HasTitle")))
                value = ValueToTextStrict(Obj(axes->Get("AxisTitle"), "AxisTitle")->Get("Caption"));
            break;
        }
        case 56:
            value = ValueToText(Obj(chart->Get("SeriesCollection"), "SeriesCollection")->Get("Count"));
            break;
        case 57:
            value = ValueToText(Obj(chart->Get("SeriesCollection", {Variant(1)}), "Series")->Get("Formula"));
            break;
        case 58:
            if (truth(chart->Get("HasLegend")))
                value = ValueToTextStrict(Obj(chart->Get("Legend"), "Legend")->Get("Position"));
            break;
        default:
            break;
    }
    return value;
}

std::optional<std::string> TExcelGrader::ReadRangeFormat(const TGradeInfo& info) {
    const std::string member = MemberOf({{100, "Formula"},
                                         {101, "NumberFormat"},
                                         {102, "HorizontalAlignment"},
                                         {103, "VerticalAlignment"},
                                         {104, "MergeCells"},
                                         {105, "Orientation"},
                                         {106, "WrapText"},
                                         {107, "ColumnWidth"},
                                         {108, "RowHeight"},
                                         {109, "UseStandardWidth"},
                                         {110, "UseStandardHeight"}},
                                        info.ID);
    return ValueToText(Range(info.ObjStr)->Get(member));
}

std::optional<std::string> TExcelGrader::ReadSheet(const TGradeInfo& info) {
    ObjectRef sheet = Obj(WorkSheet, "WorkSheet");
    switch (info.ID) {
        case 150:
            return ValueToText(sheet->Get("Name"));
        case 151:
            return ValueToText(sheet->Get("StandardWidth"));
        case 152:
            return ValueToText(sheet->Get("StandardHeight"));
        default:
            return std::string();
    }
}

}  // namespace quarnel
