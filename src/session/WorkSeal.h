// The candidate's work sealed into the system bank (作业封存): the task documents, the file-system task's
// part of the working folder and the candidate database, each item with its SHA-256, the time and the
// event that sealed it. Each item is enciphered with AES-256-GCM under a key derived from the
// installation's secret ([candidate] db_password) for the candidate, bound to the candidate, the item,
// its time and its event, so only the installation can read it and no row can be moved to another.
// What is graded is the latest seal: the working folder belongs to the candidate's account and is
// never trusted after it.
#pragma once

#include "common/Settings.h"
#include "platform/db/Database.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarnel {

class TExamData;

class SealError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What sealed the work.
enum class TSealEvent { Build, Leave, HandIn, TimeOut, Minute };
const char* SealEventName(TSealEvent event);  // "build", "leave", "hand-in", "time-out", "minute"

// The item that holds the file-system task's part of the working folder: everything but the candidate
// database and the task documents, which are items of their own.
inline constexpr const char* kFolderItem = "folder";

// One entry of the sealed folder. Content is kept for regular files within [seal] file_limit while the
// folder's kept contents stay within [seal] folder_limit; a file beyond them keeps its name, attributes,
// size and SHA-256.
struct TSealedEntry {
    enum Kind : std::uint8_t { Folder = 0, File = 1, Link = 2 };
    Kind Type = File;
    std::string Path;  // relative, '/' between names
    std::uint32_t Mode = 0;
    std::int64_t MTimeNs = 0;
    std::uint64_t Size = 0;
    std::string Sha256;  // hex; files only
    bool HasContent = false;
    std::string Content;  // the file's bytes, or a link's target
};

// One sealed item as read back: its plain bytes, verified against its SHA-256.
struct TSealedItem {
    std::string Name;
    std::string Time;   // "YYYY-MM-DD hh:mm:ss.mmm"
    std::string Event;  // SealEventName
    std::string Sha256;
    std::string Data;
};

struct TWorkSeal {
    std::vector<TSealedItem> Items;
    const TSealedItem* Find(const std::string& name) const;
    // The time and event of the newest item.
    std::string LastTime() const;
    std::string LastEvent() const;
};

// Seals the work of m.KsPath for m.kszkh into the bank: every item, replacing the earlier seal whole,
// or for Minute only the task documents that changed since this process last sealed them. Gives the
// names of the items written; notes (contents left out at the bounds) are logged for the proctor. The
// files are read by descriptor, never through a link. Raises SealError or db::DbError; the earlier seal
// is then kept as it was.
std::vector<std::string> SealWork(TExamData& m, TSealEvent event);

// The latest seal of a candidate; none when there is none. A bank without the seal's table, an
// item that does not decipher or whose SHA-256 does not match raises SealError.
std::optional<TWorkSeal> ReadWorkSeal(const Settings& s, db::Connection& bank, const std::string& zkh);
// The time and event of every candidate's latest seal, by admission number, without deciphering.
struct TSealStamp {
    std::string Time, Event;
};
std::vector<std::pair<std::string, TSealStamp>> ReadSealStamps(db::Connection& bank);

// The folder item's bytes, and its entries back; malformed data raises SealError.
std::string PackSealedFolder(const std::vector<TSealedEntry>& entries);
std::vector<TSealedEntry> ParseSealedFolder(const std::string& data);

// Writes the sealed work into dir, an empty folder: the documents, the candidate database and the
// folder's entries with their modes and times. A path that would leave dir raises SealError.
void UnpackWorkSeal(const TWorkSeal& seal, const std::string& dir);

// A private temporary folder (mode 0700) holding a candidate's latest seal unpacked as a working folder
// named for the candidate (the candidate database's key depends on it); removed with everything in it
// when the scope ends.
class TSealedFolder {
  public:
    TSealedFolder(const TWorkSeal& seal, const std::string& zkh);
    ~TSealedFolder();
    TSealedFolder(const TSealedFolder&) = delete;
    TSealedFolder& operator=(const TSealedFolder&) = delete;
    const std::string& WorkFolder() const { return FWork; }

  private:
    std::string FRoot, FWork;
};

// Points m's candidate database and working folder at the sealed copy for the scope's life, then back.
class TSealedWorkScope {
  public:
    TSealedWorkScope(TExamData& m, const TWorkSeal& seal);
    ~TSealedWorkScope();
    TSealedWorkScope(const TSealedWorkScope&) = delete;
    TSealedWorkScope& operator=(const TSealedWorkScope&) = delete;

  private:
    TExamData& FM;
    std::string FKsPath;
    bool FWasConnected = false;
    TSealedFolder FFolder;
};

struct TFinalGradingResult;
// The client's final grading at hand-in or time-out: the documents left open are saved, the work is
// sealed, and the seal just made is graded from its private copy. A seal that fails grades nothing: every
// section keeps its lines and the cause is in the result and the candidate's log.
TFinalGradingResult GradeSealedHandIn(TExamData& m, TSealEvent event, std::int32_t pbHandle);

// Where the working folder differs from the latest seal: an item or folder entry changed, added or
// removed, with the file's time. The candidate database is left out: only the client can write it.
struct TSealDifference {
    std::string Path;
    std::string What;  // "改动", "新增", "删除"
    std::string When;  // the file's modification time, or the seal's for a removed one
};
std::vector<TSealDifference> CompareWithSeal(TExamData& m);
// The differences as the proctor reads them, one a line.
std::string FormatSealDifferences(const std::vector<TSealDifference>& differences);

}  // namespace quarnel
