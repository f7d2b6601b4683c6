#include "gui/workspaces/TypingWindow.h"

#include "common/GradeLines.h"
#include "exam/PaperAccess.h"
#include "gui/toolkit/Fonts.h"
#include "gui/toolkit/MessageBox.h"
#include "platform/text/Rtf.h"
#include "session/ExamData.h"
#include "session/Session.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace quarnel {

namespace {

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

void SetTextColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// A block end reads as the paragraph separator; the plan counts it as "\n".
char16_t Canonical(QChar c) {
    const char16_t u = c.unicode();
    return (u == u'\u2029' || u == u'\u2028') ? u'\n' : u;
}

// Our own saved form of the typing box.
bool IsSavedTyping(const std::string& s) {
    return s.find("<meta name=\"qrichtext\"") != std::string::npos && s.find("<html") != std::string::npos;
}

}  // namespace

TTypingWindow::TTypingWindow(TExamData& exam, QWidget* parent) : ui::TFixedDialog(parent), FData(exam) {
    setObjectName("TypeForm");
    setWindowTitle(Q("Quarnel无纸化考试－打字测试"));
    setFixedSize(710, 471);

    const QFont song = ui::Font("宋体", 16);

    Label1 = new QLabel(Q("打字时间为15分钟，如时间未用完，退出后可再次进入修改!"), this);
    Label1->setObjectName("Label1");
    Label1->setFont(song);
    SetTextColour(Label1, kBlue);
    Label1->move(16, 16);
    Label1->adjustSize();

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(560, 8, 137, 28);
    Edit1->setFont(song);
    Edit1->setReadOnly(true);
    QPalette editPalette = Edit1->palette();
    editPalette.setColor(QPalette::Text, kRed);
    Edit1->setPalette(editPalette);

    SourceRich = new QPlainTextEdit(this);
    SourceRich->setObjectName("SourceRich");
    SourceRich->setGeometry(7, 56, 698, 177);
    SourceRich->setFont(song);
    SourceRich->setReadOnly(true);
    // No selection, no copying, no caret of the candidate's: the source is only to be read.
    SourceRich->setTextInteractionFlags(Qt::NoTextInteraction);
    SourceRich->setFocusPolicy(Qt::NoFocus);
    SourceRich->setContextMenuPolicy(Qt::NoContextMenu);
    SourceRich->setAcceptDrops(false);
    SourceRich->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SourceRich->setUndoRedoEnabled(false);
    QPalette sourcePalette = SourceRich->palette();
    sourcePalette.setColor(QPalette::Base, sourcePalette.color(QPalette::Button));
    SourceRich->setPalette(sourcePalette);
    SourceRich->installEventFilter(this);
    SourceRich->viewport()->installEventFilter(this);

    Label3 = new QLabel(Q("请在下面的编辑框中录入上面的文字，蓝色表示正确，红色表示错误。"), this);
    Label3->setObjectName("Label3");
    Label3->setFont(song);
    SetTextColour(Label3, kBlue);
    Label3->move(8, 244);
    Label3->adjustSize();

    targetRich = new TTypingBox(this);
    targetRich->setObjectName("targetRich");
    targetRich->setGeometry(7, 266, 698, 156);
    targetRich->setFont(song);
    targetRich->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    targetRich->setContextMenuPolicy(Qt::NoContextMenu);
    targetRich->setAttribute(Qt::WA_InputMethodEnabled, true);
    targetRich->installEventFilter(this);
    connect(targetRich, &QPlainTextEdit::textChanged, this,
            [this] { ui::Guard([this] { targetRichChange(); }); });

    // The main window, which shows the exam's time, is hidden while this one is open; the exam clock
    // writes here.
    stExamTime = new QLabel(this);
    stExamTime->setObjectName("stExamTime");
    stExamTime->setGeometry(8, 434, 300, 26);
    stExamTime->setFont(song);
    SetTextColour(stExamTime, kRed);

    ExitBitBtn = new QPushButton(Q("退出打字题"), this);
    ExitBitBtn->setObjectName("ExitBitBtn");
    ExitBitBtn->setGeometry(584, 430, 105, 33);
    // Enter in the window must not leave the test.
    ExitBitBtn->setAutoDefault(false);
    ExitBitBtn->setDefault(false);
    connect(ExitBitBtn, &QPushButton::clicked, this, [this] { ui::Guard([this] { ExitBitBtnClick(); }); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { ui::Guard([this] { Timer1Timer(); }); });

    ui::CentreOver(this, nullptr);
    targetRich->setFocus();
}

TTypingWindow::~TTypingWindow() { Timer1->stop(); }

void TTypingWindow::showEvent(QShowEvent* event) {
    ui::TFixedDialog::showEvent(event);
    // Shown again after a failed store, the window keeps what the candidate typed.
    if (FShown) return;
    FShown = true;
    try {
        FormShow();
    } catch (const std::exception& e) {
        LeaveWithoutStoring(e.what());
    }
}

void TTypingWindow::FormShow() {
    const TTypingQuestion t = ReadTypingQuestion(FData);
    // Everything is read before anything is shown, so a broken field leaves the boxes empty.
    const std::int32_t budget = t.Left.empty() ? kBudget : StrToIntStrict(t.Left);
    FPlan = TTypingPlan(TypingSourceText(t.Source, FData.Codepage()));

    SourceRich->setPlainText(QString::fromStdU16String(FPlan.Source()));
    FLoaded = true;
    LoadTyped(t.Typed);
    FTime = budget;
    FPlan.Reset();
    stExamTime->setText(QString::fromStdString(RemainingTimeText(FData.kssj)));
    Timer1->start();
}

void TTypingWindow::LoadTyped(const std::string& stHj) {
    // Loading is a change of the box: it underlines what the stored text covers.
    if (stHj.empty())
        targetRich->clear();
    else if (IsSavedTyping(stHj))
        targetRich->document()->setHtml(QString::fromStdString(stHj));
    else if (text::IsRtf(stHj))
        targetRich->setPlainText(QString::fromStdString(text::RtfToPlainText(stHj, FData.Codepage())));
    else
        targetRich->setPlainText(QString::fromStdString(stHj));
    // Typing goes on where it stopped.
    targetRich->moveCursor(QTextCursor::End);
}

void TTypingWindow::LeaveWithoutStoring(const std::string& why) {
    FLoaded = false;
    Timer1->stop();
    // After the show has finished: a modal loop not yet running cannot be ended.
    QTimer::singleShot(0, this, [this, why] {
        ui::ShowError(why);
        hide();
        CloseModal(-1);
        if (QWidget* w = ui::MainWindow()) w->show();
    });
}

void TTypingWindow::Timer1Timer() {
    FTime = FTime - 1;
    if (FTime > -5 && FTime < 0) {
        ExitBitBtnClick();
        ui::MessageBox("打字时间已用完，系统自动返回主界面！", "提示：", ui::TButtons::Ok);
    }
    Edit1->setText(QString::fromStdString(BudgetText(FTime)));
    // Against a crash: at most a minute of typing is ever lost. A store that fails is told once, after the
    // tick, so the typing clock goes on and the next minute stores again.
    if (FTime > 0 && FTime % 60 == 0 && FLoaded && Timer1->isActive()) {
        try {
            StoreTyping();
        } catch (const std::exception& e) {
            ui::PostError("typing-store", e.what());
        }
    }
}

void TTypingWindow::MarkRange(QPlainTextEdit* box, int start, int length, TMarkStyle style,
                              TMarkColour colour) {
    QTextDocument* doc = box->document();
    const int end = std::min(start + length, doc->characterCount() - 1);
    if (start < 0 || start >= end) return;
    QTextCursor c(doc);
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    switch (colour) {
        case TMarkColour::Blue:
            f.setForeground(kBlue);
            break;
        case TMarkColour::Red:
            f.setForeground(kRed);
            break;
        case TMarkColour::WindowText:
            f.setForeground(box->palette().color(QPalette::Text));
            break;
    }
    f.setFontUnderline(style == TMarkStyle::Underline);
    c.mergeCharFormat(f);
}

void TTypingWindow::targetRichChange() {
    if (FMarking || !FLoaded) return;
    FMarking = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{FMarking};

    // Only committed text is in the document: an input method's preedit is shown beside it, never counted.
    QTextDocument* doc = targetRich->document();
    const int caret = targetRich->textCursor().position();
    const int typedLength = doc->characterCount() - 1;
    std::u16string added;
    for (int q = FPlan.CurrentPos(); q < caret; ++q) added.push_back(Canonical(doc->characterAt(q)));

    const TTypingStep step = FPlan.Change(caret, typedLength, added);
    for (const TMarkRange& r : step.Target) MarkRange(targetRich, r.Start, r.Length, r.Style, r.Colour);
    if (step.Advanced) {
        // The source scrolls along with the typing.
        QTextCursor sc(SourceRich->document());
        sc.setPosition(std::clamp(step.Caret, 0, FPlan.SourceLength()));
        SourceRich->setTextCursor(sc);
        SourceRich->ensureCursorVisible();
        QTextCursor tc = targetRich->textCursor();
        if (!tc.hasSelection() && tc.position() != step.Caret) {
            tc.setPosition(step.Caret);
            targetRich->setTextCursor(tc);
        }
    }
    for (const TMarkRange& r : step.Source) MarkRange(SourceRich, r.Start, r.Length, r.Style, r.Colour);
}

bool TTypingWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (watched == SourceRich || watched == SourceRich->viewport()) {
        // SourceRichKeyDown and SourceRichMouseActivate: no key and no click reaches the source.
        switch (t) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::ContextMenu:
                return true;
            default:
                return false;
        }
    }
    if (watched == targetRich && t == QEvent::KeyPress) {
        // No paste from the keyboard.
        auto* k = static_cast<QKeyEvent*>(event);
        const bool ctrlV = k->key() == Qt::Key_V && (k->modifiers() & Qt::ControlModifier);
        const bool shiftIns = (k->modifiers() & Qt::ShiftModifier) && k->key() == Qt::Key_Insert;
        if (ctrlV || shiftIns || k->matches(QKeySequence::Paste)) return true;
    }
    if (watched == targetRich && t == QEvent::KeyRelease) {
        // A caret moved back before the coloured part colours from there on.
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Backspace:
            case Qt::Key_Delete:
            case Qt::Key_Left:
            case Qt::Key_Up:
            case Qt::Key_Right:
            case Qt::Key_Down:
                FPlan.CaretMoved(targetRich->textCursor().position());
                break;
            default:
                break;
        }
    }
    return ui::TFixedDialog::eventFilter(watched, event);
}

void TTypingWindow::keyPressEvent(QKeyEvent* event) {
    FPlan.Reset();
    ui::TFixedDialog::keyPressEvent(event);
}

void TTypingWindow::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TTypingWindow::StoreTyping() {
    const std::string stno = ReadTypingQuestion(FData).StNo;
    const std::u16string typed = NormaliseBreaks(targetRich->document()->toRawText().toStdU16String());
    StoreTypingAnswer(FData, stno, targetRich->document()->toHtml().toStdString(), FTime,
                      TypingScoreLine(stno, FPlan.Score(typed)));
}

void TTypingWindow::ExitBitBtnClick() {
    Timer1->stop();
    if (FLoaded) {
        try {
            StoreTyping();
        } catch (...) {
            // The window stays, with the typing and its clock, so the candidate can leave again once the
            // database answers; a hidden modal window would leave nothing to click.
            Timer1->start();
            throw;
        }
    }
    hide();
    CloseModal(-1);
    if (QWidget* w = ui::MainWindow()) w->show();
}

}  // namespace quarnel
