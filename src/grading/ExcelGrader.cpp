/*
 * Reads properties of an Excel workbook through automation and turns each into the text of a grade
 * record. Opening a target attaches to Excel and leaves WorkBook and WorkSheet held;
 * FillKeyGradeInfo then picks the reader for an ID from Checks, and each reader works on
 * WorkSheet, so a workbook must be open first. The member lists feed both the readers and
 * Reference, so a changed entry alters the grading and the question authors' reference together.
 * Charts are read by a switch instead, and its cases and kChartReads must be kept in step by hand.
 */
#include "grading/ExcelGrader.h"

#include "common/Progress.h"
#include "grading/CheckReference.h"
#include "platform/office/Automation.h"

namespace quarnel {

using office::Args;
using office::ObjectRef;
using office::Variant;

namespace {

// Border index of an edge number; 0 for the whole collection.
int BorderIndex(int edge) {
    // Keys number the edges 1 to 6, while Excel's border indexes run from 7 to 12 in another
    // order, so no fixed offset links them: edge 1 (top) is 8, but edge 3 (left) is 7. Any other
    // number gives 0, which ReadBorder takes as no single edge.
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

// What the groups read, by ID. Form and example are the reference's.
constexpr TIdMember kCellReads[] = {
    {10, "Text", form::Text, "165"},           {11, "Font.Name", form::Text, "黑体"},
    {12, "Font.Size", form::Number, "16"},     {13, "Font.Color", form::Colour, "255"},
    {14, "Font.Italic", form::Truth, "True"},  {15, "Font.Bold", form::Truth, "True"},
    {16, "Font.Shadow", form::Truth, "False"}, {17, "Font.Underline", form::Constant, "2"},
};
constexpr TIdMember kBorderReads[] = {
    {20, "LineStyle", form::Constant, "1"},
    {21, "Color", form::Colour, "0"},
    {22, "Weight", form::Constant, "2"},
};
constexpr TIdMember kInteriorReads[] = {
    {30, "Color", form::Colour, "65535"},
    {31, "Pattern", form::Constant, "1"},
    {32, "PatternColor", form::Colour, "0"},
};
constexpr TIdMember kRangeReads[] = {
    {100, "Formula", form::Text, "=B3+C3"},
    {101, "NumberFormat", form::Text, "0.00"},
    {102, "HorizontalAlignment", form::Constant, "-4108"},
    {103, "VerticalAlignment", form::Constant, "-4108"},
    {104, "MergeCells", form::Truth, "True"},
    {105, "Orientation", form::Constant, "-4128"},
    {106, "WrapText", form::Truth, "True"},
    {107, "ColumnWidth", form::Number, "12"},
    {108, "RowHeight", form::Number, "20.25"},
    {109, "UseStandardWidth", form::Truth, "False"},
    {110, "UseStandardHeight", form::Truth, "False"},
};
// Checks sends 150 to 160 to ReadSheet, but only 150 to 152 have a member. The other eight give
// the empty text, and Reference lists them as reading nothing, so a new entry here also needs that
// row in Reference shortened.
constexpr TIdMember kSheetReads[] = {
    {150, "Name", form::Text, "成绩表"},
    {151, "StandardWidth", form::Number, "8.38"},
    {152, "StandardHeight", form::Number, "14.25"},
};
// ReadChart's cases, which are code.
const std::vector<TCheckDoc> kChartReads = {
    CheckRow(50, 50, "Chart.ChartTitle.Caption when HasTitle, else empty", form::Text, "成绩统计"),
    CheckRow(51, 53, "Chart.ChartType (the three IDs read the same)", form::Constant, "51"),
    CheckRow(54, 54,
             "Chart.Axes(1).AxisTitle.Caption, the category axis's title, when it has one, else empty",
             form::Text, "姓名"),
    CheckRow(55, 55, "Chart.Axes(2).AxisTitle.Caption, the value axis's title, when it has one, else empty",
             form::Text, "分数"),
    CheckRow(56, 56, "Chart.SeriesCollection.Count", form::Number, "2"),
    CheckRow(57, 57, "Chart.SeriesCollection(1).Formula", form::Text,
             "=SERIES(,Sheet1!$A$3:$A$5,Sheet1!$D$3:$D$5,1)"),
    CheckRow(58, 58, "Chart.Legend.Position when HasLegend, else empty", form::Constant, "-4152"),
};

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

// Attaches on first use, and again after a release, as Held is then false. Excel is hidden only
// right after attaching, not on later calls; DisConnect undoes this by making it visible.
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
    // Quit goes through the application reference, so that one is released last. Afterwards
    // nothing is held and the destructor's DisConnect has no effect.
    ExcelApp()->Call("Quit");
    office::ReleaseRef(FExcelApp);
}

void TExcelGrader::DisConnect() {
    if (Held(WorkSheet)) office::ReleaseRef(WorkSheet);
    if (Held(WorkBook)) office::ReleaseRef(WorkBook);
    if (Held(FExcelApp)) {
        ObjectRef app = FExcelApp.AsObject();
        // The member is cleared before Excel is called. Should setting Visible fail, FExcelApp no
        // longer counts as held, and a later DisConnect, such as the destructor's, does not try
        // the same call again.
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
    // Opening makes the new workbook the active one, so both references come from ActiveWorkbook.
    // The sheet active at that moment is the one the readers examine.
    WorkBook = ExcelApp()->Get("ActiveWorkbook");
    WorkSheet = Obj(ExcelApp()->Get("ActiveWorkbook"), "ActiveWorkbook")->Get("ActiveSheet");
}

bool TExcelGrader::FindOpenWorkbook() {
    if (Held(WorkBook)) return true;
    ObjectRef books = Obj(ExcelApp()->Get("Workbooks"), "Workbooks");
    const std::int64_t n = books->Get("Count").AsInteger();
    if (n <= 0) return false;
    // Each workbook tried is put into WorkBook itself, so a match leaves the member set. Without a
    // match the last one tried would stay behind, hence the release after the loop. Excel's
    // collections count from 1.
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

// Each pass reads one item and then at most one "-". A2:E8-2 gives the items A2:E8 and 2. A
// double-quoted part may contain "-" or blanks without being split, and an item may be empty, as
// before a leading "-". Blank text gives no items at all.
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

// The address is passed as both corners, so a single cell and a block such as A1:F1 are read by
// the same call.
ObjectRef TExcelGrader::Range(const std::string& address) {
    return Obj(Obj(WorkSheet, "WorkSheet")->Get("Range", {Variant(address), Variant(address)}), "Range");
}

// Each row sends an inclusive span of IDs to one reader. The spans must match the First and Last
// of the groups in Reference; IDs between them, such as 18 or 40, belong to no reader.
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

// The member may be a dotted path from the range, such as Font.Size. A property that differs
// between the cells comes back as Null, which ValueToText turns into the empty text instead of
// failing.
std::optional<std::string> TExcelGrader::ReadCellFont(const TGradeInfo& info) {
    return ValueToText(Path(Range(info.ObjStr), MemberOf(kCellReads, info.ID)));
}

std::optional<std::string> TExcelGrader::ReadBorder(const TGradeInfo& info) {
    const TStrings items = SplitObjStr(info.ObjStr);
    ObjectRef range = Range(items.at(0));
    int index = 0;
    // Only exactly two items name an edge. A2:E8-2 reads Borders.Item(9) of A2:E8, the bottom
    // edge, while A2:E8 or A2:E8-9 leaves index at 0 and reads the Borders collection as a whole.
    // An edge that is no number makes the conversion throw.
    if (items.size() == 2) index = BorderIndex(StrToIntStrict(items[1]));
    ObjectRef borders = Obj(range->Get("Borders"), "Borders");
    if (index) borders = Obj(borders->Get("Item", {Variant(index)}), "Borders.Item");
    return ValueToText(borders->Get(MemberOf(kBorderReads, info.ID)));
}

std::optional<std::string> TExcelGrader::ReadInterior(const TGradeInfo& info) {
    const std::string member = MemberOf(kInteriorReads, info.ID);
    return ValueToText(Obj(Range(info.ObjStr)->Get("Interior"), "Interior")->Get(member));
}

std::optional<std::string> TExcelGrader::ReadChart(const TGradeInfo& info) {
    const std::int32_t n = StrToIntStrict(info.ObjStr);
    ObjectRef sheet = Obj(WorkSheet, "WorkSheet");
    // A chart that is not there reads as empty, the value Reference gives as Missing, rather than
    // as a failure that would leave the record as it was. With two charts on the sheet, number 3
    // ends here.
    if (Obj(sheet->Get("ChartObjects"), "ChartObjects")->Get("Count").AsInteger() < n) return std::string();
    ObjectRef chart =
        Obj(Obj(sheet->Get("ChartObjects", {Variant(n)}), "ChartObjects")->Get("Chart"), "Chart");
    // HasTitle and HasLegend are accepted as a Boolean or as an integer, where -1 counts as true
    // like any number but 0. Anything else, Null included, makes the check fail.
    const auto truth = [](const Variant& v) {
        if (v.IsBool()) return v.AsBool();
        if (v.IsInteger()) return v.AsInteger() != 0;
        throw office::AutomationError("not a truth value");
    };
    // Each case reads what kChartReads describes for its ID.
    std::string value;
    switch (info.ID) {
        // HasTitle is asked first because a chart without a title has no caption to read; the
        // value then stays empty. The axis titles and the legend are guarded in the same way.
        case 50:
            if (truth(chart->Get("HasTitle")))
                value = ValueToTextStrict(Obj(chart->Get("ChartTitle"), "ChartTitle")->Get("Caption"));
            break;
        case 51:
        case 52:
        case 53:
            // The strict conversion throws on Null where ValueToText would give the empty text, so
            // a chart type that Excel cannot state makes the check fail and does not pass for an
            // empty value.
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
    return ValueToText(Range(info.ObjStr)->Get(MemberOf(kRangeReads, info.ID)));
}

std::optional<std::string> TExcelGrader::ReadSheet(const TGradeInfo& info) {
    ObjectRef sheet = Obj(WorkSheet, "WorkSheet");
    if (const TIdMember* m = FindMember(kSheetReads, info.ID))
        return ValueToText(sheet->Get(std::string(m->Member)));
    return std::string();
}

// The spans and the notes on edges, missing charts and failing checks describe the code above in
// words, so a change to a reader needs the matching change here.
TGraderDoc TExcelGrader::Reference() {
    TGraderDoc d;
    d.Name = "The spreadsheet grader";
    d.Kind = "excel";
    d.Target = "the workbook Excelst.xls";
    d.About =
        "The workbook is graded on the sheet that is active when it opens (on its first sheet when the "
        "candidate has it open). A property whose cells differ across the range (a range partly bold) "
        "reads as the empty text. A check that fails (an address the office refuses, a chart number that "
        "is no number) leaves the line as it was.";
    d.Separator = Run().Separator;
    d.Verdict = kOfficeVerdict;
    const std::string range = "a range address: B3, A1:F1";
    TCheckGroupDoc cell{.First = 10,
                        .Last = 17,
                        .Name = "The range's text and font",
                        .Object = range,
                        .ExampleObject = "A1",
                        .ExampleText = "标题单元格",
                        .Note = "Text is what the cells show: a formula's result, as formatted."};
    AddMembers(cell.Checks, kCellReads, "Range.");
    TCheckGroupDoc border{
        .First = 20,
        .Last = 22,
        .Name = "Borders",
        .Object = range +
                  ", then \"-\" and an edge: 1 top, 2 bottom, 3 left, 4 right, 5 the inside "
                  "horizontal lines, 6 the inside vertical ones; without an edge (or with "
                  "another number) the range's whole Borders",
        .ExampleObject = "A2:E8-2",
        .ExampleText = "表格的下边框"};
    AddMembers(border.Checks, kBorderReads, "Range.Borders(edge).");
    TCheckGroupDoc interior{.First = 30,
                            .Last = 32,
                            .Name = "Cell shading",
                            .Object = range,
                            .ExampleObject = "A1:D1",
                            .ExampleText = "标题行的底纹"};
    AddMembers(interior.Checks, kInteriorReads, "Range.Interior.");
    TCheckGroupDoc chart{.First = 50,
                         .Last = 70,
                         .Name = "Charts",
                         .Object = "the chart's number on the sheet (ChartObjects), from 1",
                         .ExampleObject = "1",
                         .ExampleText = "第一个图表",
                         .Missing = std::string(),
                         .Checks = kChartReads};
    chart.Checks.push_back(NothingRead(59, 70));
    TCheckGroupDoc format{.First = 100,
                          .Last = 110,
                          .Name = "The range's formula and format",
                          .Object = range,
                          .ExampleObject = "D3",
                          .ExampleText = "总分单元格"};
    AddMembers(format.Checks, kRangeReads, "Range.");
    TCheckGroupDoc sheet{
        .First = 150, .Last = 160, .Name = "The sheet", .Object = "not used", .ExampleText = "工作表"};
    AddMembers(sheet.Checks, kSheetReads, "Sheet.");
    sheet.Checks.push_back(NothingRead(153, 160));
    d.Groups = {cell, border, interior, chart, format, sheet};
    return d;
}

}  // namespace quarnel
