// What one grade point costs beside one office round trip, per group of checks: shared by the graders'
// benchmarks. The requests of a point are the messages this program sends on its office pipe, counted
// by running the program itself under strace as a child that grades n lines of one group and exits.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quarnel::office::test {

using TPointLines = std::vector<std::string>;
// Grades the lines against the document at path (rewriting them), the office already running.
using TPointGrade = std::function<void(TPointLines&, const std::string& path)>;

struct TPointGroup {
    std::string Name;
    std::function<std::string(int)> Line;  // the key line of point i (from 0)
};

TPointLines GroupLines(const TPointGroup& group, int n);

double SecondsOf(const std::function<void()>& f);
double MedianOf(std::vector<double> v);
// One round trip: the median of n calls of a request the office answers without work.
double RoundTripOf(const std::function<void()>& request, int n);

// The counted child: argv is "--count-requests GROUP N PIPE PATH". Grades and ends the process;
// returns false when argv asks for no child.
bool RunCountChild(int argc, char** argv, const std::vector<TPointGroup>& groups, const TPointGrade& grade);
// The requests of n lines of the group on the document at path, -1 when strace failed.
long CountRequests(std::size_t group, int n, const std::string& path);

// Per point of a group: time (n lines - 1 line) / (n - 1), and that over the round trip measured just
// before (the machine's load moves while the groups run).
struct TPointSample {
    double Seconds = 0;
    double RoundTrips = 0;
};
TPointSample SamplePoint(const TPointGroup& group, int n, const std::string& path, const TPointGrade& grade,
                         const std::function<double()>& roundTrip);

struct TGroupFigures {
    std::string Group;
    double PointSeconds = 0;
    double Requests = -1;
    double RoundTrips = 0;
};
// The requests of one more point of the group: (requests of n lines - of 1 line) / (n - 1).
double RequestsPerPoint(std::size_t group, int n, const std::string& path);

// A group's benchmark: one sample an iteration as its manual time, then the group's requests; sets the
// counters "requests" and "x_rt" and gives the group's figures. (A template so that this support needs
// no benchmark library of its own.)
template <class State>
TGroupFigures MeasureGroupPoint(State& state, std::size_t group, const TPointGroup& g, int n,
                                const std::string& path, const TPointGrade& grade,
                                const std::function<double()>& roundTrip) {
    std::vector<double> points, ratios;
    for (auto _ : state) {
        const TPointSample s = SamplePoint(g, n, path, grade, roundTrip);
        points.push_back(s.Seconds);
        ratios.push_back(s.RoundTrips);
        state.SetIterationTime(s.Seconds);
    }
    const double requests = RequestsPerPoint(group, n, path);
    state.counters["requests"] = requests;
    state.counters["x_rt"] = MedianOf(ratios);
    return {g.Name, MedianOf(points), requests, MedianOf(ratios)};
}
// The table of the groups and the grader's figures over all of them (the mean of the groups'
// requests; the median and worst time in round trips).
void PrintFigures(const std::string& grader, double roundTrip, const std::vector<TGroupFigures>& figures);

}  // namespace quarnel::office::test
