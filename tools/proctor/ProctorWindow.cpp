/*
 * Shows the room as a table, keeps it current from the bank and carries out the proctor's actions
 * on the selected rows. Readings go through Refresh, whether the poll timer, the button, extra
 * time or the short FSoon timer asks for one; the one-second timer only ticks the model and the
 * counts. On a server bank Listen ties the connection's socket to OnNotified, which starts FSoon.
 * Finishes run in FFinishes, whose Changed callback updates the model's row and, at the end, calls
 * FinishEnded for the audit entry and a new reading. The actions share the one connection FBank
 * with Refresh.
 */
#include "proctor/ProctorWindow.h"

#include "admin/AdminOps.h"
#include "admin/Results.h"
#include "admin/RoomCommand.h"
#include "admin/WorkExport.h"
#include "session/Session.h"
#include "session/WorkSeal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace quarnel::proctor {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Chooses how the window stays current: a server bank is listened to and polled every
// kServerPollMs, any other bank is polled at the constructor's pollMs.
bool IsServer(const Settings& s) { return s.BankLocation.starts_with("postgresql:"); }

// A server bank is read again this often even without a notification.
constexpr int kServerPollMs = 5000;
}  // namespace

// A negative state lets every row through; the first entry of the state box carries -1 for this.
// The filter has to be run again by hand, as the base class knows nothing of FState.
void TRoomFilter::SetState(int state) {
    FState = state;
    invalidateFilter();
}

bool TRoomFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (FState >= 0 &&
        sourceModel()->index(sourceRow, 0, sourceParent).data(TRoomModel::StateRole).toInt() != FState)
        return false;
    // A row must pass both tests: the state above, and the text typed into the find box, which the
    // base class applies.
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

// FServer is worked out from the member FSettings because the parameter has been moved from by
// then, so FSettings has to be declared ahead of FServer in the class.
TProctorWindow::TProctorWindow(Settings settings, int pollMs, QWidget* parent)
    : QWidget(parent), FSettings(std::move(settings)), FServer(IsServer(FSettings)) {
    setWindowTitle(QStringLiteral("QUARNEL监考 — 考场"));
    FModel = new TRoomModel(FSettings.NoContactAfter, this);
    // By default the tool is looked for beside this program. The call needs FModel to exist, since
    // it hands the runner to the model.
    SetAdminProgram((QCoreApplication::applicationDirPath() + "/quarnel-admin").toStdString());
    FFilter = new TRoomFilter(this);
    FFilter->setSourceModel(FModel);
    FFilter->setSortRole(TRoomModel::SortRole);
    // Column -1 makes the typed text match in any column.
    FFilter->setFilterKeyColumn(-1);
    FFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);

    FCounts = new QLabel(this);
    FCounts->setObjectName("counts");
    FStatus = new QLabel(this);
    FStatus->setObjectName("status");
    FFind = new QLineEdit(this);
    FFind->setObjectName("filter");
    FFind->setPlaceholderText(QStringLiteral("查找：准考证号、姓名、考试机……"));
    connect(FFind, &QLineEdit::textChanged, FFilter, &QSortFilterProxyModel::setFilterFixedString);
    FStateBox = new QComboBox(this);
    FStateBox->setObjectName("stateFilter");
    FStateBox->addItem(QStringLiteral("全部"), -1);
    for (TRoomState st : {TRoomState::NotStarted, TRoomState::Sitting, TRoomState::HandedIn,
                          TRoomState::Failed, TRoomState::NoContact})
        FStateBox->addItem(QString::fromUtf8(RoomStateText(st)), static_cast<int>(st));
    connect(FStateBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { FFilter->SetState(FStateBox->itemData(i).toInt()); });

    FTable = new QTableView(this);
    FTable->setObjectName("room");
    // The view sees the filter and not the model, so its row numbers are those of the sorted,
    // filtered table; Selected maps them back.
    FTable->setModel(FFilter);
    FTable->setSortingEnabled(true);
    FTable->sortByColumn(TRoomModel::ColZkh, Qt::AscendingOrder);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setStretchLastSection(true);

    auto button = [this](const char* name, const QString& text, void (TProctorWindow::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* bar = new QHBoxLayout;
    bar->addWidget(FFind, 1);
    bar->addWidget(FStateBox);
    bar->addWidget(button("extend", QStringLiteral("加时…"), &TProctorWindow::GiveExtraTime));
    bar->addWidget(button("finish", QStringLiteral("完成评分…"), &TProctorWindow::FinishSelected));
    bar->addWidget(button("log", QStringLiteral("考试日志"), &TProctorWindow::ShowLog));
    bar->addWidget(button("exportWork", QStringLiteral("导出作业…"), &TProctorWindow::ExportSealedWork));
    bar->addWidget(button("export", QStringLiteral("导出成绩…"), &TProctorWindow::ExportResults));
    bar->addWidget(button("refresh", QStringLiteral("刷新"), &TProctorWindow::Refresh));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FCounts);
    layout->addLayout(bar);
    layout->addWidget(FTable, 1);
    layout->addWidget(FStatus);
    resize(1280, 760);

    // The clock between readings: time left and last contact move on each second.
    FTick = new QTimer(this);
    FTick->setInterval(1000);
    connect(FTick, &QTimer::timeout, this, [this] {
        FModel->Tick();
        ShowCounts();
    });
    FTick->start();
    FPoll = new QTimer(this);
    FPoll->setInterval(FServer ? kServerPollMs : pollMs);
    connect(FPoll, &QTimer::timeout, this, &TProctorWindow::Refresh);
    FPoll->start();
    // Notifications come in bursts (a hand-in writes several rows): one reading for each burst.
    FSoon = new QTimer(this);
    FSoon->setSingleShot(true);
    FSoon->setInterval(100);
    connect(FSoon, &QTimer::timeout, this, &TProctorWindow::Refresh);

    // The first reading comes last in the constructor: Refresh writes to the labels and the model,
    // and it connects with the parameters set here.
    FBank.SetParams(FSettings.Bank);
    Refresh();
}

