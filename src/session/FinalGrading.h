// The final grading without its windows: every section of the paper graded and stored, then the total.
// The client's hand-in and `quarnel-admin finish` run this same code on a data module of the candidate.
#pragma once

#include "common/Lines.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel {

class TExamData;

// The score lines of one operation question's graded lines (ObjStr and StandardValue dropped), or none
// when a line does not parse with the separator.
std::optional<TStrings> MakeScoreLines(const std::string& stNo, const TStrings& lines, char separator);

// Each grades one section of the candidate's paper and stores its score lines at once (the empty text when
// the paper has no question of the kind). Progress goes to pbHandle. Errors pass.
void GradeSingleChoice(TExamData& m, std::int32_t pbHandle);
void GradeMultipleChoice(TExamData& m, std::int32_t pbHandle);
void GradeWindowsSection(TExamData& m, std::int32_t pbHandle);
void GradeWordSection(TExamData& m, std::int32_t pbHandle);
void GradeExcelSection(TExamData& m, std::int32_t pbHandle);
void GradePptSection(TExamData& m, std::int32_t pbHandle);

// The sections the final grading grades, in its order (the typing test stores its own).
const std::vector<int>& FinalGradingKinds();
// The grading of one of them by kind.
void GradeExamSection(TExamData& m, int kind, std::int32_t pbHandle);

// The total of the stored section lines into zf (single precision, truncated) and gives it. Any error
// passes and leaves zf as it was.
std::int32_t ComputeTotalScore(TExamData& m);
// zf of the candidate's record as a decimal integer; a value that is none raises ConversionError.
std::int32_t StoredTotalScore(TExamData& m);

struct TSectionFailure {
    int Kind = 0;
    std::string Error;
};

struct TFinalGradingResult {
    std::vector<TSectionFailure> Failures;  // sections not stored; they keep their earlier lines
    std::string SaveError;                  // saving the documents left open failed (graded as on disk)
    std::optional<std::int32_t> Total;      // stored in zf
    std::string TotalError;                 // why no total was stored

    bool Complete() const { return Failures.empty() && Total.has_value(); }
    // What went wrong, one line per fault, for the candidate's error box and the proctor's log.
    std::string Faults() const;
};

// The whole final grading on one office: documents that the candidate left open are saved first, so
// nothing is lost and every grader reads what the candidate last did; then the six sections in order.
// A section that fails is logged for the proctor (`quarnel-admin show`) and the others are still graded
// and stored; the total is computed only when all of them were. Nothing is stored before every section
// is graded; then the sections, the total and (for a session that holds its lease) the hand-in mark in
// 考试机 are written in one transaction, so a kill or a lost bank leaves the earlier record whole. Every
// fault is in the result: nothing raises.
TFinalGradingResult RunFinalGrading(TExamData& m, std::int32_t pbHandle);

// A line of the candidate's log in the bank (考试日志); never raises.
void LogCandidateEvent(TExamData& m, const std::string& text);

}  // namespace quarnel
