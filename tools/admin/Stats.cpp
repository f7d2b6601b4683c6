/*
 * Condenses the review's score lines and totals into figures per question, per grade point and per
 * band of ten marks, then shows them as text tables or as a workbook. ComputeStats does the
 * counting; PrintStats and WriteStatsXlsx lay out the ExamStats it returns. Questions and points
 * are counted from the detail lines but totals from the candidate results, so a candidate without
 * a total can still count in the questions.
 */
#include "admin/Stats.h"

#include "admin/Xlsx.h"
#include "session/Sections.h"

#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <utility>

namespace quarnel::admin {

namespace {

// Two decimals at most, without trailing zeros: 1.50 gives "1.5" and 2.00 gives "2". The decimal
// point stops the stripping, so 10.00 gives "10" and not "1".
std::string Marks(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string out = buf;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

const char* Head(int kind) { return SectionHeads()[static_cast<std::size_t>(kind)]; }

}  // namespace

std::string FormatShare(double share) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f%%", share * 100);
    return buf;
}

ExamStats ComputeStats(const std::vector<CandidateResult>& results, const std::vector<PointDetail>& detail) {
    ExamStats st;
    std::map<std::string, QuestionStats> questions;
    // A candidate has several lines of one operation question; the set counts each admission
    // number once.
    std::map<std::string, std::set<std::string>> drawnBy;
    // Keyed by question and then place, which is also the order the points are copied out in.
    std::map<std::pair<std::string, int>, PointStats> points;
    for (const PointDetail& d : detail) {
        QuestionStats& q = questions[d.Question];
        q.Question = d.Question;
        q.Kind = d.Kind;
        drawnBy[d.Question].insert(d.zkh);
        ++q.Lines;
        if (d.Right) {
            ++q.RightLines;
            q.Marks += d.Worth;
        }
        // Lines outside the operation sections count for their question only and make no grade
        // point.
        if (!SectionOf(d.Kind).IsOperation()) continue;
        PointStats& p = points[{d.Question, d.Index}];
        p.Question = d.Question;
        p.Kind = d.Kind;
        p.Index = d.Index;
        p.CheckId = d.CheckId;
        if (p.Text.empty()) p.Text = d.Text;
        ++p.Drawn;
        if (d.Right) ++p.Right;
    }
    // Drawn can only be filled in here, once every line has added its candidate to the set.
    for (auto& [no, q] : questions) {
        q.Drawn = static_cast<int>(drawnBy[no].size());
        st.Questions.push_back(q);
    }
    for (auto& [key, p] : points) st.Points.push_back(p);
    double sum = 0;
    for (const CandidateResult& r : results) {
        if (!r.Total) continue;
        // Integer division picks the band: 87 falls in band 8, 100 in band 10. A negative total is
        // counted in band 0.
        const int band = *r.Total < 0 ? 0 : *r.Total / 10;
        // Grows the list up to this band and leaves no gap, so a band's index stays From / 10. A
        // first total of 87 adds nine bands, 0 to 80; a following 100 adds 90 and 100.
        if (st.Totals.size() <= static_cast<std::size_t>(band))
            for (int from = static_cast<int>(st.Totals.size()) * 10; from <= band * 10; from += 10)
                st.Totals.push_back({from, 0});
        ++st.Totals[static_cast<std::size_t>(band)].Count;
        ++st.WithTotal;
        sum += *r.Total;
    }
    st.MeanTotal = st.WithTotal ? sum / st.WithTotal : 0;
    return st;
}

void PrintStats(const ExamStats& st, std::ostream& out) {
    std::vector<std::vector<std::string>> rows = {{"试题", "部分", "抽到", "正确率", "平均分"}};
    for (const QuestionStats& q : st.Questions)
        rows.push_back({q.Question, Head(q.Kind), std::to_string(q.Drawn), FormatShare(q.Share()),
                        Marks(q.MeanMarks())});
    out << "每题 (per question):\n";
    PrintTable(rows, out);
    rows = {{"试题", "序号", "检查号", "说明", "抽到", "正确率"}};
    for (const PointStats& p : st.Points)
        rows.push_back({p.Question, std::to_string(p.Index), std::to_string(p.CheckId), p.Text,
                        std::to_string(p.Drawn), FormatShare(p.Share())});
    out << "\n操作题评分点 (per grade point):\n";
    PrintTable(rows, out);
    out << "\n总分分布 (totals): " << st.WithTotal << " candidates with a total";
    if (st.WithTotal) out << ", mean " << Marks(st.MeanTotal);
    out << "\n";
    rows = {{"总分", "人数"}};
    for (const TotalsBand& b : st.Totals)
        rows.push_back({std::to_string(b.From) + "-" + std::to_string(b.From + 9), std::to_string(b.Count)});
    PrintTable(rows, out);
}

void WriteStatsXlsx(const ExamStats& st, const std::string& path) {
    // Figures go in as numbers, a share as a fraction such as 0.75 where PrintStats writes
    // "75.0%".
    Sheet questions{"每题", {"试题", "部分", "抽到", "正确率", "平均分"}, {}};
    for (const QuestionStats& q : st.Questions)
        questions.Rows.push_back(
            {q.Question, std::string(Head(q.Kind)), static_cast<double>(q.Drawn), q.Share(), q.MeanMarks()});
    Sheet points{"评分点", {"试题", "部分", "序号", "检查号", "说明", "抽到", "正确率"}, {}};
    for (const PointStats& p : st.Points)
        points.Rows.push_back({p.Question, std::string(Head(p.Kind)), static_cast<double>(p.Index),
                               static_cast<double>(p.CheckId), p.Text, static_cast<double>(p.Drawn),
                               p.Share()});
    Sheet totals{"总分分布", {"总分从", "总分到", "人数"}, {}};
    for (const TotalsBand& b : st.Totals)
        totals.Rows.push_back(
            {static_cast<double>(b.From), static_cast<double>(b.From + 9), static_cast<double>(b.Count)});
    WriteXlsx(path, {questions, points, totals});
}

}  // namespace quarnel::admin
