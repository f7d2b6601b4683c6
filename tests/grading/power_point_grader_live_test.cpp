// A presentation open in the office under the graded path is graded as it stands, unsaved changes
// included; closing the application after grading keeps a presentation with such changes open.
#include "grading/PowerPointGrader.h"

#include "ImpressTestSupport.h"

#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XModifiable.hpp>

using namespace quarnel;
using namespace quarnel::office::test;
using namespace com::sun::star;
using css::uno::UNO_QUERY_THROW;

namespace {

const ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new TOfficeEnvironment);

TEST(PptLive, TheOpenPresentationIsGradedWithItsUnsavedChangesAndKeepsThem) {
    UseOffice();
    const std::string path = TempDir() + "/powerpointst.ppt";
    auto doc = NewPresentation(1);
    auto box = AddShape(doc, Slide(doc, 0), "com.sun.star.drawing.TextShape", 1000, 1000, 8000, 2000);
    SetString(box, "saved");
    SavePpt(doc, path);
    // the candidate goes on typing and turns the text into a numbered list, without saving
    SetString(box, "一\n二");
    Number(box, style::NumberingType::ROMAN_UPPER, ".", 2);
    auto list = AddShape(doc, Slide(doc, 0), "com.sun.star.drawing.TextShape", 1000, 4000, 8000, 2000);
    SetString(list, "甲");
    Bullet(list, "●");
    // typing marks the document changed; text set through the API does not
    Reference<util::XModifiable>(doc, UNO_QUERY_THROW)->setModified(true);

    // a bullet reads as a saved .ppt keeps it
    const TStrings key{"90,1-3,一\r二,t,5,,0,", "49,1-3,7,t,5,,0,", "50,1-3,2,t,5,,0,", "48,1-3,,t,5,x,0,",
                       "48,1-4,61548,t,5,,0,"};
    TStrings lines = key;
    TPowerPointGrader::PptGrade(lines, path, 0);
    EXPECT_EQ(lines, (TStrings{"90,1-3,一\r二,t,5,一\r二,-1,", "49,1-3,7,t,5,7,-1,", "50,1-3,2,t,5,2,-1,",
                               "48,1-3,,t,5,,-1,", "48,1-4,61548,t,5,61548,-1,"}));
    EXPECT_EQ(OpenCount(lo::DocKind::Presentation), 1);

    // The same path in other letter case names another file: it is opened anew, and missing here.
    std::string other = path;
    other.replace(other.size() - 16, 10, "PowerPoint");
    TStrings again = key;
    TPowerPointGrader::PptGrade(again, other, 0);
    EXPECT_EQ(again, key);

    // Quitting after a final grading saves nothing and loses nothing: the changed presentation stays.
    TStrings final = key;
    TPowerPointGrader::PptGrade(final, path, 1);
    EXPECT_EQ(final[0], "90,1-3,一\r二,t,5,一\r二,-1,");
    ASSERT_EQ(OpenCount(lo::DocKind::Presentation), 1);
    EXPECT_TRUE(Reference<util::XModifiable>(lo::Documents(lo::DocKind::Presentation)[0], UNO_QUERY_THROW)
                    ->isModified());
    EXPECT_EQ(lo::ToUtf8(Reference<text::XTextRange>(box, UNO_QUERY_THROW)->getString()), "一\n二");
}

}  // namespace
