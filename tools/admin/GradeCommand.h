// Re-grading for a proctor who fixed a key: one section's grader on a folder or a document, the way the
// final grading runs it (with a progress handle, so the office is closed afterwards).
#pragma once

#include "common/Lines.h"
#include "common/Settings.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace quarnel::admin {

// The operation sections by their section kinds.
enum class GradeKind { Windows = 3, Word = 4, Excel = 5, PowerPoint = 6 };

// "windows", "word", "excel" or "powerpoint" (the sections' names); anything else raises AdminError.
GradeKind ParseGradeKind(const std::string& name);
// The separator of the kind's grade lines.
char GradeSeparator(GradeKind kind);

// What a grading of the lines reports as its progress in all: each line's points, or one a line, as the
// kind's grader steps.
std::int64_t ProgressSteps(GradeKind kind, const TStrings& lines);

// Grades the lines in place with the kind's grader. Progress goes through the progress manager to a
// view that writes to progress (nullptr: nowhere). The office tasks run in an office of this call's own
// (private pipe and profile, no windows), which is ended afterwards. settings, when given, name the code
// page and the office program. aMode -1 takes the key from the target instead of examining it.
void GradeLines(GradeKind kind, const std::string& target, TStrings& lines,
                const std::optional<Settings>& settings, std::ostream* progress, int aMode = 1);

}  // namespace quarnel::admin
