#include "gui/Startup.h"

#include "gui/toolkit/MessageBox.h"

#include <iostream>

namespace quarnel {

std::unique_ptr<TExamData> CreateDataModule() {
    try {
        return std::make_unique<TExamData>(Settings::LoadDefault());
    } catch (const std::exception& e) {
        // Also on the terminal: a workstation being set up may have no one at its screen.
        std::cerr << "quarnel-client: " << e.what() << '\n';
        ui::ShowError(e);
        return nullptr;
    }
}

}  // namespace quarnel
