// One run of the client as its entry wires it, the demo installation it sits on, and the candidate's
// moves that the exam's whole-run tests share: the windows offscreen or on a private display.
#pragma once

#include "GuiTest.h"
#include "gui/WorkspaceRegistry.h"
#include "gui/workspaces/TaskStrip.h"
#include "session/ExamData.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPointer>
#include <QTest>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quarnel {
class TMainWindow;
}

namespace quarnel::test {

inline constexpr const char* kZkh = "01010000001";

// The demo as its build made it, once per test process: the installation's folder.
const std::string& DemoBuild();
// The demo installation on either bank: the demo's questions with the keys from its models, its task
// documents, and the candidate kZkh (张小明, 5400 s).
std::unique_ptr<Installation> DemoInstallation(Backend backend);
std::string ReadFile(const std::filesystem::path& p);

// One run of the client on a workstation: its data module and windows.
class TClientRun {
  public:
    explicit TClientRun(const Settings& s);
    ~TClientRun();
    // Login and confirm; retake or continue with a proctor's password when resume is given.
    void Login(const std::string& zkh, const char* resume = nullptr);
    TMainWindow* Main() { return FMain; }
    bool Ended() { return FMain.isNull(); }

    TExamData FDm;

  private:
    QPointer<TMainWindow> FMain;
    std::unique_ptr<TTaskStrip> FFloat;
    std::unique_ptr<TWorkspace> FSelect, FTasks;
};

// Runs the workspace behind a main window button with work done inside its modal loop.
template <class W>
void InWorkspace(QAbstractButton* button, std::function<void(W&)> work) {
    bool ran = false;
    WhenModal<W>([&](W& w) {
        ran = true;
        work(w);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(ran);
}

// The strip's tab of a task kind (4 the document, 5 the workbook, 6 the presentation).
int TabOf(int kind);
// The document's title as the candidate formats it in the office: 黑体, 16 pt, bold, centred; the two
// paragraphs' indents are left undone.
void WorkInTheDocument(TTaskStrip& f);
// The stored word lines: the title's four points right, as the edit above gives them.
void ExpectTheTitleGraded(const std::string& stored);

// Runs the candidate of a child test (this program again, filtered to childTest, with the settings file
// in QUARNEL_E2E_SETTINGS) in a client of its own until it is ready, then kills it (SIGKILL).
void KillChildWhenReady(const char* childTest, const std::string& settingsFile);
// Whether the candidate's log holds an entry with the text.
bool Logged(db::Connection& bank, const std::string& part);

// The demo installation of a test, and what is stored of its candidate.
class ExamTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override { inst = DemoInstallation(GetParam()); }
    // A column of the candidate's record, deciphered unless asked not to.
    std::string Column(const std::string& column, bool decode = true);
    // The report when the candidate presses "考试结束": the window's group titles and labels.
    static void ExpectReport(std::vector<std::string>& shown);

    std::unique_ptr<Installation> inst;
};

}  // namespace quarnel::test
