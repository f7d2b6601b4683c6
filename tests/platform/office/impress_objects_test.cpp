// PowerPoint's objects over Impress, on a presentation built through UNO and saved as .ppt: which
// shapes have a text frame, shape kinds, places and sizes in points, backgrounds that follow the master,
// the mouse-over action Impress lacks, and a presentation read afresh by a new Presentation object.
#include "ImpressTestSupport.h"

#include "platform/office/Automation.h"
#include "platform/office/OfficeConstants.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/XText.hpp>

using namespace quarnel;
using namespace quarnel::office;
using namespace quarnel::office::test;
using namespace com::sun::star;
using css::uno::UNO_QUERY_THROW;

namespace {

// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the environment and deletes it.
const ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new TOfficeEnvironment);

ObjectRef O(const Variant& v) { return ToObject(v, "test"); }

// One presentation serves the whole suite, so a test that changes it has to restore it. Shapes are
// addressed by position: on slide 1, items 1 and 2 are the placeholders, 3 the text box, 4 the
// rectangle, 5 the ellipse, 6 the line, 7 and 8 the connected rectangles, 9 the connector and 10
// the picture. Adding a shape anywhere but at the end shifts these numbers.
class ImpressObjectsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        UseOffice();
        Path = TempDir() + "/shapes.ppt";
        auto doc = NewPresentation(2);
        auto s1 = Slide(doc, 0);  // title and subtitle placeholders
        AddShape(doc, s1, "com.sun.star.drawing.TextShape", 1000, 1000, 5080, 2540);  // 144 x 72 pt
        AddShape(doc, s1, "com.sun.star.drawing.RectangleShape", 2540, 5080, 2000, 2000);
        AddShape(doc, s1, "com.sun.star.drawing.EllipseShape", 5000, 5000, 2000, 2000);
        AddShape(doc, s1, "com.sun.star.drawing.LineShape", 1000, 9000, 4000, 0);
        auto a = AddShape(doc, s1, "com.sun.star.drawing.RectangleShape", 1000, 10000, 1000, 1000);
        auto b = AddShape(doc, s1, "com.sun.star.drawing.RectangleShape", 4000, 10000, 1000, 1000);
        // Runs from the right edge of the first rectangle (1000 + 1000 = 2000) to the left edge of
        // the second (4000), at about half their height.
        auto connector = AddShape(doc, s1, "com.sun.star.drawing.ConnectorShape", 2000, 10500, 2000, 10);
        Set(connector, "StartShape", Any(a));
        Set(connector, "EndShape", Any(b));
        auto picture = AddShape(doc, s1, "com.sun.star.drawing.GraphicObjectShape", 8000, 1000, 2000, 2000);
        SetPicture(picture);
        auto bg = Reference<lang::XMultiServiceFactory>(doc, UNO_QUERY_THROW)
                      ->createInstance("com.sun.star.drawing.Background");
        Set(bg, "FillStyle", Any(drawing::FillStyle_SOLID));
        Set(bg, "FillColor", Any(sal_Int32(0x0000FF)));
        // Only the second slide gets a background of its own; the first keeps the master's, so the
        // two give opposite answers for FollowMasterBackground.
        Set(Slide(doc, 1), "Background", Any(bg));
        SavePptAndClose(doc, Path);
        auto app = Attach("powerpoint.application");
        // The tests read the saved file opened again, not the document built above. It stays open,
        // and they reach it as ActivePresentation.
        O(app->Get("Presentations"))->Call("Open", {Variant(Path)});
    }
    // Asks for ActivePresentation on each call instead of keeping an object, which the test of
    // changed text relies on.
    static ObjectRef Presentation() { return O(Attach("powerpoint.application")->Get("ActivePresentation")); }
    // Both numbers count from 1, while the UNO side counts from 0: Shape(1, 3) is getByIndex(2) on
    // Slide(doc, 0).
    static ObjectRef Shape(int slide, int k) {
        return O(
            O(O(Presentation()->Get("Slides", {Variant(slide)}))->Get("Shapes"))->Get("Item", {Variant(k)}));
    }
    static inline std::string Path;
};

