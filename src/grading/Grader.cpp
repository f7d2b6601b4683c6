/*
 * Runs a grading over the key's lines and gives the graders helpers for reading automation
 * objects. RunGrading makes one grader, lets GradeAll open the target once and pass each line
 * through FillPoint, and closes the application when there is a progress handle. StoreValue has to
 * come before SettleVerdict, because the verdict compares what is already in the record. A quiet
 * run leaves its error in a per-thread slot, which TakeQuietFailure empties.
 */
#include "grading/Grader.h"

#include "common/Progress.h"
#include "common/Settings.h"
#include "platform/office/Automation.h"

#include <sys/random.h>

#include <stdexcept>
#include <utility>

namespace quarnel {

void StoreValue(TGradeInfo& info, const std::string& value, int aMode) {
    if (aMode == -1)
        info.StandardValue = value;
    else
        info.ExamineValue = value;
}

void SettleVerdict(TGradeInfo& info, int aMode, const TVerdictRule& rule) {
    const bool judges = rule.EveryModeJudges ? aMode != -1 : aMode == 1;
    if (judges) info.IsRight = info.ExamineValue == info.StandardValue ? kRight : rule.Wrong;
}

namespace {

void GradeAll(const TGradeRun& run, TGrader& grader, TStrings& lines, const std::string& target,
              std::int32_t pbHandle, int aMode) {
    grader.Open(target);
    for (std::string& line : lines) {
        TGradeInfo info = ParseGradeInfo(line, run.Separator);
        grader.FillPoint(info, aMode);
        // The line is replaced only after FillPoint and the formatting have succeeded, so a throw
        // before this point leaves its old text whole.
        line = FormatGradeInfo(info, run.Separator);
        TProcessManager::OnProcess(pbHandle, run.PointText, run.StepIsPoints ? info.Points : 1);
    }
}

}  // namespace

namespace {
thread_local std::exception_ptr tQuietFailure;
}  // namespace

std::exception_ptr TakeQuietFailure() { return std::exchange(tQuietFailure, nullptr); }

void RunGrading(const TGradeRun& run, const TGraderFactory& make, TStrings& lines, const std::string& target,
                std::int32_t pbHandle, int aMode) {
    // Cleared first, so that a failure nobody took from an earlier run on this thread is not
    // reported for this one.
    tQuietFailure = nullptr;
    // What the points read from the office is kept for this grading only: the next one reads the
    // document afresh.
    office::TOfficeReadRun readRun;
    try {
        if (!run.OpeningText.empty()) TProcessManager::OnProcess(pbHandle, run.OpeningText, 0);
        // Made inside the outer try, so the grader is destroyed before readRun ends, and on an
        // error before the outer handler records it.
        std::unique_ptr<TGrader> grader = make();
        try {
            GradeAll(run, *grader, lines, target, pbHandle, aMode);
        } catch (...) {
            if (pbHandle > 0) {
                try {
                    grader->CloseApplication();
                } catch (...) {
                    // the first error is the one the caller needs
                }
            }
            throw;
        }
        // Outside the inner try, so that an error from this close is not answered by a second
        // close.
        if (pbHandle > 0) grader->CloseApplication();
    } catch (...) {
        if (!run.Quiet) throw;
        tQuietFailure = std::current_exception();
    }
}

const TIdMember* FindMember(std::span<const TIdMember> members, std::int32_t id) {
    for (const TIdMember& m : members)
        if (m.ID == id) return &m;
    return nullptr;
}

std::string MemberOf(std::span<const TIdMember> members, std::int32_t id) {
    if (const TIdMember* m = FindMember(members, id)) return std::string(m->Member);
    throw std::out_of_range("check " + std::to_string(id) + " reads no member");
}

std::string MemberOf(std::initializer_list<TIdMember> members, std::int32_t id) {
    // The span is valid only during this call, which is enough because the result is a string of
    // its own.
    return MemberOf(std::span<const TIdMember>(members.begin(), members.size()), id);
}

bool Held(const office::Variant& ref) { return ref.IsObject() && ref.AsObject() != nullptr; }

office::ObjectRef Obj(const office::Variant& v, const std::string& member) {
    return office::ToObject(v, member);
}

office::Variant Path(const office::ObjectRef& from, std::string_view path) {
    office::ObjectRef at = from;
    office::Variant v;
    // Members before the last must be objects; the last comes back as read.
    // "TextFrame.TextRange.Font" takes three Get calls, with Obj applied after the first two.
    while (true) {
        const auto dot = path.find('.');
        const std::string member(path.substr(0, dot));
        v = at->Get(member);
        if (dot == std::string_view::npos) return v;
        at = Obj(v, member);
        path.remove_prefix(dot + 1);
    }
}

namespace {
// 128 random bits as hex digits.
std::string RandomPipeSuffix() {
    unsigned char bytes[16];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        throw std::runtime_error("no random bytes for the office pipe name");
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}
}  // namespace

void ConfigureOffice(const Settings& settings) {
    // Starts from the current configuration, so the fields not set here keep their values.
    office::TOfficeConfig c = office::Configuration();
    c.Program = settings.OfficeProgram;
    // A pipe name of this run only, so that no office can be waiting on it before the client's; and
    // only the client's own office is graded.
    c.Pipe = settings.OfficePipe + "-" + RandomPipeSuffix();
    c.OwnOfficeOnly = true;
    c.CallTimeoutMs = settings.OfficeCallTimeout * 1000;
    c.LoadTimeoutMs = settings.OfficeLoadTimeout * 1000;
    office::Configure(c);
}

}  // namespace quarnel
