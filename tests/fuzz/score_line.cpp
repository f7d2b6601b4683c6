// Score lines, as a section's stored text holds them: a parsed line formats back to a line that parses to
// the same record, and a record formats to a line that parses back to it.
#include "Check.h"
#include "common/GradeLines.h"
#include "common/Lines.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace quarnel;
using quarnel::fuzz::Check;

namespace {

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

    TScoreInfo made;
    made.EQID = Field(in, sep);
    made.GIID = in.ConsumeIntegral<std::int32_t>();
    made.EQText = Field(in, sep);
    made.Points = in.ConsumeIntegral<std::int32_t>();
    made.ExamineValue = Field(in, sep);
    made.IsRight = in.ConsumeIntegral<std::int32_t>();
    const std::string madeLine = FormatScoreInfo(made, sep);
    Check(ParseScoreInfo(madeLine, sep) == made, "a formatted score record parses back to itself", madeLine);

    const std::string text = in.ConsumeRemainingBytesAsString();
    const TStrings lines = SplitLines(text);
    for (const std::string& line : lines) {
        Check(line.find_first_of("\r\n") == std::string::npos, "a split line holds no line break", line);
        TScoreInfo s;
        try {
            s = ParseScoreInfo(line, sep);
        } catch (const ParseError&) {
            continue;
        }
        Check(ParseScoreInfo(FormatScoreInfo(s, sep), sep) == s,
              "a parsed score line formats to the same record", line);
    }
    // Stored lists of lines survive their text form.
    Check(SplitLines(JoinLines(lines)) == lines, "split lines join and split to the same lines", text);
    return 0;
}
