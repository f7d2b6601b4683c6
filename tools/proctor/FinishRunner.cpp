/*
 * Queues candidates, runs a child process for each with at most FParallel at once, and turns what
 * a child prints into a status for the window. Start enqueues and calls Launch, which moves a
 * queue entry into FJobs and connects the process's signals. Standard error passes through
 * ReadErrors into percent, step and fault lines, while standard output is kept for Ended to find
 * the total in. Ended settles the status, drops the job and calls Launch again for the freed
 * place; FStatus outlives the job, so the result stays readable.
 */
#include "proctor/FinishRunner.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace quarnel::proctor {

namespace {

// What the window keeps of a child's words: its fault lines, never the whole progress.
constexpr std::size_t kKeep = 16 * 1024;

void Keep(std::string& to, const std::string& more) {
    // The first kKeep bytes win and later text is dropped: with 16380 held, 10 more bytes add 4.
    if (to.size() < kKeep) to += more.substr(0, kKeep - to.size());
}

// "[pos/max] info", as the tool's progress writes it.
bool ProgressLine(const std::string& line, int& percent, std::string& step) {
    long pos = 0, max = 0;
    char close = 0;
    std::istringstream in(line);
    if (in.get() != '[' || !(in >> pos) || in.get() != '/' || !(in >> max) || !in.get(close) || close != ']')
        return false;
    // "[3/8] Word" gives 300 / 8 = 37; a max of 0 gives 0 instead of a division by zero.
    percent = max > 0 ? static_cast<int>(std::clamp(pos * 100 / max, 0L, 100L)) : 0;
    std::getline(in >> std::ws, step);
    return true;
}

// A fault line of the tool, without its name and the candidate it names.
std::string FaultLine(std::string line, const std::string& zkh) {
    // The order matters, because a prefix is cut only from the front: "quarnel-admin: candidate 7:
    // no paper" loses the program's name first and then the candidate, leaving "no paper".
    for (const std::string& prefix :
         {std::string("quarnel-admin: "), std::string("quarnel: "), "candidate " + zkh + ": "})
        if (line.starts_with(prefix)) line.erase(0, prefix.size());
    return line == "candidate " + zkh + ":" ? std::string() : line;
}

}  // namespace

std::string TFinishStatus::Text() const {
    switch (Now) {
        case Waiting:
            return "等待评分";
        case Running:
            return Percent < 0 ? "评分中" : "评分中 " + std::to_string(Percent) + "%";
        case Done:
            return "完成：总分 " + (Total ? std::to_string(*Total) : std::string("-"));
        case Failed:
            break;
    }
    return "未完成：" + Cause.substr(0, Cause.find('\n'));
}

TFinishRunner::TFinishRunner(std::string program, std::string configFile, int parallel)
    : FProgram(std::move(program)), FConfig(std::move(configFile)), FParallel(std::max(parallel, 1)) {}

TFinishRunner::~TFinishRunner() {
    for (auto& job : FJobs) {
        // Signals are cut before the kill, as finished would otherwise run Ended, which erases
        // from FJobs during this loop and launches the next in the queue.
        job->Process->disconnect();
        job->Process->kill();
        job->Process->waitForFinished(3000);
    }
}

bool TFinishRunner::Busy(const std::string& zkh) const {
    const auto st = FStatus.find(zkh);
    return st != FStatus.end() && st->second.Busy();
}

int TFinishRunner::BusyCount() const {
    return static_cast<int>(
        std::count_if(FStatus.begin(), FStatus.end(), [](const auto& st) { return st.second.Busy(); }));
}

const TFinishStatus* TFinishRunner::Status(const std::string& zkh) const {
    const auto st = FStatus.find(zkh);
    return st == FStatus.end() ? nullptr : &st->second;
}

qint64 TFinishRunner::ProcessId(const std::string& zkh) const {
    for (const auto& job : FJobs)
        if (job->Zkh == zkh) return job->Process->processId();
    return 0;
}

bool TFinishRunner::Start(const std::string& zkh) {
    if (Busy(zkh)) return false;
    FStatus[zkh] = TFinishStatus{};
    FQueue.push_back(zkh);
    Tell(zkh, false);
    Launch();
    return true;
}

