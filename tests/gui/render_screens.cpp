// Renders the exam windows offscreen into PNG files for the documentation: render_screens <folder>.
#include "common/CandidateKey.h"
#include "common/GradeLines.h"
#include "gui/LoginWindow.h"
#include "gui/MainWindow.h"
#include "gui/ResumeDialog.h"
#include "gui/toolkit/Application.h"
#include "gui/workspaces/AnswerViewer.h"
#include "session/ExamData.h"
#include "support/Installation.h"

#include <QTest>

#include <filesystem>
#include <iostream>

using namespace quarnel;

namespace {
// The window must be exposed before the grab. Both failures throw with the file name, so main ends
// with status 1 and never reports a picture that was not written.
void Save(QWidget& w, const std::string& file) {
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) throw std::runtime_error("window not shown: " + file);
    QCoreApplication::processEvents();
    if (!w.grab().save(QString::fromStdString(file))) throw std::runtime_error("cannot write " + file);
    std::cout << file << '\n';
    w.hide();
}

// Points are in tenths of a mark, and right is -1 for a correct step. 15 with -1 therefore stands
// for 1.5 marks, while 0 and 1 both count as wrong.
std::string Grade(std::int32_t id, const char* text, std::int32_t points, std::int32_t right) {
    TGradeInfo g;
    g.ID = id;
    g.EQText = text;
    g.Points = points;
    g.IsRight = right;
    return FormatGradeInfo(g);
}
}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // before app.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::TApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: render_screens <folder>\n";
        return 2;
    }
    const std::string out = argv[1];
    std::filesystem::create_directories(out);
    try {
        test::Installation inst;
        inst.AddCandidate("01010000001", "张小明", 5400);
        TExamData m(inst.Config());

        TLoginWindow login{m};
        login.userId->setText("01010000001");
        Save(login, out + "/login.png");

        m.kszkh = "01010000001";
        m.ksxm = "张小明";
        // 3725 is 62 * 60 + 5, the same time as the 62:05 put on the main window below.
        m.kssj = 3725;
        // The folder is derived from kszkh, so the number has to be set first. The folder must
        // then exist before the database is saved into it.
        m.KsPath = m.WorkFolderOf(m.kszkh);
        std::filesystem::create_directories(m.KsPath);
        m.TbKsxxk.Open();
        m.TbKsxxk.Locate("zkh", m.kszkh);
        TResumeDialog resume{m};
        resume.FormShow();
        resume.edtPw->setText("secret");
        Save(resume, out + "/resume.png");

        // The main window shows the candidate's paper, so it gets a candidate database as a session has.
        m.TbMainFile.Open();
        m.TbMainFile.Locate("Guid", "1");
        // The order matters: the file is written, then keyed, then the connection is set up for it
        // and opened.
        m.TbMainFile.FieldByName("Filestream").SaveToFile(m.KsPath + "/" + Settings::CandidateDatabaseName());
        KeyCandidateDatabase(m.Config(), m.KsPath);
        m.SetKsConnection();
        m.ksconn.Connect();
        auto* main = new TMainWindow(m);
        main->resize(1024, 700);
        main->show();
        // The clock is stopped before the label is set, so the picture shows a fixed time.
        m.Timer1.stop();
        main->stTime->setText("62:05");
        // As the buttons look once their workspaces are registered.
        for (QWidget* b : {static_cast<QWidget*>(main->btnKGT), static_cast<QWidget*>(main->btnCZT),
                           static_cast<QWidget*>(main->btnDZT)})
            b->setEnabled(true);
        Save(*main, out + "/main.png");
        // The window holds a reference to m, so it goes while m is still alive.
        delete main;

        auto answer = TAnswerViewer::ForGrades(
            {Grade(1, "标题设为黑体、二号、居中", 15, -1), Grade(2, "正文首行缩进2字符", 10, -1),
             Grade(3, "页边距上下各2.5厘米", 10, 0), Grade(4, "插入页眉“一级考试”", 5, 1)},
            ',');
        Save(*answer, out + "/answer.png");
    } catch (const std::exception& e) {
        std::cerr << "render_screens: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
