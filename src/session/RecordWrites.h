// Writes into the candidate's record of the system question bank, always selected by zkh = dm->kszkh.
#pragma once

#include <cstdint>
#include <string>

namespace quarnel {

// Stores the section's lines, enciphered, in the column of section kind 0..6. Another kind fails.
void WriteSectionScore(int kind, const std::string& text);
// Stores the status as enciphered decimal text.
void WriteExamStatus(std::int32_t status);
// Every section "NULL", the typing test "C0,1,type,0,,-1,".
void InitSectionScores();
// The total, enciphered, in zf.
void WriteTotalScore(std::int32_t total);

// Column of 考生信息 for a section kind; empty outside 0..6.
std::string SectionColumn(int kind);

}  // namespace quarnel
