// Word's page, table, section and shape objects over Writer: documents built through UNO, saved as
// Word 97 documents, opened again by the office and read by Word's member names.
#include "OfficeTestSupport.h"
#include "platform/office/OfficeConstants.h"
#include "platform/office/uno/UnoValues.h"
#include "platform/office/writer/WriterParts.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/Gradient.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/drawing/DashStyle.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/drawing/LineDash.hpp>
#include <com/sun/star/drawing/LineStyle.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/graphic/XGraphicProvider.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/GraphicCrop.hpp>
#include <com/sun/star/text/HoriOrientation.hpp>
#include <com/sun/star/text/PageNumberType.hpp>
#include <com/sun/star/text/RelOrientation.hpp>
#include <com/sun/star/text/TableColumnSeparator.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/VertOrientation.hpp>
#include <com/sun/star/text/WrapTextMode.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextColumns.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTableCursor.hpp>

#include <cmath>
#include <fstream>

using namespace quarnel::office;
using namespace quarnel::office::test;
using namespace com::sun::star;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

namespace {

// Takes each document down one path: NewText makes it, Make and Insert add content, RoundTrip
// turns it into a Word file and back, and a lo::MakeWord function wraps the result for Read, Int
// and Real to check. UNO references taken before RoundTrip belong to the closed document, so tests
// look tables and shapes up again afterwards. A test closes its own document, except in the
// WordShapes fixture, whose tests share one. Page and shape lengths go in as 1/100 mm and come out
// as points. The environment is registered before main, and googletest owns it.
const ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new TOfficeEnvironment);

using TextDoc = Reference<text::XTextDocument>;

// UNO_QUERY_THROW makes an object without properties fail here with an exception, instead of
// giving an empty reference that would crash at its first use.
Reference<beans::XPropertySet> P(const Reference<uno::XInterface>& x) {
    return Reference<beans::XPropertySet>(x, UNO_QUERY_THROW);
}
// An Any keeps the C++ type it is made from, so callers cast their numbers to the UNO type of the
// property: sal_Int32(5080) for a width, sal_Int16(50) for a transparency. The name has to be
// plain ASCII.
void Set(const Reference<uno::XInterface>& x, const char* name, const Any& v) {
    P(x)->setPropertyValue(OUString::createFromAscii(name), v);
}

TextDoc NewText() {
    UseOffice();
    // Hidden loads the document without a window, and "_blank" asks for a new frame, so that a
    // document still open is not replaced.
    Sequence<beans::PropertyValue> hidden(1);
    hidden.getArray()[0].Name = "Hidden";
    hidden.getArray()[0].Value <<= true;
    auto doc = lo::Desktop(true)->loadComponentFromURL("private:factory/swriter", "_blank", 0, hidden);
    return TextDoc(doc, UNO_QUERY_THROW);
}

// Paragraphs of the given texts, in a new document.
TextDoc NewText(const std::vector<std::string>& paragraphs) {
    auto doc = NewText();
    auto text = doc->getText();
    auto cursor = text->createTextCursor();
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        // A new document already has one empty paragraph, so a break goes before each text except
        // the first. Three texts thus give three paragraphs and no empty one at the end, and the
        // indexes of the vector are those that ParagraphStart takes. An empty vector leaves the
        // one empty paragraph.
        if (i) text->insertControlCharacter(cursor.get(), text::ControlCharacter::PARAGRAPH_BREAK, false);
        text->insertString(cursor.get(), lo::FromUtf8(paragraphs[i]), false);
    }
    return doc;
}

// The document's own factory creates the object, which belongs to no text until it is inserted.
// Some properties are set before that step and others after it.
Reference<uno::XInterface> Make(const TextDoc& doc, const char* service) {
    return Reference<lang::XMultiServiceFactory>(doc, UNO_QUERY_THROW)
        ->createInstance(OUString::createFromAscii(service));
}

// The start of the i-th body paragraph (from 0).
Reference<text::XTextRange> ParagraphStart(const TextDoc& doc, int i) {
    // The body enumeration gives a table as an element of its own, beside the paragraphs. An index
    // therefore fits the texts given to NewText only while no table stands before that paragraph.
    // An index past the end raises from nextElement.
    Reference<container::XEnumerationAccess> body(doc->getText(), UNO_QUERY_THROW);
    auto e = body->createEnumeration();
    Reference<text::XTextRange> p;
    for (int k = 0; k <= i; ++k) p.set(e->nextElement(), UNO_QUERY_THROW);
    return p->getStart();
}

void Insert(const TextDoc& doc, const Reference<text::XTextRange>& at,
            const Reference<uno::XInterface>& content) {
    // The text comes from the range itself, since a range can be used only with the text that
    // holds it. The final false inserts beside the position and replaces nothing.
    auto text = at->getText();
    text->insertTextContent(text->createTextCursorByRange(at).get(),
                            Reference<text::XTextContent>(content, UNO_QUERY_THROW), false);
    (void)doc;
}

Reference<beans::XPropertySet> PageStyle(const TextDoc& doc, const char* name = "Standard") {
    // "Standard" is the programmatic name of Writer's default page style, the same in each
    // interface language. A change made to the returned style reaches all pages that use it, and
    // an unknown name raises from getByName.
    Reference<style::XStyleFamiliesSupplier> sf(doc, UNO_QUERY_THROW);
    Reference<container::XNameAccess> styles(sf->getStyleFamilies()->getByName("PageStyles"),
                                             UNO_QUERY_THROW);
    return Reference<beans::XPropertySet>(styles->getByName(OUString::createFromAscii(name)),
                                          UNO_QUERY_THROW);
}

// Stores the document as Word 97, closes it and opens the file again.
TextDoc RoundTrip(const TextDoc& doc, const std::string& name) {
    // The name only keeps the files apart in the temporary directory; a second trip under the same
    // name would write to the same file. What comes back is a new document holding what the Word
    // format could keep, so callers assign it over their old reference.
    const std::string path = TempDir() + "/" + name + ".doc";
    StoreAndClose(doc, path, "MS Word 97");
    return TextDoc(lo::Load(path, lo::DocKind::Text), UNO_QUERY_THROW);
}

