// Environment lines of the file-system task: a parsed line formats back to the same record, and the path it
// names resolves below the working folder or is refused; it never leaves it.
#include "Check.h"
#include "PathBelow.h"
#include "common/Lines.h"
#include "session/SessionBuild.h"

using namespace quarnel;
using quarnel::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const std::string& line : SplitLines(fuzz::Bytes(data, size))) {
        TEnvironmentInfo e;
        try {
            e = ParseEnvironmentInfo(line);
        } catch (const ParseError&) {
            continue;
        }
        const std::string again = std::to_string(e.ID) + "," + e.Value1 + "," + e.Value2 + ",";
        const TEnvironmentInfo back = ParseEnvironmentInfo(again);
        Check(back.ID == e.ID && back.Value1 == e.Value1 && back.Value2 == e.Value2,
              "a parsed environment line formats to the same record", line);
        fuzz::CheckResolvesBelow(e.Value1);
    }
    return 0;
}
