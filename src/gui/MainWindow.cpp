/*
 * Builds the candidate's main window, with a stage of four buttons above a status bar, and leads
 * from it into the workspaces and out of the exam. A show made by the program runs FormShow, which
 * refreshes the fields and buttons and starts the clock if it is not yet running. The workspace
 * handlers hide this window before they show theirs modally. The hand-in and a window close both
 * pass FormCloseQuery, whose mark and counter let a single close through to FormClose, where the
 * paper is graded and the application ended.
 */
#include "gui/MainWindow.h"

#include "exam/PaperAccess.h"
#include "gui/Artwork.h"
#include "gui/ExamClock.h"
#include "gui/WorkspaceRegistry.h"
#include "gui/toolkit/Application.h"
#include "gui/toolkit/Fonts.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Windows.h"
#include "session/ExamData.h"
#include "session/Session.h"
#include "session/SessionLease.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QShowEvent>

namespace quarnel {

namespace {
// The status bar takes the bottom 41 of the 553 pixels, which leaves a stage of 792 by 512 for the
// buttons.
constexpr int kDesignWidth = 792;
constexpr int kDesignHeight = 553;
constexpr int kStatusHeight = 41;

// Sized to its text at once, while MakeStatic gives a fixed box because FormShow fills in its text
// later.
QLabel* MakeLabel(QWidget* parent, const char* name, int x, int y, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(x, y);
    l->setFont(ui::Font("MS Sans Serif", 13));
    l->adjustSize();
    return l;
}

QLabel* MakeStatic(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(x, y, w, h);
    l->setFont(ui::Font("MS Sans Serif", 19));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

ui::TPictureButton* MakeButton(QWidget* parent, const char* name, QRect r, ui::TGlyphPainter glyph) {
    auto* b = new ui::TPictureButton(parent);
    b->setObjectName(name);
    b->setGeometry(r);
    b->SetGlyph(std::move(glyph));
    return b;
}
}  // namespace

TMainWindow::TMainWindow(TExamData& exam, QWidget* parent)
    : QWidget(parent, ui::PlainTitleBar(Qt::Window)), FData(exam) {
    ui::FrameWithoutButtons(this);
    setObjectName("MainForm");
    setWindowTitle(QStringLiteral("Halvarn：Quarnel"));
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(kDesignWidth, kDesignHeight);

    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    Panel2->setFrameShape(QFrame::NoFrame);
    Image1 = new QLabel(Panel2);
    Image1->setObjectName("Image1");
    Image1->setScaledContents(true);
    FStage = new QWidget(Panel2);
    FStage->resize(kDesignWidth, kDesignHeight - kStatusHeight);

    // The button positions are relative to FStage, so Layout centres all four by moving that one
    // widget.
    btnKGT = MakeButton(FStage, "btnKGT", QRect(224, 160, 109, 97), art::PaintObjectiveButton);
    btnCZT = MakeButton(FStage, "btnCZT", QRect(392, 160, 109, 97), art::PaintOperationButton);
    btnDZT = MakeButton(FStage, "btnDZT", QRect(312, 264, 113, 104), art::PaintTypingButton);
    btnJJ = MakeButton(FStage, "btnJJ", QRect(576, 384, 113, 46), art::PaintHandInButton);
    // Qt does not support an exception leaving a slot, so the handlers run inside ui::Guard.
    connect(btnKGT, &QAbstractButton::clicked, this, [this] { ui::Guard([this] { btnKGTClick(); }); });
    connect(btnCZT, &QAbstractButton::clicked, this, [this] { ui::Guard([this] { btnCZTClick(); }); });
    connect(btnDZT, &QAbstractButton::clicked, this, [this] { ui::Guard([this] { btnDZTClick(); }); });
    connect(btnJJ, &QAbstractButton::clicked, this, [this] { ui::Guard([this] { btnJJClick(); }); });

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    Label2 = MakeLabel(Panel1, "Label2", 62, 15, QStringLiteral("姓名："));
    stUserName = MakeStatic(Panel1, "stUserName", 104, 9, 96, 28);
    Label3 = MakeLabel(Panel1, "Label3", 297, 15, QStringLiteral("准考号：") + QString(5, QLatin1Char(' ')));
    stUserID = MakeStatic(Panel1, "stUserID", 357, 9, 126, 28);
    Label1 =
        MakeLabel(Panel1, "Label1", 575, 15, QStringLiteral("剩余时间：") + QString(9, QLatin1Char(' ')));
    stTime = MakeStatic(Panel1, "stTime", 647, 9, 98, 28);
    stTime->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    QPalette pal = stTime->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    stTime->setPalette(pal);

    ExamClockForNewExam();
    ui::SetMainWindow(this);
    ui::KeepOnScreen(this);
    FormCreate();
    // Layout dereferences both panels, Image1 and FStage, so it has to follow their creation. The
    // resize at the top sends no early event into it, since Qt holds back a hidden widget's resize
    // event until the widget is about to be shown.
    Layout();
}

TMainWindow::~TMainWindow() = default;

void TMainWindow::FormCreate() { closenum = 0; }

void TMainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void TMainWindow::Layout() {
    const int w = width(), h = height();
    Panel2->setGeometry(0, 0, w, h - kStatusHeight);
    Panel1->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
    Image1->setGeometry(Panel2->rect());
    // The background is painted anew only when the panel size has changed, not on every layout
    // pass.
    if (Image1->pixmap().size() != Panel2->size()) Image1->setPixmap(art::MainBackground(Panel2->size()));
    // In a window of 1920 by 1080 the panel is 1039 high, so the stage moves to (564, 263).
    FStage->move((Panel2->width() - FStage->width()) / 2, (Panel2->height() - FStage->height()) / 2);
}

void TMainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window manager's own re-showing (after a desktop switch) is not a return from a workspace.
    if (!event->spontaneous()) ui::Guard([this] { FormShow(); });
}

// The member hides the namespace function of the same name, so the call must be qualified.
void TMainWindow::OpenPaper() { quarnel::OpenPaper(FData); }

void TMainWindow::FormShow() {
    stUserName->setText(QString::fromStdString(FData.ksxm));
    stUserID->setText(QString::fromStdString(FData.kszkh));
    // Integer division drops the remainder: 3599 is shown as 59.
    stTime->setText(QString::number(FData.kssj / 60));
    // A workspace exists only once it has been registered.
    const TExamWorkspaces& ws = Workspaces();
    btnKGT->setEnabled(ws.SelectForm != nullptr);
    btnCZT->setEnabled(ws.FloatWindow != nullptr);
    btnDZT->setEnabled(static_cast<bool>(ws.MakeTypeForm));
    // FormShow runs again on each return from a workspace, and a clock that is already running
    // must not be started twice.
    if (!FData.Timer1.isActive()) StartExamClock(FData);
    OpenPaper();
}

void TMainWindow::btnKGTClick() {
    TWorkspace* w = Workspaces().SelectForm;
    // Checked before hide(), or the candidate would be left with no window at all.
    if (!w) return;
    hide();
    OpenPaper();
    SetLeaseState(FData, TLeaseState::Objective);
    w->ShowModal();
}

void TMainWindow::btnCZTClick() {
    TWorkspace* w = Workspaces().FloatWindow;
    if (!w) return;
    hide();
    OpenPaper();
    SetLeaseState(FData, TLeaseState::Operation);
    w->ShowModal();
}

void TMainWindow::btnDZTClick() {
    TExamWorkspaces& ws = Workspaces();
    if (!ws.MakeTypeForm) return;
    hide();
    std::unique_ptr<TWorkspace> typing = ws.MakeTypeForm();
    ws.TypeForm = typing.get();
    // Declared after typing and therefore destroyed before it: on every way out TypeForm is null
    // before the typing window is destroyed, so the clock finds no dangling pointer there.
    struct Release {
        TExamWorkspaces& ws;
        ~Release() { ws.TypeForm = nullptr; }
    } release{ws};
    bool enter = false;
    try {
        enter = TypingTimeLeft(FData);
    } catch (...) {
        // The window is already hidden here, so it has to come back before the error travels on to
        // the guard.
        show();
        throw;
    }
    if (enter) {
        SetLeaseState(FData, TLeaseState::Typing);
        typing->ShowModal();
        return;
    }
    show();
    // The unused typing window and its registration go now rather than at the end of the scope, so
    // TypeForm is already null while the message waits for an answer.
    typing.reset();
    ws.TypeForm = nullptr;
    ui::MessageBox("打字时间已用完，你不能进入！", "提示：", ui::TButtons::Ok);
}

void TMainWindow::btnJJClick() {
    if (ui::MessageBox("你真的要交卷吗？", "提示：", ui::TButtons::YesNo, ui::TBoxKind::Question) ==
        ui::mrYes)
        CloseMarked();
}

void TMainWindow::CloseMarked() {
    // The mark must be set first, because FormCloseQuery refuses a close without it. Nothing here
    // takes it back.
    FModalResult = -1;
    // Not through QWidget::close: a close asked for while one is under way must still be counted and
    // refused here, whatever the toolkit does with nested closes.
    if (FormCloseQuery()) ui::Guard([this] { FormClose(); });
}

bool TMainWindow::FormCloseQuery() {
    // A close without the mark is refused and not counted, so it does not use up the one accepted
    // close. With the mark, the first call finds closenum 0 and accepts; the second finds 1 and
    // refuses.
    if (!CloseMark()) return false;
    const bool accept = closenum == 0;
    ++closenum;
    return accept;
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    // The window goes only through FormClose, which releases it.
    event->ignore();
    if (FormCloseQuery()) ui::Guard([this] { FormClose(); });
}

void TMainWindow::FormClose() {
    hide();
    ++FFinished;
    // A failed grading is shown and the run still ends: no program stays behind without a window.
    ui::Guard([this] {
        OpenPaper();
        FinishExam();
    });
    // The hand-in arrives here from a click on a child button, so the window must outlive this
    // call; deleteLater leaves the deletion to the event loop.
    deleteLater();
    ui::EndApplication();
}

}  // namespace quarnel
