// The room in the terminal (`room`), extra time (`extend`), and the guard that keeps the tool's writes
// off a session that is still live.
#pragma once

#include "common/Settings.h"
#include "platform/db/Database.h"
#include "session/Room.h"

#include <CLI/CLI.hpp>

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quarnel::admin {

// The room's columns, as the terminal and the proctor's window show them.
std::vector<std::string> RoomHeader();
// A candidate's cells; the time left as it stood at the reading.
std::vector<std::string> RoomCells(const TRoomRow& row, std::int64_t noContactAfter);
// "未开始 3  考试中 30  已交卷 5  评分失败 1  失去联系 1".
std::string RoomCountsText(const TRoomCounts& counts);
// One reading of the room: the counts, then a table (or CSV with the header line).
void PrintRoom(const Settings& s, db::Connection& bank, std::ostream& out, bool csv);

// Why the tool must not write over a candidate's record: a live session holds it. Empty when it may;
// with force, a warning goes to err and it may.
std::optional<std::string> LiveSessionRefusal(const Settings& s, db::Connection& bank, const std::string& zkh,
                                              bool force, std::ostream& err);

struct RoomCommands {
    CLI::App* Room = nullptr;
    CLI::App* Extend = nullptr;
    bool Csv = false;
    bool Watch = false;
    double Interval = 2;
    int Times = 0;
    std::string Zkh;
    int Minutes = 0;
};
RoomCommands AddRoomCommands(CLI::App& app);
// Runs the one given; nothing when neither was.
std::optional<int> RunRoomCommands(const RoomCommands& c, const Settings& s, std::ostream& out,
                                   std::ostream& err);

}  // namespace quarnel::admin
