// The presentation grader on a real presentation: built through UNO, saved as .ppt, reopened by the
// grader and graded, every check group on its main path and the edges that matter.
#include "grading/PowerPointGrader.h"

#include "ImpressTestSupport.h"
#include "platform/office/uno/DocumentObjects.h"

#include <com/sun/star/animations/TransitionSubType.hpp>
#include <com/sun/star/animations/TransitionType.hpp>
#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/Gradient.hpp>
#include <com/sun/star/awt/XBitmap.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/BitmapMode.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/drawing/TextHorizontalAdjust.hpp>
#include <com/sun/star/drawing/TextVerticalAdjust.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/presentation/AnimationEffect.hpp>
#include <com/sun/star/presentation/ClickAction.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>

using namespace quarnel;
using namespace quarnel::office::test;
using namespace com::sun::star;
using css::uno::UNO_QUERY_THROW;

namespace {

const ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new TOfficeEnvironment);

std::string gPath;

Reference<uno::XInterface> Background(const Reference<lang::XComponent>& doc) {
    return Reference<lang::XMultiServiceFactory>(doc, UNO_QUERY_THROW)
        ->createInstance("com.sun.star.drawing.Background");
}

// Five slides. 1: title layout, dissolve at a slow speed on click; a text box with Latin and Chinese
// text whose Latin part alone is bold, a line, a red rectangle that flies in from the left and links to
// slide 2, a two-colour gradient rectangle, a picture. 2: title and content, a wipe that advances after
// 5 s with a looping sound, a green background; a numbered list, a centred text box, a rectangle that
// links to a web address, a bulleted list. 3: a tiled bitmap background. 4 and 5: blank.
void BuildPresentation(const std::string& path) {
    auto doc = NewPresentation(5);
    auto s1 = Slide(doc, 0);
    SetString(Reference<drawing::XShape>(s1->getByIndex(0), UNO_QUERY_THROW), "标题");
    Set(s1, "TransitionType", Any(animations::TransitionType::DISSOLVE));
    Set(s1, "TransitionSubtype", Any(animations::TransitionSubType::DEFAULT));
    Set(s1, "TransitionDuration", Any(1.0));

    auto text = AddShape(doc, s1, "com.sun.star.drawing.TextShape", 1000, 1000, 9000, 2000);
    SetString(text, "Hello 你好");
    auto all = Characters(text, 0, 8);
    Set(all, "CharFontName", Any(OUString("Arial")));
    Set(all, "CharFontNameAsian", Any(OUString("SimHei")));
    Set(all, "CharHeight", Any(20.0f));
    Set(all, "CharHeightAsian", Any(20.0f));
    Set(all, "CharColor", Any(sal_Int32(0xFF0000)));
    Set(all, "CharUnderline", Any(awt::FontUnderline::SINGLE));
    auto hello = Characters(text, 0, 5);
    Set(hello, "CharWeight", Any(awt::FontWeight::BOLD));
    Set(hello, "CharWeightAsian", Any(awt::FontWeight::BOLD));

    AddShape(doc, s1, "com.sun.star.drawing.LineShape", 1000, 4000, 5000, 0);
    auto red = AddShape(doc, s1, "com.sun.star.drawing.RectangleShape", 1000, 5000, 4000, 2000);
    SetString(red, "R");
    Set(red, "FillStyle", Any(drawing::FillStyle_SOLID));
    Set(red, "FillColor", Any(sal_Int32(0xFF0000)));
    Set(red, "OnClick", Any(presentation::ClickAction_BOOKMARK));
    Set(red, "Bookmark", Any(Reference<container::XNamed>(Slide(doc, 1), UNO_QUERY_THROW)->getName()));
    Animate(s1, red, presentation::AnimationEffect_MOVE_FROM_LEFT);
    auto gradient = AddShape(doc, s1, "com.sun.star.drawing.RectangleShape", 6000, 5000, 4000, 2000);
    awt::Gradient g;
    g.Style = awt::GradientStyle_LINEAR;
    g.StartColor = 0xFF0000;
    g.EndColor = 0x0000FF;
    g.Angle = 0;
    g.StartIntensity = g.EndIntensity = 100;
    Set(gradient, "FillStyle", Any(drawing::FillStyle_GRADIENT));
    Set(gradient, "FillGradient", Any(g));
    auto picture = AddShape(doc, s1, "com.sun.star.drawing.GraphicObjectShape", 11000, 5000, 2000, 2000);
    SetPicture(picture);

    auto s2 = Slide(doc, 1);
    Set(s2, "Layout", Any(sal_Int16(1)));
    Set(s2, "TransitionType", Any(animations::TransitionType::BARWIPE));
    Set(s2, "TransitionSubtype", Any(animations::TransitionSubType::LEFTTORIGHT));
    Set(s2, "TransitionDuration", Any(0.5));
    Set(s2, "Change", Any(sal_Int32(1)));
    Set(s2, "HighResDuration", Any(5.0));
    Set(s2, "Sound", Any(OUString("file:///usr/lib/libreoffice/share/gallery/sounds/applause.wav")));
    Set(s2, "LoopSound", Any(true));
    auto green = Background(doc);
    Set(green, "FillStyle", Any(drawing::FillStyle_SOLID));
    Set(green, "FillColor", Any(sal_Int32(0x00FF00)));
    Set(s2, "Background", Any(green));
    auto list = AddShape(doc, s2, "com.sun.star.drawing.TextShape", 1000, 12000, 8000, 3000);
    SetString(list, "一\n二\n三");
    Number(list, style::NumberingType::ARABIC, ".", 3);
    auto centred = AddShape(doc, s2, "com.sun.star.drawing.TextShape", 10000, 12000, 8000, 3000);
    SetString(centred, "A\nB");
    for (const auto& para : Paragraphs(centred)) {
        Set(para, "ParaAdjust", Any(sal_Int16(style::ParagraphAdjust_CENTER)));
        Set(para, "ParaTopMargin", Any(sal_Int32(212)));  // 6 pt
    }
    Set(centred, "TextLeftDistance", Any(sal_Int32(500)));
    Set(centred, "TextVerticalAdjust", Any(drawing::TextVerticalAdjust_CENTER));
    Set(centred, "TextHorizontalAdjust", Any(drawing::TextHorizontalAdjust_CENTER));
    Set(centred, "TextWordWrap", Any(true));
    auto web = AddShape(doc, s2, "com.sun.star.drawing.RectangleShape", 19000, 12000, 3000, 2000);
    Set(web, "OnClick", Any(presentation::ClickAction_DOCUMENT));
    Set(web, "Bookmark", Any(OUString("http://example.com/")));
    auto bullets = AddShape(doc, s2, "com.sun.star.drawing.TextShape", 1000, 16000, 8000, 2000);
    SetString(bullets, "甲\n乙");
    Bullet(bullets, "●");

    auto tiled = Background(doc);
    auto picture2 = AddShape(doc, Slide(doc, 3), "com.sun.star.drawing.GraphicObjectShape", 0, 0, 100, 100);
    SetPicture(picture2);
    Set(tiled, "FillStyle", Any(drawing::FillStyle_BITMAP));
    Set(tiled, "FillBitmap", Any(Reference<awt::XBitmap>(Get(picture2, "Graphic"), UNO_QUERY_THROW)));
    Set(tiled, "FillBitmapMode", Any(drawing::BitmapMode_REPEAT));
    Set(Slide(doc, 2), "Background", Any(tiled));
    SavePptAndClose(doc, path);
}

class PptGradeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        UseOffice();
        gPath = TempDir() + "/powerpointst.ppt";
        BuildPresentation(gPath);
    }
    static std::string Graded(const std::string& line) {
        TStrings lines{line};
        TPowerPointGrader::PptGrade(lines, gPath, 0);
        return lines[0];
    }
};

struct TCase {
    const char* Line;      // ID and ObjStr
    const char* Expected;  // the value read
};

void Expect(std::initializer_list<TCase> cases, const std::string& path) {
    TStrings lines;
    for (const TCase& c : cases)  // a check that fails keeps "unread"
        lines.push_back(std::string(c.Line) + ",key,t,5,unread,0,");
    TPowerPointGrader::PptGrade(lines, path, 0);
    std::size_t i = 0;
    for (const TCase& c : cases) {
        const TGradeInfo g = ParseGradeInfo(lines[i++]);
        EXPECT_EQ(g.ExamineValue, c.Expected) << c.Line;
        EXPECT_EQ(g.IsRight, 0) << c.Line;
    }
}

TEST_F(PptGradeTest, Slides) {
    Expect({{"12,", "5"},
            {"12,anything", "5"},
            {"10,1", ""},  // no design applied
            {"11,1", "1"},
            {"11,2", "2"},
            {"11,4", "12"},
            {"13,1", "1537"},
            {"13,2", "2819"},
            {"13,4", "0"},
            {"14,1", "1"},
            {"14,2", "3"},
            {"14,4", "3"},
            {"15,1", "-1"},
            {"16,1", ""},  // on click only
            // an office of this version writes 5 s into a .ppt as 5120 ms
            {"16,2", "5.12"},
            {"17,1", ""},  // no sound
            {"17,2", "applause.wav"},
            {"18,1", "0"},
            {"18,2", "-1"},
            {"19,1", ""},  // follows the master
            {"19,2", ""},  // solid
            {"20,1", ""}},
           gPath);
    for (const char* id : {"10", "11", "13", "14", "15", "16", "17", "18", "19", "20"})
        Expect({{(std::string(id) + ",6").c_str(), "无该索引幻灯片"}}, gPath);
}

