// Reads and writes of the candidate's record of the system question bank, always selected by
// zkh = kszkh of the data module they are given.
#pragma once

#include "session/Sections.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel {

class TExamData;

// Stores the section's lines, enciphered, in the column of section kind 0..6. Another kind fails.
void WriteSectionScore(TExamData& m, int kind, const std::string& text);
// Stores the status as enciphered decimal text.
void WriteExamStatus(TExamData& m, std::int32_t status);
// Every section its initial text: "NULL", the typing test "C0,1,type,0,,-1,".
void InitSectionScores(TExamData& m);
// The total, enciphered, in zf.
void WriteTotalScore(TExamData& m, std::int32_t total);
// The exam clock's save of the remaining seconds in zsj.
void WriteRemainingTime(TExamData& m, std::int32_t seconds);

// Every statement that these writes and the data module's record queries run, with parameter names
// as they bind them: each selects the candidate by admission number.
std::vector<std::string> CandidateRecordStatements(const TExamData& m);

// The seven section columns of the record, deciphered, by kind; none when the bank has no record of
// the candidate.
using TSectionTexts = std::array<std::string, section::kCount>;
std::optional<TSectionTexts> ReadSectionTexts(TExamData& m);

}  // namespace quarnel
