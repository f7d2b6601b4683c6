// Strategy lines: a parsed line, written again in its text form (every field closed by a comma), parses to
// the same record, whose items are as many as ItemCount says.
#include "Check.h"
#include "common/Lines.h"
#include "session/SessionBuild.h"

#include <string>

using namespace quarnel;
using quarnel::fuzz::Check;

namespace {

std::string Format(const TStrategyLine& r) {
    std::string out = std::to_string(r.Lx) + "," + r.ObjStr + "," + std::to_string(r.ItemCount) + ",";
    for (const TStrategyItem& i : r.Items)
        out += std::to_string(i.Lx) + "," + i.Param1 + "," + std::to_string(i.Points) + ",";
    return out;
}

bool Same(const TStrategyLine& a, const TStrategyLine& b) {
    if (a.Lx != b.Lx || a.ObjStr != b.ObjStr || a.ItemCount != b.ItemCount ||
        a.Items.size() != b.Items.size())
        return false;
    for (std::size_t i = 0; i < a.Items.size(); ++i)
        if (a.Items[i].Lx != b.Items[i].Lx || a.Items[i].Param1 != b.Items[i].Param1 ||
            a.Items[i].Points != b.Items[i].Points)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const std::string& line : SplitLines(fuzz::Bytes(data, size))) {
        TStrategyLine r;
        try {
            r = ParseStrategyLine(line);
        } catch (const ParseError&) {
            continue;
        }
        Check(r.ItemCount >= 0 && r.Items.size() == static_cast<std::size_t>(r.ItemCount),
              "a strategy line has ItemCount items", line);
        const std::string again = Format(r);
        Check(Same(ParseStrategyLine(again), r), "a parsed strategy line formats to the same record", line);
    }
    return 0;
}