TEST_F(PptGradeTest, ATiledBackgroundNamesItsTexture) {
    // the office names a bitmap that came from a file itself
    const TGradeInfo g = ParseGradeInfo(Graded("19,3,,t,5,unread,0,"));
    EXPECT_NE(g.ExamineValue, "unread");
    EXPECT_FALSE(g.ExamineValue.empty());
}

TEST_F(PptGradeTest, FontOfLatinAndChineseText) {
    Expect({{"30,1-3", "SimHei"},
            {"31,1-3", "Arial"},
            {"32,1-3", "20"},
            {"33,1-3", "255"},  // red, as Office's BGR number
            {"34,1-3", "-2"},   // only the Latin part is bold
            {"35,1-3", "0"},
            {"36,1-3", "-1"},
            {"37,1-3", "0"},
            {"38,1-3", "0"},
            {"39,1-3", "0"},
            {"40,1-3", "0"},
            {"41,1-3", "0"}},
           gPath);
}

// Bold over texts whose weights differ by script and place, a field among them: what the portions
// give, also where one script's span holds characters of another; a change between two gradings shows.
TEST_F(PptGradeTest, BoldOfTextsWhoseScriptsDiffer) {
    const std::string path = TempDir() + "/mixed.ppt";
    auto doc = NewPresentation(1);
    auto slide = Slide(doc, 0);
    Set(slide, "Layout", Any(sal_Int16(20)));  // blank: the shapes are ours from 1
    const std::vector<std::string> expected = AddMixedScriptBold(doc, slide);
    SavePptAndClose(doc, path);
    TStrings lines;
    for (std::size_t i = 0; i < expected.size(); ++i)
        lines.push_back("34,1-" + std::to_string(i + 1) + ",key,t,5,unread,0,");
    TStrings graded = lines;
    TPowerPointGrader::PptGrade(graded, path, 0);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(ParseGradeInfo(graded[i]).ExamineValue, expected[i]) << graded[i];

    // the candidate takes the bold off the Chinese of the fourth text ("Hello 你好", each script bold on
    // its own characters): the next grading reads it afresh
    Reference<lang::XComponent> open;
    for (const auto& d : lo::Documents(lo::DocKind::Presentation))
        if (Reference<frame::XModel>(d, UNO_QUERY_THROW)->getURL().endsWith("/mixed.ppt")) open = d;
    ASSERT_TRUE(open.is());
    Reference<drawing::XShape> fourth(Slide(open, 0)->getByIndex(3), UNO_QUERY_THROW);
    Set(Characters(fourth, 6, 2), "CharWeightAsian", Any(awt::FontWeight::NORMAL));
    graded = lines;
    TPowerPointGrader::PptGrade(graded, path, 0);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(ParseGradeInfo(graded[i]).ExamineValue, i == 3 ? "-2" : expected[i]) << graded[i];
    lo::CloseDocument(open);
}

