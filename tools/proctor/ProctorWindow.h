// The proctor's window: the whole room in one sortable, filterable table with the counts above it, read
// again within moments of every change (a server bank's notifications, a file bank's polling), and the
// proctor's actions on the selected candidates, each confirmed and kept in the audit trail.
#pragma once

#include "common/Settings.h"
#include "platform/db/Database.h"
#include "proctor/FinishRunner.h"
#include "proctor/RoomModel.h"

#include <QSortFilterProxyModel>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QSocketNotifier;
class QTableView;
class QTimer;

namespace quarnel::proctor {

// The filter: a text anywhere in the row, and one state or all.
class TRoomFilter : public QSortFilterProxyModel {
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetState(int state);  // a TRoomState, or -1 for all

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    int FState = -1;
};

class TProctorWindow : public QWidget {
  public:
    // Reads the room at once. pollMs: how often a file bank is read again (a server bank is read on each
    // notification, and every few seconds besides).
    explicit TProctorWindow(Settings settings, int pollMs = 1000, QWidget* parent = nullptr);
    ~TProctorWindow() override;

    TRoomModel& Model() { return *FModel; }
    QTableView* Table() const { return FTable; }
    // Reads the room now; an error is shown in the window and the last reading stays.
    void Refresh();
    // The admission numbers of the selected rows, in the view's order.
    std::vector<std::string> Selected() const;

    // The program that grades: quarnel-admin beside this one unless set.
    void SetAdminProgram(const std::string& program);
    const TFinishRunner& Finishes() const { return *FFinishes; }

    // The actions, each asking first. A finish runs in a child process: the window goes on reading the
    // room meanwhile, and the row shows how far it has come and how it ended.
    void GiveExtraTime();
    void FinishSelected();
    // The finish of each candidate given that none runs for yet, without asking.
    void StartFinish(const std::vector<std::string>& zkhs);
    void ShowLog();
    void ExportResults();
    // The selected candidates' sealed work, each into a folder named by its admission number below a
    // folder that the proctor picks.
    void ExportSealedWork();

  protected:
    // Not while a finish runs: its child would be killed in the middle of the grading.
    void closeEvent(QCloseEvent* event) override;

  private:
    void FinishEnded(const std::string& zkh);
    // The proctor's name in the audit trail.
    static std::string By();
    void Listen();
    void OnNotified();
    void ShowCounts();
    bool Confirm(const QString& text);
    // What the proctor did, on standard error.
    void Note(const std::string& text);

    Settings FSettings;
    db::Connection FBank;
    bool FServer = false;
    int FSocket = -1;
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::unique_ptr<TFinishRunner> FFinishes;
    TRoomModel* FModel;
    TRoomFilter* FFilter;
    QTableView* FTable;
    QLabel* FCounts;
    QLabel* FStatus;
    QLineEdit* FFind;
    QComboBox* FStateBox;
    QTimer* FTick;
    QTimer* FPoll;
    QTimer* FSoon;
};

}  // namespace quarnel::proctor