ObjectRef Obj(const Variant& v) { return ToObject(v, "test"); }
// Reads a chain of members: "Rows.Count", with arguments for the first member only.
Variant Read(const ObjectRef& root, const std::string& path, const Args& firstArgs = {}) {
    ObjectRef o = root;
    std::size_t start = 0;
    bool first = true;
    while (true) {
        // For "Rows.Count" the first pass finds the dot at 4, reads Rows with firstArgs and goes
        // on with that object; the second starts at 5, finds no dot and returns Count. A step in
        // the middle must give an object, or Obj raises. A path without a dot is a single Get.
        const auto dot = path.find('.', start);
        const std::string member =
            path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        Variant v = o->Get(member, first ? firstArgs : Args{});
        if (dot == std::string::npos) return v;
        o = Obj(v);
        start = dot + 1;
        first = false;
    }
}
// Truth values become -1 and 0, as in Word's own object model, so a check holds whether the member
// answers with a Boolean or with a number.
std::int64_t Int(const Variant& v) { return v.IsBool() ? (v.AsBool() ? -1 : 0) : v.AsInteger(); }
// Accepts a whole number too, so a length such as 90 compares equal in either form.
double Real(const Variant& v) { return v.IsReal() ? v.AsReal() : static_cast<double>(v.AsInteger()); }

// The width is in 1/100 mm, so 35 is about 1 pt. The outer, inner and distance parts stay 0 here;
// a double line needs them filled in by the caller.
table::BorderLine2 Line(sal_Int16 style, sal_uInt32 width, sal_Int32 color) {
    table::BorderLine2 l;
    l.LineStyle = style;
    l.LineWidth = width;
    l.Color = color;
    return l;
}

// --- tables ---------------------------------------------------------------------------------------

TEST(WordTables, DocumentWithoutTablesCountsNoneAndRefusesAnItem) {
    auto doc = RoundTrip(NewText({"No table here"}), "no-tables");
    auto tables = lo::MakeWordTables(doc);
    // An empty collection is still an object that answers Count; the error comes with the first
    // index, as items are numbered from 1.
    EXPECT_EQ(Int(tables->Get("Count")), 0);
    EXPECT_THROW(tables->Get("Item", {1}), AutomationError);
    Close(doc);
}

TEST(WordTables, CountsBodyTablesOnlyAndReadsRowsColumnsWidthsAndBorders) {
    auto doc = NewText({"Before", "After"});
    auto table = Make(doc, "com.sun.star.text.TextTable");
    Reference<text::XTextTable>(table, UNO_QUERY_THROW)->initialize(3, 4);
    Insert(doc, ParagraphStart(doc, 1), table);
    Reference<text::XText>(Reference<text::XTextTable>(table, UNO_QUERY_THROW)->getCellByName("B2"),
                           UNO_QUERY_THROW)
        ->setString("cellB2");
    // Columns of 2, 3 (exactly 85.05 pt), 4 cm and the rest.
    Set(table, "HoriOrient", Any(text::HoriOrientation::CENTER));
    // Four columns have three separators. The sequence read from the table already has that
    // length, and only the positions in it are changed.
    Sequence<text::TableColumnSeparator> seps;
    P(table)->getPropertyValue("TableColumnSeparators") >>= seps;
    // A new table's own width is not laid out yet: it spans the text area.
    auto page = PageStyle(doc);
    // The text area is the page width less both side margins. It serves as the table's real width,
    // against which the relative separator positions are worked out.
    const double width = static_cast<double>(lo::AnyLong(page->getPropertyValue("Width")) -
                                             lo::AnyLong(page->getPropertyValue("LeftMargin")) -
                                             lo::AnyLong(page->getPropertyValue("RightMargin")));
    const double sum = static_cast<double>(lo::AnyLong(P(table)->getPropertyValue("TableColumnRelativeSum")));
    // Positions run from the table's left edge, in parts of TableColumnRelativeSum: 2, 5 and 9 cm
    // bound columns of 2, 3 and 4 cm. With a width of 17000 and a sum of 10000, the first would be
    // 2000 * 10000 / 17000, rounded to 1176.
    seps.getArray()[0].Position = static_cast<sal_Int16>(std::lround(2000 * sum / width));
    seps.getArray()[1].Position = static_cast<sal_Int16>(std::lround(5000 * sum / width));
    seps.getArray()[2].Position = static_cast<sal_Int16>(std::lround(9000 * sum / width));
    Set(table, "TableColumnSeparators", Any(seps));
    table::TableBorder2 tb;
    P(table)->getPropertyValue("TableBorder2") >>= tb;
    auto red = Line(table::BorderLineStyle::DOUBLE, 0, 0xFF0000);
    red.OuterLineWidth = red.InnerLineWidth = red.LineDistance = 53;  // 1.5 pt each
    tb.TopLine = tb.BottomLine = tb.LeftLine = tb.RightLine = red;
    // Inside and outside lines differ in style, width and colour, so a reader that took one set
    // for the other would fail the checks on all three.
    tb.HorizontalLine = tb.VerticalLine = Line(table::BorderLineStyle::SOLID, 35, 0x0000FF);  // 1 pt
    Set(table, "TableBorder2", Any(tb));
    // Neither a table in a cell nor one of the header is a table of Word's main text.
    Reference<text::XText> a1(Reference<text::XTextTable>(table, UNO_QUERY_THROW)->getCellByName("A1"),
                              UNO_QUERY_THROW);
    auto nested = Make(doc, "com.sun.star.text.TextTable");
    Reference<text::XTextTable>(nested, UNO_QUERY_THROW)->initialize(1, 1);
    // The nested table goes in through the text of the cell, not through the document's body text,
    // because the position lies in the cell.
    a1->insertTextContent(a1->getStart(), Reference<text::XTextContent>(nested, UNO_QUERY_THROW), false);
    auto style = PageStyle(doc);
    style->setPropertyValue("HeaderIsOn", Any(true));
    Reference<text::XText> header(style->getPropertyValue("HeaderText"), UNO_QUERY_THROW);
    auto headerTable = Make(doc, "com.sun.star.text.TextTable");
    Reference<text::XTextTable>(headerTable, UNO_QUERY_THROW)->initialize(1, 1);
    header->insertTextContent(header->getStart(), Reference<text::XTextContent>(headerTable, UNO_QUERY_THROW),
                              false);
    doc = RoundTrip(doc, "table");

    auto tables = lo::MakeWordTables(doc);
    // Three tables were made, but the count is 1, and item 2 raises instead of reaching the nested
    // table or the one in the header.
    ASSERT_EQ(Int(tables->Get("Count")), 1);
    EXPECT_THROW(tables->Get("Item", {2}), AutomationError);
    auto t = Obj(tables->Get("Item", {1}));
    EXPECT_EQ(Int(Read(t, "Rows.Count")), 3);
    EXPECT_EQ(Int(Read(t, "Columns.Count")), 4);
    // 3 cm are 3000 / 2540 * 1440 = 1700.8 twips, rounded to 1701, which is 85.05 pt. The 4 cm of
    // column 3 give 2267.7, so 2268 twips or 113.4 pt.
    EXPECT_DOUBLE_EQ(Real(Read(Obj(t->Get("Columns", {2})), "PreferredWidth")), 85.05);
    EXPECT_DOUBLE_EQ(Real(Read(Obj(t->Get("Columns", {3})), "Width")), 113.4);
    EXPECT_EQ(Int(Read(t, "Rows.Alignment")), 1);  // wdAlignRowCenter
    EXPECT_THROW(t->Get("Columns", {5}), AutomationError);
    auto cell = Obj(t->Get("Cell", {2, 2}));
    EXPECT_EQ(Int(cell->Get("RowIndex")), 2);
    EXPECT_NE(Read(cell, "Range.Text").AsText().find("cellB2"), std::string::npos);
    // The row comes first: with 3 rows and 4 columns, (4, 1) is out of range only when the 4 is
    // taken as the row.
    EXPECT_THROW(t->Get("Cell", {4, 1}), AutomationError);

    // The expected values are Word's own enumeration numbers. Its line widths count eighths of a
    // point, so 1.5 pt is 12 and 1 pt is 8; Enable gives -1 for true.
    struct Case {
        const char* member;
        std::int64_t value;
    } cases[] = {
        {"Enable", -1},           {"OutsideLineStyle", 7},  // wdLineStyleDouble
        {"OutsideLineWidth", 12},                           // wdLineWidth150pt, one of the two lines
        {"OutsideColorIndex", 6},                           // wdRed
        {"InsideLineStyle", 1},                             // wdLineStyleSingle
        {"InsideLineWidth", 8},                             // wdLineWidth100pt
        {"InsideColorIndex", 2},                            // wdBlue
    };
    auto borders = Obj(t->Get("Borders"));
    for (const auto& c : cases) EXPECT_EQ(Int(borders->Get(c.member)), c.value) << c.member;
    Close(doc);
}

