#include "checkref/CheckPage.h"

#include "common/GradeLines.h"
#include "grading/CheckReference.h"
#include "grading/ExcelGrader.h"
#include "grading/FileSystemGrader.h"
#include "grading/PowerPointGrader.h"
#include "grading/WordGrader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quarnel {
namespace {

using Ranges = std::vector<std::pair<std::int32_t, std::int32_t>>;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first line where two texts differ, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string lx, ly;
    for (int n = 1;; ++n) {
        const bool gx = static_cast<bool>(std::getline(x, lx));
        const bool gy = static_cast<bool>(std::getline(y, ly));
        if (!gx && !gy) return "the same lines";
        if (lx != ly || gx != gy)
            return "line " + std::to_string(n) + ": committed \"" + (gx ? lx : "(end)") +
                   "\", tables give \"" + (gy ? ly : "(end)") + "\"";
    }
}

TEST(GradeCheckPage, IsWhatTheToolWritesFromTheTables) {
    test::TempDir dir;
    const std::string written = dir.Path() + "/grade-checks.md";
    const std::string command = std::string("'") + QUARNEL_CHECKREF_BIN + "' '" + written + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string fresh = ReadAll(written);
    const std::string committed = ReadAll(std::string(QUARNEL_SOURCE_DIR) + "/docs/grade-checks.md");
    ASSERT_FALSE(fresh.empty());
    EXPECT_TRUE(fresh == committed) << "docs/grade-checks.md is not what the graders' check tables give ("
                                    << FirstDifference(committed, fresh) << "); write it again with `"
                                    << kRefreshCommand << "` and commit it";
}

template <class G>
Ranges TableRanges() {
    Ranges r;
    for (const auto& row : G::Checks().Rows()) r.emplace_back(row.First, row.Last);
    return r;
}

Ranges GroupRanges(const TGraderDoc& doc) {
    Ranges r;
    for (const TCheckGroupDoc& g : doc.Groups) r.emplace_back(g.First, g.Last);
    return r;
}

std::string Show(const Ranges& ranges) {
    std::string s;
    for (const auto& [a, b] : ranges) s += std::to_string(a) + "-" + std::to_string(b) + " ";
    return s;
}

// Each grader's reference has one group per row of its check table, with the same IDs, in the same
// order: a changed row, an added or a dropped one, fails here.
TEST(GradeCheckReference, HasAGroupForEveryRowOfEachCheckTable) {
    const std::vector<std::pair<TGraderDoc, Ranges>> cases = {
        {TWordGrader::Reference(), TableRanges<TWordGrader>()},
        {TExcelGrader::Reference(), TableRanges<TExcelGrader>()},
        {TPowerPointGrader::Reference(), TableRanges<TPowerPointGrader>()},
    };
    for (const auto& [doc, table] : cases) {
        ASSERT_FALSE(table.empty()) << doc.Name;
        EXPECT_EQ(Show(GroupRanges(doc)), Show(table))
            << doc.Name << ": reference groups against the check table";
    }
}

// Within a group every ID has exactly one row, and no row strays outside the group.
TEST(GradeCheckReference, DescribesEveryIdOfAGroupOnce) {
    for (const TGraderDoc& doc : GraderReferences())
        for (const TCheckGroupDoc& group : doc.Groups) {
            std::multiset<std::int32_t> ids;
            for (const TCheckDoc& c : group.Checks) {
                EXPECT_LE(c.First, c.Last) << doc.Name << " " << c.Reads;
                EXPECT_GE(c.First, group.First) << doc.Name << " " << c.Reads;
                EXPECT_LE(c.Last, group.Last) << doc.Name << " " << c.Reads;
                for (std::int32_t id = c.First; id <= c.Last && id <= group.Last; ++id) ids.insert(id);
            }
            for (std::int32_t id = group.First; id <= group.Last; ++id)
                EXPECT_EQ(ids.count(id), 1u) << doc.Name << ", " << group.Name << ": ID " << id;
        }
}

// The file-system grader dispatches in code: every ID that the reference names is checked, and
// every other one gives the value of no check.
TEST(GradeCheckReference, NamesTheIdsThatTheFileSystemGraderChecks) {
    std::set<std::int32_t> documented;
    for (const TCheckGroupDoc& g : TFileSystemGrader::Reference().Groups)
        for (const TCheckDoc& c : g.Checks)
            for (std::int32_t id = c.First; id <= c.Last; ++id) documented.insert(id);
    ASSERT_FALSE(documented.empty());
    test::TempDir dir;
    const TFileSystemGrader grader;
    for (std::int32_t id = -2; id <= 1000; ++id) {
        TGradeInfo info;
        info.ID = id;
        info.ObjStr = "absent.txt";
        grader.FillGradeInfo(info, dir.Path(), 1);
        EXPECT_EQ(info.ExamineValue != "file not found", documented.count(id) == 1) << "ID " << id;
    }
}

// Every form a row names is explained, and every example is a grade line that parses back into the
// fields it was made of (no separator or line break inside a value).
TEST(GradeCheckReference, ExamplesAreGradeLinesInKnownForms) {
    std::set<std::string> forms;
    for (const TFormDoc& f : FormLegend()) forms.insert(std::string(f.Name));
    for (const TGraderDoc& doc : GraderReferences())
        for (const TCheckGroupDoc& group : doc.Groups)
            for (const TCheckDoc& c : group.Checks) {
                EXPECT_EQ(forms.count(c.Form), 1u) << doc.Name << " ID " << c.First << ": form " << c.Form;
                const TGradeInfo g = ExampleLine(group, c);
                const std::string line = FormatGradeInfo(g, doc.Separator);
                EXPECT_EQ(ParseGradeInfo(line, doc.Separator), g) << doc.Name << ": " << line;
                EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
                if (c.Form == form::Nothing) {
                    EXPECT_EQ(c.Example, "") << line;
                }
            }
}

}  // namespace
}  // namespace quarnel
