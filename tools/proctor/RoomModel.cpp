#include "proctor/RoomModel.h"

#include "admin/RoomCommand.h"
#include "session/Session.h"

#include <QBrush>
#include <QColor>

namespace quarnel::proctor {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TRoomModel::TRoomModel(std::int64_t noContactAfter, QObject* parent)
    : QAbstractTableModel(parent), FNoContactAfter(noContactAfter) {}

void TRoomModel::SetRoom(TRoom room, Clock::time_point at) {
    bool same = room.Rows.size() == FRoom.Rows.size();
    for (std::size_t i = 0; same && i < room.Rows.size(); ++i) same = room.Rows[i].Zkh == FRoom.Rows[i].Zkh;
    if (!same) beginResetModel();
    FRoom = std::move(room);
    FReadAt = at;
    FNow = at;
    if (!same) {
        endResetModel();
    } else if (!FRoom.Rows.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void TRoomModel::Tick(Clock::time_point now) {
    FNow = now;
    if (!FRoom.Rows.empty()) emit dataChanged(index(0, ColState), index(rowCount() - 1, ColContact));
}

std::int64_t TRoomModel::Elapsed() const {
    return std::max<std::int64_t>(0,
                                  std::chrono::duration_cast<std::chrono::seconds>(FNow - FReadAt).count());
}

std::int64_t TRoomModel::ShownContactAge(const TRoomRow& row) const { return row.ContactAge + Elapsed(); }

TRoomState TRoomModel::ShownState(const TRoomRow& row) const {
    if (row.State == TRoomState::Sitting && ShownContactAge(row) > FNoContactAfter)
        return TRoomState::NoContact;
    return row.State;
}

std::int32_t TRoomModel::ShownTimeLeft(const TRoomRow& row) const {
    if (ShownState(row) != TRoomState::Sitting) return row.TimeLeft;
    // Extra time not yet taken up does not run down.
    const std::int64_t running = std::max<std::int64_t>(0, row.TimeLeft - row.PendingExtra - Elapsed());
    return static_cast<std::int32_t>(running + row.PendingExtra);
}

TRoomCounts TRoomModel::ShownCounts() const {
    TRoom shown;
    shown.Rows = FRoom.Rows;
    for (TRoomRow& r : shown.Rows) r.State = ShownState(r);
    return shown.Counts();
}

int TRoomModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRoom.Rows.size());
}

int TRoomModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(admin::RoomHeader().size());
}

QVariant TRoomModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    TRoomRow row = FRoom.Rows[static_cast<std::size_t>(index.row())];
    const TRoomState state = ShownState(row);
    if (role == StateRole) return static_cast<int>(state);
    if (role == Qt::BackgroundRole) {
        if (state == TRoomState::NoContact) return QBrush(QColor(255, 205, 205));
        if (state == TRoomState::Failed) return QBrush(QColor(255, 235, 190));
        return {};
    }
    if (role == SortRole) {
        if (index.column() == ColTimeLeft) return ShownTimeLeft(row);
        if (index.column() == ColContact)
            return row.Contact == 0 ? QVariant(qint64{-1}) : QVariant(static_cast<qint64>(row.Contact));
        if (index.column() == ColState) return static_cast<int>(state);
    }
    if (role != Qt::DisplayRole && role != SortRole && role != Qt::ToolTipRole) return {};
    // The cells as the terminal's room shows them, with the times moved on to now.
    row.State = state;
    row.TimeLeft = ShownTimeLeft(row);
    row.ContactAge = ShownContactAge(row);
    const auto cells = admin::RoomCells(row, FNoContactAfter);
    if (role == Qt::ToolTipRole)
        return index.column() == static_cast<int>(cells.size()) - 1 ? Q(row.Faults) : QVariant();
    return Q(cells.at(static_cast<std::size_t>(index.column())));
}

QVariant TRoomModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const auto head = admin::RoomHeader();
    if (section < 0 || section >= static_cast<int>(head.size())) return {};
    return Q(head[static_cast<std::size_t>(section)]);
}

}  // namespace quarnel::proctor