TEST_F(PptGradeTest, ParagraphsAndBullets) {
    Expect({{"42,2-4", "2"},
            {"43,2-4", "1"},
            {"44,2-4", "60"},
            {"45,2-4", "00"},
            {"46,2-4", "1-1"},  // single spacing, which a .ppt brings back as 98 %
            {"47,2-4", "1"},
            {"48,2-4", ""},  // no bullets
            {"49,2-4", ""},
            {"50,2-4", ""},
            {"51,2-4", ""},
            {"52,2-4", ""},
            {"53,2-4", ""},
            {"48,2-3", ""},  // a numbered list
            {"49,2-3", "3"},
            {"50,2-3", "3"},
            {"53,2-3", ""},
            {"48,2-6", "61548"},  // the round bullet as a .ppt keeps it: Wingdings 0x6C
            {"49,2-6", ""},
            {"52,2-6", "0.45"}},
           gPath);
}

TEST_F(PptGradeTest, TextFrame) {
    Expect({{"90,1-3", "Hello 你好"},
            {"90,2-4", "A\rB"},  // paragraphs end with CR alone, which stays
            {"91,2-4", "1"},
            {"92,2-4", "23"},
            {"95,2-4", "14.15"},
            {"97,2-4", "-1"}},
           gPath);
}

TEST_F(PptGradeTest, ShapesWithoutATextFrameSaySoForEveryTextCheck) {
    for (const char* shape : {"1-4", "1-7"}) {  // a line, a picture
        for (int id = 30; id <= 53; ++id)
            Expect({{(std::to_string(id) + "," + shape).c_str(), "该形状无文本框!"}}, gPath);
        for (int id = 90; id <= 97; ++id)
            Expect({{(std::to_string(id) + "," + shape).c_str(), "该形状无文本框!"}}, gPath);
    }
}

TEST_F(PptGradeTest, AnimationFlyInAndNone) {
    Expect({{"60,1-5", "1"},
            {"61,1-5", "1"},
            {"62,1-5", "0"},
            {"63,1-5", "3329"},  // fly in from the left
            {"64,1-5", ""},
            {"65,1-5", "0"},
            {"66,1-5", "0"},
            {"68,1-5", "0"}},
           gPath);
    for (int id = 60; id <= 70; ++id) Expect({{(std::to_string(id) + ",1-6").c_str(), ""}}, gPath);
}

TEST_F(PptGradeTest, ActionsSlideLinkWebLinkAndNone) {
    Expect({{"75,1-5", "7"},
            {"76,1-5", ""},  // a slide of this presentation is no address
            {"77,1-5", ""},
            {"78,1-5", ""},
            {"79,1-5", "0"},
            {"80,1-5", "0"},
            {"81,1-5", ""},
            {"82,1-5", ""},
            {"75,2-5", "7"},
            {"76,2-5", "http://example.com/"},
            {"75,1-6", "0"},
            {"76,1-6", ""},
            {"77,1-6", ""},
            {"79,1-6", ""}},
           gPath);
}

