// The end-of-exam window of a formal exam.
#pragma once

#include "gui/toolkit/Windows.h"

#include <QLabel>
#include <QPushButton>

#include <string>

namespace quarnel {

class TExamEndWindow : public ui::TFixedDialog {
  public:
    explicit TExamEndWindow(QWidget* parent = nullptr);

    std::string msg;  // put into Label1 when the window is created

    QLabel* Label1;
    QPushButton* Button1;

    void FormCreate();
    void Button1Click();
};

}  // namespace quarnel
