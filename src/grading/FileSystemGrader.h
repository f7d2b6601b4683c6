// The file-system grader: each grade point examines one path below the candidate's working folder.
#pragma once

#include "common/GradeLines.h"
#include "common/Lines.h"
#include "grading/Grader.h"
#include "platform/text/Codepage.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace quarnel {

struct TGraderDoc;

class TFileSystemGrader final : public TGrader {
  public:
    // Text files without a byte-order mark that are not valid UTF-8 are read in this code page.
    explicit TFileSystemGrader(text::Codepage codepage = text::Codepage()) : FCodepage(std::move(codepage)) {}

    // Rewrites every grade line in place; a line that cannot be parsed ends the grading with its error,
    // the lines before it rewritten, the rest as they were.
    static void WinGrade(TStrings& GradeInfoStrings, const std::string& path, int aMode,
                         std::int32_t pbHandle, const text::Codepage& codepage = text::Codepage());

    static const TGradeRun& Run();
    // What each ID reads.
    static TGraderDoc Reference();

    // The grade points' paths are below the folder given as the target.
    void Open(const std::string& target) override { FPath = target; }
    void FillPoint(TGradeInfo& info, int aMode) override { FillGradeInfo(info, FPath, aMode); }

    // aMode -1 takes the key into StandardValue; any other mode examines and sets the verdict.
    void FillGradeInfo(TGradeInfo& gradeinfo, const std::string& path, int aMode) const;

  private:
    // The content check's value for a file inside the working folder base, read no further than limit
    // bytes; whole is false when the file goes on beyond them.
    std::string GetFileContent(const std::filesystem::path& base, const std::filesystem::path& fileName,
                               std::size_t limit, bool& whole) const;

    text::Codepage FCodepage;
    std::string FPath;
};

// Every comma, CR and LF becomes a blank, so a file's text fits into one grade line.
std::string FlattenText(const std::string& text);

}  // namespace quarnel
