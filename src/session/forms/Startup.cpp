#include "session/forms/Startup.h"

#include "platform/ui/MessageBox.h"

#include <iostream>

namespace quarnel {

std::unique_ptr<Tdm> CreateDataModule() {
    try {
        return std::make_unique<Tdm>(Settings::LoadDefault());
    } catch (const std::exception& e) {
        // Also on the terminal: a workstation being set up may have no one at its screen.
        std::cerr << "quarnel-client: " << e.what() << '\n';
        ui::ShowError(e);
        return nullptr;
    }
}

}  // namespace quarnel
