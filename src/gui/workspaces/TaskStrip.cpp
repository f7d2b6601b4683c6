#include "gui/workspaces/TaskStrip.h"

#include "common/Lines.h"
#include "common/Privilege.h"
#include "gui/toolkit/Fonts.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/workspaces/AnswerViewer.h"
#include "platform/office/ExamOffice.h"
#include "platform/office/Services.h"
#include "platform/shell/Shell.h"
#include "session/ExamData.h"
#include "session/FinalGrading.h"
#include "session/Sections.h"
#include "session/WorkSeal.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

namespace quarnel {

namespace {

const std::array<TFloatTab, TTaskStrip::kTabCount> kTabs{{
    {"1、Windows  ", "D%", "打开资源管理器", section::Windows},
    {"2、Word     ", "E%", "打开Word文档", section::Word},
    {"3、Excel    ", "F%", "打开Excel文档", section::Excel},
    {"4、PowerPoint", "G%", "打开PowerPoint文档", section::PowerPoint},
}};

constexpr int kClientWidth = 681;
constexpr int kClientHeight = 145;
constexpr int kPanelWidth = 128;
// Outer sizes of the clock strip and of the whole window.
constexpr QSize kShrunk(180, 53);
constexpr QSize kGrown(689, 172);
// Title bar and borders of the design, for a window whose frame the window system does not report.
constexpr QSize kDesignFrame(kGrown.width() - kClientWidth, kGrown.height() - kClientHeight);
constexpr const char* kSongTi = "宋体";
constexpr int kMemoPixels = 16;
constexpr int kButtonPixels = 12;
constexpr const char* kOpenBox = "floatform-open";

QString Q(const std::string& s) { return QString::fromStdString(s); }

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect r) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(r);
    b->setAutoDefault(false);
    return b;
}

QLabel* MakeClock(QWidget* parent, const char* name, QRect r) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(r);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(ui::Font("MS Sans Serif", 19));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(pal);
    return l;
}

// The largest font, at most the design's, in which a button's caption fits between its edges.
void FitCaption(QPushButton* b, int designPixels) {
    QFont f = b->font();
    const int room = b->width() - 8;
    for (int px = designPixels; px >= 8; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(b->text()) <= room) break;
    }
    b->setFont(f);
}

// The largest font, at most the design's, that shows the task's lines whole in the box: a task of the
// exam has up to five.
constexpr int kTaskLines = 5;
void FitLines(QPlainTextEdit* memo, int designPixels) {
    memo->document()->setDocumentMargin(2);
    QFont f = memo->font();
    const int room = memo->viewport()->height() - 2 * 2 - 2;
    for (int px = designPixels; px >= 9; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).lineSpacing() * kTaskLines <= room) break;
    }
    memo->setFont(f);
}

std::string TextOf(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "未知错误";
    }
}

}  // namespace

const TFloatTab& TTaskStrip::Tab(int index) { return kTabs.at(static_cast<std::size_t>(index)); }

std::string TTaskStrip::TabTarget(int index, const std::string& ksPath) {
    const char* document = SectionOf(Tab(index).Kind).Document;
    if (!*document) return ksPath;
    // The stored names differ in letter case from the ones the tasks name: the lookup ignores the case.
    return shell::ResolveBelow(ksPath, document).string();
}

