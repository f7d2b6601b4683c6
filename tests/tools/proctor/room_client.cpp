// A workstation of the room tests: the client's own session code without its windows. It logs the
// candidate in as the login does (a first start, or a continue), builds or reopens the session, enters the
// typing workspace and runs the exam clock, faster than real time by the factor given so that a minute
// save comes every second or so. Standard input takes "time" (prints the clock's remaining seconds) and
// "handin" (the hand-in's final grading); a kill is a crash.
//   room_client SETTINGS ZKH HOST SPEED
#include "gui/ExamClock.h"
#include "gui/toolkit/Application.h"
#include "session/ExamData.h"
#include "session/FinalGrading.h"
#include "session/Room.h"
#include "session/Session.h"
#include "session/SessionLease.h"

#include <QSocketNotifier>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

using namespace quarnel;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::TApplication app(argc, argv);
    if (argc != 5) {
        std::cerr << "usage: room_client SETTINGS ZKH HOST SPEED\n";
        return 2;
    }
    try {
        TExamData m(Settings::Load(argv[1]));
        m.Lease.Host = argv[3];
        const int speed = std::atoi(argv[4]);
        m.sysconn.Connect();
        // What the login reads and decides: a first start, or (a started record) a continue.
        m.TbKsxxk.Open();
        if (!m.TbKsxxk.Locate("zkh", argv[2]))
            throw std::runtime_error("no candidate " + std::string(argv[2]));
        m.kszkh = m.TbKsxxk.FieldByName("zkh").AsString();
        m.ksxm = m.TbKsxxk.FieldByName("xm").AsString();
        m.kssj = m.TbKsxxk.FieldByName("zsj").AsInteger();
        m.KsPath = m.WorkFolderOf(m.kszkh);
        m.Lease.LoginStatus = m.TbKsxxk.FieldByName("status").AsString();
        m.ksStatus = m.Decode(m.Lease.LoginStatus) == "0" ? 1 : -2;
        SetSysConfig(m);
        StartExamSession(m);
        SetLeaseState(m, TLeaseState::Typing);

        const auto start = std::chrono::steady_clock::now();
        SetExamClockSource(
            [start, speed] { return start + (std::chrono::steady_clock::now() - start) * speed; });
        InstallExamClock(m);
        StartExamClock(m);

        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [&] {
            std::string line;
            if (!std::getline(std::cin, line)) {
                QCoreApplication::exit(0);
                return;
            }
            if (line == "time") {
                std::cout << "time " << m.kssj << std::endl;
            } else if (line == "handin") {
                // The hand-in as the main window runs it.
                StopExamClockForHandIn(m);
                AppendAudit(m, "hand-in");
                SetLeaseState(m, TLeaseState::Grading);
                const TFinalGradingResult r = RunFinalGrading(m, 0);
                SetLeaseState(m, r.Complete() ? TLeaseState::HandedIn : TLeaseState::GradingFailed);
                AuditGradingOutcome(m, r);
                std::cout << (r.Complete() ? "handed in" : "grading failed: " + r.Faults()) << std::endl;
            }
        });
        std::cout << "ready" << std::endl;
        return app.exec();
    } catch (const std::exception& e) {
        std::cerr << "room_client: " << e.what() << std::endl;
        return 1;
    }
}
