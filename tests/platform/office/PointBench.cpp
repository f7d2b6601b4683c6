/*
 * Measures what one more graded line costs, both in time and in messages sent to the office. Each
 * figure is the difference between a run with n lines and a run with one, so costs that do not
 * grow with the lines cancel out. SamplePoint times both runs in this process. CountRequests
 * starts this same executable again under strace, and RunCountChild must be called from its main
 * to take up that role. PrintFigures puts the results in a table, where a request count of -1
 * marks a failed count.
 */
#include "PointBench.h"

#include "platform/office/Automation.h"

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>

namespace quarnel::office::test {

TPointLines GroupLines(const TPointGroup& group, int n) {
    TPointLines lines;
    for (int i = 0; i < n; ++i) lines.push_back(group.Line(i));
    return lines;
}

double SecondsOf(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Takes a copy, so sorting leaves the caller's values in order. With an even count it picks the
// upper of the two middle values: 1, 2, 3, 4 gives 3. An empty list gives 0.
double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Each request is timed by itself, so a few slow ones barely move the median.
double RoundTripOf(const std::function<void()>& request, int n) {
    std::vector<double> t;
    for (int i = 0; i < n; ++i) t.push_back(SecondsOf(request));
    return MedianOf(t);
}

namespace {

std::string Self() {
    char buf[4096];
    // readlink does not end the text with a zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

// Returns false for an ordinary start, so main can carry on. On a match it does not return. The
// arguments are group index, line count, pipe and document path, in the order in which
// CountRequests writes them.
bool RunCountChild(int argc, char** argv, const std::vector<TPointGroup>& groups, const TPointGrade& grade) {
    if (argc != 6 || std::string(argv[1]) != "--count-requests") return false;
    const std::size_t group = std::stoul(argv[2]);
    const int n = std::stoi(argv[3]);
    TOfficeConfig c;
    // The pipe is the parent's, so the child talks to the office the parent uses.
    c.Pipe = argv[4];
    Configure(c);
    TPointLines lines = GroupLines(groups.at(group), n);
    grade(lines, argv[5]);
    // The bridge's statics would be torn down after the bridge itself; nothing here needs an orderly end.
    std::fflush(nullptr);
    // _exit flushes no stdio buffers, hence the fflush before it. The 0 is what CountRequests
    // takes as success.
    _exit(0);
}

// The sends on the sockets that connected to the office's pipe. A socket is known by its connect call,
// since strace cannot name a socket's peer everywhere.
long CountRequests(std::size_t group, int n, const std::string& path) {
    char dir[] = "/tmp/quarnel-requests-XXXXXX";
    if (!mkdtemp(dir)) return -1;
    const std::string log = std::string(dir) + "/strace.log";
    // -f follows the child's threads too, and -yy prints the socket behind each descriptor, which
    // the matching below relies on. Only connects and sends are traced, so replies are not
    // counted.
    const std::string cmd = "strace -f -yy -e trace=connect,write,writev,sendmsg,sendto -o " + Quoted(log) +
                            " " + Quoted(Self()) + " --count-requests " + std::to_string(group) + " " +
                            std::to_string(n) + " " + Quoted(Configuration().Pipe) + " " + Quoted(path) +
                            " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    std::vector<std::string> lines;
    {
        std::ifstream in(log);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    // QUARNEL_KEEP_STRACE=DIR keeps each count's log there, to see which calls a group's requests are.
    if (const char* keep = std::getenv("QUARNEL_KEEP_STRACE"); keep && *keep) {
        std::error_code ec;
        const auto to = std::filesystem::path(keep) /
                        ("group" + std::to_string(group) + "-lines" + std::to_string(n) + ".strace");
        std::filesystem::copy_file(log, to, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec)
            std::fprintf(stderr, "the strace log could not be kept in %s: %s\n", keep, ec.message().c_str());
    }
    // The log and its folder go before the status is checked, so a failed run leaves nothing
    // behind either.
    std::remove(log.c_str());
    rmdir(dir);
    if (status != 0) return -1;
    std::vector<std::string> sockets;
    for (const auto& l : lines) {
        const auto c = l.find("connect(");
        if (c == std::string::npos || l.find("sun_path=\"/tmp/OSL_PIPE") == std::string::npos ||
            l.find(") = 0") == std::string::npos)
            continue;
        // The key is cut before the closing bracket: "UNIX-STREAM:[123]" gives "UNIX-STREAM:[123".
        // The count below adds "->" or "]" again, so it finds the socket with or without a peer
        // shown, and 123 does not match 1234.
        const auto open = l.find("UNIX-STREAM:[", c), close = l.find(']', open);
        if (open != std::string::npos && close != std::string::npos)
            sockets.push_back(l.substr(open, close - open));
    }
    long count = 0;
    for (const auto& l : lines)
        if (l.find("connect(") == std::string::npos)
            for (const auto& sock : sockets)
                if (l.find(sock + "->") != std::string::npos || l.find(sock + "]") != std::string::npos)
                    ++count;
    return count;
}

// n must be greater than 1. With n = 11, 45 requests against 15 for a single line give 30 / 10 = 3
// a point.
double RequestsPerPoint(std::size_t group, int n, const std::string& path) {
    const long rn = CountRequests(group, n, path), r1 = CountRequests(group, 1, path);
    return rn < 0 || r1 < 0 ? -1 : static_cast<double>(rn - r1) / (n - 1);
}

TPointSample SamplePoint(const TPointGroup& group, int n, const std::string& path, const TPointGrade& grade,
                         const std::function<double()>& roundTrip) {
    const TPointLines many = GroupLines(group, n), one = GroupLines(group, 1);
    // Lines are built and copied before the clock starts, so only grading is timed.
    TPointLines a = many, b = one;
    const double rt = roundTrip();
    const double tn = SecondsOf([&] { grade(a, path); });
    const double t1 = SecondsOf([&] { grade(b, path); });
    TPointSample s;
    // Noise can make the longer run the faster one, so the difference is held at 0 or above. With
    // n = 11, 12 ms against 2 ms gives 1 ms a point, or 4 round trips of 0.25 ms.
    s.Seconds = std::max(0.0, (tn - t1) / (n - 1));
    s.RoundTrips = rt > 0 ? s.Seconds / rt : 0;
    return s;
}

void PrintFigures(const std::string& grader, double roundTrip, const std::vector<TGroupFigures>& figures) {
    if (figures.empty()) return;
    std::printf("\n%s: round trip %.1f us\n%-30s %10s %9s %8s\n", grader.c_str(), roundTrip * 1e6, "group",
                "us/point", "requests", "x rt");
    std::vector<double> ratios, requests;
    double worst = 0;
    for (const auto& f : figures) {
        std::printf("%-30s %10.1f %9.2f %8.2f\n", f.Group.c_str(), f.PointSeconds * 1e6, f.Requests,
                    f.RoundTrips);
        ratios.push_back(f.RoundTrips);
        // Failed counts still show as -1 in their row but stay out of the mean, which is itself -1
        // when no count succeeded.
        if (f.Requests >= 0) requests.push_back(f.Requests);
        worst = std::max(worst, f.RoundTrips);
    }
    const double mean =
        requests.empty() ? -1 : std::accumulate(requests.begin(), requests.end(), 0.0) / requests.size();
    std::printf("%s: %.2f requests a point over the groups; median point %.2f round trips, worst %.2f\n",
                grader.c_str(), mean, MedianOf(ratios), worst);
}

}  // namespace quarnel::office::test
