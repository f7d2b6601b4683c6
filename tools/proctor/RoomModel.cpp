#include "proctor/RoomModel.h"

#include "admin/RoomCommand.h"
#include "proctor/FinishRunner.h"
#include "session/Session.h"

#include <QBrush>
#include <QColor>
#include <QDate>

namespace quarnel::proctor {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The terminal's cells are every column but the window's own.
int CellOf(int column) { return column < TRoomModel::ColSeal ? column : column - 2; }

const char* SealEventText(const std::string& event) {
    if (event == SealEventName(TSealEvent::Build)) return "开考";
    if (event == SealEventName(TSealEvent::Leave)) return "离开操作题";
    if (event == SealEventName(TSealEvent::HandIn)) return "交卷";
    if (event == SealEventName(TSealEvent::TimeOut)) return "时间到";
    if (event == SealEventName(TSealEvent::Minute)) return "考试中";
    return "";
}

// "10:32:05（交卷）"; another day's seal with its date. The time is "YYYY-MM-DD hh:mm:ss.mmm".
QString SealText(const TSealStamp& st) {
    const QString time = Q(st.Time);
    const bool today = time.left(10) == QDate::currentDate().toString(Qt::ISODate);
    return (today ? time.mid(11, 8) : time.mid(5, 11)) + QStringLiteral("（") +
           QString::fromUtf8(SealEventText(st.Event)) + QStringLiteral("）");
}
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

void TRoomModel::SetSeals(std::map<std::string, TSealStamp> seals) {
    FSeals = std::move(seals);
    if (!FRoom.Rows.empty()) emit dataChanged(index(0, ColSeal), index(rowCount() - 1, ColSeal));
}

void TRoomModel::FinishChanged(const std::string& zkh) {
    for (std::size_t r = 0; r < FRoom.Rows.size(); ++r)
        if (FRoom.Rows[r].Zkh == zkh)
            emit dataChanged(index(static_cast<int>(r), 0), index(static_cast<int>(r), columnCount() - 1));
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
    return parent.isValid() ? 0 : static_cast<int>(admin::RoomHeader().size()) + 2;
}

QVariant TRoomModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    TRoomRow row = FRoom.Rows[static_cast<std::size_t>(index.row())];
    const TRoomState state = ShownState(row);
    const TFinishStatus* finish = FFinishes ? FFinishes->Status(row.Zkh) : nullptr;
    if (role == StateRole) return static_cast<int>(state);
    if (role == Qt::BackgroundRole) {
        if (finish && finish->Busy()) return QBrush(QColor(205, 225, 255));
        if (state == TRoomState::NoContact) return QBrush(QColor(255, 205, 205));
        if (state == TRoomState::Failed) return QBrush(QColor(255, 235, 190));
        return {};
    }
    if (index.column() == ColSeal) {
        const auto seal = FSeals.find(row.Zkh);
        if (seal == FSeals.end()) return role == Qt::DisplayRole ? QStringLiteral("-") : QVariant();
        if (role == SortRole) return Q(seal->second.Time);
        if (role == Qt::ToolTipRole) return Q(seal->second.Time + " " + seal->second.Event);
        return role == Qt::DisplayRole ? SealText(seal->second) : QVariant();
    }
    if (index.column() == ColFinish) {
        if (!finish) return {};
        if (role == SortRole) return static_cast<int>(finish->Now);
        if (role == Qt::ToolTipRole)
            return Q(finish->Now == TFinishStatus::Failed ? finish->Cause : finish->Step);
        return role == Qt::DisplayRole ? Q(finish->Text()) : QVariant();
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
    if (role == Qt::ToolTipRole) return index.column() == ColFaults ? Q(row.Faults) : QVariant();
    return Q(cells.at(static_cast<std::size_t>(CellOf(index.column()))));
}

QVariant TRoomModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == ColSeal) return QStringLiteral("最近封存");
    if (section == ColFinish) return QStringLiteral("完成评分");
    const auto head = admin::RoomHeader();
    if (section < 0 || section >= columnCount()) return {};
    return Q(head[static_cast<std::size_t>(CellOf(section))]);
}

}  // namespace quarnel::proctor