void TFinishRunner::Launch() {
    while (static_cast<int>(FJobs.size()) < FParallel && !FQueue.empty()) {
        auto job = std::make_unique<TJob>();
        job->Zkh = FQueue.front();
        FQueue.erase(FQueue.begin());
        job->Process = std::make_unique<QProcess>();
        // The lambdas hold this bare pointer; it stays good when FJobs grows, because the vector
        // moves the unique_ptr and not the job.
        TJob* j = job.get();
        QProcess* p = j->Process.get();
        QObject::connect(p, &QProcess::readyReadStandardOutput, p,
                         [j] { Keep(j->Out, j->Process->readAllStandardOutput().toStdString()); });
        QObject::connect(p, &QProcess::readyReadStandardError, p, [this, j] { ReadErrors(*j); });
        QObject::connect(p, &QProcess::finished, p,
                         [this, j](int code, QProcess::ExitStatus how) { Ended(*j, code, how, {}); });
        QObject::connect(p, &QProcess::errorOccurred, p, [this, j](QProcess::ProcessError e) {
            // A crash is followed by finished, so ending the job here for other errors too would
            // end it twice.
            if (e == QProcess::FailedToStart) Ended(*j, -1, QProcess::CrashExit, j->Process->errorString());
        });
        QStringList args;
        if (!FConfig.empty()) args << "--config" << QString::fromStdString(FConfig);
        args << "finish" << QString::fromStdString(j->Zkh);
        const std::string zkh = j->Zkh;
        FStatus[zkh].Now = TFinishStatus::Running;
        // The job has to be in FJobs before start(), since Ended may run within that call and
        // erases it from there.
        FJobs.push_back(std::move(job));
        Tell(zkh, false);
        // A program that cannot start ends the job at once, inside start().
        p->start(QString::fromStdString(FProgram), args);
    }
}

void TFinishRunner::ReadErrors(TJob& job) {
    job.ErrPart += job.Process->readAllStandardError().toStdString();
    TFinishStatus& st = FStatus[job.Zkh];
    bool moved = false;
    std::size_t end;
    // A read may stop in mid-line: "[3/" waits in ErrPart until "8] Word" and its line end arrive.
    while ((end = job.ErrPart.find('\n')) != std::string::npos) {
        const std::string line = job.ErrPart.substr(0, end);
        job.ErrPart.erase(0, end + 1);
        if (ProgressLine(line, st.Percent, st.Step)) {
            moved = true;
            continue;
        }
        const std::string fault = FaultLine(line, job.Zkh);
        if (!fault.empty()) Keep(job.Faults, fault + "\n");
    }
    // A line without end is kept only so far.
    if (job.ErrPart.size() > kKeep) {
        Keep(job.Faults, job.ErrPart + "\n");
        job.ErrPart.clear();
    }
    if (moved) Tell(job.Zkh, false);
}

void TFinishRunner::Ended(TJob& job, int exitCode, QProcess::ExitStatus how, const QString& error) {
    // What is still unread is collected before the verdict, since the total may be in it.
    ReadErrors(job);
    Keep(job.Out, job.Process->readAllStandardOutput().toStdString());
    if (!job.ErrPart.empty()) Keep(job.Faults, FaultLine(job.ErrPart, job.Zkh) + "\n");
    while (!job.Faults.empty() && job.Faults.back() == '\n') job.Faults.pop_back();
    TFinishStatus& st = FStatus[job.Zkh];
    const std::string said = job.Zkh + ": ";
    const auto total = job.Out.find(said + "total ");
    if (how == QProcess::NormalExit && exitCode == 0 && total != std::string::npos) {
        st.Now = TFinishStatus::Done;
        // For candidate "1001" the number in "1001: total 45" stands at 6 + 6 = 12, the second 6
        // being the length of "total ".
        st.Total = std::atoi(job.Out.c_str() + total + said.size() + 6);
    } else {
        st.Now = TFinishStatus::Failed;
        std::string cause;
        // Tested before the crash, because a failed start is also passed in as CrashExit.
        if (!error.isEmpty())
            cause = "无法启动 " + FProgram + "：" + error.toStdString();
        else if (how == QProcess::CrashExit)
            cause = "quarnel-admin 异常结束";
        else if (job.Out.find(said + "skipped, still sitting") != std::string::npos)
            cause = "仍在考试，未评分";
        else if (job.Out.find(said + "not finished") == std::string::npos && job.Faults.empty())
            cause = "quarnel-admin 退出，状态 " + std::to_string(exitCode);
        // The cause found here goes ahead of the tool's fault lines, as Text shows the first line
        // alone.
        st.Cause = cause.empty() ? job.Faults : job.Faults.empty() ? cause : cause + "\n" + job.Faults;
    }
    // The process may not be deleted inside its own signal.
    job.Process->disconnect();
    // release() keeps the erase below from deleting the process; job itself is gone after that
    // erase, hence the copy of the number.
    job.Process.release()->deleteLater();
    const std::string zkh = job.Zkh;
    std::erase_if(FJobs, [&job](const auto& j) { return j.get() == &job; });
    Launch();
    Tell(zkh, true);
}

void TFinishRunner::Tell(const std::string& zkh, bool ended) {
    if (Changed) Changed(zkh, ended);
}

}  // namespace quarnel::proctor
