// The presentation grader: reads one property per grade point from a slide or a shape of the
// candidate's presentation through PowerPoint's object model and rewrites the grade lines (separator ",").
#pragma once

#include "common/GradeLines.h"
#include "common/Lines.h"
#include "grading/Grader.h"
#include "platform/office/Variant.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarnel {

struct TGraderDoc;

class TPowerPointGrader final : public TGrader {
  public:
    TPowerPointGrader() = default;
    // Runs DisConnect.
    ~TPowerPointGrader() override;
    TPowerPointGrader(const TPowerPointGrader&) = delete;
    TPowerPointGrader& operator=(const TPowerPointGrader&) = delete;

    // Grades the lines in place. pbHandle > 0: a progress window, and PowerPoint is quit afterwards;
    // 0: it is left running and visible with the presentation open. Every error ends the run quietly:
    // the lines graded so far stay rewritten, the others as they were.
    static void PptGrade(TStrings& GradeInfoStrings, const std::string& filename, std::int32_t pbHandle);
    // The run's separator "," and progress texts.
    static const TGradeRun& Run();

    void Open(const std::string& target) override { SetFileName(target); }
    void FillPoint(TGradeInfo& info, int aMode) override { FillKeyGradeInfo(info, aMode); }
    void CloseApplication() override { ClosePptApp(); }

    // The per-point operation: aMode -1 stores the value read as the key, any other mode as the
    // examined value, and mode 1 sets the verdict, also for an ID outside every group. A failing check
    // leaves the record as it was. Gives -1 when the ID belongs to a check group.
    int FillKeyGradeInfo(TGradeInfo& gradeinfo, int aMode);

    void connect();
    // Releases the presentation and quits PowerPoint; nothing is saved, and a presentation with
    // changes the candidate has not saved stays open rather than losing them.
    void ClosePptApp();
    // Releases every reference and leaves PowerPoint running and visible.
    void DisConnect();

    const std::string& FileName() const { return FFileName; }
    // A new name finds the presentation open in PowerPoint or opens it.
    void SetFileName(const std::string& value);
    // Attaches when needed; PowerPoint is shown on every access.
    office::ObjectRef PptApp();

    // The dispatch of IDs to check groups, and what each ID reads.
    static const TCheckTable<TPowerPointGrader>& Checks();
    static TGraderDoc Reference();

  private:
    void OpenPresentation();
    bool FindOpenPresentation();
    // The shape that "slide-shape" names, or null when the slide or the shape is not there.
    office::ObjectRef FindShape(const std::string& objStr);
    std::optional<std::string> ReadSlide(const TGradeInfo& info);
    std::optional<std::string> ReadFont(const TGradeInfo& info);
    std::optional<std::string> ReadParagraph(const TGradeInfo& info);
    std::optional<std::string> ReadAnimation(const TGradeInfo& info);
    std::optional<std::string> ReadAction(const TGradeInfo& info);
    std::optional<std::string> ReadTextFrame(const TGradeInfo& info);
    std::optional<std::string> ReadFill(const TGradeInfo& info);

    std::string FFileName;
    // Unassigned (Empty), released (Null) or held (an object).
    office::Variant FPptApp;
    office::Variant Presentation;
};

}  // namespace quarnel