TEST_F(PptGradeTest, FillSolidRedAndTwoColourGradient) {
    Expect({{"100,1-5", "255"}, {"101,1-5", "0"}, {"106,1-5", ""}}, gPath);
    for (int id : {102, 103, 104, 105, 107, 108, 109, 110, 111, 112})
        Expect({{(std::to_string(id) + ",1-5").c_str(), "Null"}}, gPath);
    Expect({{"100,1-6", "Null"},
            {"102,1-6", "2"},
            {"103,1-6", "255"},
            {"104,1-6", "16711680"},  // blue
            {"105,1-6", "null"},
            {"107,1-6", "1"},
            {"108,1-6", "1"},
            {"109,1-6", "Null"}},
           gPath);
}

TEST_F(PptGradeTest, MissingShapesAndFailingReferences) {
    for (const char* ref : {"1-40", "9-1", "2"}) {
        for (int id : {30, 41, 42, 53, 90, 97})
            Expect({{(std::to_string(id) + "," + ref).c_str(), "无该索引形状!"}}, gPath);
        for (int id : {60, 70, 75, 82})
            Expect({{(std::to_string(id) + "," + ref).c_str(), "无该索引形状"}}, gPath);
        for (int id : {100, 106, 112})
            Expect({{(std::to_string(id) + "," + ref).c_str(), "无该索引的形状!"}}, gPath);
    }
    // A reference that is no pair of numbers, or a number below 1, fails the check: the line stays.
    for (const char* line : {"30,0-1,k,t,5,old,1,", "30,a-1,k,t,5,old,1,", "60,1-0,k,t,5,old,1,",
                             "11,x,k,t,5,old,1,", "11,0,k,t,5,old,1,"})
        EXPECT_EQ(Graded(line), line);
    // Outside every group the verdict compares the line's own values.
    EXPECT_EQ(Graded("25,1-1,a,t,5,a,0,"), "25,1-1,a,t,5,a,-1,");
    EXPECT_EQ(Graded("120,1-1,a,t,5,b,-1,"), "120,1-1,a,t,5,b,0,");
    EXPECT_EQ(Graded("31,1-3,Arial,t,5,,0,"), "31,1-3,Arial,t,5,Arial,-1,");
}

}  // namespace

namespace {

// The grader ends quietly for its callers, and the run's failure stays to be taken by the final
// grading and the tool.
TEST_F(PptGradeTest, APresentationTheOfficeCannotLoadEndsQuietlyAndLeavesItsFailure) {
    lo::EndStartedOffice();  // so that the graders' runs start and end their own
    // The office writes no encrypted .ppt: that case is the other graders'.
    auto book = NewWorkbook();
    SaveXlsAndClose(book, TempDir() + "/book.xls");
    for (const auto& bad : BadDocuments(gPath, TempDir() + "/book.xls", "", ".ppt", "a presentation")) {
        SCOPED_TRACE(bad.Case);
        TStrings lines{"12,1,x,t,5,old,1,"};
        TPowerPointGrader::PptGrade(lines, bad.Path, 1);
        EXPECT_EQ(lines[0], "12,1,x,t,5,old,1,");
        const std::exception_ptr failed = TakeQuietFailure();
        ASSERT_TRUE(failed);
        try {
            std::rethrow_exception(failed);
        } catch (const office::AutomationError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.Cause), std::string::npos) << e.what();
        }
        EXPECT_FALSE(TakeQuietFailure());  // taken once
        EXPECT_FALSE(lo::StartedHere());
    }
    // A run that ends well leaves none.
    TStrings lines{"12,1,x,t,5,old,1,"};
    TPowerPointGrader::PptGrade(lines, gPath, 0);
    EXPECT_FALSE(TakeQuietFailure());
}

}  // namespace
