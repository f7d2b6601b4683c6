// Renders the operation-task strip above an open workbook of the office, on a private X display, into
// a PNG file for the documentation: render_task_strip <folder>.
#include "TaskStripSupport.h"

#include "OfficeTestSupport.h"
#include "gui/toolkit/Application.h"
#include "gui/workspaces/TaskStrip.h"
#include "session/ExamData.h"
#include "session/Session.h"
#include "support/TempDir.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QTest>

#include <filesystem>
#include <iostream>

using namespace quarnel;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: render_task_strip <folder>\n";
        return 2;
    }
    if (!test::StartXvfb()) {
        std::cerr << "render_task_strip: no X display could be started (is Xvfb installed?)\n";
        return 1;
    }
    int rc = 0;
    {
        ui::TApplication app(argc, argv);
        office::test::UseOffice(false);
        try {
            const std::string out = argv[1];
            std::filesystem::create_directories(out);
            test::TempDir dir;
            TExamData m(test::BuildDemo(dir.Path()));
            test::StartDemoSession(m);
            TTaskStrip strip(m);
            strip.show();
            if (!QTest::qWaitForWindowExposed(&strip)) throw std::runtime_error("the strip was not shown");
            strip.Tc1Tabs->setCurrentIndex(2);
            strip.OpenBitBtnClick();
            const QString clock = QString::fromStdString(FormatExamTime(5107));
            strip.stTime->setText(clock);
            strip.stTime1->setText(QStringLiteral("时间：") + clock);
            // The office paints its window in its own time; the strip is raised above it again meanwhile.
            QTest::qWait(4000);
            const std::string file = out + "/floatform.png";
            if (!QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(file)))
                throw std::runtime_error("cannot write " + file);
            std::cout << file << '\n';
            strip.ExitBitBtnClick();
        } catch (const std::exception& e) {
            std::cerr << "render_task_strip: " << e.what() << '\n';
            rc = 1;
        }
        office::test::EndOffice();
    }
    test::StopXvfb();
    return rc;
}