TEST_F(ImpressObjectsTest, TextFramesAndKinds) {
    struct TCase {
        int Index;
        bool HasTextFrame;
        std::int64_t Type;
    };
    // Items 7 and 8 are left out: they are plain rectangles like item 4. The connector is expected
    // to report msoLine, as the line does.
    const TCase cases[] = {
        {1, true, msoPlaceholder}, {2, true, msoPlaceholder}, {3, true, msoTextBox}, {4, true, msoAutoShape},
        {5, true, msoAutoShape},   {6, false, msoLine},       {9, false, msoLine},   {10, false, msoPicture},
    };
    // Fatal, so a wrong count stops the test before the positions below point at other shapes.
    ASSERT_EQ(O(O(Presentation()->Get("Slides", {Variant(1)}))->Get("Shapes"))->Get("Count").AsInteger(), 10);
    for (const TCase& c : cases) {
        ObjectRef s = Shape(1, c.Index);
        EXPECT_EQ(s->Get("HasTextFrame").AsInteger(), c.HasTextFrame ? msoTrue : msoFalse) << c.Index;
        EXPECT_EQ(s->Get("Type").AsInteger(), c.Type) << c.Index;
        // Without a text frame, asking for one must raise an error rather than give an empty
        // object.
        if (!c.HasTextFrame) {
            EXPECT_THROW(s->Get("TextFrame"), AutomationError) << c.Index;
        }
    }
}

TEST_F(ImpressObjectsTest, PlaceAndSizeInPoints) {
    ObjectRef box = Shape(1, 3);
    EXPECT_NEAR(box->Get("Width").AsReal(), 144, 0.2);
    EXPECT_NEAR(box->Get("Height").AsReal(), 72, 0.2);
    ObjectRef rect = Shape(1, 4);
    // UNO places shapes in hundredths of a millimetre, 2540 to the inch, and a point is 1/72 inch:
    // left 2540 gives 72, top 5080 gives 144. The tolerance of 0.2 pt leaves room for rounding in
    // the file.
    EXPECT_NEAR(rect->Get("Left").AsReal(), 72, 0.2);
    EXPECT_NEAR(rect->Get("Top").AsReal(), 144, 0.2);
    ObjectRef page = O(Presentation()->Get("PageSetup"));
    EXPECT_NEAR(page->Get("SlideWidth").AsReal(), 28000 * 72.0 / 2540, 0.2);
}

TEST_F(ImpressObjectsTest, BackgroundsAndMouseOver) {
    ObjectRef s1 = O(Presentation()->Get("Slides", {Variant(1)}));
    ObjectRef s2 = O(Presentation()->Get("Slides", {Variant(2)}));
    EXPECT_EQ(s1->Get("FollowMasterBackground").AsInteger(), msoTrue);
    EXPECT_EQ(s2->Get("FollowMasterBackground").AsInteger(), msoFalse);
    ObjectRef fill = O(O(s2->Get("Background"))->Get("Fill"));
    EXPECT_EQ(fill->Get("Type").AsInteger(), msoFillSolid);
    EXPECT_EQ(O(fill->Get("ForeColor"))->Get("RGB").AsInteger(), 0xFF0000);  // blue as BGR
    // Impress has no mouse-over actions: PowerPoint's values for a shape that never had one.
    ObjectRef over = O(O(Shape(1, 4)->Get("ActionSettings"))->Get("Item", {Variant(ppMouseOver)}));
    EXPECT_EQ(over->Get("Action").AsInteger(), ppActionNone);
    EXPECT_EQ(O(over->Get("SoundEffect"))->Get("Type").AsInteger(), ppSoundNone);
}

TEST_F(ImpressObjectsTest, ANewPresentationObjectSeesChangesTheOldOneKept) {
    ObjectRef before = Presentation();
    ObjectRef box = O(O(O(before->Get("Slides", {Variant(1)}))->Get("Shapes"))->Get("Item", {Variant(3)}));
    ObjectRef range = O(O(box->Get("TextFrame"))->Get("TextRange"));
    // This first read matters: it makes the old object keep the empty text, which the check after
    // the edit depends on.
    EXPECT_EQ(range->Get("Text").AsText(), "");
    // the candidate types into the text box
    auto doc = lo::ActiveDocument(lo::DocKind::Presentation);
    Reference<drawing::XShape> shape(Slide(doc, 0)->getByIndex(2), UNO_QUERY_THROW);
    SetString(shape, "新文字");
    EXPECT_EQ(range->Get("Text").AsText(), "");  // read once by this presentation object
    // Walks down from a new Presentation() instead of reusing the earlier objects, since those
    // still answer with the text they kept.
    ObjectRef again =
        O(O(O(O(O(Presentation()->Get("Slides", {Variant(1)}))->Get("Shapes"))->Get("Item", {Variant(3)}))
                ->Get("TextFrame"))
              ->Get("TextRange"));
    EXPECT_EQ(again->Get("Text").AsText(), "新文字");
    // Empties the box again, because the other tests share this document.
    SetString(shape, "");
}

}  // namespace
