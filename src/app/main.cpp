// The exam client's entry: the data module first, the login modally, then the exam windows; the run
// ends when the main window has closed.
#include "common/Privilege.h"
#include "grading/Grader.h"
#include "gui/ExamClock.h"
#include "gui/LoginWindow.h"
#include "gui/MainWindow.h"
#include "gui/ProgressWindow.h"
#include "gui/Startup.h"
#include "gui/WorkspaceRegistry.h"
#include "gui/toolkit/Application.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/workspaces/ObjectiveWindow.h"
#include "gui/workspaces/ScoreReport.h"
#include "gui/workspaces/TaskStrip.h"
#include "gui/workspaces/TypingWindow.h"
#include "platform/office/Automation.h"
#include "session/ExamData.h"

#include <fontconfig/fontconfig.h>

#include <iostream>
#include <memory>

namespace {

using namespace quarnel;

using TTypeWorkspace = TFormWorkspace<TTypingWindow, &TTypingWindow::ExitBitBtnClick>;
using TSelectWorkspace = TFormWorkspace<TObjectiveWindow, &TObjectiveWindow::ForcedReturn>;
using TFloatWorkspace = TFormWorkspace<TTaskStrip, &TTaskStrip::ExitBitBtnClick>;
using TScoreWorkspace = TFormWorkspace<TScoreReport, &TScoreReport::btnExitClick>;

}  // namespace

int main(int argc, char** argv) {
    // Before anything secret is read, and before a library reads the environment.
    if (privilege::RunsWithGroup()) {
        privilege::ReduceEnvironment();
        // Set-group-ID, fontconfig ignores HOME and XDG_CONFIG_HOME and finds the account's home from the
        // password file: the candidate's fonts.conf would name folders for it to scan with the group.
        FcConfigEnableHome(FcFalse);
    }
    if (!ui::ProtectProcessMemory())
        std::cerr << "quarnel-client: the process memory could not be protected\n";
    ui::TApplication app(argc, argv);
    ui::SetApplicationTitle("QUARNEL无纸化考试系统");

    const std::unique_ptr<TExamData> module = CreateDataModule();
    if (!module) return 1;
    TExamData& data = *module;
    ConfigureOffice(data.Config());
    {
        // The office is the candidate's program: its own home and configuration, not the client's.
        office::TOfficeConfig office = office::Configuration();
        office.Environment = privilege::CandidateEnvironment();
        office::Configure(office);
    }
    InstallExamClock(data);
    InstallProgressWindow();

    std::unique_ptr<TLoginWindow> LoginForm;
    std::unique_ptr<TTaskStrip> floatWindow;
    TMainWindow* mainWindow = nullptr;
    int result = 0;
    try {
        LoginForm = std::make_unique<TLoginWindow>(data);
        result = LoginForm->exec();
        if (result == ui::mrOk) {
            mainWindow = new TMainWindow(data);  // released by its own close
            static TSelectWorkspace select(
                *new TObjectiveWindow(data, mainWindow));  // the main window's child
            Workspaces().SelectForm = &select;
            floatWindow = std::make_unique<TTaskStrip>(data);  // stays above the office: no owner window
            static TFloatWorkspace tasks(*floatWindow);
            Workspaces().FloatWindow = &tasks;
            Workspaces().MakeTypeForm = [&data] {
                return std::make_unique<TTypeWorkspace>(std::make_unique<TTypingWindow>(data));
            };
            Workspaces().MakeScoreReport = [&data] {
                return std::make_unique<TScoreWorkspace>(std::make_unique<TScoreReport>(data));
            };
        }
    } catch (...) {
        // An error escaping the login or the window creation ends the run without a message of its own.
        return 1;
    }
    const bool failed = LoginForm && LoginForm->SessionFailed();
    LoginForm.reset();
    // A session that could not be started is a failed run; a cancelled login is not.
    if (result != ui::mrOk) return failed ? 3 : 0;

    mainWindow->showMaximized();
    const int rc = app.Run();
    Workspaces() = TExamWorkspaces{};
    floatWindow.reset();
    return rc;
}
