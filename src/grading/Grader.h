// What every grader shares: the verdict store, the grading run over the key's lines, and the dispatch
// of a grade point's ID to its check group. A grader supplies only what differs: its separator and
// texts, how it opens and closes its application, and its checks.
#pragma once

#include "common/GradeLines.h"
#include "common/Lines.h"
#include "platform/office/Variant.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

struct Settings;

// How a grader judges. Key mode (-1) stores the value read in StandardValue, every other mode in
// ExamineValue. The verdict is -1 when ExamineValue equals StandardValue exactly (case, blanks and all),
// else Wrong.
struct TVerdictRule {
    std::int32_t Wrong;    // 1 in the file-system grader, 0 in the office graders
    bool EveryModeJudges;  // true: every mode but -1 sets the verdict; false: mode 1 only
};
inline constexpr TVerdictRule kFileSystemVerdict{1, true};
inline constexpr TVerdictRule kOfficeVerdict{0, false};

// Stores a value read by aMode (see TVerdictRule).
void StoreValue(TGradeInfo& info, const std::string& value, int aMode);
// Sets IsRight when the mode judges; other modes leave it.
void SettleVerdict(TGradeInfo& info, int aMode, const TVerdictRule& rule);

// A grader object for one grading run.
class TGrader {
  public:
    virtual ~TGrader() = default;
    // Attaches to the application and opens the target; errors end the run.
    virtual void Open(const std::string& target) { (void)target; }
    // The per-point operation: reads the point's value and settles it in the record.
    virtual void FillPoint(TGradeInfo& info, int aMode) = 0;
    // With a progress window (final grading) the office grader ends its application here; without
    // one the application stays, and the grader's destructor leaves it visible.
    virtual void CloseApplication() {}
};

// What a grader's run looks like from outside.
struct TGradeRun {
    char Separator = kDefaultSeparator;
    std::string OpeningText;   // reported with step 0 before the grader is made; empty: none
    std::string PointText;     // reported after every line
    bool StepIsPoints = true;  // step = the line's Points, else 1
    bool Quiet = false;        // an error ends the run quietly instead of reaching the caller
};

using TGraderFactory = std::function<std::unique_ptr<TGrader>()>;

// The grading run: one grader object; each line parsed with the separator, FillPoint in mode 1,
// formatted back at its index, then the progress report. Afterwards, also when a step failed, the
// application is closed when pbHandle > 0 and the grader freed. A failure ends the run: lines before it
// stay rewritten, the rest as they were; the error reaches the caller unless the run is quiet. The run
// is one office read run (office::TOfficeReadRun).
void RunGrading(const TGradeRun& run, const TGraderFactory& make, TStrings& lines, const std::string& target,
                std::int32_t pbHandle, int aMode = 1);

// The error that ended the calling thread's last quiet run, taken once; null when it ended well. A
// quiet grader spares its callers the error; the final grading and the tool still learn of it.
std::exception_ptr TakeQuietFailure();

// The dispatch of IDs to check groups: rows of inclusive ID ranges, each with its reader. A reader
// gives the value read, or nothing when it stores nothing (a text not found).
template <class G>
class TCheckTable {
  public:
    using Reader = std::optional<std::string> (G::*)(const TGradeInfo&);
    struct Row {
        std::int32_t First, Last;
        Reader Read;
    };
    TCheckTable(std::initializer_list<Row> rows) : FRows(rows) {}
    const std::vector<Row>& Rows() const { return FRows; }
    const Row* Find(std::int32_t id) const {
        for (const Row& r : FRows)
            if (id >= r.First && id <= r.Last) return &r;
        return nullptr;
    }

  private:
    std::vector<Row> FRows;
};

// The office per-point operation on a table: the group's reader runs and its value is stored by aMode;
// then the verdict, also for an ID outside every group (which compares the line's own values). Any
// error of the check leaves the line as it came (value and verdict). Gives -1 when a group matched.
template <class G>
int FillFromTable(G& grader, const TCheckTable<G>& table, TGradeInfo& info, int aMode,
                  const TVerdictRule& rule = kOfficeVerdict) {
    try {
        TGradeInfo work = info;
        const auto* row = table.Find(work.ID);
        if (row) {
            if (const std::optional<std::string> value = (grader.*(row->Read))(work))
                StoreValue(work, *value, aMode);
        }
        SettleVerdict(work, aMode, rule);
        info = std::move(work);
        return row ? -1 : 0;
    } catch (...) {
        // a failed check keeps the line as it came in; grading goes on
        return 0;
    }
}

// IDs to the member names that they read, for the groups that read one property per ID. Form and
// Example are only for the reference of the checks (CheckReference.h): the readers never use them.
struct TIdMember {
    std::int32_t ID;
    std::string_view Member;
    std::string_view Form = {};
    std::string_view Example = {};
};
// The entry of an ID, or null.
const TIdMember* FindMember(std::span<const TIdMember> members, std::int32_t id);
// The member of an ID; an ID missing from the list raises std::out_of_range.
std::string MemberOf(std::span<const TIdMember> members, std::int32_t id);
std::string MemberOf(std::initializer_list<TIdMember> members, std::int32_t id);

// Reading the office's objects, for the office graders.
// Whether a reference holds an object.
bool Held(const office::Variant& ref);
// The object a member gave; anything else is an error that names the member.
office::ObjectRef Obj(const office::Variant& v, const std::string& member);
// A member path read from an object: Path(shape, "TextFrame.TextRange.Font").
office::Variant Path(const office::ObjectRef& from, std::string_view path);

// Configures the exam office from the installation's settings (program and pipe). The client does it
// once at its start, the tool for each grading; graders read no settings.
void ConfigureOffice(const Settings& settings);

}  // namespace quarnel
