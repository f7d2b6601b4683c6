// Keys made from a model answer, and a key checked before candidates sit it. Both run the kind's grader
// through the one entry point by kind: making a key grades the model in key mode (the value read becomes
// StandardValue), checking it grades the model and the untouched task in examine mode. The model and the
// task are graded from copies, so the office never changes or locks them.
#pragma once

#include "admin/GradeCommand.h"
#include "admin/QuestionPack.h"
#include "common/GradeLines.h"
#include "common/Lines.h"
#include "common/Settings.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quarnel::admin {

// The key's grade lines from a text: every line must read with the kind's separator, else AdminError
// names the source and the line.
TStrings ReadKeyLines(GradeKind kind, const std::string& text, const std::string& sourceName);

// Refuses, before any grading, a model or task that is missing or of another kind: the file-system task
// takes a folder, the others a document of their kind told from its bytes. what names it in the error.
void CheckTarget(GradeKind kind, const std::string& path, const std::string& what);

// A line kept as it came: the model gave no value for it.
struct KeyMiss {
    std::size_t Index;  // in the lines, from 0
    std::string Why;
};

// A line whose given value the model's replaced.
struct KeyChange {
    std::size_t Index;
    std::string Given, Made;
};

struct MadeKey {
    TStrings Lines;  // every line; the filled ones differ from the given only in StandardValue
    std::vector<KeyMiss> Misses;
    std::vector<KeyChange> Changes;
};

// Fills every line's StandardValue with what the kind's grader reads from the model. A check that finds
// nothing there (the object or text is missing, the kind has no check of the ID, the file-system task's
// file is missing) or reads a value that a grade line cannot carry keeps its line and is a miss. The
// lines and the model are checked first (ReadKeyLines, CheckTarget).
// progress, when given, receives the grading's progress lines.
MadeKey MakeKey(GradeKind kind, const std::string& model, const TStrings& lines,
                const std::optional<Settings>& settings, std::ostream* progress = nullptr);

// The check's three outcomes of a point.
enum class KeyVerdict {
    Good,          // right on the model, wrong on the untouched task
    WrongOnModel,  // the key or the model is wrong
    RightOnBoth,   // the point gives marks for nothing done
};
std::string KeyVerdictText(KeyVerdict verdict);

struct PointCheck {
    std::size_t Index;
    TGradeInfo Key;
    std::optional<std::string> ModelValue, TaskValue;  // empty: the check read nothing
    KeyVerdict Verdict;
};

// Grades the key on the model and on the untouched task.
std::vector<PointCheck> CheckKey(GradeKind kind, const std::string& task, const std::string& model,
                                 const TStrings& lines, const std::optional<Settings>& settings,
                                 std::ostream* progress = nullptr);

// A table for the terminal with a closing count, or CSV with a header line.
void PrintKeyCheck(const std::vector<PointCheck>& points, std::ostream& out, bool csv);

// The import's part: fills the keys of the pack's tasks that name a model answer (relative paths are
// taken from modelDir) with MakeKey. A miss, a given value that the model contradicts, or a model that
// cannot be graded is a fault; every fault, with the pack's line, is reported at once in one AdminError,
// and no key is changed then.
void FillKeysFromModels(std::vector<PackQuestion>& questions, const std::string& modelDir,
                        const std::optional<Settings>& settings, const std::string& sourceName,
                        std::ostream* progress = nullptr);

}  // namespace quarnel::admin