TEST(WordTables, ADifferingInsideLineIsUndefinedAndNoBordersDisable) {
    auto doc = NewText({"x", "y"});
    auto second = Make(doc, "com.sun.star.text.TextTable");
    Reference<text::XTextTable>(second, UNO_QUERY_THROW)->initialize(2, 2);
    // The later table goes in first. Were the one at paragraph 0 inserted before it, that table
    // would be an element of the body and index 1 would no longer mean the paragraph "y".
    Insert(doc, ParagraphStart(doc, 1), second);
    auto table = Make(doc, "com.sun.star.text.TextTable");
    Reference<text::XTextTable>(table, UNO_QUERY_THROW)->initialize(2, 2);
    Insert(doc, ParagraphStart(doc, 0), table);
    const auto none = Line(table::BorderLineStyle::NONE, 0, 0);
    table::TableBorder2 tb;
    P(second)->getPropertyValue("TableBorder2") >>= tb;
    tb.TopLine = tb.BottomLine = tb.LeftLine = tb.RightLine = tb.HorizontalLine = tb.VerticalLine = none;
    Set(second, "TableBorder2", Any(tb));
    // One inner edge of the first table in red.
    auto a1 = Reference<text::XTextTable>(table, UNO_QUERY_THROW)->getCellByName("A1");
    // Only the edge below A1 turns red; the other inside lines keep the colour they had. The
    // inside lines then have no common colour, and InsideColorIndex has to say so instead of
    // giving the first one found.
    Set(a1, "BottomBorder", Any(Line(table::BorderLineStyle::SOLID, 35, 0xFF0000)));
    doc = RoundTrip(doc, "table-borders");

    auto tables = lo::MakeWordTables(doc);
    ASSERT_EQ(Int(tables->Get("Count")), 2);
    // Item 1 is the table with the red edge although it was inserted second: the collection
    // follows the order in the document.
    EXPECT_EQ(Int(Read(Obj(tables->Get("Item", {1})), "Borders.InsideColorIndex")), wdUndefined);
    EXPECT_EQ(Int(Read(Obj(tables->Get("Item", {2})), "Borders.Enable")), 0);
    EXPECT_EQ(Int(Read(Obj(tables->Get("Item", {2})), "Borders.OutsideLineStyle")), 0);
    Close(doc);
}

