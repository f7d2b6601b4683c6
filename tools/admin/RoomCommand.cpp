/*
 * Turns readings of the exam room into terminal output and carries out the two commands that work
 * on it. RunRoomCommands opens one bank connection for whichever command was given: extend makes
 * its single change and ends, room goes through PrintRoom, which reads the room afresh and hands
 * rows of cells to PrintCells. A watch repeats that reading over the same connection.
 * LiveSessionRefusal stands outside this path and answers a caller that is about to write over a
 * candidate's record.
 */
#include "admin/RoomCommand.h"

#include "admin/AdminOps.h"
#include "admin/Results.h"
#include "session/Session.h"

#include <chrono>
#include <ostream>
#include <thread>

namespace quarnel::admin {

std::vector<std::string> RoomHeader() {
    // The order must match what RoomCells pushes: six cells about the candidate and the sitting,
    // one a section, the total, the faults.
    return {"准考证号", "姓名",    "考试机", "状态",  "剩余时间",   "最后联系", "单选",    "多选",
            "打字",     "Windows", "Word",   "Excel", "PowerPoint", "总分",     "评分故障"};
}

std::vector<std::string> RoomCells(const TRoomRow& row, std::int64_t noContactAfter) {
    std::string state = RoomStateText(row.State);
    // The lease state is added only while the candidate sits and only when there is one; every
    // other state stands alone.
    if (row.State == TRoomState::Sitting && !row.LeaseState.empty())
        state += "（" + LeaseStateText(row.LeaseState) + "）";
    std::string left = FormatExamTime(row.TimeLeft);
    // PendingExtra is divided by 60 and the remainder dropped, so 300 shows as 5 and 90 as 1.
    if (row.PendingExtra > 0) left += "（含加时 " + std::to_string(row.PendingExtra / 60) + " 分）";
    std::vector<std::string> cells = {row.Zkh, row.Name, row.Host,
                                      state,   left,     LastContactText(row, noContactAfter)};
    // A section without marks gets a dash, which keeps it apart from a graded zero.
    for (const auto& t : row.Tenths) cells.push_back(t ? FormatTenths(*t) : "-");
    cells.push_back(row.Total ? std::to_string(*row.Total) : "-");
    std::string faults = row.Faults;
    // A line feed inside a cell would break the row of the table, so each becomes a blank in a
    // copy of the text.
    for (char& c : faults)
        if (c == '\n') c = ' ';
    cells.push_back(faults);
    return cells;
}

std::string RoomCountsText(const TRoomCounts& c) {
    return "未开始 " + std::to_string(c.NotStarted) + "  考试中 " + std::to_string(c.Sitting) + "  已交卷 " +
           std::to_string(c.HandedIn) + "  评分失败 " + std::to_string(c.Failed) + "  失去联系 " +
           std::to_string(c.NoContact);
}

void PrintRoom(const Settings& s, db::Connection& bank, std::ostream& out, bool csv) {
    const TRoom room = ReadRoom(s, bank);
    std::vector<std::vector<std::string>> rows{RoomHeader()};
    for (const TRoomRow& r : room.Rows) rows.push_back(RoomCells(r, s.NoContactAfter));
    // CSV leaves the counts out, so that its first line is the header.
    if (!csv) out << RoomCountsText(room.Counts()) << "\n\n";
    PrintCells(rows, out, csv);
}

std::optional<std::string> LiveSessionRefusal(const Settings& s, db::Connection& bank, const std::string& zkh,
                                              bool force, std::ostream& err) {
    const auto live = LiveSessionOf(s, bank, zkh);
    if (!live) return std::nullopt;
    if (force) {
        err << "quarnel-admin: candidate " << zkh << " is still sitting (" << *live
            << "); acting anyway (--force): that session stores nothing more\n";
        return std::nullopt;
    }
    return "candidate " + zkh + " is still sitting (" + *live +
           "): skipped; wait for the hand-in or for the heartbeat to stop, or give --force";
}

RoomCommands AddRoomCommands(CLI::App& app) {
    RoomCommands c;
    c.Room = app.add_subcommand(
        "room", "the exam room: every candidate's state, workstation, time left, last contact and marks");
    c.Room->add_flag("--csv", c.Csv, "comma-separated values with a header line");
    c.Room->add_flag("--watch", c.Watch, "read the room again and again (Ctrl-C ends)");
    c.Room->add_option("--interval", c.Interval, "seconds between two readings with --watch")
        ->capture_default_str()
        ->check(CLI::Range(0.2, 3600.0));
    c.Room->add_option("--times", c.Times, "with --watch, stop after this many readings (0: never)")
        ->check(CLI::NonNegativeNumber);
    c.Extend = app.add_subcommand(
        "extend",
        "give a candidate extra minutes, results untouched (a running client takes them up "
        "at its next minute save)");
    c.Extend->add_option("ZKH", c.Zkh, "admission number")->required();
    c.Extend->add_option("MINUTES", c.Minutes, "extra minutes, 1 to 600")->required();
    return c;
}

std::optional<int> RunRoomCommands(const RoomCommands& c, const Settings& s, std::ostream& out,
                                   std::ostream& err) {
    // A subcommand tests true once it was given on the command line. The test comes before the
    // connection, so a run with neither command does not reach the bank here.
    if (!*c.Room && !*c.Extend) return std::nullopt;
    db::Connection bank;
    ConnectBank(s, bank);
    if (*c.Extend) {
        try {
            out << GiveExtraTime(s, bank, c.Zkh, c.Minutes, ThisHost() + " quarnel-admin") << "\n";
        } catch (const RoomError& e) {
            throw AdminError(e.what());  // refused, nothing changed
        }
        return 0;
    }
    for (int n = 1;; ++n) {
        // A terminal's screen cleared, so the table stays in place.
        if (c.Watch && !c.Csv) out << "\x1b[H\x1b[2J";
        try {
            PrintRoom(s, bank, out, c.Csv);
        } catch (const db::DbError& e) {
            // The bank may come back: a watch goes on.
            if (!c.Watch) throw;
            err << "quarnel-admin: the room cannot be read: " << e.what() << "\n";
        }
        // Flushed before the sleep, or a buffered stream could hold the table back for the whole
        // interval.
        out << std::flush;
        // Without a watch one reading is enough. Failed readings count in n too: with Times at 3
        // the loop ends after the third attempt, having slept twice.
        if (!c.Watch || (c.Times > 0 && n >= c.Times)) return 0;
        std::this_thread::sleep_for(std::chrono::duration<double>(c.Interval));
    }
}

}  // namespace quarnel::admin