TTaskStrip::TTaskStrip(TExamData& exam, QWidget* parent) : ui::TFixedDialog(parent), FData(exam) {
    setObjectName(QStringLiteral("FloatWindow"));
    setWindowTitle(QStringLiteral("操作题试题："));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setFixedSize(kClientWidth, kClientHeight);
    move(184, 478);

    Tc1 = new QWidget(this);
    Tc1->setObjectName(QStringLiteral("Tc1"));
    Tc1Tabs = new QTabBar(Tc1);
    Tc1Tabs->setObjectName(QStringLiteral("Tc1Tabs"));
    Tc1Tabs->setFont(ui::Font("MS Sans Serif", 16));
    Tc1Tabs->setExpanding(false);
    Tc1Tabs->setDrawBase(true);
    for (const TFloatTab& t : kTabs) Tc1Tabs->addTab(QString::fromUtf8(t.Text));
    Tc1Tabs->setCurrentIndex(0);

    stlrMemo = new QPlainTextEdit(Tc1);
    stlrMemo->setObjectName(QStringLiteral("stlrMemo"));
    stlrMemo->setReadOnly(true);
    stlrMemo->setFrameShape(QFrame::NoFrame);
    stlrMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stlrMemo->setFont(ui::Font(kSongTi, kMemoPixels));
    {
        QPalette pal = stlrMemo->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Button));
        pal.setColor(QPalette::Text, Qt::blue);
        stlrMemo->setPalette(pal);
    }

    btnGrade = MakeButton(Tc1, "btnGrade", QStringLiteral("评分"), QRect(472, 0, 75, 25));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    BitBtn1 = MakeButton(Panel1, "BitBtn1", QStringLiteral("缩小"), QRect(6, 1, 121, 28));
    stTime = MakeClock(Panel1, "stTime", QRect(5, 34, 121, 28));
    OpenBitBtn = MakeButton(Panel1, "OpenBitBtn", QStringLiteral("   启  动"), QRect(5, 68, 122, 28));
    ExitBitBtn = MakeButton(Panel1, "ExitBitBtn", QStringLiteral("返回主界面"), QRect(5, 113, 122, 28));

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::NoFrame);
    Panel2->setAutoFillBackground(true);
    Panel2->setGeometry(0, 0, 177, 28);
    stTime1 = MakeClock(Panel2, "stTime1", QRect(2, 1, 109, 28));
    btnExpand = MakeButton(Panel2, "btnExpand", QStringLiteral("放大"), QRect(115, 3, 59, 23));
    Panel2->hide();

    connect(Tc1Tabs, &QTabBar::currentChanged, this, [this] { ui::Guard([this] { Tc1Change(); }); });
    connect(btnGrade, &QPushButton::clicked, this, [this] { ui::Guard([this] { btnGradeClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::Guard([this] { BitBtn1Click(); }); });
    connect(OpenBitBtn, &QPushButton::clicked, this, [this] { ui::Guard([this] { OpenBitBtnClick(); }); });
    connect(ExitBitBtn, &QPushButton::clicked, this, [this] { ui::Guard([this] { ExitBitBtnClick(); }); });
    connect(btnExpand, &QPushButton::clicked, this, [this] { ui::Guard([this] { btnExpandClick(); }); });

    FormCreate();
    Layout();
}

TTaskStrip::~TTaskStrip() { office::WatchOfficeDialogs({}); }

int TTaskStrip::ShowModal() { return ui::TFixedDialog::ShowModal(); }

void TTaskStrip::FormCreate() { btnGrade->setVisible(FData.IsMockOnClient()); }

int TTaskStrip::TabIndex() const { return Tc1Tabs->currentIndex(); }
void TTaskStrip::SetTabIndex(int index) { Tc1Tabs->setCurrentIndex(index); }

void TTaskStrip::resizeEvent(QResizeEvent* event) {
    ui::TFixedDialog::resizeEvent(event);
    Layout();
}

void TTaskStrip::Layout() {
    const int w = std::max(width(), kClientWidth), h = std::max(height(), kClientHeight);
    // The shrunk window only clips the full layout; Panel2 lies above it.
    Tc1->setGeometry(0, 0, w - kPanelWidth, h);
    Panel1->setGeometry(w - kPanelWidth, 0, kPanelWidth, h);
    const int bar = Tc1Tabs->sizeHint().height();
    Tc1Tabs->setGeometry(0, 0, Tc1->width(), bar);
    stlrMemo->setGeometry(4, bar + 2, Tc1->width() - 8, Tc1->height() - bar - 6);
    FitLines(stlrMemo, kMemoPixels);
    btnGrade->raise();
    Panel2->raise();
}

void TTaskStrip::showEvent(QShowEvent* event) {
    ui::TFixedDialog::showEvent(event);
    if (event->spontaneous()) return;
    FLoadFailed = false;
    LoadTask();
}

bool TTaskStrip::event(QEvent* event) {
    const bool handled = ui::TFixedDialog::event(event);
    // Another window may have moved the shared question query meanwhile: the strip always shows its own tab.
    if (event->type() == QEvent::WindowActivate && isVisible()) LoadTask();
    return handled;
}

void TTaskStrip::LoadTask() {
    try {
        Tc1Change();
        FLoadFailed = false;
    } catch (...) {
        // Every box's closing activates the window again: a load that keeps failing is reported once.
        if (!FLoadFailed) ui::PostError("floatform-load", TextOf(std::current_exception()));
        FLoadFailed = true;
    }
}

void TTaskStrip::Tc1Change() {
    const TFloatTab& tab = Tab(std::max(TabIndex(), 0));
    FTask = {};
    FTask = LoadOperationTask(FData, tab.Pattern);
    stlrMemo->setPlainText(Q(FTask.Text));
    OpenBitBtn->setText(QString::fromUtf8(tab.OpenCaption));
    FitCaption(OpenBitBtn, kButtonPixels);
    RefreshPaper(FData);
}

void TTaskStrip::OpenBitBtnClick() {
    const int index = std::max(TabIndex(), 0);
    if (!*SectionOf(Tab(index).Kind).Document) {
        OpenFolder();
        return;
    }
    OpenDocument(TabTarget(index, FData.KsPath));
}

void TTaskStrip::OpenFolder() {
    const QString folder = Q(FData.KsPath);
    const QString failed = QStringLiteral("无法打开考生文件夹：") + folder;
    QStringList command = QProcess::splitCommand(Q(FData.Config().FolderOpener));
    if (command.isEmpty() || !shell::FolderExists(FData.KsPath)) {
        ui::MessageBox(failed.toStdString(), "提示：", ui::TButtons::Ok, ui::TBoxKind::Warning);
        return;
    }
    // Started as a program with the folder as its argument, never through a shell; the desktop's opener
    // hands the folder to whatever file manager the desktop has and ends.
    auto* opener = new QProcess;
    opener->setProgram(command.takeFirst());
    opener->setArguments(command << folder);
    opener->setWorkingDirectory(folder);
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    // The file manager is the candidate's: none of the client's group or settings.
    QProcessEnvironment env;
    for (const std::string& entry : privilege::CandidateEnvironment()) {
        const auto eq = entry.find('=');
        env.insert(QString::fromStdString(entry.substr(0, eq)), QString::fromStdString(entry.substr(eq + 1)));
    }
    opener->setProcessEnvironment(env);
    opener->setChildProcessModifier([] {
        if (!privilege::DropGroupInChild()) ::_exit(127);
    });
    const std::string message = failed.toStdString();
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, message](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;
        ui::PostMessageBox(kOpenBox, message, "提示：", ui::TBoxKind::Warning);
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, message](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             ui::PostMessageBox(kOpenBox, message, "提示：", ui::TBoxKind::Warning);
                         opener->deleteLater();
                     });
    opener->start();
}