TEST(WordTables, MergedCellsKeepTheGridAndRefuseSingleColumns) {
    auto doc = NewText({"x"});
    auto table = Make(doc, "com.sun.star.text.TextTable");
    Reference<text::XTextTable>(table, UNO_QUERY_THROW)->initialize(3, 3);
    Insert(doc, ParagraphStart(doc, 0), table);
    auto cursor = Reference<text::XTextTable>(table, UNO_QUERY_THROW)->createCursorByCellName("A1");
    // Extends the selection from A1 to B1. After the merge the first row has two cells, the other
    // two rows still three.
    cursor->goRight(1, true);
    cursor->mergeRange();
    doc = RoundTrip(doc, "merged");

    auto t = Obj(lo::MakeWordTables(doc)->Get("Item", {1}));
    // The count comes from the full grid of three columns, not from the two cells of the merged
    // row.
    EXPECT_EQ(Int(Read(t, "Columns.Count")), 3);
    EXPECT_EQ(Int(t->Get("Uniform")), 0);
    // Word, too, refuses a single column when the cell widths are mixed. The error may come from
    // Columns or from PreferredWidth; the check accepts both.
    EXPECT_THROW(Read(Obj(t->Get("Columns", {2})), "PreferredWidth"), AutomationError);
    Close(doc);
}

// --- page setup -----------------------------------------------------------------------------------

TEST(WordPageSetup, TopAndBottomMarginsTakeTheHeaderAndFooterIn) {
    auto doc = NewText({"Body"});
    auto style = PageStyle(doc);
    style->setPropertyValue("TopMargin", Any(sal_Int32(2000)));
    style->setPropertyValue("BottomMargin", Any(sal_Int32(1500)));
    style->setPropertyValue("LeftMargin", Any(sal_Int32(3175)));  // 90 pt
    style->setPropertyValue("HeaderIsOn", Any(true));
    // A header of dynamic height could grow with its content. With a fixed height the distance
    // from the page edge to the body is known beforehand, as the sum of TopMargin and
    // HeaderHeight.
    style->setPropertyValue("HeaderIsDynamicHeight", Any(false));
    style->setPropertyValue("HeaderHeight", Any(sal_Int32(1000)));
    doc = RoundTrip(doc, "margins");

    auto setup = lo::MakeWordPageSetup(doc, nullptr);
    // Writer 2000 + 1000 (1/100 mm) is 1701 twips down to the body.
    EXPECT_DOUBLE_EQ(Real(setup->Get("TopMargin")), 85.05);
    // The header distance is Writer's top margin without the header height: 2000 is 1133.9 twips,
    // rounded to 1134 or 56.7 pt. The bottom margin of 1500 is 850.4 twips, rounded to 850 or 42.5
    // pt.
    EXPECT_DOUBLE_EQ(Real(setup->Get("HeaderDistance")), 56.7);
    EXPECT_DOUBLE_EQ(Real(setup->Get("BottomMargin")), 42.5);  // no footer: Writer's margin alone
    EXPECT_DOUBLE_EQ(Real(setup->Get("LeftMargin")), 90.0);
    Close(doc);
}

TEST(WordPageSetup, PaperSizeAndOrientation) {
    // Sizes are in 1/100 mm and as the sheet lies, so the landscape Letter has its long side as
    // width and must still be recognised as Letter. 16K is close to B5 (JIS), 2 mm wider and 3 mm
    // higher, and must not be taken for it.
    struct Case {
        sal_Int32 width, height;
        bool landscape;
        std::int64_t paper;
    } cases[] = {
        {21000, 29700, false, 7},   // wdPaperA4
        {27940, 21590, true, 2},    // wdPaperLetter, landscape
        {14800, 21000, false, 9},   // wdPaperA5
        {18200, 25700, false, 11},  // wdPaperB5 (JIS)
        {18400, 26000, false, 41},  // 16K: wdPaperCustom
    };
    for (const auto& c : cases) {
        auto doc = NewText({"Body"});
        auto style = PageStyle(doc);
        style->setPropertyValue("IsLandscape", Any(c.landscape));
        style->setPropertyValue("Width", Any(c.width));
        style->setPropertyValue("Height", Any(c.height));
        // The widths of the cases all differ, so each case writes a file of its own.
        doc = RoundTrip(doc, "paper" + std::to_string(c.width));
        auto setup = lo::MakeWordPageSetup(doc, nullptr);
        EXPECT_EQ(Int(setup->Get("PaperSize")), c.paper) << c.width;
        EXPECT_EQ(Int(setup->Get("Orientation")), c.landscape ? 1 : 0) << c.width;
        Close(doc);
    }
}

// --- sections, headers, page numbers --------------------------------------------------------------

