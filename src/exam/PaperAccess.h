// What the workspaces read from and write to the candidate's paper (考生试题), without widgets: the
// windows show and collect, these run the queries.
#pragma once

#include "common/Lines.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarnel {

class TExamData;

// The note (st_da1) of one question of the paper; none when the paper has no such question.
std::optional<std::string> QuestionNote(TExamData& m, const std::string& stNo);

// The paper's typing question as the typing window loads it.
struct TTypingQuestion {
    std::string StNo;
    std::string Source;  // st_lr as stored
    std::string Typed;   // st_hj: what the candidate typed so far, as stored
    std::string Left;    // st_da: the remaining budget in seconds, empty before the first entry
};
// A paper without a typing question raises.
TTypingQuestion ReadTypingQuestion(TExamData& m);
// Whether the typing test may be entered: no budget stored yet, or at least five seconds of it left.
// A stored budget that is no number raises.
bool TypingTimeLeft(TExamData& m);
// Stores the typing and its remaining budget in the question's row, then its score line in the record.
// A row that is not there raises before the score is written.
void StoreTypingAnswer(TExamData& m, const std::string& stNo, const std::string& typed, std::int32_t left,
                       const std::string& scoreLine);

// The first operation task of a tab's st_no pattern, as the task strip shows and grades it.
struct TOperationTask {
    bool Exists = false;
    std::string Text;     // st_lr
    TStrings GradeLines;  // st_da1, the key's grade lines
};
TOperationTask LoadOperationTask(TExamData& m, const std::string& pattern);
// The paper table opened, or brought up to date with what the other workspaces stored.
void RefreshPaper(TExamData& m);

}  // namespace quarnel
