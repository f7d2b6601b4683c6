/*
 * Lets the candidate choose between retake, continue and exit, and returns the choice as the modal
 * result. Execute first has FormShow read the facts that decide the texts and whether continuing
 * is possible, then runs the modal loop. Retake and continue share CheckPassword, which closes the
 * dialog on a match and otherwise locks both buttons for a growing time. When the lockout timer
 * fires, the continue button comes back only if FormShow had allowed it.
 */
#include "gui/ResumeDialog.h"

#include "common/GradeLines.h"
#include "gui/Artwork.h"
#include "gui/toolkit/Fonts.h"
#include "gui/toolkit/MessageBox.h"
#include "session/ExamData.h"
#include "session/Room.h"
#include "session/Session.h"

#include <algorithm>

namespace quarnel {

namespace {
// The label starts empty and is not sized here, so the caller has to give it a size.
QLabel* MakeLabel(QWidget* parent, const char* name, int x, int y, const QColor& colour, int pixels) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->move(x, y);
    l->setFont(ui::Font("MS Sans Serif", pixels));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

QString Repeat(QChar c, int n) { return QString(n, c); }

// Blanks and control characters off both ends, the way a proctor's entry is compared.
std::string TrimEntry(const QString& text) {
    // Blanks inside the entry stay: " a b" followed by a tab becomes "a b". An entry of blanks
    // alone becomes empty, as the second loop stops at b. The full-width blank U+3000 lies above
    // 0x20 and is kept.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 0x20) ++b;
    while (e > b && text[e - 1].unicode() <= 0x20) --e;
    return text.mid(b, e - b).toStdString();
}
}  // namespace

TResumeDialog::TResumeDialog(TExamData& exam, QWidget* parent) : ui::TFixedDialog(parent), FData(exam) {
    setObjectName("ExamTypeForm");
    setWindowTitle(QStringLiteral("请选择考试方式："));
    setFixedSize(350, 218);

    // Created first, so it lies beneath the labels, the field and the buttons that follow.
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(rect());
    Image1->setScaledContents(true);
    Image1->setPixmap(art::ExamTypeBackground(size()));

    const QColor brightGreen(0, 255, 0);
    Label2 = MakeLabel(this, "Label2", 72, 24, brightGreen, 13);
    Label2->resize(177, 17);  // fixed width: the texts are padded to it
    Label3 = MakeLabel(this, "Label3", 72, 48, brightGreen, 13);
    Label3->resize(260, 17);
    Label1 = MakeLabel(this, "Label1", 65, 93, Qt::white, 13);
    Label1->setText(QStringLiteral("请输入密码：") + QChar(0x3000));
    Label1->adjustSize();

    edtPw = new QLineEdit(this);
    edtPw->setObjectName("edtPw");
    edtPw->setGeometry(160, 88, 121, 24);
    edtPw->setEchoMode(QLineEdit::Password);
    edtPw->setFont(ui::Font("宋体", 16));

    Label4 = MakeLabel(this, "Label4", 104, 136, Qt::red, 11);
    Label4->resize(180, 15);

    btRetry = new QPushButton(QStringLiteral("重　考"), this);
    btRetry->setObjectName("btRetry");
    btRetry->setGeometry(24, 168, 75, 25);
    btContinue = new QPushButton(QStringLiteral("续　考"), this);
    btContinue->setObjectName("btContinue");
    btContinue->setGeometry(136, 168, 75, 25);
    btExit = new QPushButton(QStringLiteral("退　出"), this);
    btExit->setObjectName("btExit");
    btExit->setGeometry(248, 168, 75, 25);
    // With auto-default off, Enter in the password field does not press one of these as the
    // dialog's default button; retake or continue has to be chosen.
    for (QPushButton* b : {btRetry, btContinue, btExit}) b->setAutoDefault(false);

    connect(btRetry, &QPushButton::clicked, this, [this] { ui::Guard([this] { btRetryClick(); }); });
    connect(btContinue, &QPushButton::clicked, this, [this] { ui::Guard([this] { btContinueClick(); }); });
    connect(btExit, &QPushButton::clicked, this, [this] { ui::Guard([this] { btExitClick(); }); });

    FLockout = new QTimer(this);
    FLockout->setSingleShot(true);
    connect(FLockout, &QTimer::timeout, this, [this] {
        btRetry->setEnabled(true);
        // Enabling it unconditionally would open a continue that FormShow had ruled out, just by
        // entering one wrong password.
        btContinue->setEnabled(FContinueAllowed);
    });

    ui::CentreOver(this, nullptr);
}

void TResumeDialog::FormShow() {
    const TResumeFacts facts = ReadResumeFacts(FData);
    if (facts.CanContinue) {
        // The decision is also kept in FContinueAllowed, because the button's own state is lost
        // during a lockout.
        btContinue->setEnabled(FContinueAllowed = true);
        Label3->setText(QStringLiteral("你可以继续上次中断的考试！") + Repeat(QChar(0x3000), 2));
    } else {
        btContinue->setEnabled(FContinueAllowed = false);
        Label3->setText(Repeat(QChar(0x3000), 18));
    }
    // Twelve characters and three full-width blanks fill 15 full cells, the counterpart of the 30
    // half-width blanks used when there is nothing to say.
    const QString done = QStringLiteral("你已成功完成了一次考试！") + Repeat(QChar(0x3000), 3);
    if (facts.TakenBefore)
        Label2->setText(done);
    else
        Label2->setText(Repeat(QLatin1Char(' '), 30));
}

int TResumeDialog::Execute() {
    FormShow();
    return ShowModal();
}

void TResumeDialog::CheckPassword(const std::string& password, int result) {
    // The buttons are disabled during the wait, but the click methods can also be called directly;
    // such a try is neither compared, logged nor counted.
    if (FLockout->isActive()) return;
    const bool right = TrimEntry(edtPw->text()) == password;
    // Every try, right or wrong, with its time: the proctors see who tried what and when.
    LogSessionEvent(FData, std::string(result == -1 ? "重考密码" : "续考密码") + (right ? "正确" : "错误"));
    if (right) {
        CloseModal(result);
        return;
    }
    Label4->setText(QStringLiteral("密码错误！") + Repeat(QLatin1Char(' '), 4));
    constexpr int kLongestWaitDoublings = 6;  // at most 64 s
    // The count is read before it is raised: the first wrong try waits 1000 << 0 = 1 s, the second
    // 2 s, the seventh 1000 << 6 = 64 s, and later ones stay at 64 s. The cap also keeps the shift
    // from overflowing.
    FLockout->start(1000 << std::min(FWrongTries, kLongestWaitDoublings));
    // Retake and continue share this count and nothing resets it, so switching buttons does not
    // shorten the wait.
    ++FWrongTries;
    // The exit button stays enabled, so the candidate can leave during the wait.
    btRetry->setEnabled(false);
    btContinue->setEnabled(false);
}

void TResumeDialog::btRetryClick() { CheckPassword(FData.RetryPwd, -1); }
void TResumeDialog::btContinueClick() { CheckPassword(FData.ContPwd, -2); }
void TResumeDialog::btExitClick() { CloseModal(-3); }

}  // namespace quarnel
