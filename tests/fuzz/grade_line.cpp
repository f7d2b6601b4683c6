// Grade lines: a key list split into lines, each parsed with the section's separator. A parsed line
// formats back to a line that parses to the same record; a record formats to a line that parses back to it.
#include "Check.h"
#include "common/GradeLines.h"
#include "common/Lines.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace quarnel;
using quarnel::fuzz::Check;

namespace {

// A text field as the form can hold it: no separator, no line break.
std::string Field(FuzzedDataProvider& in, char sep) {
    std::string s = in.ConsumeRandomLengthString(40);
    for (char& c : s)
        if (c == sep || c == '\r' || c == '\n') c = '_';
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const char sep = in.ConsumeBool() ? kExcelSeparator : kDefaultSeparator;

    // A record built from the input: format, then parse.
    TGradeInfo made;
    made.ID = in.ConsumeIntegral<std::int32_t>();
    made.ObjStr = Field(in, sep);
    made.StandardValue = Field(in, sep);
    made.EQText = Field(in, sep);
    made.Points = in.ConsumeIntegral<std::int32_t>();
    made.ExamineValue = Field(in, sep);
    made.IsRight = in.ConsumeIntegral<std::int32_t>();
    const std::string madeLine = FormatGradeInfo(made, sep);
    Check(ParseGradeInfo(madeLine, sep) == made, "a formatted record parses back to itself", madeLine);

    // The rest as stored text: every line that parses formats to a line that parses to the same record.
    for (const std::string& line : SplitLines(in.ConsumeRemainingBytesAsString())) {
        TGradeInfo g;
        try {
            g = ParseGradeInfo(line, sep);
        } catch (const ParseError&) {
            continue;
        }
        const std::string again = FormatGradeInfo(g, sep);
        Check(ParseGradeInfo(again, sep) == g, "a parsed grade line formats to the same record", line);
    }
    return 0;
}
