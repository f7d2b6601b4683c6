// Support for offscreen widget tests: the application, scripted answers to message boxes, and work done
// inside a modal loop once its window is up.
#pragma once

#include "gui/toolkit/MessageBox.h"

#include <QApplication>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace quarnel::test {

// Answers every message box while it lives and keeps what was asked. Answers come from the queue, else
// from OnBox, else the box is answered with its first button and counted as unexpected.
class TBoxScript {
  public:
    TBoxScript();
    ~TBoxScript();
    TBoxScript(const TBoxScript&) = delete;
    TBoxScript& operator=(const TBoxScript&) = delete;

    TBoxScript& Then(ui::TModalResult answer) {
        FAnswers.push_back(answer);
        return *this;
    }
    std::function<ui::TModalResult(const ui::TBoxRequest&)> OnBox;

    const std::vector<ui::TBoxRequest>& Seen() const { return FSeen; }
    int Unexpected() const { return FUnexpected; }
    // Texts of the boxes seen, for compact comparisons.
    std::vector<std::string> Texts() const;

  private:
    ui::TBoxHook FPrevious;
    std::deque<ui::TModalResult> FAnswers;
    std::vector<ui::TBoxRequest> FSeen;
    int FUnexpected = 0;
};

// Runs action on the first modal window of type T once a modal loop has shown it.
template <class T>
void WhenModal(std::function<void(T&)> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) {
                timer->stop();
                timer->deleteLater();
                action(*t);
            }
        }
    });
    timer->start();
}

}  // namespace quarnel::test
