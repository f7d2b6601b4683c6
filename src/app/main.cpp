// The exam client's entry: the data module first, the login modally, then the exam windows; the run
// ends when the main window has closed.
#include "session/forms/main.h"
#include "common/Privilege.h"
#include "grading/Grader.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "session/forms/ExamClock.h"
#include "session/forms/Startup.h"
#include "session/forms/Workspaces.h"
#include "session/forms/login.h"
#include "session/forms/ufrmInProcess.h"
#include "session/udmExam.h"
#include "workspaces/KeyType.h"
#include "workspaces/Select.h"
#include "workspaces/floatform.h"

#include <iostream>
#include <memory>

namespace {

using namespace quarnel;

using TTypeWorkspace = TFormWorkspace<TTypeForm, &TTypeForm::ExitBitBtnClick>;
using TSelectWorkspace = TFormWorkspace<TSelectForm, &TSelectForm::ForcedReturn>;
using TFloatWorkspace = TFormWorkspace<TFloatWindow, &TFloatWindow::ExitBitBtnClick>;

}  // namespace

int main(int argc, char** argv) {
    // Before anything secret is read, and before a library reads the environment.
    if (privilege::RunsWithGroup()) privilege::ReduceEnvironment();
    if (!ui::ProtectProcessMemory())
        std::cerr << "quarnel-client: the process memory could not be protected\n";
    ui::TApplication app(argc, argv);
    ui::SetApplicationTitle("QUARNEL无纸化考试系统");

    const std::unique_ptr<Tdm> module = CreateDataModule();
    if (!module) return 1;
    dm = module.get();
    ConfigureOffice(module->Config());
    InstallExamClock();
    InstallProgressWindow();

    std::unique_ptr<TLoginForm> LoginForm;
    std::unique_ptr<TFloatWindow> floatWindow;
    int result = 0;
    try {
        LoginForm = std::make_unique<TLoginForm>();
        result = LoginForm->exec();
        if (result == ui::mrOk) {
            new TMainForm;  // released by its own close
            SelectForm = new TSelectForm(MainForm);
            static TSelectWorkspace select(*SelectForm);
            Workspaces().SelectForm = &select;
            floatWindow = std::make_unique<TFloatWindow>();  // stays above the office: no owner window
            FloatWindow = floatWindow.get();
            static TFloatWorkspace tasks(*floatWindow);
            Workspaces().FloatWindow = &tasks;
            Workspaces().MakeTypeForm = [] { return std::make_unique<TTypeWorkspace>(); };
        }
    } catch (...) {
        // An error escaping the login or the window creation ends the run without a message of its own.
        return 1;
    }
    const bool failed = LoginForm && LoginForm->SessionFailed();
    LoginForm.reset();
    // A session that could not be started is a failed run; a cancelled login is not.
    if (result != ui::mrOk) return failed ? 3 : 0;

    MainForm->showMaximized();
    const int rc = app.Run();
    Workspaces() = TExamWorkspaces{};
    floatWindow.reset();
    return rc;
}
