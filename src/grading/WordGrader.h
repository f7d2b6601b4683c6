// The word-processor grader: finds the text or object that each grade point names in the candidate's
// document, reads one property through Word's object model and rewrites the grade line (separator ",").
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

class TWordGrader final : public TGrader {
  public:
    TWordGrader() = default;
    // Releases what CloseWord left held: the find object, the range and the document, then Word,
    // made visible first.
    ~TWordGrader() override;
    TWordGrader(const TWordGrader&) = delete;
    TWordGrader& operator=(const TWordGrader&) = delete;

    // Grades the lines in place. pbHandle > 0: a progress window, and the document is closed and Word
    // quit afterwards; 0: Word stays running and visible with the document open. Errors in attaching,
    // opening or parsing reach the caller after the clean-up.
    static void WordGrade(TStrings& GradeInfoStrings, const std::string& filename, std::int32_t pbHandle);
    // The run's separator "," and progress texts.
    static const TGradeRun& Run();

    void Open(const std::string& target) override { SetFileName(target); }
    void FillPoint(TGradeInfo& info, int aMode) override { FillKeyGradeInfo(info, aMode); }
    void CloseApplication() override { CloseWord(); }

    // The per-point operation: aMode -1 stores the value read as the key, any other mode as the
    // examined value, and mode 1 sets the verdict. A failing check leaves the record as it was.
    int FillKeyGradeInfo(TGradeInfo& gradeinfo, int aMode);

    const std::string& FileName() const { return FFileName; }
    // A new, non-empty name attaches to Word and finds the document open or opens it.
    void SetFileName(const std::string& value);

    // ObjStr of the paragraph-order check as a list delimited by "-": blanks and control characters
    // also end an item, leading ones are skipped, a double-quoted item keeps its blanks and hyphens
    // ("" inside stands for one quote), a final "-" adds an empty item.
    static TStrings SplitDelimited(const std::string& text);
    // The fill checks' form: integers in decimal, fractions as the single-precision value widened.
    static std::string GeneralText(const office::Variant& value);

    // The dispatch of IDs to check groups, and what each ID reads.
    static const TCheckTable<TWordGrader>& Checks();
    static TGraderDoc Reference();

  private:
    office::ObjectRef App();
    office::ObjectRef Doc();
    void OpenDocument();
    bool FindOpenDocument();
    void FindText(const std::string& text);
    bool Found();
    // Document.Content searched for the text from its start; the range then spans the occurrence.
    bool Locate(const std::string& text);
    void CloseWord();
    // The shape that ObjStr numbers, or null when the number is above the count.
    office::ObjectRef FindShape(const std::string& objStr);

    std::optional<std::string> GradeFontItem(const TGradeInfo& info);
    std::optional<std::string> GradeParagraphItem(const TGradeInfo& info);
    std::optional<std::string> GradeTextCount(const TGradeInfo& info);
    std::optional<std::string> GradeParagraphOrder(const TGradeInfo& info);
    std::optional<std::string> GradePageSetupItem(const TGradeInfo& info);
    std::optional<std::string> GradeTableItem(const TGradeInfo& info);
    std::optional<std::string> GradePageNumberItem(const TGradeInfo& info);
    std::optional<std::string> GradeHeaderItem(const TGradeInfo& info);
    std::optional<std::string> GradeTextBoxItem(const TGradeInfo& info);
    std::optional<std::string> GradeShapeItem(const TGradeInfo& info);
    std::optional<std::string> GradeFillItem(const TGradeInfo& info);
    std::optional<std::string> GradeLineItem(const TGradeInfo& info);
    std::optional<std::string> GradeWordArtItem(const TGradeInfo& info);

    std::string FFileName;
    // Unassigned (Empty), released (Null) or held (an object).
    office::Variant WordApp;
    office::Variant WordDoc;
    office::Variant FRangeObj;
    office::Variant FWordFindObj;
};

}  // namespace quarnel