// FFinishes is destroyed with the members, before the base class deletes the child FModel, so
// without this the model would be left with a dangling pointer.
TProctorWindow::~TProctorWindow() {
    // The model reads the finishes until it goes with the window.
    FModel->SetFinishes(nullptr);
}

void TProctorWindow::SetAdminProgram(const std::string& program) {
    // Replacing the runner would kill its children and lose its queue, so the call does nothing
    // while a candidate is waiting or running.
    if (FFinishes && FFinishes->BusyCount() > 0) return;
    FFinishes = std::make_unique<TFinishRunner>(program, FSettings.File);
    FFinishes->Changed = [this](const std::string& zkh, bool ended) {
        FModel->FinishChanged(zkh);
        if (ended) FinishEnded(zkh);
    };
    // The model still points to the runner destroyed by the assignment above, so it must get the
    // new one before control returns to the event loop.
    FModel->SetFinishes(FFinishes.get());
}

// The acting party as passed on with audit entries and extra time: the host, then the program.
std::string TProctorWindow::By() { return ThisHost() + " quarnel-proctor"; }

void TProctorWindow::Listen() {
    if (!FServer) return;
    const int socket = FBank.NotificationSocket();
    // The same socket number alone proves nothing, since a new connection may be given the old
    // number; the failure paths drop FNotifier, and that forces a new "listen".
    if (socket == FSocket && FNotifier) return;
    // A new connection listens to nothing yet.
    FNotifier.reset();
    // If this throws, FNotifier stays empty, so the next successful reading tries again.
    FBank.Execute(std::string("listen ") + kRoomChannel);
    FSocket = socket;
    FNotifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TProctorWindow::OnNotified);
}

void TProctorWindow::OnNotified() {
    try {
        // Starting a running timer restarts it: notifications at 0, 40 and 90 ms lead to one
        // reading at about 190 ms.
        if (!FBank.TakeNotifications().empty()) FSoon->start();
    } catch (const std::exception&) {
        // A broken socket can stay readable and fire without pause, so the notifier goes; the
        // reading started here can then connect and listen again.
        FNotifier.reset();
        FSoon->start();
    }
}

void TProctorWindow::Refresh() {
    try {
        // The connection is made on demand, so a lost bank is tried again at each poll without any
        // other step.
        if (!FBank.Connected()) admin::ConnectBank(FSettings, FBank);
        FModel->SetRoom(ReadRoom(FSettings, FBank));
        std::map<std::string, TSealStamp> seals;
        try {
            for (auto& [zkh, stamp] : ReadSealStamps(FBank)) seals[zkh] = std::move(stamp);
        } catch (const db::DbError&) {
            // a bank before the seal: every candidate shows none
        }
        FModel->SetSeals(std::move(seals));
        Listen();
        FStatus->setText(QStringLiteral("读取于 ") + QDateTime::currentDateTime().toString("HH:mm:ss"));
    } catch (const std::exception& e) {
        // When the room could not be read, the model keeps the last one. Dropping the notifier
        // makes the next good reading listen anew.
        FNotifier.reset();
        FStatus->setText(QStringLiteral("无法读取考场：") + Q(e.what()));
    }
    ShowCounts();
}