TEST(WordSections, HeaderTextPageNumbersAndTheirAlignment) {
    auto doc = NewText({"Body"});
    auto style = PageStyle(doc);
    style->setPropertyValue("HeaderIsOn", Any(true));
    style->setPropertyValue("FooterIsOn", Any(true));
    Reference<text::XText> header(style->getPropertyValue("HeaderText"), UNO_QUERY_THROW);
    auto hc = header->createTextCursor();
    header->insertString(hc.get(), "Header one", false);
    header->insertControlCharacter(hc.get(), text::ControlCharacter::PARAGRAPH_BREAK, false);
    header->insertString(hc.get(), "Page ", false);
    auto field = Make(doc, "com.sun.star.text.TextField.PageNumber");
    Set(field, "NumberingType", Any(sal_Int16(4)));
    Set(field, "SubType", Any(text::PageNumberType_CURRENT));
    header->insertTextContent(hc.get(), Reference<text::XTextContent>(field, UNO_QUERY_THROW), false);
    // The cursor stands in the second header paragraph by now, so only that one is centred. The
    // alignment read below must therefore come from the paragraph with the number, not from
    // "Header one".
    Set(hc, "ParaAdjust", Any(sal_Int16(style::ParagraphAdjust_CENTER)));
    // In the footer the number stands in a frame on the right, as Word's page numbers do.
    Reference<text::XText> footer(style->getPropertyValue("FooterText"), UNO_QUERY_THROW);
    auto frame = Make(doc, "com.sun.star.text.TextFrame");
    footer->insertTextContent(footer->getStart(), Reference<text::XTextContent>(frame, UNO_QUERY_THROW),
                              false);
    // The frame is aligned, not the footer paragraph around it. The value 2 expected below can
    // only come from the frame.
    Set(frame, "HoriOrient", Any(text::HoriOrientation::RIGHT));
    auto footerField = Make(doc, "com.sun.star.text.TextField.PageNumber");
    Set(footerField, "SubType", Any(text::PageNumberType_CURRENT));
    Reference<text::XText> frameText(frame, UNO_QUERY_THROW);
    frameText->insertTextContent(frameText->getStart(),
                                 Reference<text::XTextContent>(footerField, UNO_QUERY_THROW), false);
    // A new starting number belongs to a page break that names a page style. So the first
    // paragraph names its style, although that is the style it has already, and the offset of 3
    // goes with it.
    Set(ParagraphStart(doc, 0), "PageDescName", Any(OUString("Standard")));
    Set(ParagraphStart(doc, 0), "PageNumberOffset", Any(sal_Int16(3)));
    doc = RoundTrip(doc, "header");

    auto sections = lo::MakeWordSections(doc);
    EXPECT_EQ(Int(sections->Get("Count")), 1);
    auto primary = Obj(Read(Obj(sections->Get("Item", {1})), "Headers", {1}));
    const std::string text = Read(primary, "Range.Text").AsText();
    // Word ends a paragraph with a carriage return, so the two header paragraphs meet as "\rPage".
    // The number itself is left out of the comparison.
    EXPECT_NE(text.find("Header one\rPage"), std::string::npos) << text;
    auto numbers = Obj(primary->Get("PageNumbers"));
    ASSERT_EQ(Int(numbers->Get("Count")), 1);
    EXPECT_EQ(Int(Read(Obj(numbers->Get("Item", {1})), "Alignment")), 1);  // wdAlignPageNumberCenter
    EXPECT_EQ(Int(numbers->Get("StartingNumber")), 3);
    EXPECT_THROW(numbers->Get("Item", {2}), AutomationError);
    // Read passes arguments to the first member of a path only, so each indexed step, Item and
    // then Footers, needs a call of its own.
    auto footerNumbers = Obj(Read(Obj(Read(Obj(sections->Get("Item", {1})), "Footers", {1})), "PageNumbers"));
    ASSERT_EQ(Int(footerNumbers->Get("Count")), 1);
    EXPECT_EQ(Int(Read(Obj(footerNumbers->Get("Item", {1})), "Alignment")), 2);  // wdAlignPageNumberRight
    EXPECT_THROW(sections->Get("Item", {2}), AutomationError);
    Close(doc);
}

TEST(WordSections, NoHeaderGivesAnEmptyLeftAlignedRange) {
    auto doc = RoundTrip(NewText({"Body"}), "no-header");
    // Without a header the object is still there and can be asked: its text is "", without even a
    // paragraph mark, its alignment is 0 (left), and it counts no page numbers.
    auto header = Obj(Read(Obj(lo::MakeWordSections(doc)->Get("Item", {1})), "Headers", {1}));
    EXPECT_EQ(Read(header, "Range.Text").AsText(), "");
    EXPECT_EQ(Int(Read(header, "Range.ParagraphFormat.Alignment")), 0);
    EXPECT_EQ(Int(Read(header, "PageNumbers.Count")), 0);
    Close(doc);
}

TEST(WordSections, AFirstPageHeaderOfItsOwn) {
    auto doc = NewText({"Body"});
    auto style = PageStyle(doc);
    style->setPropertyValue("HeaderIsOn", Any(true));
    // The first page shares the common header until this is turned off; after that,
    // HeaderTextFirst is a text of its own that can be filled without changing HeaderText.
    style->setPropertyValue("FirstIsShared", Any(false));
    Reference<text::XText>(style->getPropertyValue("HeaderText"), UNO_QUERY_THROW)->setString("every page");
    Reference<text::XText>(style->getPropertyValue("HeaderTextFirst"), UNO_QUERY_THROW)
        ->setString("first page");
    doc = RoundTrip(doc, "first-page");

    auto section = Obj(lo::MakeWordSections(doc)->Get("Item", {1}));
    // Word's indexes: 1 is the primary header, 2 the first page's and 3 that of even pages. No
    // even-page header was set up, so the third has to answer 0 for Exists.
    const auto header = [&](int i) { return Obj(section->Get("Headers", {i})); };
    EXPECT_NE(Read(header(1), "Range.Text").AsText().find("every page"), std::string::npos);
    EXPECT_NE(Read(header(2), "Range.Text").AsText().find("first page"), std::string::npos);
    EXPECT_EQ(Int(header(2)->Get("Exists")), -1);
    EXPECT_EQ(Int(header(3)->Get("Exists")), 0);
    EXPECT_EQ(Int(Read(section, "PageSetup.DifferentFirstPageHeaderFooter")), -1);
    Close(doc);
}

// Writer keeps a continuous section break as a text section, a page break with its page style.
TEST(WordSections, CountsContinuousAndPageBreaks) {
    auto doc = NewText({"one", "two columns", "three", "landscape", "five"});
    auto section = Make(doc, "com.sun.star.text.TextSection");
    auto columns = Make(doc, "com.sun.star.text.TextColumns");
    Reference<text::XTextColumns>(columns, UNO_QUERY_THROW)->setColumnCount(2);
    Set(section, "TextColumns", Any(columns));
    auto text = doc->getText();
    auto cursor = text->createTextCursorByRange(ParagraphStart(doc, 1));
    // The cursor is stretched over the whole paragraph, and the true in the insertion below makes
    // the section take in the selected text instead of standing empty beside it.
    Reference<text::XParagraphCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfParagraph(true);
    text->insertTextContent(cursor.get(), Reference<text::XTextContent>(section, UNO_QUERY_THROW), true);
    Set(ParagraphStart(doc, 3), "PageDescName", Any(OUString("Landscape")));
    doc = RoundTrip(doc, "sections");

    auto sections = lo::MakeWordSections(doc);
    // The text section has a break on both sides, and the Landscape style starts a new page:
    // "one", "two columns", "three", and then "landscape" with "five", which has no break before
    // it. That makes four.
    ASSERT_EQ(Int(sections->Get("Count")), 4);
    EXPECT_EQ(Int(Read(Obj(sections->Get("Item", {4})), "PageSetup.Orientation")), 1);
    EXPECT_EQ(Int(Read(Obj(sections->Get("Item", {3})), "PageSetup.Orientation")), 0);
    // Section 2 lies on the same page style as section 1, so its header is the previous one.
    // Section 1 has nothing before it to link to and answers 0.
    EXPECT_EQ(Int(Read(Obj(Read(Obj(sections->Get("Item", {2})), "Headers", {1})), "LinkToPrevious")), -1);
    EXPECT_EQ(Int(Read(Obj(Read(Obj(sections->Get("Item", {1})), "Headers", {1})), "LinkToPrevious")), 0);
    Close(doc);
}

