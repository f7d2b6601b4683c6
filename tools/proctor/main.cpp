// quarnel-proctor: the exam room as the proctor sees it, from the installation's settings file.
#include "gui/toolkit/Application.h"
#include "proctor/ProctorWindow.h"

#include <QMessageBox>

#include <cstring>
#include <iostream>

using namespace quarnel;

int main(int argc, char** argv) {
    if (!ui::ProtectProcessMemory())
        std::cerr << "quarnel-proctor: the process memory could not be protected\n";
    ui::TApplication app(argc, argv);
    ui::SetApplicationTitle("QUARNEL监考");
    std::string config;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc) {
            config = argv[++i];
        } else {
            std::cerr << "usage: quarnel-proctor [--config FILE]\n";
            return 2;
        }
    }
    try {
        const Settings s = config.empty() ? Settings::LoadDefault() : Settings::Load(config);
        proctor::TProctorWindow window(s);
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        std::cerr << "quarnel-proctor: " << e.what() << "\n";
        QMessageBox::critical(nullptr, QStringLiteral("QUARNEL监考"), QString::fromStdString(e.what()));
        return 1;
    }
}
