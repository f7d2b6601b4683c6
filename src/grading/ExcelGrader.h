// The spreadsheet grader: reads one property per grade point from the candidate's workbook through
// Excel's object model and rewrites the grade lines (separator "~").
#pragma once

#include "common/GradeLines.h"
#include "common/Lines.h"
#include "grading/GradeValues.h"
#include "grading/Grader.h"
#include "platform/office/Variant.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarnel {

struct TGraderDoc;

class TExcelGrader final : public TGrader {
  public:
    TExcelGrader() = default;
    // Runs DisConnect.
    ~TExcelGrader() override;
    TExcelGrader(const TExcelGrader&) = delete;
    TExcelGrader& operator=(const TExcelGrader&) = delete;

    // Grades the lines in place. pbHandle > 0: a progress window, and Excel is quit afterwards;
    // 0: Excel is left running and visible with the workbook open. Errors in attaching, opening or
    // parsing reach the caller after the clean-up.
    static void ExcelGrade(TStrings& GradeInfoStrings, const std::string& filename, std::int32_t pbHandle);
    // The run's separator "~" and progress texts.
    static const TGradeRun& Run();

    void Open(const std::string& target) override { SetFileName(target); }
    void FillPoint(TGradeInfo& info, int aMode) override { FillKeyGradeInfo(info, aMode); }
    void CloseApplication() override { CloseExcelApp(); }

    // The per-point operation: aMode -1 stores the value read as the key, any other mode as the
    // examined value, and mode 1 sets the verdict. A failing check leaves the record as it was.
    // Gives -1 when the ID belongs to a check group.
    int FillKeyGradeInfo(TGradeInfo& gradeinfo, int aMode);

    void connect();
    // Releases the workbook and worksheet and quits Excel; nothing is saved.
    void CloseExcelApp();
    // Releases every reference and leaves Excel running and visible.
    void DisConnect();

    const std::string& FileName() const { return FFileName; }
    // A new name finds the workbook open in Excel or opens it.
    void SetFileName(const std::string& value);
    // Attaches when needed; Excel is hidden from the grader's first access.
    office::ObjectRef ExcelApp();

    // ObjStr split at "-": leading blanks and control characters skipped, a blank or control
    // character ends an item, a double-quoted item runs to its closing quote, a final "-" adds an
    // empty item.
    static TStrings SplitObjStr(const std::string& objStr);

    // The dispatch of IDs to check groups, and what each ID reads.
    static const TCheckTable<TExcelGrader>& Checks();
    static TGraderDoc Reference();

  private:
    void OpenWorkbook();
    bool FindOpenWorkbook();
    office::ObjectRef Range(const std::string& address);
    std::optional<std::string> ReadCellFont(const TGradeInfo& info);
    std::optional<std::string> ReadBorder(const TGradeInfo& info);
    std::optional<std::string> ReadInterior(const TGradeInfo& info);
    std::optional<std::string> ReadChart(const TGradeInfo& info);
    std::optional<std::string> ReadRangeFormat(const TGradeInfo& info);
    std::optional<std::string> ReadSheet(const TGradeInfo& info);

    std::string FFileName;
    // Unassigned (Empty), released (Null) or held (an object).
    office::Variant FExcelApp;
    office::Variant WorkBook;
    office::Variant WorkSheet;
};

}  // namespace quarnel