// --- shapes ---------------------------------------------------------------------------------------

// A small red picture, as a file.

Reference<uno::XInterface> Picture(const TextDoc& doc) {
    auto g = Make(doc, "com.sun.star.text.TextGraphicObject");
    // The provider comes from the office's service manager, not from the document's factory that
    // Make uses. It loads the file by its URL, so the office process itself must be able to read
    // that path.
    Reference<graphic::XGraphicProvider> provider(
        lo::RemoteContext()->getServiceManager()->createInstanceWithContext(
            "com.sun.star.graphic.GraphicProvider", lo::RemoteContext()),
        UNO_QUERY_THROW);
    Sequence<beans::PropertyValue> url(1);
    url.getArray()[0].Name = "URL";
    url.getArray()[0].Value <<= lo::ToUrl(PictureFile());
    Set(g, "Graphic", Any(provider->queryGraphic(url)));
    return g;
}

// SetUpTestSuite runs once, before the first test of the fixture, so these tests share one
// reopened document. They may only read it: a change would show up in the tests that run after.
class WordShapes : public ::testing::Test {
  protected:
    // Six floating objects anchored in paragraphs 0 to 4 and a table cell after them, inserted out
    // of that order, and two that Word does not count: a picture anchored as a character and a text
    // box in the header.
    static void SetUpTestSuite() {
        auto doc = NewText({"First paragraph", "Second", "Third", "Fourth", "Fifth", "Inline here"});
        const auto at = [&](int i) {
            text::TextContentAnchorType a = text::TextContentAnchorType_AT_CHARACTER;
            // Looks the paragraph up again at each call, so no position from before an earlier
            // insertion is kept. The objects inserted this way float, add no body element and
            // leave the indexes as they are.
            return std::make_pair(ParagraphStart(doc, i), a);
        };
        // 4: WordArt
        auto art = Make(doc, "com.sun.star.drawing.CustomShape");
        Set(art, "AnchorType", Any(at(4).second));
        Insert(doc, at(4).first, art);
        Reference<drawing::XShape>(art, UNO_QUERY_THROW)->setSize(awt::Size(8000, 2000));
        // TextPath appears on two levels: the geometry has an entry of that name whose value is
        // again a list of properties, and the switch inside that list has the same name.
        Sequence<beans::PropertyValue> textPath(1), geometry(2);
        textPath.getArray()[0].Name = "TextPath";
        textPath.getArray()[0].Value <<= true;
        geometry.getArray()[0].Name = "Type";
        geometry.getArray()[0].Value <<= OUString("fontwork-plain-text");
        geometry.getArray()[1].Name = "TextPath";
        geometry.getArray()[1].Value <<= textPath;
        Set(art, "CustomShapeGeometry", Any(geometry));
        Reference<text::XText> artText(art, UNO_QUERY_THROW);
        artText->setString("WordArt");
        Set(art, "CharWeight", Any(150.0f));
        Set(art, "CharHeight", Any(36.0f));
        Set(art, "CharFontName", Any(OUString("Liberation Serif")));
        // 0: a text box with text, placed on the page
        auto box = Make(doc, "com.sun.star.text.TextFrame");
        Set(box, "AnchorType", Any(at(0).second));
        Insert(doc, at(0).first, box);
        Set(box, "Width", Any(sal_Int32(5080)));
        Set(box, "Height", Any(sal_Int32(2540)));
        Set(box, "SizeType", Any(sal_Int16(1)));
        // A free position counts only when the orientation is NONE; with LEFT or CENTER the offset
        // would be ignored. Measured from the page edge, 2540 and 5080 come back as 72 and 144 pt.
        Set(box, "HoriOrient", Any(text::HoriOrientation::NONE));
        Set(box, "HoriOrientRelation", Any(text::RelOrientation::PAGE_FRAME));
        Set(box, "HoriOrientPosition", Any(sal_Int32(2540)));  // 72 pt
        Set(box, "VertOrient", Any(text::VertOrientation::NONE));
        Set(box, "VertOrientRelation", Any(text::RelOrientation::PAGE_FRAME));
        Set(box, "VertOrientPosition", Any(sal_Int32(5080)));
        // Text stays out of the space beside the box, which is top-and-bottom wrapping in Word.
        Set(box, "TextWrap", Any(text::WrapTextMode_NONE));
        Set(box, "LeftBorderDistance", Any(sal_Int32(254)));  // 7.2 pt
        Reference<text::XText>(box, UNO_QUERY_THROW)->setString("Box text");
        // 1: a text box without text
        auto empty = Make(doc, "com.sun.star.text.TextFrame");
        Set(empty, "AnchorType", Any(at(1).second));
        Insert(doc, at(1).first, empty);
        Set(empty, "Width", Any(sal_Int32(3000)));
        // 3: a rectangle half transparent
        auto rect = Make(doc, "com.sun.star.drawing.RectangleShape");
        Set(rect, "AnchorType", Any(at(3).second));
        Insert(doc, at(3).first, rect);
        Reference<drawing::XShape>(rect, UNO_QUERY_THROW)->setSize(awt::Size(3000, 2000));
        Set(rect, "FillStyle", Any(drawing::FillStyle_SOLID));
        Set(rect, "FillColor", Any(sal_Int32(0x336699)));
        Set(rect, "FillTransparence", Any(sal_Int16(50)));
        // 2: a cropped picture
        auto picture = Picture(doc);
        Set(picture, "AnchorType", Any(at(2).second));
        Insert(doc, at(2).first, picture);
        Set(picture, "Width", Any(sal_Int32(4000)));
        Set(picture, "Height", Any(sal_Int32(2000)));
        // Left and bottom get different values and the other two sides stay 0, so a mix-up of
        // sides shows in the checks.
        text::GraphicCrop crop;
        crop.Left = 127;    // 3.6 pt
        crop.Bottom = 254;  // 7.2 pt
        Set(picture, "GraphicCrop", Any(crop));
        // 5: a text box in a cell of a table after the last paragraph
        auto table = Make(doc, "com.sun.star.text.TextTable");
        Reference<text::XTextTable>(table, UNO_QUERY_THROW)->initialize(1, 1);
        // At the very end of the body, so the anchor in the cell comes after those in the
        // paragraphs and its box must be the last item.
        doc->getText()->insertTextContent(doc->getText()->getEnd(),
                                          Reference<text::XTextContent>(table, UNO_QUERY_THROW), false);
        Reference<text::XText> cell(Reference<text::XTextTable>(table, UNO_QUERY_THROW)->getCellByName("A1"),
                                    UNO_QUERY_THROW);
        auto cellBox = Make(doc, "com.sun.star.text.TextFrame");
        Set(cellBox, "AnchorType", Any(text::TextContentAnchorType_AT_CHARACTER));
        cell->insertTextContent(cell->getStart(), Reference<text::XTextContent>(cellBox, UNO_QUERY_THROW),
                                false);
        Reference<text::XText>(cellBox, UNO_QUERY_THROW)->setString("In a cell");
        // not counted: inline, and in the header
        auto inlinePicture = Picture(doc);
        // Anchored as a character, the picture is an inline shape in Word, which keeps those in a
        // collection apart from Shapes.
        Set(inlinePicture, "AnchorType", Any(text::TextContentAnchorType_AS_CHARACTER));
        Insert(doc, ParagraphStart(doc, 5), inlinePicture);
        auto style = PageStyle(doc);
        style->setPropertyValue("HeaderIsOn", Any(true));
        Reference<text::XText> header(style->getPropertyValue("HeaderText"), UNO_QUERY_THROW);
        auto headerBox = Make(doc, "com.sun.star.text.TextFrame");
        header->insertTextContent(header->getStart(),
                                  Reference<text::XTextContent>(headerBox, UNO_QUERY_THROW), false);
        Reference<text::XText>(headerBox, UNO_QUERY_THROW)->setString("In the header");
        FDoc = new TextDoc(RoundTrip(doc, "shapes"));
    }
    static void TearDownTestSuite() {
        Close(*FDoc);
        delete FDoc;
    }
    ObjectRef Shape(int n) { return Obj(lo::MakeWordShapes(*FDoc)->Get("Item", {n})); }
    // A pointer, so that TearDownTestSuite decides when the UNO reference goes. A static reference
    // would be released only at program exit, after the test environment has been taken down.
    static TextDoc* FDoc;
};
TextDoc* WordShapes::FDoc = nullptr;

