// The question pack: a pack is read whole or refused with AdminError, and every question of an accepted
// pack holds lines that the client reads: grade lines with its section's separator, environment lines of the
// file-system task, instruction lines of the office tasks, an objective answer in the answer form.
#include "Check.h"
#include "admin/AdminOps.h"
#include "admin/QuestionPack.h"
#include "common/GradeLines.h"
#include "common/Lines.h"
#include "session/SessionBuild.h"

#include <algorithm>

using namespace quarnel;
using quarnel::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string yaml = fuzz::Bytes(data, size);
    std::vector<admin::PackQuestion> pack;
    try {
        pack = admin::ReadQuestionPack(yaml, "pack.yaml");
    } catch (const admin::AdminError&) {
        return 0;
    }
    Check(!pack.empty(), "an accepted pack holds questions", yaml);
    for (const admin::PackQuestion& q : pack) {
        Check(q.st_no.size() >= 2 && std::string("AXCDEFG").find(q.st_no[0]) != std::string::npos,
              "an accepted question number starts with its kind", q.st_no);
        const char kind = q.st_no[0];
        if (kind == 'A' || kind == 'X') {
            Check(!q.st_da.empty() && q.st_da.find_first_not_of("1234") == std::string::npos &&
                      std::is_sorted(q.st_da.begin(), q.st_da.end()),
                  "an accepted answer is in the answer form", q.st_da);
            continue;
        }
        if (kind == 'C') continue;
        const char sep = kind == 'F' ? kExcelSeparator : kDefaultSeparator;
        const TStrings grade = SplitLines(q.st_da1);
        Check(!grade.empty(), "an accepted task has grade lines", q.st_no);
        for (const std::string& line : grade) {
            try {
                const TGradeInfo g = ParseGradeInfo(line, sep);
                Check(ParseGradeInfo(FormatGradeInfo(g, sep), sep) == g,
                      "an accepted grade line formats back", line);
            } catch (const ParseError&) {
                fuzz::Fail("an accepted grade line parses", line);
            }
        }
        for (const std::string& line : SplitLines(q.st_hj)) {
            try {
                if (kind == 'D')
                    ParseEnvironmentInfo(line);
                else
                    SplitInstruction(line);
            } catch (const ParseError&) {
                fuzz::Fail("an accepted environment or instruction line parses", line);
            }
        }
    }
    return 0;
}
