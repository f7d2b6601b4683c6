/*
 * Shows a message in a fixed-size dialog whose only button, also the default for Enter, closes it
 * with mrOk. The constructor builds the controls and then calls FormCreate, which needs Label1 to
 * exist.
 */
#include "gui/ExamEndWindow.h"

#include "gui/toolkit/Fonts.h"
#include "gui/toolkit/MessageBox.h"

namespace quarnel {

TExamEndWindow::TExamEndWindow(QWidget* parent) : ui::TFixedDialog(parent) {
    setObjectName("frmExit");
    setWindowTitle(QStringLiteral("考试结束"));
    setFont(ui::Font("Tahoma", 11));
    // The outer size is the design's; the title bar takes its share of it.
    setFixedSize(373 - 8, 157 - 30);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(32, 24, 313, 33);
    Label1->setWordWrap(true);

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(128, 80, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { ui::Guard([this] { Button1Click(); }); });

    ui::CentreOver(this, ui::MainWindow());
    FormCreate();
}

// Copies msg as it is at the time of the call; a msg assigned later appears only after another
// call.
void TExamEndWindow::FormCreate() { Label1->setText(QString::fromStdString(msg)); }

void TExamEndWindow::Button1Click() { CloseModal(ui::mrOk); }

}  // namespace quarnel