void TProctorWindow::ShowCounts() { FCounts->setText(Q(admin::RoomCountsText(FModel->ShownCounts()))); }

std::vector<std::string> TProctorWindow::Selected() const {
    std::vector<std::string> out;
    // The set puts the rows in the order of the screen, from the top down, whatever order the
    // selection was made in; ShowLog relies on this when it takes the first.
    std::set<int> rows;
    for (const QModelIndex& i : FTable->selectionModel()->selectedRows()) rows.insert(i.row());
    for (int r : rows) {
        // After sorting, row 0 of the view may be row 7 of the model, and it is the model's row
        // that indexes Room().Rows.
        const QModelIndex source = FFilter->mapToSource(FFilter->index(r, 0));
        out.push_back(FModel->Room().Rows.at(static_cast<std::size_t>(source.row())).Zkh);
    }
    return out;
}

bool TProctorWindow::Confirm(const QString& text) {
    // No is the default button, so a stray Enter changes nothing.
    return QMessageBox::question(this, QStringLiteral("请确认"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void TProctorWindow::Note(const std::string& text) { std::cerr << "quarnel-proctor: " << text << std::endl; }

namespace {
QString Names(const std::vector<std::string>& zkhs) {
    QStringList l;
    for (const auto& z : zkhs) l << Q(z);
    return l.join(QStringLiteral("、"));
}
}  // namespace

void TProctorWindow::GiveExtraTime() {
    // The numbers are copied before a dialog opens: dialogs run the event loop, and a reading in
    // the meantime may move the rows.
    const auto zkhs = Selected();
    if (zkhs.empty()) {
        QMessageBox::information(this, QStringLiteral("加时"), QStringLiteral("请先选择考生。"));
        return;
    }
    bool ok = false;
    const int minutes = QInputDialog::getInt(this, QStringLiteral("加时"),
                                             QStringLiteral("给所选考生加时（分钟）："), 10, 1, 600, 1, &ok);
    if (!ok) return;
    if (!Confirm(QStringLiteral("给 %1 加时 %2 分钟？成绩不变。").arg(Names(zkhs)).arg(minutes))) return;
    QStringList faults;
    for (const auto& zkh : zkhs) {
        try {
            // The qualified name is needed, because inside the class the plain name finds this
            // method and not the free function.
            Note(quarnel::GiveExtraTime(FSettings, FBank, zkh, minutes, By()));
        } catch (const std::exception& e) {
            // One candidate's fault is gathered and the others still get their time; the faults
            // are shown together after the new reading.
            faults << Q(zkh + "：" + e.what());
        }
    }
    Refresh();
    if (!faults.isEmpty()) QMessageBox::warning(this, QStringLiteral("加时"), faults.join("\n"));
}

void TProctorWindow::FinishSelected() {
    const auto selected = Selected();
    if (selected.empty()) {
        QMessageBox::information(this, QStringLiteral("完成评分"), QStringLiteral("请先选择考生。"));
        return;
    }
    std::vector<std::string> zkhs, busy;
    // Candidates already waiting or running are set apart: with 3, 5 and 7 selected and 5 in
    // grading, the question is about 3 and 7 and mentions 5 as not started again.
    for (const auto& zkh : selected) (FFinishes->Busy(zkh) ? busy : zkhs).push_back(zkh);
    if (zkhs.empty()) {
        QMessageBox::information(this, QStringLiteral("完成评分"),
                                 QStringLiteral("%1 正在评分，不能再次开始。").arg(Names(busy)));
        return;
    }
    QString ask = QStringLiteral("为 %1 完成评分？仍在考试的考生将跳过。").arg(Names(zkhs));
    if (!busy.empty()) ask += QStringLiteral("\n%1 正在评分，不再开始。").arg(Names(busy));
    if (Confirm(ask)) StartFinish(zkhs);
}

void TProctorWindow::StartFinish(const std::vector<std::string>& zkhs) {
    for (const auto& zkh : zkhs)
        if (FFinishes->Start(zkh)) Note("finish " + zkh + ": started");
    FStatus->setText(QStringLiteral("正在为 %1 完成评分").arg(Names(zkhs)));
}

void TProctorWindow::FinishEnded(const std::string& zkh) {
    const TFinishStatus* st = FFinishes->Status(zkh);
    if (!st) return;
    const std::string outcome = st->Now == TFinishStatus::Done
                                    ? "done: total " + std::to_string(st->Total.value_or(0))
                                    : "not finished: " + st->Cause;
    // The log and the audit get the whole cause, which may run over several lines; the status
    // label takes Text, which keeps the first line.
    Note("finish " + zkh + ": " + outcome);
    AppendAudit(FBank, zkh, By(), "finish from the proctor's window " + outcome);
    FStatus->setText(Q(zkh) + QStringLiteral(" 完成评分：") + Q(st->Text()));
    // The record and the lease changed: read them at once.
    FSoon->start();
}

void TProctorWindow::ShowLog() {
    const auto zkhs = Selected();
    if (zkhs.empty()) {
        QMessageBox::information(this, QStringLiteral("考试日志"), QStringLiteral("请先选择考生。"));
        return;
    }
    QString text;
    try {
        // With several candidates selected, the topmost one's log is shown. A failed reading is
        // told in the same dialog, in place of the log.
        for (const auto& e : ReadSessionLog(FBank, zkhs.front())) text += Q(e.Time + "  " + e.Text) + "\n";
    } catch (const std::exception& e) {
        text = QStringLiteral("无法读取考试日志：") + Q(e.what());
    }
    QDialog box(this);
    box.setObjectName("logDialog");
    box.setWindowTitle(QStringLiteral("考试日志 — ") + Q(zkhs.front()));
    auto* view = new QPlainTextEdit(text.isEmpty() ? QStringLiteral("（没有记录）") : text, &box);
    view->setObjectName("logText");
    view->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &box);
    // The Close button has the reject role, so it is rejected() and not accepted() that ends the
    // dialog.
    connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(view);
    layout->addWidget(buttons);
    box.resize(760, 420);
    box.exec();
}

void TProctorWindow::ExportResults() {
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("导出成绩"), QStringLiteral("成绩.csv"), QStringLiteral("CSV (*.csv)"));
    if (file.isEmpty()) return;
    try {
        // The whole table is built in memory first: opening the file empties it, so a fault while
        // the results are collected leaves an existing file as it was.
        std::ostringstream csv;
        admin::PrintResults(admin::CollectResults(FSettings, FBank), csv, true);
        std::ofstream out(file.toStdString(), std::ios::binary | std::ios::trunc);
        out << csv.str();
        // Closing flushes the buffer, so a full disk shows in the test below; its exception ends
        // in the same warning as a bank fault.
        out.close();
        if (!out) throw std::runtime_error("cannot write " + file.toStdString());
        Note("results exported to " + file.toStdString());
        FStatus->setText(QStringLiteral("成绩已导出到 ") + file);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, QStringLiteral("导出成绩"), Q(e.what()));
    }
}

