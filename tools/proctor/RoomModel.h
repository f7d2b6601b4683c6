// The room as a table model: one reading of the bank, with the time left and the last contact's age
// moved on by the proctor's own clock between readings.
#pragma once

#include "session/Room.h"
#include "session/WorkSeal.h"

#include <QAbstractTableModel>

#include <chrono>
#include <map>
#include <string>

namespace quarnel::proctor {

class TFinishRunner;

class TRoomModel : public QAbstractTableModel {
  public:
    using Clock = std::chrono::steady_clock;
    // The terminal's room columns, with the window's own two before the faults: the latest seal, and
    // the finish run from this window.
    enum Column {
        ColZkh,
        ColName,
        ColHost,
        ColState,
        ColTimeLeft,
        ColContact,
        ColTotal = ColContact + 1 + section::kCount,
        ColSeal,
        ColFinish,
        ColFaults
    };
    // The value a column sorts by (seconds for the times, the text otherwise).
    static constexpr int SortRole = Qt::UserRole + 1;
    // The row's state as shown now, a TRoomState.
    static constexpr int StateRole = Qt::UserRole + 2;

    explicit TRoomModel(std::int64_t noContactAfter, QObject* parent = nullptr);

    // A new reading, taken at the moment at. The rows keep their places (and the view its selection)
    // when the same candidates are read.
    void SetRoom(TRoom room, Clock::time_point at = Clock::now());
    // The times and states as they stand now: the view repaints those columns.
    void Tick(Clock::time_point now = Clock::now());
    // Each candidate's latest seal, as read with the room.
    void SetSeals(std::map<std::string, TSealStamp> seals);
    // Where the finish column reads from; its cell of zkh is shown again.
    void SetFinishes(const TFinishRunner* finishes) { FFinishes = finishes; }
    void FinishChanged(const std::string& zkh);

    const TRoom& Room() const { return FRoom; }
    // The state shown now: a live session whose heartbeat has grown older than the bound is no contact.
    TRoomState ShownState(const TRoomRow& row) const;
    std::int32_t ShownTimeLeft(const TRoomRow& row) const;
    std::int64_t ShownContactAge(const TRoomRow& row) const;
    TRoomCounts ShownCounts() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    std::int64_t Elapsed() const;

    std::int64_t FNoContactAfter;
    TRoom FRoom;
    std::map<std::string, TSealStamp> FSeals;
    const TFinishRunner* FFinishes = nullptr;
    Clock::time_point FReadAt{};
    Clock::time_point FNow{};
};

}  // namespace quarnel::proctor