TEST_F(WordShapes, CountsFloatingShapesOfTheMainTextInAnchorOrder) {
    auto shapes = lo::MakeWordShapes(*FDoc);
    ASSERT_EQ(Int(shapes->Get("Count")), 6);
    EXPECT_THROW(shapes->Get("Item", {7}), AutomationError);
    EXPECT_THROW(shapes->Get("Item", {0}), AutomationError);
    // In the order of insertion the types would run 15, 17, 17, 1, 13, 17, so the list also proves
    // the sorting by anchor.
    const std::int64_t types[] = {17, 17, 13,
                                  1,  15, 17};  // text box, text box, picture, auto shape, WordArt, text box
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Int(Shape(i + 1)->Get("Type")), types[i]) << i + 1;
    EXPECT_NE(Read(Shape(6), "TextFrame.TextRange.Text").AsText().find("In a cell"), std::string::npos);
}

TEST_F(WordShapes, TextBoxTextMarginsPositionAndWrap) {
    auto box = Shape(1);
    EXPECT_EQ(Int(Read(box, "TextFrame.HasText")), -1);
    EXPECT_NE(Read(box, "TextFrame.TextRange.Text").AsText().find("Box text"), std::string::npos);
    EXPECT_DOUBLE_EQ(Real(Read(box, "TextFrame.MarginLeft")), 7.2);
    EXPECT_DOUBLE_EQ(Real(box->Get("Left")), 72.0);
    EXPECT_DOUBLE_EQ(Real(box->Get("Top")), 144.0);
    // The tolerance lets one twip (0.05 pt) go, but not two.
    EXPECT_NEAR(Real(box->Get("Width")), 144.0, 0.06);          // the Word file keeps frames to the twip
    EXPECT_EQ(Int(box->Get("RelativeHorizontalPosition")), 1);  // wdRelativeHorizontalPositionPage
    EXPECT_EQ(Int(Read(box, "WrapFormat.Type")), 4);            // wdWrapTopBottom
    EXPECT_EQ(Int(Read(Shape(2), "TextFrame.HasText")), 0);
}

TEST_F(WordShapes, PictureCropAndFillTransparency) {
    auto picture = Shape(3);
    // The Word file keeps a crop as a fraction of the picture: a twip may go.
    EXPECT_NEAR(Real(Read(picture, "PictureFormat.CropLeft")), 3.6, 0.06);
    EXPECT_NEAR(Real(Read(picture, "PictureFormat.CropBottom")), 7.2, 0.06);
    EXPECT_DOUBLE_EQ(Real(Read(picture, "PictureFormat.CropTop")), 0.0);
    auto rect = Shape(4);
    EXPECT_EQ(Int(Read(rect, "Fill.Type")), 1);  // msoFillSolid
    EXPECT_DOUBLE_EQ(Real(Read(rect, "Fill.Transparency")), 0.5);
    // The colour set as 0x336699 comes back with red and blue swapped, as Word's RGB values keep
    // red in the lowest byte.
    EXPECT_EQ(Int(Read(rect, "Fill.ForeColor.RGB")), 0x996633);
}

