/*
 * Takes a candidate from a typed number to a started exam session. Enter in the number box leads
 * to Lookup, which loads the candidate into the shared exam data, asks for confirmation and
 * settles ksStatus; the accepted paths enable BtSubmit. That button leads to StartExam, which for
 * a continued exam first compares the folder with its seal, then builds the session and closes the
 * dialog. Refusals after a candidate was taken disable the button, so a new lookup must come
 * before another try.
 */
#include "gui/LoginWindow.h"

#include "common/GradeLines.h"
#include "gui/Artwork.h"
#include "gui/ResumeDialog.h"
#include "gui/toolkit/Fonts.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Windows.h"
#include "platform/shell/Shell.h"
#include "session/ExamData.h"
#include "session/FinalGrading.h"
#include "session/RecordWrites.h"
#include "session/RegisteredTime.h"
#include "session/Room.h"
#include "session/Session.h"
#include "session/SessionBuild.h"
#include "session/WorkSeal.h"

#include <QKeyEvent>

#include <iostream>

namespace quarnel {

namespace {
// A continue of a session whose build was cut short: the proctor must let the candidate retake.
constexpr const char* kMustRetake = "上次的考试环境没有完整生成，不能续考，请向监考老师申请重考！";

QLabel* RedLabel(QWidget* parent, const char* name, int x, int y, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(x, y);
    l->setFont(ui::Font("MS Sans Serif", 13));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(pal);
    // Measured last, because the size depends on the font set above.
    l->adjustSize();
    return l;
}
}  // namespace

TLoginWindow::TLoginWindow(TExamData& exam, QWidget* parent)
    : QDialog(parent, ui::PlainTitleBar(Qt::Dialog) | Qt::WindowStaysOnTopHint), FData(exam) {
    setObjectName("LoginForm");
    ui::FrameWithoutButtons(this);
    setWindowTitle(QStringLiteral("考生登录："));
    setFixedSize(792, 598);
    move(0, 115);

    // Created before the other children, so they stack above it. It also has to follow
    // setFixedSize, since rect() and size() give the picture its dimensions.
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(rect());
    Image1->setScaledContents(true);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(art::LoginBackground(size()));

    Label2 =
        RedLabel(this, "Label2", 232, 352, QStringLiteral("请输入准考证号：") + QString(7, QLatin1Char(' ')));
    Label1 = RedLabel(this, "Label1", 304, 392,
                      QStringLiteral("输入后按Enter键确认！") + QString(3, QChar(0x3000)));

    userId = new QLineEdit(this);
    userId->setObjectName("userId");
    userId->setGeometry(368, 344, 161, 28);
    // userIdKeyPress accepts exactly this length, so the two numbers must change together.
    userId->setMaxLength(11);
    userId->setFont(ui::Font("MS Sans Serif", 16));
    QPalette pal = userId->palette();
    pal.setColor(QPalette::Text, Qt::red);
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    userId->setPalette(pal);
    userId->installEventFilter(this);

    BtSubmit = new QPushButton(QStringLiteral("开始考试"), this);
    BtSubmit->setObjectName("BtSubmit");
    BtSubmit->setGeometry(264, 432, 89, 25);
    BtSubmit->setEnabled(false);
    BtCancel = new QPushButton(QStringLiteral("退　　出"), this);
    BtCancel->setObjectName("BtCancel");
    BtCancel->setGeometry(416, 432, 89, 25);
    // Enter belongs to the number box, never to a default button.
    for (QPushButton* b : {BtSubmit, BtCancel}) b->setAutoDefault(false);

    connect(BtSubmit, &QPushButton::clicked, this, [this] { ui::Guard([this] { BtSubmitClick(); }); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { ui::Guard([this] { BtCancelClick(); }); });
    userId->setFocus();
    ui::KeepOnScreen(this);
}

// Catches Enter, from the main keys or the keypad, before the line edit sees it. Returning true
// ends the event there, so the same key press cannot go on to the dialog.
bool TLoginWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == userId && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ui::Guard([this] { userIdKeyPress(13); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TLoginWindow::keyPressEvent(QKeyEvent* event) {
    // Escape would close the login and end the run; only 退出 or the close box do that.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

// QDialog's close box arrives here, so it yields mrCancel, while BtCancel yields -1.
void TLoginWindow::reject() { done(ui::mrCancel); }

void TLoginWindow::Confirmed() {
    // Enabling comes first because a disabled button cannot take the focus.
    BtSubmit->setEnabled(true);
    // Enter now starts the exam.
    BtSubmit->setFocus();
}

// With auto-default off, the focused button does not act on Enter itself and the key press passes
// up to the dialog, where it is turned into a click.
bool TLoginWindow::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress && focusWidget() == BtSubmit) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && BtSubmit->isEnabled()) {
            BtSubmit->click();
            return true;
        }
    }
    return QDialog::event(e);
}

void TLoginWindow::userIdKeyPress(char16_t key) {
    if (key != 13) return;
    const QString text = userId->text();
    // A number of another length is ignored without a message.
    if (text.size() != 11) return;
    try {
        Lookup(text.toStdString());
    } catch (const std::exception& e) {
        // The box tells the candidate; the log tells whoever sets the workstation up.
        std::cerr << "quarnel-client: the login of " << text.toStdString() << " failed: " << e.what()
                  << std::endl;
        // Passed on so that the ui::Guard in eventFilter still receives the error.
        throw;
    }
}

void TLoginWindow::Lookup(const std::string& number) {
    TExamData& m = FData;
    if (!LocateCandidate(m, number)) {
        ui::MessageBox("你的准考证号有误，请重新输入！", "请确认:", ui::TButtons::Ok);
        return;
    }
    // From here on the session state names the new candidate. If anything fails before the candidate
    // has confirmed, 开始考试 must not stay enabled for the earlier one: it would start this candidate's
    // exam unconfirmed, or skip the proctor's password with an earlier status.
    try {
        TakeLocatedCandidate(m);

        const std::string question = "你的姓名：" + m.ksxm + "\r\r准考证号：" + m.kszkh + "\r";
        if (ui::MessageBox(question, "请确认:", ui::TButtons::YesNo, ui::TBoxKind::Question) != ui::mrYes) {
            BtSubmit->setEnabled(false);
            return;
        }
        AppendAudit(m, "login: the candidate confirmed (status " + std::to_string(m.ksStatus) + ")");
        // A status below 1 needs no resume dialog and becomes 1. From 1 upwards the dialog
        // decides, and its answer replaces the status with -1, -2 or -3.
        if (m.ksStatus < 1) {
            m.ksStatus = 1;
            Confirmed();
            return;
        }
        int result = 0;
        {
            // The inner block destroys the dialog before its answer is acted on.
            TResumeDialog form(m, this);
            result = form.Execute();
        }
        switch (result) {
            case -1:
                m.ksStatus = -1;
                // Result -1 sets the remaining time back to the registered one; -2 leaves kssj as
                // it is.
                m.kssj = RegisteredTime(m.sysconn, m.kszkh);
                Confirmed();
                break;
            case -2:
                m.ksStatus = -2;
                Confirmed();
                break;
            default:
                m.ksStatus = -3;
                BtSubmit->setEnabled(false);
                break;
        }
    } catch (...) {
        BtSubmit->setEnabled(false);
        throw;
    }
}

// The qualified name reaches the free function, which this member would otherwise hide.
void TLoginWindow::SetSysConfig() { quarnel::SetSysConfig(FData); }

void TLoginWindow::BtSubmitClick() { StartExam(); }

// Returns true without asking only when the comparison finds no difference. A comparison that
// throws also produces text, so it is put to the proctor like a difference. The event is logged
// before the question and is therefore on record whatever the answer.
bool TLoginWindow::AcceptFolderAgainstSeal() {
    TExamData& m = FData;
    std::string text;
    try {
        text = FormatSealDifferences(CompareWithSeal(m));
    } catch (const std::exception& e) {
        text = std::string("最近的封存无法比较：") + e.what() + "\n";
    }
    if (text.empty()) return true;
    // Work done while no client ran: the folder is kept as it is, and the proctor decides.
    LogCandidateEvent(m, "continue: the working folder differs from the latest seal:\n" + text);
    const std::string question = "考生文件夹与最近封存的作业不同（无考试客户端运行时的改动）：\n\n" + text +
                                 "\n文件夹保持原样。是否继续考试？";
    return ui::MessageBox(question, "监考老师请确认:", ui::TButtons::YesNo, ui::TBoxKind::Warning) ==
           ui::mrYes;
}

void TLoginWindow::StartExam() {
    // Only a continued exam (-2) is compared with its seal. A refusal sets -3 and leaves the
    // dialog open for another number.
    if (FData.ksStatus == -2 && !AcceptFolderAgainstSeal()) {
        FData.ksStatus = -3;
        BtSubmit->setEnabled(false);
        userId->setFocus();
        return;
    }
    try {
        // Handlers are tried in order, so the std::exception one stays last; placed earlier, it
        // could take the two specific errors and close the dialog instead of keeping the candidate
        // at the login.
        StartExamSession(FData);
    } catch (const SessionTakenError& e) {
        // Nothing was written but the log: the candidate stays at the login.
        LogSessionFailure(FData, e.what());
        BtSubmit->setEnabled(false);
        ui::MessageBox(kSessionTakenMessage, "提示:", ui::TButtons::Ok, ui::TBoxKind::Warning);
        userId->setFocus();
        return;
    } catch (const IncompleteSessionError& e) {
        // Nothing was written: the proctor lets the candidate retake.
        std::cerr << "quarnel-client: " << e.what() << std::endl;
        FData.ksStatus = -3;
        BtSubmit->setEnabled(false);
        ui::MessageBox(kMustRetake, "提示:", ui::TButtons::Ok, ui::TBoxKind::Warning);
        userId->setFocus();
        return;
    } catch (const std::exception& e) {
        LogSessionFailure(FData, e.what());
        // BtCancelClick also ends with -1, so this flag is what tells a failed build from a
        // candidate who left.
        FSessionFailed = true;
        ui::MessageBox("生成考试环境出现问题，请重新进入系统", "提示:", ui::TButtons::Ok,
                       ui::TBoxKind::Warning);
        done(-1);
        return;
    }
    // Reached only when StartExamSession returned without throwing, so mrOk means that a session
    // was started.
    done(ui::mrOk);
}

void TLoginWindow::BtCancelClick() { done(-1); }

}  // namespace quarnel
