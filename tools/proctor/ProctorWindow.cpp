#include "proctor/ProctorWindow.h"

#include "admin/AdminOps.h"
#include "admin/FinishCommand.h"
#include "admin/Results.h"
#include "admin/RoomCommand.h"
#include "session/Session.h"

#include <QApplication>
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

bool IsServer(const Settings& s) { return s.BankLocation.starts_with("postgresql:"); }

// A server bank is read again this often even without a notification.
constexpr int kServerPollMs = 5000;
}  // namespace

void TRoomFilter::SetState(int state) {
    FState = state;
    invalidateFilter();
}

bool TRoomFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (FState >= 0 &&
        sourceModel()->index(sourceRow, 0, sourceParent).data(TRoomModel::StateRole).toInt() != FState)
        return false;
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

TProctorWindow::TProctorWindow(Settings settings, int pollMs, QWidget* parent)
    : QWidget(parent), FSettings(std::move(settings)), FServer(IsServer(FSettings)) {
    setWindowTitle(QStringLiteral("QUARNEL监考 — 考场"));
    FModel = new TRoomModel(FSettings.NoContactAfter, this);
    FFilter = new TRoomFilter(this);
    FFilter->setSourceModel(FModel);
    FFilter->setSortRole(TRoomModel::SortRole);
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

    FBank.SetParams(FSettings.Bank);
    Refresh();
}

TProctorWindow::~TProctorWindow() = default;

void TProctorWindow::Listen() {
    if (!FServer) return;
    const int socket = FBank.NotificationSocket();
    if (socket == FSocket && FNotifier) return;
    // A new connection listens to nothing yet.
    FNotifier.reset();
    FBank.Execute(std::string("listen ") + kRoomChannel);
    FSocket = socket;
    FNotifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TProctorWindow::OnNotified);
}

void TProctorWindow::OnNotified() {
    try {
        if (!FBank.TakeNotifications().empty()) FSoon->start();
    } catch (const std::exception&) {
        FNotifier.reset();
        FSoon->start();
    }
}

void TProctorWindow::Refresh() {
    try {
        if (!FBank.Connected()) admin::ConnectBank(FSettings, FBank);
        FModel->SetRoom(ReadRoom(FSettings, FBank));
        Listen();
        FStatus->setText(QStringLiteral("读取于 ") + QDateTime::currentDateTime().toString("HH:mm:ss"));
    } catch (const std::exception& e) {
        FNotifier.reset();
        FStatus->setText(QStringLiteral("无法读取考场：") + Q(e.what()));
    }
    ShowCounts();
}

void TProctorWindow::ShowCounts() { FCounts->setText(Q(admin::RoomCountsText(FModel->ShownCounts()))); }

std::vector<std::string> TProctorWindow::Selected() const {
    std::vector<std::string> out;
    std::set<int> rows;
    for (const QModelIndex& i : FTable->selectionModel()->selectedRows()) rows.insert(i.row());
    for (int r : rows) {
        const QModelIndex source = FFilter->mapToSource(FFilter->index(r, 0));
        out.push_back(FModel->Room().Rows.at(static_cast<std::size_t>(source.row())).Zkh);
    }
    return out;
}

bool TProctorWindow::Confirm(const QString& text) {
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
            Note(quarnel::GiveExtraTime(FSettings, FBank, zkh, minutes, ThisHost() + " quarnel-proctor"));
        } catch (const std::exception& e) {
            faults << Q(zkh + "：" + e.what());
        }
    }
    Refresh();
    if (!faults.isEmpty()) QMessageBox::warning(this, QStringLiteral("加时"), faults.join("\n"));
}

void TProctorWindow::FinishSelected() {
    const auto zkhs = Selected();
    if (zkhs.empty()) {
        QMessageBox::information(this, QStringLiteral("完成评分"), QStringLiteral("请先选择考生。"));
        return;
    }
    if (!Confirm(QStringLiteral("为 %1 完成评分？仍在考试的考生将跳过。").arg(Names(zkhs)))) return;
    QStringList report;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const auto& zkh : zkhs) {
        try {
            std::ostringstream warn;
            if (const auto refusal = admin::LiveSessionRefusal(FSettings, FBank, zkh, false, warn)) {
                report << Q(zkh) + QStringLiteral("：仍在考试，跳过");
                Note(*refusal);
                continue;
            }
            const TFinalGradingResult r =
                admin::FinishCandidate(FSettings, zkh, nullptr, ThisHost() + " quarnel-proctor");
            report << (r.Complete() ? Q(zkh) + QStringLiteral("：总分 ") + QString::number(*r.Total)
                                    : Q(zkh) + QStringLiteral("：未完成\n") + Q(r.Faults()));
        } catch (const std::exception& e) {
            report << Q(zkh + "：" + e.what());
        }
        Note("finish " + zkh + ": " + report.back().toStdString());
    }
    QApplication::restoreOverrideCursor();
    Refresh();
    QMessageBox::information(this, QStringLiteral("完成评分"), report.join("\n"));
}

void TProctorWindow::ShowLog() {
    const auto zkhs = Selected();
    if (zkhs.empty()) {
        QMessageBox::information(this, QStringLiteral("考试日志"), QStringLiteral("请先选择考生。"));
        return;
    }
    QString text;
    try {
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
        std::ostringstream csv;
        admin::PrintResults(admin::CollectResults(FSettings, FBank), csv, true);
        std::ofstream out(file.toStdString(), std::ios::binary | std::ios::trunc);
        out << csv.str();
        out.close();
        if (!out) throw std::runtime_error("cannot write " + file.toStdString());
        Note("results exported to " + file.toStdString());
        FStatus->setText(QStringLiteral("成绩已导出到 ") + file);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, QStringLiteral("导出成绩"), Q(e.what()));
    }
}

}  // namespace quarnel::proctor
