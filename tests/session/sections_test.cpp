/*
 * Checks how a section's kind number maps to its question prefix and to the file or folder that is
 * graded, and which errors GradeSection raises for kinds it cannot grade.
 */
#include "session/Sections.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quarnel {
namespace {

TEST(SectionPrefixes, CoverTheSevenKinds) {
    const char* expected[] = {"A", "X", "C", "D", "E", "F", "G"};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(SectionPrefix(k), expected[k]);
    EXPECT_EQ(SectionPrefix(7), "");
    EXPECT_EQ(SectionPrefix(-1), "");
}

TEST(SectionEntryPoint, AKindWithoutAGraderSaysSoAndTouchesNoLine) {
    const TStrings key = {"11,标题,黑体,字体,10,,0,"};
    for (int kind : {section::SingleChoice, section::Typing}) {
        // A fresh copy for each kind, so that a changed line is noticed.
        TStrings lines = key;
        EXPECT_THROW(GradeSection(kind, lines, "/nowhere", 0), std::invalid_argument) << kind;
        EXPECT_EQ(lines, key);
    }
    TStrings lines = key;
    // Number 7 is no kind at all and gives a different error from a known kind without a grader.
    EXPECT_THROW(GradeSection(7, lines, "/nowhere", 0), std::out_of_range);
    EXPECT_EQ(SectionTarget(section::Excel, "/k/0101A000001"), "/k/0101A000001/Excelst.xls");
    EXPECT_EQ(SectionTarget(section::Windows, "/k/0101A000001"), "/k/0101A000001");
}

}  // namespace
}  // namespace quarnel