TEST_F(WordShapes, WordArtTextAndFont) {
    auto art = Shape(5);
    // Compared as a whole, unlike the text of the boxes: WordArt text has to come without a
    // paragraph mark.
    EXPECT_EQ(Read(art, "TextEffect.Text").AsText(), "WordArt");
    EXPECT_EQ(Read(art, "TextEffect.FontName").AsText(), "Liberation Serif");
    EXPECT_EQ(Int(Read(art, "TextEffect.FontBold")), msoTrue);
    EXPECT_DOUBLE_EQ(Real(Read(art, "TextEffect.FontSize")), 36.0);
    EXPECT_EQ(Int(Read(art, "TextEffect.PresetShape")), 1);  // msoTextEffectShapePlainText
}

TEST(WordShapeFill, TwoColourGradientAndDashedLine) {
    auto doc = NewText({"Gradient"});
    auto rect = Make(doc, "com.sun.star.drawing.RectangleShape");
    Set(rect, "AnchorType", Any(text::TextContentAnchorType_AT_CHARACTER));
    Insert(doc, ParagraphStart(doc, 0), rect);
    Reference<drawing::XShape>(rect, UNO_QUERY_THROW)->setSize(awt::Size(3000, 2000));
    awt::Gradient g;
    g.Style = awt::GradientStyle_LINEAR;
    g.StartColor = 0xFF0000;
    g.EndColor = 0x0000FF;
    // The intensity scales a gradient's colours; at 100 percent they stay as set, so the file can
    // hold pure red and blue.
    g.StartIntensity = g.EndIntensity = 100;
    Set(rect, "FillStyle", Any(drawing::FillStyle_GRADIENT));
    Set(rect, "FillGradient", Any(g));
    drawing::LineDash dash;
    dash.Style = drawing::DashStyle_RECT;
    dash.Dashes = 1;
    // Word names a dash by its length in line widths: with LineWidth at 53 below, 300 / 53 is
    // about 5.7. A change to either number can move the line to another DashStyle.
    dash.DashLen = 300;
    dash.Distance = 150;
    Set(rect, "LineStyle", Any(drawing::LineStyle_DASH));
    Set(rect, "LineDash", Any(dash));
    Set(rect, "LineWidth", Any(sal_Int32(53)));  // 1.5 pt
    // Green reads the same in both byte orders; the red and blue of the fill are what checks the
    // swap.
    Set(rect, "LineColor", Any(sal_Int32(0x00FF00)));
    doc = RoundTrip(doc, "gradient");

    auto shape = Obj(lo::MakeWordShapes(doc)->Get("Item", {1}));
    struct Case {
        const char* member;
        std::int64_t value;
    } cases[] = {
        {"Fill.Type", 3},                  // msoFillGradient
        {"Fill.GradientColorType", 2},     // msoGradientTwoColors
        {"Fill.ForeColor.RGB", 0x0000FF},  // red, as BGR
        {"Fill.BackColor.RGB", 0xFF0000},  // blue
        {"Fill.GradientStyle", 1},         // msoGradientHorizontal
        {"Line.ForeColor.RGB", 0x00FF00},
        {"Line.Style", 1},      // msoLineSingle
        {"Line.DashStyle", 7},  // msoLineLongDash: a dash of over five widths
    };
    for (const auto& c : cases) EXPECT_EQ(Int(Read(shape, c.member)), c.value) << c.member;
    EXPECT_DOUBLE_EQ(Real(Read(shape, "Line.Weight")), 1.5);
    Close(doc);
}

// WordArt has one font: Chinese text shows the font of Writer's Asian set.
TEST(WordShapeText, ChineseWordArtTakesItsAsianFont) {
    auto doc = NewText({"艺术字"});
    auto art = Make(doc, "com.sun.star.drawing.CustomShape");
    Set(art, "AnchorType", Any(text::TextContentAnchorType_AT_CHARACTER));
    Insert(doc, ParagraphStart(doc, 0), art);
    Reference<drawing::XShape>(art, UNO_QUERY_THROW)->setSize(awt::Size(8000, 2000));
    // Only the shape type is given here, without the TextPath entry that the fixture's WordArt
    // has; the shape is still expected back as WordArt, type 15.
    Sequence<beans::PropertyValue> geometry(1);
    geometry.getArray()[0].Name = "Type";
    geometry.getArray()[0].Value <<= OUString("fontwork-wave");
    Set(art, "CustomShapeGeometry", Any(geometry));
    Reference<text::XText>(art, UNO_QUERY_THROW)->setString(lo::FromUtf8("艺术字"));
    // The Western font is there to be passed over. Italic is set for the Asian script alone, so
    // FontItalic also shows which set was read.
    Set(art, "CharFontName", Any(OUString("Liberation Serif")));
    Set(art, "CharFontNameAsian", Any(OUString("Noto Sans CJK SC")));
    Set(art, "CharPostureAsian", Any(awt::FontSlant_ITALIC));
    doc = RoundTrip(doc, "chinese-wordart");

    auto shape = Obj(lo::MakeWordShapes(doc)->Get("Item", {1}));
    EXPECT_EQ(Int(shape->Get("Type")), 15);
    EXPECT_EQ(Read(shape, "TextEffect.FontName").AsText(), "Noto Sans CJK SC");
    EXPECT_EQ(Int(Read(shape, "TextEffect.FontItalic")), msoTrue);
    EXPECT_EQ(Int(Read(shape, "TextEffect.PresetShape")), 21);  // msoTextEffectShapeWave1
    Close(doc);
}

}  // namespace
