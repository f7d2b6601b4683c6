/*
 * Builds Impress documents in a running office over UNO, so tests can read back decks whose
 * content they know. A test takes a document from NewPresentation, a page from Slide, and puts
 * shapes on it with AddShape; the other helpers then change a shape that is already on its slide.
 * Text has to be set before formatting, because the numbering, bullet and bold helpers work on the
 * paragraphs and characters present at the time of the call. SavePpt or SavePptAndClose comes last
 * and writes the binary PowerPoint format. Properties go through Set and Get, and SetPicture
 * writes its file into TempDir, so EndOffice removes it.
 */
#include "ImpressTestSupport.h"

#include <com/sun/star/animations/XAnimationNodeSupplier.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexReplace.hpp>
#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/presentation/AnimationEffect.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>

#include <chrono>
#include <fstream>
#include <thread>

namespace quarnel::office::test {

using namespace css;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

// A new Impress document already has one slide, so a count of 1 or less adds nothing.
// insertNewByIndex puts the new page after the one at the index given, so passing the last index
// appends: for 3 slides it is called with 0, then with 1.
Reference<lang::XComponent> NewPresentation(int slides) {
    Sequence<beans::PropertyValue> props(1);
    props.getArray()[0].Name = "Hidden";
    props.getArray()[0].Value <<= true;
    auto doc = lo::Desktop(true)->loadComponentFromURL("private:factory/simpress", "_blank", 0, props);
    auto pages = Reference<drawing::XDrawPagesSupplier>(doc, UNO_QUERY_THROW)->getDrawPages();
    while (pages->getCount() < slides) pages->insertNewByIndex(pages->getCount() - 1);
    return doc;
}

Reference<drawing::XDrawPage> Slide(const Reference<lang::XComponent>& doc, int index) {
    // The index counts from 0. Unlike Sheet for workbooks, this adds no missing page: an index
    // past the end throws.
    auto pages = Reference<drawing::XDrawPagesSupplier>(doc, UNO_QUERY_THROW)->getDrawPages();
    return Reference<drawing::XDrawPage>(pages->getByIndex(index), UNO_QUERY_THROW);
}

Reference<drawing::XShape> AddShape(const Reference<lang::XComponent>& doc,
                                    const Reference<drawing::XDrawPage>& slide, const std::string& service,
                                    int x, int y, int width, int height) {
    // The document is its own factory for shapes, so the shape belongs to this document and goes
    // on one of its slides.
    Reference<drawing::XShape> shape(
        Reference<lang::XMultiServiceFactory>(doc, UNO_QUERY_THROW)->createInstance(lo::FromUtf8(service)),
        UNO_QUERY_THROW);
    // The shape joins the slide before its position and size are set, since a drawing shape is
    // only fully backed by an object of the document once it is on a page. Callers get it back
    // ready for text and properties.
    slide->add(shape);
    shape->setPosition(awt::Point(x, y));
    shape->setSize(awt::Size(width, height));
    return shape;
}

void SetString(const Reference<drawing::XShape>& shape, const std::string& text) {
    Reference<text::XText>(shape, UNO_QUERY_THROW)->setString(lo::FromUtf8(text));
}

// The enumeration is read to its end first and returned as a vector, so callers can change
// paragraph properties without an enumeration still open. Each element is a text range that also
// takes properties through Set.
std::vector<Reference<uno::XInterface>> Paragraphs(const Reference<drawing::XShape>& shape) {
    std::vector<Reference<uno::XInterface>> out;
    auto e = Reference<container::XEnumerationAccess>(shape, UNO_QUERY_THROW)->createEnumeration();
    while (e->hasMoreElements()) out.emplace_back(e->nextElement(), UNO_QUERY_THROW);
    return out;
}

// The cursor is first collapsed at the start, moved by from without selecting, then stretched by
// count with selection on. For "Hello 你好", from 6 and count 2 select the two Chinese characters:
// places are counted in the office's text, not in UTF-8 bytes. Both numbers must fit in 16 bits.
Reference<uno::XInterface> Characters(const Reference<drawing::XShape>& shape, int from, int count) {
    Reference<text::XText> text(shape, UNO_QUERY_THROW);
    auto cursor = text->createTextCursor();
    cursor->gotoStart(false);
    cursor->goRight(static_cast<sal_Int16>(from), false);
    cursor->goRight(static_cast<sal_Int16>(count), true);
    return cursor;
}

// Each row of the table becomes one text box, and its expected value is pushed in the same pass,
// so result i belongs to the i-th box added by this call. In the expected values -1 stands for
// bold throughout, 0 for not bold and -2 for mixed.
std::vector<std::string> AddMixedScriptBold(const Reference<lang::XComponent>& doc,
                                            const Reference<drawing::XDrawPage>& slide) {
    // A span of places made bold for one script. The office keeps separate weights for Western and
    // Asian characters, so CharWeight on Chinese text leaves its look unchanged, which is why the
    // second case expects 0.
    struct TBold {
        int From, Count;
        const char* Set;  // CharWeight or CharWeightAsian
    };
    struct TCase {
        const char* Text;
        const char* Field;  // a URL field's text put last, or null
        std::vector<TBold> Bold;
        const char* Expected;
    };
    // In the field cases the places are 你 0, 好 1, c 2, d 3 and the field 4. So {2, 3} takes in the
    // field, while {2, 2} stops right before it.
    const TCase cases[] = {
        // one script only, the other's set bold or not throughout: the text's script decides
        {"Hello", nullptr, {{0, 5, "CharWeight"}}, "-1"},
        {"你好", nullptr, {{0, 2, "CharWeight"}}, "0"},
        // Latin bold at the start, the Chinese not: the scripts differ
        {"Hello 你好", nullptr, {{0, 5, "CharWeight"}}, "-2"},
        // each script bold on its own characters only, the blank between not
        {"Hello 你好", nullptr, {{0, 5, "CharWeight"}, {6, 2, "CharWeightAsian"}}, "-1"},
        // the Latin inside, the Chinese around it with another Latin weight
        {"你Hello好", nullptr, {{1, 5, "CharWeight"}}, "-2"},
        {"你Hello好",
         nullptr,
         {{1, 5, "CharWeight"}, {0, 1, "CharWeightAsian"}, {6, 1, "CharWeightAsian"}},
         "-1"},
        // Latin at both ends, one end bold
        {"ab你好cd", nullptr, {{0, 2, "CharWeight"}}, "-2"},
        // a field last: its text ("xyz") takes one place in the office's count, and its weight is the
        // one the .ppt brings back (read portion by portion)
        {"你好cd", "xyz", {{2, 3, "CharWeight"}, {0, 2, "CharWeightAsian"}}, "-2"},
        {"你好cd", "xyz", {{2, 2, "CharWeight"}, {0, 2, "CharWeightAsian"}}, "-1"},
    };
    std::vector<std::string> expected;
    // Boxes are 1500 high and start 1700 apart, which leaves 200 (2 mm) between neighbours.
    int y = 1000;
    for (const TCase& c : cases) {
        auto shape = AddShape(doc, slide, "com.sun.star.drawing.TextShape", 1000, y, 9000, 1500);
        y += 1700;
        SetString(shape, c.Text);
        // The field goes in after SetString, which replaces the whole text, and before the
        // weights, whose spans may cover the field's place.
        if (c.Field) {
            Reference<text::XText> text(shape, UNO_QUERY_THROW);
            Reference<text::XTextContent> field(Reference<lang::XMultiServiceFactory>(doc, UNO_QUERY_THROW)
                                                    ->createInstance("com.sun.star.text.TextField.URL"),
                                                UNO_QUERY_THROW);
            Set(field, "Representation", Any(lo::FromUtf8(c.Field)));
            Set(field, "URL", Any(OUString("http://example.com/")));
            // With false as the last argument the field is inserted at the end position and
            // replaces no text.
            text->insertTextContent(text->getEnd(), field, false);
        }
        // From and Count are places: a field is one
        for (const TBold& b : c.Bold)
            Set(Characters(shape, b.From, b.Count), b.Set, Any(awt::FontWeight::BOLD));
        expected.emplace_back(c.Expected);
    }
    return expected;
}

// Each paragraph's rules are fetched, changed and written back in turn. Only entries that the
// level already holds are changed; none are added.
void Number(const Reference<drawing::XShape>& shape, sal_Int16 type, const std::string& suffix,
            sal_Int16 start) {
    for (const auto& para : Paragraphs(shape)) {
        Reference<container::XIndexReplace> rules(Get(para, "NumberingRules"), UNO_QUERY_THROW);
        Sequence<beans::PropertyValue> level;
        // The extracted sequence is a copy, so edits to it reach nothing until replaceByIndex puts
        // it into the rules and Set hands the rules back to the paragraph. Leaving out either step
        // would lose the change.
        rules->getByIndex(0) >>= level;
        auto* v = level.getArray();
        for (sal_Int32 i = 0; i < level.getLength(); ++i) {
            if (v[i].Name == "NumberingType") v[i].Value <<= type;
            if (v[i].Name == "Suffix") v[i].Value <<= lo::FromUtf8(suffix);
            if (v[i].Name == "StartWith") v[i].Value <<= start;
        }
        rules->replaceByIndex(0, Any(level));
        Set(para, "NumberingRules", Any(rules));
        // the outline level makes the numbering show
        Set(para, "NumberingLevel", Any(sal_Int16(0)));
        Set(para, "NumberingIsNumber", Any(true));
    }
}

// Takes the same fetch, change and write-back path as Number. The level's bullet font entry is not
// touched, so the character is drawn in whatever font the rules already name.
void Bullet(const Reference<drawing::XShape>& shape, const std::string& character) {
    for (const auto& para : Paragraphs(shape)) {
        Reference<container::XIndexReplace> rules(Get(para, "NumberingRules"), UNO_QUERY_THROW);
        Sequence<beans::PropertyValue> level;
        rules->getByIndex(0) >>= level;
        auto* v = level.getArray();
        for (sal_Int32 i = 0; i < level.getLength(); ++i) {
            // CHAR_SPECIAL makes the level show BulletChar in place of a counted number.
            if (v[i].Name == "NumberingType") v[i].Value <<= style::NumberingType::CHAR_SPECIAL;
            if (v[i].Name == "BulletChar") v[i].Value <<= lo::FromUtf8(character);
        }
        rules->replaceByIndex(0, Any(level));
        Set(para, "NumberingRules", Any(rules));
        Set(para, "NumberingLevel", Any(sal_Int16(0)));
        Set(para, "NumberingIsNumber", Any(true));
    }
}

void Animate(const Reference<drawing::XDrawPage>& slide, const Reference<drawing::XShape>& shape,
             int effect) {
    // Counts the nodes two levels below the slide's root: the children of each sequence under it.
    // The tree is fetched anew on each call, so a later call sees what the office has added since.
    const auto count = [&] {
        auto root = Reference<animations::XAnimationNodeSupplier>(slide, UNO_QUERY_THROW)->getAnimationNode();
        int n = 0;
        auto seqs = Reference<container::XEnumerationAccess>(root, UNO_QUERY_THROW)->createEnumeration();
        while (seqs->hasMoreElements()) {
            auto clicks = Reference<container::XEnumerationAccess>(seqs->nextElement(), UNO_QUERY_THROW)
                              ->createEnumeration();
            while (clicks->hasMoreElements()) {
                clicks->nextElement();
                ++n;
            }
        }
        return n;
    };
    // This has to be read before the effect is set, or the new node could already be in the count
    // and the loop would wait for a change that has passed.
    const int before = count();
    // The int is cast straight to the enum, so callers pass the numeric value of an
    // AnimationEffect.
    Set(shape, "Effect", Any(static_cast<presentation::AnimationEffect>(effect)));
    // The legacy property reaches the animation tree when the office next idles.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (count() == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// The graphic provider loads from a URL, so the bytes go through a file. Its name is fixed and
// each call rewrites it with the same content.
void SetPicture(const Reference<drawing::XShape>& shape) {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
        0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9, 0xfe, 0x92,
        0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const std::string path = TempDir() + "/red.png";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the provider opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    auto provider = graphic::GraphicProvider::create(lo::RemoteContext());
    Sequence<beans::PropertyValue> props(1);
    props.getArray()[0].Name = "URL";
    props.getArray()[0].Value <<= lo::ToUrl(path);
    Set(shape, "Graphic", Any(provider->queryGraphic(props)));
}

// storeAsURL moves the document to the new address, so its getURL then names this path and lookups
// by path such as FrameVisible can find it. StoreAndClose uses storeToURL, which leaves the
// address alone.
void SavePpt(const Reference<lang::XComponent>& doc, const std::string& path) {
    Sequence<beans::PropertyValue> props(1);
    props.getArray()[0].Name = "FilterName";
    props.getArray()[0].Value <<= OUString("MS PowerPoint 97");
    Reference<frame::XStorable>(doc, UNO_QUERY_THROW)->storeAsURL(lo::ToUrl(path), props);
}

// If the store throws, Close is not reached and the document stays open in the office.
void SavePptAndClose(const Reference<lang::XComponent>& doc, const std::string& path) {
    SavePpt(doc, path);
    Close(doc);
}

}  // namespace quarnel::office::test
