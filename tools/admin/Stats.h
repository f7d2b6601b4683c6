// How each question of an exam fared: counted from the stored score lines, as the review reads them.
#pragma once

#include "admin/Results.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace quarnel::admin {

struct QuestionStats {
    std::string Question;
    int Kind = 0;
    int Drawn = 0;  // candidates with lines of it
    int Lines = 0;  // their score lines (a choice has one a candidate, an operation one a point)
    int RightLines = 0;
    double Marks = 0;  // marks earned, all candidates together
    double Share() const { return Lines ? static_cast<double>(RightLines) / Lines : 0; }
    double MeanMarks() const { return Drawn ? Marks / Drawn : 0; }
};

// A grade point of an operation task: the question's point at its place.
struct PointStats {
    std::string Question;
    int Kind = 0;
    int Index = 0;
    std::int32_t CheckId = 0;
    std::string Text;
    int Drawn = 0;
    int Right = 0;
    double Share() const { return Drawn ? static_cast<double>(Right) / Drawn : 0; }
};

// Totals from From to From + 9.
struct TotalsBand {
    int From = 0;
    int Count = 0;
};

struct ExamStats {
    std::vector<QuestionStats> Questions;  // in question number order
    std::vector<PointStats> Points;        // operation points, by question and place
    std::vector<TotalsBand> Totals;        // from 0 up to the band of the highest total
    int WithTotal = 0;
    double MeanTotal = 0;
};

ExamStats ComputeStats(const std::vector<CandidateResult>& results, const std::vector<PointDetail>& detail);

// A share as the review shows it: "75.0%".
std::string FormatShare(double share);

void PrintStats(const ExamStats& stats, std::ostream& out);
void WriteStatsXlsx(const ExamStats& stats, const std::string& path);

}  // namespace quarnel::admin
