/*
 * Grades the lines of one operation section against a folder or document named on the command
 * line. GradeLines checks the target and then every line, so that bad input ends the call before
 * an office is started, and only then sets up the code page, the office and the progress view
 * around GradeSection. The numbers of GradeKind are the section kinds, which is why the code casts
 * between them and the section table.
 */
#include "admin/GradeCommand.h"

#include "admin/AdminOps.h"
#include "admin/ToolScopes.h"
#include "common/GradeLines.h"
#include "common/Progress.h"
#include "grading/ExcelGrader.h"
#include "grading/FileSystemGrader.h"
#include "grading/Grader.h"
#include "grading/PowerPointGrader.h"
#include "grading/WordGrader.h"
#include "platform/office/Automation.h"
#include "session/Sections.h"

#include <algorithm>
#include <climits>

#include <filesystem>
#include <memory>
#include <ostream>

namespace quarnel::admin {

GradeKind ParseGradeKind(const std::string& name) {
    const TSection* s = FindSection(name);
    // A name can belong to a section that is not an operation; it is refused like an unknown one,
    // because the cast below would give a value outside GradeKind.
    if (!s || !s->IsOperation())
        throw AdminError("unknown kind " + name + ": windows, word, excel or powerpoint");
    return static_cast<GradeKind>(s->Kind);
}

char GradeSeparator(GradeKind kind) { return SectionSeparator(static_cast<int>(kind)); }

std::int64_t ProgressSteps(GradeKind kind, const TStrings& lines) {
    const TGradeRun& run = kind == GradeKind::Windows ? TFileSystemGrader::Run()
                           : kind == GradeKind::Word  ? TWordGrader::Run()
                           : kind == GradeKind::Excel ? TExcelGrader::Run()
                                                      : TPowerPointGrader::Run();
    std::int64_t steps = 0;
    for (const std::string& l : lines) try {
            // Lines with 2, -1 and 3 points make 5 steps where the grader steps by points, and 3
            // where it steps by line.
            steps += run.StepIsPoints ? std::max(0, ParseGradeInfo(l, run.Separator).Points) : 1;
        } catch (const std::exception&) {
            // a line that does not read is refused before the grading
        }
    return steps;
}

void GradeLines(GradeKind kind, const std::string& target, TStrings& lines,
                const std::optional<Settings>& settings, std::ostream* progress, int aMode) {
    namespace fs = std::filesystem;
    const TSection& section = SectionOf(static_cast<int>(kind));
    std::error_code ec;
    if (!section.NeedsOffice()) {
        if (!fs::is_directory(target, ec)) throw AdminError("folder " + target + " does not exist");
    } else if (!fs::is_regular_file(target, ec)) {
        throw AdminError("document " + target + " does not exist");
    }
    // Every line must read with the section's separator before any grader runs.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        try {
            ParseGradeInfo(lines[i], section.Separator);
        } catch (const std::exception& e) {
            throw AdminError("grade line " + std::to_string(i + 1) + " (" + lines[i] + "): " + e.what());
        }
    }
    std::string absolute = fs::absolute(target).lexically_normal().string();
    // A folder given as /work/a/ becomes /work/a, while the root stays "/".
    if (!section.NeedsOffice())
        while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    const TGradeContext context{text::Codepage(settings ? settings->Codepage : std::string("CP936"))};
    // Declared outside the condition so that the office lives until the function ends; the
    // progress scope, made later, is destroyed before it.
    std::optional<TPrivateOffice> officeScope;
    if (section.NeedsOffice()) officeScope.emplace(settings, "quarnel-admin");
    TProgressScope scope(
        progress, static_cast<std::int32_t>(std::min<std::int64_t>(ProgressSteps(kind, lines), INT32_MAX)));
    GradeSection(section.Kind, lines, absolute, scope.Handle(), context, aMode);
    // A grader that ends quietly still failed.
    if (const std::exception_ptr failed = TakeQuietFailure()) std::rethrow_exception(failed);
}

}  // namespace quarnel::admin
