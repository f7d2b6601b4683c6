// Instruction lines of the office tasks: five fields at most, each closed by a comma; the fields written
// again parse to the same fields, and the folder ("md") and file ("file") they name resolve below the
// working folder or are refused.
#include "Check.h"
#include "PathBelow.h"
#include "common/Lines.h"
#include "session/SessionBuild.h"

using namespace quarnel;
using quarnel::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const std::string& line : SplitLines(fuzz::Bytes(data, size))) {
        TInstruction f;
        try {
            f = SplitInstruction(line);
        } catch (const ParseError&) {
            continue;
        }
        Check(f.size() == 5, "an instruction line gives five fields", line);
        // Written back without the empty fields that the line did not reach.
        std::size_t used = 5;
        while (used > 0 && f[used - 1].empty()) --used;
        std::string again;
        for (std::size_t i = 0; i < used; ++i) again += f[i] + ",";
        Check(SplitInstruction(again) == f, "split instruction fields write back to the same fields", line);
        fuzz::CheckResolvesBelow(f[2]);
        fuzz::CheckResolvesBelow(f[4]);
    }
    return 0;
}
