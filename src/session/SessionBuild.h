// Building a new session on the workstation: working folder, candidate database, paper, task files.
// Every failure raises an error; StartExam reports it.
#pragma once

#include "common/Errors.h"
#include "common/Lines.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarnel {

// A session that cannot be built: no strategy, no template, an admission number that is no folder name.
// Malformed stored lines raise ParseError instead; both name what failed.
class SessionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct TStrategyItem {
    std::int32_t Lx = 0;
    std::string Param1;       // st_no pattern of table 试题 ("%" any run, "_" one character)
    std::int32_t Points = 0;  // questions to draw
};

// One strategy line.
struct TStrategyLine {
    std::int32_t Lx = 0;
    std::string ObjStr;
    std::int32_t ItemCount = 0;
    std::vector<TStrategyItem> Items;
};

// One environment line of the file-system question.
struct TEnvironmentInfo {
    std::int32_t ID = 0;  // 1 make a folder, 2 make a file
    std::string Value1;   // relative to the working folder
    std::string Value2;
};

// The five fields of an instruction line of an office question.
using TInstruction = std::vector<std::string>;

class TExamData;

// KsPath, only when it is the working folder of the admission number: nothing else is ever made or deleted.
std::string SessionWorkFolder(TExamData& m);

void BuildExamSession(TExamData& m);
void ClearWorkFolder(TExamData& m);
std::optional<TStrings> LoadStrategy(TExamData& m);
void DrawExamPaper(TExamData& m);
TStrategyLine ParseStrategyLine(const std::string& line);
void SetupWindowsTask(TExamData& m, const std::string& workFolder);
TEnvironmentInfo ParseEnvironmentInfo(const std::string& line);
void ApplyEnvironmentInfo(const std::string& workFolder, const TEnvironmentInfo& info);
void PrepareOfficeTask(TExamData& m, const std::string& pattern);
TInstruction SplitInstruction(const std::string& line);
void RunInstruction(TExamData& m, const TInstruction& fields);
// A stored line as the build would take it: a ParseError when it is malformed or names a path outside
// the working folder (the tools check a pack with these before it is stored).
void CheckEnvironmentLine(const std::string& line);
void CheckInstructionLine(const std::string& line);

}  // namespace quarnel
