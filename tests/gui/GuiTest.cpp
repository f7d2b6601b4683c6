/*
 * Scripts the answers to message boxes through a hook that lasts as long as a TBoxScript, and
 * starts the widget tests without a display.
 */
#include "GuiTest.h"

#include "gui/toolkit/Application.h"

#include <gtest/gtest.h>

namespace quarnel::test {

TBoxScript::TBoxScript() {
    // The hook holds this, so the destructor has to put the earlier one back; nested scripts must
    // end in reverse order.
    FPrevious = ui::SetMessageBoxHook([this](const ui::TBoxRequest& r) {
        FSeen.push_back(r);
        if (!FAnswers.empty()) {
            const ui::TModalResult a = FAnswers.front();
            FAnswers.pop_front();
            return a;
        }
        if (OnBox) return OnBox(r);
        ++FUnexpected;
        return r.Buttons == ui::TButtons::YesNo ? ui::mrYes : ui::mrOk;
    });
}

TBoxScript::~TBoxScript() { ui::SetMessageBoxHook(std::move(FPrevious)); }

std::vector<std::string> TBoxScript::Texts() const {
    std::vector<std::string> out;
    for (const auto& r : FSeen) out.push_back(r.Text);
    return out;
}

}  // namespace quarnel::test

// Every widget test runs offscreen with the client's own application object.
int main(int argc, char** argv) {
    // Must precede the application object, because Qt chooses its platform plugin while
    // constructing it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    quarnel::ui::TApplication app(argc, argv);
    quarnel::ui::SetApplicationTitle("QUARNEL无纸化考试系统");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