void TTaskStrip::OpenDocument(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    std::string why;
    if (!shell::FileExists(path)) {
        why = "文件不存在";
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            office::OpenTaskDocument(path);
        } catch (...) {
            why = TextOf(std::current_exception());
        }
        QApplication::restoreOverrideCursor();
    }
    if (!why.empty()) {
        // The exam goes on; the candidate may try again or tell the proctor.
        ui::MessageBox("无法打开文档“" + name + "”：" + why, "提示：", ui::TButtons::Ok,
                       ui::TBoxKind::Warning);
        return;
    }
    WatchOfficeDialogs();
    KeepAbove();
}

void TTaskStrip::WatchOfficeDialogs() {
    // The reports arrive on an office thread: the strip acts on them in its own.
    QPointer<TTaskStrip> self(this);
    try {
        office::WatchOfficeDialogs([self](int open) {
            QMetaObject::invokeMethod(
                qApp,
                [self, open] {
                    if (self) self->OfficeDialogs(open);
                },
                Qt::QueuedConnection);
        });
    } catch (const std::exception& e) {
        // The document is open; only the stepping aside is missing.
        std::fprintf(stderr, "quarnel-client: %s\n", e.what());
    }
}

void TTaskStrip::OfficeDialogs(int open) {
    if (open > 0 && !FBelowDialog) {
        FBelowDialog = std::make_unique<ui::TTopmostSuspension>();
        lower();
    } else if (open == 0 && FBelowDialog) {
        FBelowDialog.reset();
        if (isVisible()) raise();
    }
}

void TTaskStrip::KeepAbove() {
    raise();
    // The office maps and raises its window in its own time; a window manager keeps a stay-on-top
    // window above it anyway, a bare display only by raising again.
    for (const int ms : {300, 1500}) {
        QTimer::singleShot(ms, this, [self = QPointer<TTaskStrip>(this)] {
            if (self && self->isVisible() && !self->FBelowDialog) self->raise();
        });
    }
}

void TTaskStrip::btnGradeClick() {
    const int index = std::max(TabIndex(), 0);
    const int kind = Tab(index).Kind;
    // No task of the kind in the paper grades no line.
    TStrings lines = FTask.GradeLines;
    GradeSection(kind, lines, TabTarget(index, FData.KsPath), 0, TGradeContext{FData.Codepage()});
    // A grader that opened the document brought its window to the front.
    KeepAbove();
    TAnswerViewer::ShowForm(lines, SectionSeparator(kind));
}

void TTaskStrip::Place(bool shrunk) {
    // The window's corner, the parts dragged off the screen's top left clamped to it. It has no box to
    // maximise it, and a minimised one comes straight back: its geometry is its normal placement.
    const QPoint corner = frameGeometry().topLeft();
    FPos = QPoint(std::max(corner.x(), 0), std::max(corner.y(), 0));
    Panel2->setVisible(shrunk);
    Panel2->raise();
    QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0) frame = kDesignFrame;
    setFixedSize((shrunk ? kShrunk : kGrown) - frame);
    move(FPos);
    show();
    raise();
}

void TTaskStrip::BitBtn1Click() { Place(true); }
void TTaskStrip::btnExpandClick() { Place(false); }

void TTaskStrip::ExitBitBtnClick() { FormClose(); }

bool TTaskStrip::FormClose() {
    try {
        office::CloseOfficeDocuments();
    } catch (...) {
        // Nothing may be lost: the window stays, and leaving can be tried again.
        ui::MessageBox("文档未能全部保存并关闭：" + TextOf(std::current_exception()), "提示：",
                       ui::TButtons::Ok, ui::TBoxKind::Warning);
        return false;
    }
    try {
        SealWork(FData, TSealEvent::Leave);
    } catch (const std::exception& e) {
        // The documents are saved; the next seal (the minute's, the hand-in's) takes them.
        LogCandidateEvent(FData,
                          std::string("leaving the operation tasks: the work was not sealed: ") + e.what());
    }
    if (QWidget* main = ui::MainWindow()) main->show();
    CloseModal(ui::mrOk);
    return true;
}

}  // namespace quarnel
