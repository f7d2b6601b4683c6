// Renders the proctor's window over a room of 40 offscreen into a PNG for the documentation, one
// candidate's finish under way:
//   render_proctor <folder>
#include "RoomFixture.h"
#include "gui/toolkit/Application.h"
#include "proctor/ProctorWindow.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <iostream>

using namespace quarnel;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::TApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: render_proctor <folder>\n";
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        test::Installation inst;
        test::FillRoom(inst, 40);
        proctor::TProctorWindow w(inst.Config());
        w.SetAdminProgram(QUARNEL_ADMIN_BIN);
        w.Table()->resizeColumnsToContents();
        w.resize(1500, w.Table()->verticalHeader()->length() + 150);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) throw std::runtime_error("window not shown");
        QTest::qWait(200);
        // The lost workstation's candidate being finished, as the row shows it while the tool grades.
        w.StartFinish({"0101P000005"});
        w.Table()->viewport()->repaint();
        const std::string file = std::string(argv[1]) + "/proctor.png";
        if (!w.grab().save(QString::fromStdString(file))) throw std::runtime_error("cannot write " + file);
        std::cout << file << "\n";
        (void)QTest::qWaitFor([&] { return w.Finishes().BusyCount() == 0; }, 60000);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "render_proctor: " << e.what() << "\n";
        return 1;
    }
}