void TProctorWindow::ExportSealedWork() {
    const auto zkhs = Selected();
    if (zkhs.empty()) {
        QMessageBox::information(this, QStringLiteral("导出作业"), QStringLiteral("请先选择考生。"));
        return;
    }
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("导出封存作业到文件夹"));
    if (dir.isEmpty()) return;
    if (!Confirm(QStringLiteral("将 %1 的封存作业导出到 %2（每名考生一个文件夹）？").arg(Names(zkhs), dir)))
        return;
    QStringList done, faults;
    // Override cursors stack up, so this needs its one restore after the loop. The catch inside
    // the loop lets the loop reach it when a candidate's export fails.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const auto& zkh : zkhs) {
        try {
            const std::string to = admin::ExportWorkInto(FSettings, FBank, zkh, dir.toStdString());
            // The audit entry comes before the candidate is listed as done; if writing it throws,
            // the candidate is listed among the faults.
            AppendAudit(FBank, zkh, By(), "sealed work exported to " + to);
            Note("sealed work of " + zkh + " exported to " + to);
            done << Q(to);
        } catch (const std::exception& e) {
            faults << Q(zkh + "：" + e.what());
        }
    }
    QApplication::restoreOverrideCursor();
    QString said;
    if (!done.isEmpty()) said = QStringLiteral("封存作业已导出到：\n") + done.join("\n");
    if (!faults.isEmpty())
        said += (said.isEmpty() ? "" : "\n\n") + QStringLiteral("未能导出：\n") + faults.join("\n");
    // Both lists stand in one message, and a single fault is enough to turn it into a warning.
    if (faults.isEmpty())
        QMessageBox::information(this, QStringLiteral("导出作业"), said);
    else
        QMessageBox::warning(this, QStringLiteral("导出作业"), said);
}

void TProctorWindow::closeEvent(QCloseEvent* event) {
    // Waiting candidates count as well as running ones, since the queue lives only in this process
    // and would be lost with the window.
    if (const int busy = FFinishes->BusyCount()) {
        QMessageBox::information(
            this, QStringLiteral("完成评分"),
            QStringLiteral("仍在为 %1 名考生完成评分，请等评分结束后再关闭。").arg(busy));
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace quarnel::proctor
