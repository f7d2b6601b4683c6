// The final grading of candidates from the proctor's window, each in a child process of
// `quarnel-admin finish ZKH`: the window's loop goes on while the graders and their office work (tens of
// seconds, a minute when the office stalls), the office bridge (one thread at a time) runs in that
// process alone, and a crash of it ends the child, never the window.
#pragma once

#include <QProcess>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarnel::proctor {

struct TFinishStatus {
    enum Phase { Waiting, Running, Done, Failed };
    Phase Now = Waiting;
    int Percent = -1;          // from the child's progress lines; -1 before the first
    std::string Step;          // what the child grades now
    std::optional<int> Total;  // Done: the total stored
    std::string Cause;         // Failed: why, as the tool said it

    bool Busy() const { return Now == Waiting || Now == Running; }
    // What the window's cell shows: "等待评分", "评分中 37%", "完成：总分 12", "未完成：...".
    std::string Text() const;
};

class TFinishRunner {
  public:
    // program: quarnel-admin; configFile: the settings it reads; at most parallel children at once (each
    // runs an office of its own).
    TFinishRunner(std::string program, std::string configFile, int parallel = 2);
    // Children still running are killed: the window refuses to close while any runs.
    ~TFinishRunner();
    TFinishRunner(const TFinishRunner&) = delete;
    TFinishRunner& operator=(const TFinishRunner&) = delete;

    // Queues the finish of zkh; false when one of zkh is waiting or running already.
    bool Start(const std::string& zkh);
    bool Busy(const std::string& zkh) const;
    // The candidates waiting or being graded.
    int BusyCount() const;
    // The last finish of zkh in this window; nothing when none was run.
    const TFinishStatus* Status(const std::string& zkh) const;
    // The child grading zkh now; 0 when none.
    qint64 ProcessId(const std::string& zkh) const;

    // Called on the loop's thread at every change of a candidate's status; ended is true once.
    std::function<void(const std::string& zkh, bool ended)> Changed;

  private:
    struct TJob {
        std::string Zkh;
        std::unique_ptr<QProcess> Process;
        std::string Out, ErrPart, Faults;
    };
    void Launch();
    void ReadErrors(TJob& job);
    void Ended(TJob& job, int exitCode, QProcess::ExitStatus how, const QString& error);
    void Tell(const std::string& zkh, bool ended);

    std::string FProgram, FConfig;
    int FParallel;
    std::vector<std::string> FQueue;
    std::vector<std::unique_ptr<TJob>> FJobs;
    std::map<std::string, TFinishStatus> FStatus;
};

}  // namespace quarnel::proctor
