// The word-processor grader on real documents: built through UNO, saved as .doc, reopened and graded.
#include "grading/WordGrader.h"

#include "WriterTestSupport.h"
#include "platform/office/Automation.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/DropCapFormat.hpp>
#include <com/sun/star/style/LineSpacing.hpp>
#include <com/sun/star/style/LineSpacingMode.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/text/TextColumn.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextColumns.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextSectionsSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/graphic/XGraphicProvider.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/GraphicCrop.hpp>
#include <com/sun/star/text/PageNumberType.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace quarnel;
using namespace quarnel::office::test;
using namespace com::sun::star;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

const ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new TOfficeEnvironment);

Reference<uno::XInterface> Create(const Reference<text::XTextDocument>& doc, const char* service) {
    return Reference<lang::XMultiServiceFactory>(doc, UNO_QUERY_THROW)
        ->createInstance(OUString::createFromAscii(service));
}

// Twips on Word's grid as Writer's 1/100 mm.
sal_Int32 Tw(int twips) { return static_cast<sal_Int32>(std::lround(twips * 2540.0 / 1440.0)); }

// The document that most checks read. Page: A4, left and right margins of 1800 twips, so the text
// is 8306 twips (415.3 pt) wide.
void BuildDocument(const std::string& path) {
    auto doc = NewTextDocument();
    auto page = PageStyle(doc);
    Set(page, "LeftMargin", Any(Tw(1800)));
    Set(page, "RightMargin", Any(Tw(1800)));
    Set(page, "HeaderIsOn", Any(true));
    auto header = Reference<text::XText>(Get(page, "HeaderText"), UNO_QUERY_THROW);
    header->setString(lo::FromUtf8("页眉第一段\n页眉第二段 只在页眉 重复词"));

    auto title = AddParagraph(doc, "计算机的发展");
    Set(title, "CharFontNameAsian", Any(lo::FromUtf8("黑体")));
    Set(title, "CharHeightAsian", Any(16.0f));
    Set(title, "CharWeightAsian", Any(awt::FontWeight::BOLD));
    Set(title, "ParaAdjust", Any(sal_Int16(style::ParagraphAdjust_CENTER)));

    AddParagraph(doc, "Mixed bold and sized text");
    Set(Find(doc, "Mixed"), "CharWeight", Any(awt::FontWeight::BOLD));
    Set(Find(doc, "sized"), "CharHeight", Any(14.0f));

    auto mixed = AddParagraph(doc, "中文English混排");
    Set(mixed, "CharFontName", Any(OUString("Liberation Sans")));
    Set(mixed, "CharFontNameAsian", Any(lo::FromUtf8("楷体")));

    AddParagraph(doc, "红色文字 斜体 单下划线 双下划线 加宽 缩放 底纹文字 高亮文字");
    Set(Find(doc, "红色文字"), "CharColor", Any(sal_Int32(0xFF0000)));
    Set(Find(doc, "斜体"), "CharPostureAsian", Any(awt::FontSlant_ITALIC));
    Set(Find(doc, "单下划线"), "CharUnderline", Any(awt::FontUnderline::SINGLE));
    Set(Find(doc, "双下划线"), "CharUnderline", Any(awt::FontUnderline::DOUBLE));
    Set(Find(doc, "加宽"), "CharKerning", Any(sal_Int16(Tw(40))));
    Set(Find(doc, "缩放"), "CharScaleWidth", Any(sal_Int16(150)));
    Set(Find(doc, "底纹文字"), "CharBackColor", Any(sal_Int32(0xFFFF00)));
    Set(Find(doc, "高亮文字"), "CharHighlight", Any(sal_Int32(0x00FF00)));

    auto para = AddParagraph(doc, "段落格式的测试");
    Set(para, "ParaLeftMargin", Any(Tw(360)));
    Set(para, "ParaRightMargin", Any(Tw(240)));
    Set(para, "ParaFirstLineIndent", Any(Tw(420)));
    Set(para, "ParaTopMargin", Any(Tw(240)));
    Set(para, "ParaBottomMargin", Any(Tw(120)));
    Set(para, "ParaAdjust", Any(sal_Int16(style::ParagraphAdjust_RIGHT)));
    style::LineSpacing exactly;
    exactly.Mode = style::LineSpacingMode::FIX;
    exactly.Height = static_cast<sal_Int16>(Tw(400));
    Set(para, "ParaLineSpacing", Any(exactly));

    auto drop = AddParagraph(doc, "首字下沉的段落，有足够的文字让它下沉三行。");
    style::DropCapFormat dc;
    dc.Lines = 3;
    dc.Count = 1;
    dc.Distance = static_cast<sal_Int16>(Tw(120));
    Set(drop, "DropCapFormat", Any(dc));
    Set(Find(doc, "首"), "CharFontNameAsian", Any(lo::FromUtf8("隶书")));

    auto bordered = AddParagraph(doc, "边框段落");
    for (const char* side : {"TopBorder", "BottomBorder", "LeftBorder", "RightBorder"})
        Set(bordered, side, Any(Line(0x0000FF, 35)));
    Set(bordered, "LeftBorderDistance", Any(Tw(80)));

    AddParagraph(doc, "第一项 重复词");
    AddParagraph(doc, "第二项 重复词");
    AddParagraph(doc, "第三项");
    AddParagraph(doc, "第四项");

    // Two columns of 2500 and 5406 twips with 400 twips between them, in a section of their own.
    auto columned = AddParagraph(doc, "分栏测试段落");
    auto section = Create(doc, "com.sun.star.text.TextSection");
    Reference<text::XTextColumns> cols(Create(doc, "com.sun.star.text.TextColumns"), UNO_QUERY_THROW);
    cols->setColumnCount(2);
    Sequence<text::TextColumn> tc = cols->getColumns();
    const double ref = cols->getReferenceValue();
    tc.getArray()[0].Width = static_cast<sal_Int32>(std::lround(ref * 2700 / 8306));
    tc.getArray()[0].LeftMargin = 0;
    tc.getArray()[0].RightMargin = Tw(200);
    tc.getArray()[1].Width = static_cast<sal_Int32>(ref) - tc[0].Width;
    tc.getArray()[1].LeftMargin = Tw(200);
    tc.getArray()[1].RightMargin = 0;
    cols->setColumns(tc);
    Set(section, "TextColumns", Any(cols));
    doc->getText()->insertTextContent(columned, Reference<text::XTextContent>(section, UNO_QUERY_THROW),
                                      true);

    auto frameAt = AddParagraph(doc, "After the frame");
    Reference<text::XTextFrame> frame(Create(doc, "com.sun.star.text.TextFrame"), UNO_QUERY_THROW);
    doc->getText()->insertTextContent(frameAt->getStart(), Reference<text::XTextContent>(frame.get()), false);
    frame->getText()->setString(lo::FromUtf8("框中文字"));

    auto tableAt = AddParagraph(doc, "表格之前");
    Reference<text::XTextTable> table(Create(doc, "com.sun.star.text.TextTable"), UNO_QUERY_THROW);
    table->initialize(2, 2);
    doc->getText()->insertTextContent(tableAt->getEnd(), Reference<text::XTextContent>(table.get()), false);
    Reference<text::XText> cell(table->getCellByName("A1"), UNO_QUERY_THROW);
    cell->setString(lo::FromUtf8("表格文字"));
    Reference<text::XText>(table->getCellByName("B1"), UNO_QUERY_THROW)->setString(lo::FromUtf8("右格文字"));
    Set(cell->createTextCursorByRange(cell->getStart()), "CharWeight", Any(awt::FontWeight::BOLD));
    Reference<text::XTextCursor> all = cell->createTextCursor();
    all->gotoEnd(true);
    Set(all, "CharWeightAsian", Any(awt::FontWeight::BOLD));
    AddParagraph(doc, "最后一段 重复词");
    SaveDocAndClose(doc, path);
}

void Insert(const Reference<text::XTextRange>& at, const Reference<uno::XInterface>& content) {
    Reference<text::XTextCursor> c = at->getText()->createTextCursorByRange(at);
    at->getText()->insertTextContent(Reference<text::XTextRange>(c.get()),
                                     Reference<text::XTextContent>(content, UNO_QUERY_THROW), false);
}

Reference<uno::XInterface> Floating(const Reference<text::XTextDocument>& doc, const char* service,
                                    const Reference<text::XTextRange>& at) {
    auto shape = Create(doc, service);
    Set(shape, "AnchorType", Any(text::TextContentAnchorType_AT_PARAGRAPH));
    Insert(at->getStart(), shape);
    return shape;
}

// A small picture file.

// The objects' document: no table; a header with a centred page number; in this order a text box
// without text, a cropped picture, a half transparent rectangle and a WordArt.
void BuildObjectsDocument(const std::string& path) {
    auto doc = NewTextDocument();
    auto page = PageStyle(doc);
    Set(page, "HeaderIsOn", Any(true));
    Reference<text::XText> header(Get(page, "HeaderText"), UNO_QUERY_THROW);
    Reference<text::XTextCursor> hc = header->createTextCursor();
    Reference<text::XTextRange> at(hc.get());
    header->insertString(at, lo::FromUtf8("第 "), false);
    auto field = Create(doc, "com.sun.star.text.TextField.PageNumber");
    Set(field, "NumberingType", Any(sal_Int16(4)));
    Set(field, "SubType", Any(text::PageNumberType_CURRENT));
    header->insertTextContent(at, Reference<text::XTextContent>(field, UNO_QUERY_THROW), false);
    Set(hc, "ParaAdjust", Any(sal_Int16(style::ParagraphAdjust_CENTER)));

    auto p1 = AddParagraph(doc, "Empty box here");
    auto p2 = AddParagraph(doc, "Picture");
    auto p3 = AddParagraph(doc, "Rectangle here");
    auto p4 = AddParagraph(doc, "WordArt here");
    auto box = Floating(doc, "com.sun.star.text.TextFrame", p1);
    Set(box, "Width", Any(sal_Int32(3000)));
    auto picture = Create(doc, "com.sun.star.text.TextGraphicObject");
    Reference<graphic::XGraphicProvider> provider(
        lo::RemoteContext()->getServiceManager()->createInstanceWithContext(
            "com.sun.star.graphic.GraphicProvider", lo::RemoteContext()),
        UNO_QUERY_THROW);
    Sequence<beans::PropertyValue> url(1);
    url.getArray()[0].Name = "URL";
    url.getArray()[0].Value <<= lo::ToUrl(PictureFile());
    Set(picture, "Graphic", Any(provider->queryGraphic(url)));
    Set(picture, "AnchorType", Any(text::TextContentAnchorType_AT_PARAGRAPH));
    Insert(p2->getStart(), picture);
    Set(picture, "Width", Any(sal_Int32(4000)));
    Set(picture, "Height", Any(sal_Int32(2000)));
    text::GraphicCrop crop;
    crop.Left = Tw(72);
    crop.Bottom = Tw(144);
    Set(picture, "GraphicCrop", Any(crop));
    auto rect = Floating(doc, "com.sun.star.drawing.RectangleShape", p3);
    Reference<drawing::XShape>(rect, UNO_QUERY_THROW)->setSize(awt::Size(3000, 2000));
    Set(rect, "FillStyle", Any(drawing::FillStyle_SOLID));
    Set(rect, "FillColor", Any(sal_Int32(0x336699)));
    Set(rect, "FillTransparence", Any(sal_Int16(50)));
    auto art = Floating(doc, "com.sun.star.drawing.CustomShape", p4);
    Reference<drawing::XShape>(art, UNO_QUERY_THROW)->setSize(awt::Size(8000, 2000));
    Sequence<beans::PropertyValue> textPath(1), geometry(2);
    textPath.getArray()[0].Name = "TextPath";
    textPath.getArray()[0].Value <<= true;
    geometry.getArray()[0].Name = "Type";
    geometry.getArray()[0].Value <<= OUString("fontwork-plain-text");
    geometry.getArray()[1].Name = "TextPath";
    geometry.getArray()[1].Value <<= textPath;
    Set(art, "CustomShapeGeometry", Any(geometry));
    Reference<text::XText>(art, UNO_QUERY_THROW)->setString("WordArt");
    Set(art, "CharWeight", Any(awt::FontWeight::BOLD));
    Set(art, "CharHeight", Any(36.0f));
    SaveDocAndClose(doc, path);
}

class WordGradeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        UseOffice(true);
        Doc = TempDir() + "/wordst.doc";
        BuildDocument(Doc);
        Objects = TempDir() + "/objects.doc";
        BuildObjectsDocument(Objects);
    }
    static std::string Doc, Objects;

    static TGradeInfo Grade(const std::string& line, const std::string& file = Doc) {
        TStrings lines{line};
        TWordGrader::WordGrade(lines, file, 0);
        return ParseGradeInfo(lines[0]);
    }
};
std::string WordGradeTest::Doc, WordGradeTest::Objects;

struct Check {
    int ID;
    const char* ObjStr;
    const char* Expected;
};

TEST_F(WordGradeTest, ChecksOnLocatedTextReadWordValuesFromWriter) {
    const Check checks[] = {
        // the title: a Chinese font on Chinese text, found whatever the case of the key
        {11, "计算机的发展", "黑体"},
        {12, "计算机的发展", "16.000"},
        {15, "计算机的发展", "-1"},
        {53, "计算机的发展", "1"},
        {15, "mixed BOLD", "9999999"},
        {12, "bold and sized", "9999999.000"},
        {15, "and", "0"},
        {12, "and", "12.000"},
        // Chinese and Latin side by side with fonts of their own
        {11, "中文", "楷体"},
        {11, "English", "Liberation Sans"},
        {11, "中文English", ""},
        {11, "glish混", ""},
        {13, "红色文字", "6"},
        {13, "斜体", "0"},
        {14, "斜体", "-1"},
        {14, "红色文字", "0"},
        {18, "单下划线", "1"},
        {18, "双下划线", "3"},
        {18, "斜体", "0"},
        {16, "加宽", "2.000"},
        {16, "斜体", "0.000"},
        {17, "缩放", "150"},
        {17, "斜体", "100"},
        {32, "底纹文字", "7"},
        {30, "底纹文字", "0"},
        {31, "底纹文字", "0"},
        {32, "斜体", "0"},
        // a highlight is no shading
        {32, "高亮文字", "0"},
        {30, "高亮文字", "0"},
        {19, "斜体", ""},
        // paragraph format in twips: 21 pt reads 21.000
        {51, "段落格式", "18.000"},
        {52, "段落格式", "12.000"},
        {57, "段落格式", "21.000"},
        {54, "段落格式", "12.000"},
        {55, "段落格式", "6.000"},
        {56, "段落格式", "20.000"},
        {53, "段落格式", "2"},
        {53, "斜体", "0"},
        {57, "斜体", "0.000"},
        // drop cap, and none
        {58, "首字下沉", "1"},
        {59, "首字下沉", "隶书"},
        {60, "首字下沉", "3"},
        {61, "首字下沉", "6.000"},
        {58, "计算机的发展", "0"},
        {59, "计算机的发展", "NULL"},
        {60, "计算机的发展", "NULL"},
        {61, "计算机的发展", "NULL"},
        // one column
        {71, "计算机的发展", "1"},
        {72, "计算机的发展", "-1"},
        {73, "计算机的发展", "NULL"},
        {74, "计算机的发展", "NULL"},
        {75, "计算机的发展", "NULL"},
        {76, "计算机的发展", "415.300"},
        {77, "计算机的发展", "NULL"},
        {78, "计算机的发展", "NULL"},
        {79, "计算机的发展", "NULL"},
        // two unequal columns
        {71, "分栏测试", "2"},
        {72, "分栏测试", "0"},
        {73, "分栏测试", "NULL"},
        {75, "分栏测试", "NULL"},
        {79, "分栏测试", "NULL"},
        // borders: 1 pt blue on four sides, 4 pt from the text
        {90, "边框段落", "-1"},
        {91, "边框段落", "1"},
        {92, "边框段落", "8"},
        {93, "边框段落", "2"},
        {95, "边框段落", "4"},
        {90, "斜体", "0"},
        {91, "斜体", "0"},
        {62, "斜体", ""},
        {94, "斜体", ""},
        // found in a body table, not in a frame or the header
        {15, "表格文字", "-1"},
        // counts: one less than the occurrences in the body (three, and one in the header)
        {201, "重复词", "2"},
        {201, "最后一段", "0"},
        {201, "没有的文字", "0"},
        {201, "页眉第一段", "0"},
        // paragraph order
        {450, "第一项-第二项", "True"},
        // into a table and on from cell to cell, in the document's order
        {450, "表格之前-表格文字", "True"},
        {450, "表格之前-最后一段", "False"},
        {450, "表格文字-右格文字", "True"},
        {450, "第一项-第三项", "False"},
        {450, "第一项-第二项-第三项", "False"},
        {450, "第一 项-第二项", "False"},
        {450, "\"第一项\"-\"第二项\"", "True"},
        {450, "没有-第二项", "False"},
        {450, "第二项-第一项", "False"},
        {450, "第二项-重复", "False"},
        {451, "第一项-第二项", ""},
    };
    TStrings lines;
    for (const auto& c : checks)
        lines.push_back(std::to_string(c.ID) + "," + c.ObjStr + "," + c.Expected + ",t,5,,0,");
    TWordGrader::WordGrade(lines, Doc, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TGradeInfo g = ParseGradeInfo(lines[i]);
        EXPECT_EQ(g.ExamineValue, checks[i].Expected) << checks[i].ID << " " << checks[i].ObjStr;
        EXPECT_EQ(g.IsRight, -1) << checks[i].ID << " " << checks[i].ObjStr;
    }
}

void ExpectGraded(const Check* checks, std::size_t n, const std::string& file) {
    TStrings lines;
    for (std::size_t i = 0; i < n; ++i)
        lines.push_back(std::to_string(checks[i].ID) + "," + checks[i].ObjStr + "," + checks[i].Expected +
                        ",t,5,,0,");
    TWordGrader::WordGrade(lines, file, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const TGradeInfo g = ParseGradeInfo(lines[i]);
        EXPECT_EQ(g.ExamineValue, checks[i].Expected) << checks[i].ID << " " << checks[i].ObjStr;
        EXPECT_EQ(g.IsRight, -1) << checks[i].ID << " " << checks[i].ObjStr;
    }
}

TEST_F(WordGradeTest, PageTableHeaderAndShapeChecksOfTheTextDocument) {
    const Check checks[] = {
        {131, "", "7"},
        {134, "", "90.000"},
        {135, "", "90.000"},
        {151, "1", "1"},
        {152, "1", "2"},
        {153, "1", "2"},
        {151, "", "0"},
        {151, " ", "0"},
        {155, "1", ""},
        // the two-paragraph header: its paragraph mark inside, the last one gone
        {191, "", "页眉第一段\r页眉第二段 只在页眉 重复词"},
        {193, "", "页眉第一段\r页眉第二段 只在页眉 重复词"},
        {192, "", "0"},
        {181, "", "0"},
        {183, "", "-1"},
        {184, "", "0"},
        {186, "", "-1"},
        // the frame is shape 1; 2 is one past the count
        {300, "1", "17"},
        {306, "1", "框中文字"},
        {320, "1", "After "},
        {300, "2", "NULL"},
        {330, "2", "NULL"},
        {350, "1", "NULL"},
        {360, "2", "无该索引的形状!"},
        {380, "2", "无该索引的形状!"},
        {400, "2", "无该索引的形状!"},
        {400, "1", "无该索引的形状!"},
    };
    ExpectGraded(checks, std::size(checks), Doc);
    // A table number past the count fails every table check, 151 too.
    for (const char* line : {"151,2,1,t,5,old,1,", "152,2,2,t,5,old,1,", "151,x,1,t,5,old,1,"})
        EXPECT_EQ(FormatGradeInfo(Grade(line)), line);
}

TEST_F(WordGradeTest, ShapesOfTheObjectsDocument) {
    const Check checks[] = {
        {151, "1", "0"},
        {160, "1", "0"},
        {180, "", "0"},
        {181, "", "1"},
        {183, "", "1"},
        {182, "", "0"},
        // an empty text box
        {300, "1", "NULL"},
        {301, "1", "NULL"},
        {306, "1", "NULL"},
        {320, "1", "Empty "},
        // the picture: its crop; a picture has no fill
        {351, "2", "0.000"},
        {357, "2", "NULL"},
        {320, "2", "Picture"},
        // the rectangle: solid, half transparent; no picture, no WordArt
        {360, "3", "10053171"},
        {361, "3", "0.5"},
        {362, "3", "Null"},
        {363, "3", "Null"},
        {370, "3", "Null"},
        {366, "3", ""},
        {350, "3", "NULL"},
        {400, "3", "无该索引的形状!"},
        // the WordArt
        {400, "4", "WordArt"},
        {403, "4", "4294967295"},
        {404, "4", "36.000"},
        {411, "4", ""},
        {300, "5", "NULL"},
        {360, "5", "无该索引的形状!"},
        {400, "5", "无该索引的形状!"},
    };
    ExpectGraded(checks, std::size(checks), Objects);
    // The Word file keeps a crop as a fraction of the picture: a twip may go.
    EXPECT_NEAR(std::stod(Grade("350,2,,t,5,,0,", Objects).ExamineValue), 3.6, 0.06);
    EXPECT_NEAR(std::stod(Grade("353,2,,t,5,,0,", Objects).ExamineValue), 7.2, 0.06);
    EXPECT_EQ(FormatGradeInfo(Grade("300,0,x,t,5,old,1,", Objects)), "300,0,x,t,5,old,1,");
    EXPECT_EQ(FormatGradeInfo(Grade("360,,x,t,5,old,1,", Objects)), "360,,x,t,5,old,1,");
}

TEST_F(WordGradeTest, UnequalColumnsGiveTheirWidthsAndSpacing) {
    // The relative widths come back through the .doc within a twip.
    const auto value = [](int id) {
        const TGradeInfo g = Grade(std::to_string(id) + ",分栏测试,,t,5,,0,");
        return std::stod(g.ExamineValue);
    };
    EXPECT_NEAR(value(76), 125.0, 0.1);
    EXPECT_NEAR(value(77), 20.0, 0.1);
    EXPECT_NEAR(value(78), 270.3, 0.1);
}

// Text after the last section with columns sits, once the .doc is read back, in a section of the
// office's without columns of its own: Word's last section, of one column over the page's width.
TEST_F(WordGradeTest, TextAfterTheLastSectionWithColumnsIsInOneColumn) {
    const std::string path = TempDir() + "/sections.doc";
    {
        auto doc = NewTextDocument();
        auto page = PageStyle(doc);
        Set(page, "LeftMargin", Any(Tw(1800)));
        Set(page, "RightMargin", Any(Tw(1800)));
        AddParagraph(doc, "开头的段落");
        auto columned = AddParagraph(doc, "两栏的段落");
        auto last = AddParagraph(doc, "末节的段落");
        auto section = Create(doc, "com.sun.star.text.TextSection");
        Reference<text::XTextColumns> cols(Create(doc, "com.sun.star.text.TextColumns"), UNO_QUERY_THROW);
        cols->setColumnCount(2);
        Set(section, "TextColumns", Any(cols));
        doc->getText()->insertTextContent(columned, Reference<text::XTextContent>(section, UNO_QUERY_THROW),
                                          true);
        // The .doc keeps a section's end only where another section begins.
        doc->getText()->insertTextContent(
            last,
            Reference<text::XTextContent>(Create(doc, "com.sun.star.text.TextSection"), UNO_QUERY_THROW),
            true);
        SaveDocAndClose(doc, path);
    }
    const Check checks[] = {
        {71, "两栏的段落", "2"},    {71, "末节的段落", "1"},       {72, "末节的段落", "-1"},
        {74, "末节的段落", "NULL"}, {76, "末节的段落", "415.300"}, {77, "末节的段落", "NULL"},
        {78, "末节的段落", "NULL"},
    };
    for (const auto& c : checks) {
        const TGradeInfo g = Grade(std::to_string(c.ID) + "," + c.ObjStr + ",x,t,5,old,1,", path);
        EXPECT_EQ(g.ExamineValue, c.Expected) << c.ID << " " << c.ObjStr;
    }
}

// The document at path as the office holds it, opened through the grader's object model.
Reference<text::XTextDocument> OpenLive(const std::string& path) {
    auto app = office::Attach("word.application");
    office::ToObject(app->Get("Documents"), "Documents")->Call("Open", {office::Variant(path)});
    for (auto& d : lo::Documents(lo::DocKind::Text)) {
        Reference<frame::XModel> m(d, UNO_QUERY_THROW);
        if (lo::FromUrl(m->getURL()) == path) return Reference<text::XTextDocument>(d, UNO_QUERY_THROW);
    }
    return {};
}

// The examined values of lines graded in one run.
std::vector<std::string> GradeRun(const std::vector<std::string>& lines, const std::string& path) {
    TStrings run;
    for (const auto& l : lines) run.push_back(l + ",,t,5,,0,");
    TWordGrader::WordGrade(run, path, 0);
    std::vector<std::string> out;
    for (const auto& l : run) out.push_back(ParseGradeInfo(l).ExamineValue);
    return out;
}

Reference<text::XTextColumns> Columns(const Reference<text::XTextDocument>& doc, sal_Int16 n) {
    Reference<text::XTextColumns> cols(Create(doc, "com.sun.star.text.TextColumns"), UNO_QUERY_THROW);
    cols->setColumnCount(n);
    return cols;
}

void SetHeader(const Reference<text::XTextDocument>& doc, const char* text) {
    auto page = PageStyle(doc);
    Set(page, "HeaderIsOn", Any(true));
    Reference<text::XText>(Get(page, "HeaderText"), UNO_QUERY_THROW)->setString(lo::FromUtf8(text));
}

// A table of one row inserted at a position of the body (before the paragraph that the position
// starts), its cells' texts given.
Reference<text::XTextTable> InsertTableRow(const Reference<text::XTextDocument>& doc,
                                           const Reference<text::XTextRange>& at,
                                           const std::vector<const char*>& cells) {
    Reference<text::XTextTable> table(Create(doc, "com.sun.star.text.TextTable"), UNO_QUERY_THROW);
    table->initialize(1, static_cast<sal_Int32>(cells.size()));
    doc->getText()->insertTextContent(at, Reference<text::XTextContent>(table.get()), false);
    for (std::size_t i = 0; i < cells.size(); ++i)
        Reference<text::XText>(table->getCellByName(lo::FromUtf8(std::string(1, char('A' + i)) + "1")),
                               UNO_QUERY_THROW)
            ->setString(lo::FromUtf8(cells[i]));
    return table;
}

// A table of one row after a new paragraph.
Reference<text::XTextTable> AddTableRow(const Reference<text::XTextDocument>& doc, const char* before,
                                        const std::vector<const char*>& cells) {
    return InsertTableRow(doc, AddParagraph(doc, before)->getEnd(), cells);
}

// A cell's text made bold (its Chinese letters).
void BoldCell(const Reference<text::XTextTable>& table, const char* name) {
    Reference<text::XText> cell(table->getCellByName(OUString::createFromAscii(name)), UNO_QUERY_THROW);
    auto all = cell->createTextCursor();
    all->gotoEnd(true);
    Set(all, "CharWeightAsian", Any(awt::FontWeight::BOLD));
}

// The lines graded in one run give the values, and so does each line in a run of its own.
void ExpectInOneRunAndAlone(const std::vector<std::pair<std::string, std::string>>& checks,
                            const std::string& path) {
    std::vector<std::string> lines, expected;
    for (const auto& [line, value] : checks) lines.push_back(line), expected.push_back(value);
    EXPECT_EQ(GradeRun(lines, path), expected);
    for (const auto& [line, value] : checks) EXPECT_EQ(GradeRun({line}, path)[0], value) << line;
}

// A run keeps what it read of each section's and page style's columns: texts in different sections
// read their own in one run, and the next run reads the columns as edited.
TEST_F(WordGradeTest, ColumnsOfEachSectionAndPageAreReadOncePerRunAndEditsInTheNext) {
    const std::string path = TempDir() + "/columns-run.doc";
    {
        auto doc = NewTextDocument();
        AddParagraph(doc, "页面的段落");
        auto two = AddParagraph(doc, "两栏的段落");
        auto three = AddParagraph(doc, "三栏的段落");
        auto last = AddParagraph(doc, "末节的段落");
        for (const auto& [at, n] : {std::pair{two, 2}, std::pair{three, 3}, std::pair{last, 0}}) {
            auto section = Create(doc, "com.sun.star.text.TextSection");
            if (n) Set(section, "TextColumns", Any(Columns(doc, static_cast<sal_Int16>(n))));
            doc->getText()->insertTextContent(at, Reference<text::XTextContent>(section, UNO_QUERY_THROW),
                                              true);
        }
        SaveDocAndClose(doc, path);
    }
    const std::vector<std::string> lines = {"71,页面的段落", "71,两栏的段落", "71,三栏的段落",
                                            "71,末节的段落", "71,页面的段落", "72,两栏的段落"};
    EXPECT_EQ(GradeRun(lines, path), (std::vector<std::string>{"1", "2", "3", "1", "1", "-1"}));
    auto live = OpenLive(path);
    ASSERT_TRUE(live.is());
    Set(PageStyle(live), "TextColumns", Any(Columns(live, 2)));
    Reference<container::XIndexAccess> sections(
        Reference<text::XTextSectionsSupplier>(live, UNO_QUERY_THROW)->getTextSections(), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < sections->getCount(); ++i) {
        Reference<text::XTextRange> anchor =
            Reference<text::XTextContent>(sections->getByIndex(i), UNO_QUERY_THROW)->getAnchor();
        if (lo::ToUtf8(anchor->getString()).find("两栏") != std::string::npos)
            Set(Reference<uno::XInterface>(sections->getByIndex(i), UNO_QUERY_THROW), "TextColumns",
                Any(Columns(live, 4)));
    }
    EXPECT_EQ(GradeRun(lines, path), (std::vector<std::string>{"2", "4", "3", "2", "2", "-1"}));
    Close(live);
}

// The order check in one run, where what earlier points found serves later ones: the second text's
// first occurrence in the next paragraph, before it (a later one may stand there), after it, nowhere,
// in a table's cells and only in the header; the next run reads the paragraphs as edited.
TEST_F(WordGradeTest, ParagraphOrderInOneRunAsEachPointAloneAndEditsInTheNext) {
    const std::string path = TempDir() + "/order-run.doc";
    {
        auto doc = NewTextDocument();
        SetHeader(doc, "页眉丁");
        for (const char* p : {"甲乙", "乙丙", "丙甲"}) AddParagraph(doc, p);
        AddTableRow(doc, "格前", {"格甲", "格乙"});
        AddParagraph(doc, "尾");
        SaveDocAndClose(doc, path);
    }
    const std::vector<std::pair<std::string, std::string>> checks = {
        {"450,乙-丙", "True"},      // the second's first occurrence in the next paragraph
        {"450,甲-乙", "True"},      // its first before, another in the next paragraph
        {"450,丙-乙", "False"},     // before, and none in the next
        {"450,甲-丁", "False"},     // only in the header
        {"450,乙-尾", "False"},     // after the next paragraph
        {"450,格甲-格乙", "True"},  // from cell to cell
        {"450,格前-格甲", "True"},  // into the table
        {"450,格乙-尾", "False"},   // out of it: the .doc keeps an empty paragraph after a table
        {"450,格甲-尾", "False"},   // after the next cell
        {"450,格乙-甲", "False"},   // before the table only
        {"15,乙", "0"},             // another check between
        {"450,丙-甲", "True"},
        {"450,乙-丙", "True"},
    };
    ExpectInOneRunAndAlone(checks, path);
    auto live = OpenLive(path);
    ASSERT_TRUE(live.is());
    Reference<container::XEnumerationAccess> body(live->getText(), UNO_QUERY_THROW);
    auto e = body->createEnumeration();
    e->nextElement();
    Reference<text::XTextRange>(e->nextElement(), UNO_QUERY_THROW)->setString(lo::FromUtf8("丙"));
    EXPECT_EQ(GradeRun({"450,乙-丙", "450,甲-乙", "450,丙-甲", "450,丙-乙"}, path),
              (std::vector<std::string>{"True", "False", "True", "False"}));
    Close(live);
}

// What a run reads of a text found is that text's, whatever was found since: counts that find other
// texts between, a text of mixed weight, one in a table's cell, one only in the header; each point
// alone reads the same.
TEST_F(WordGradeTest, AFoundTextReadsItsOwnValuesWhateverTheRunFoundSince) {
    const std::string path = TempDir() + "/found-run.doc";
    {
        auto doc = NewTextDocument();
        SetHeader(doc, "丁页眉");
        Set(AddParagraph(doc, "甲文字"), "CharWeightAsian", Any(awt::FontWeight::BOLD));
        AddParagraph(doc, "乙文字");
        auto mixed = AddParagraph(doc, "混合文字");
        auto half = mixed->getText()->createTextCursorByRange(mixed->getStart());
        half->goRight(2, true);
        Set(half, "CharWeightAsian", Any(awt::FontWeight::BOLD));
        BoldCell(AddTableRow(doc, "表前", {"戊格"}), "A1");
        AddParagraph(doc, "结尾");
        SaveDocAndClose(doc, path);
    }
    const std::vector<std::pair<std::string, std::string>> checks = {
        {"201,甲文字", "0"},        {"201,乙文字", "0"},
        {"15,甲文字", "-1"},        {"15,乙文字", "0"},
        {"15,混合文字", "9999999"}, {"15,戊格", "-1"},
        {"15,丁页眉", ""},          {"201,文字", "2"},
        {"15,甲文字", "-1"},        {"450,甲文字-乙文字", "True"},
    };
    ExpectInOneRunAndAlone(checks, path);
}

// A search of the body takes in every table of it where it stands: one that opens the document (the
// body's start lies after it), one that ends it; found once, in the document's order, counted, and
// read as the cell's text. A header's text stays outside.
TEST_F(WordGradeTest, TablesThatOpenAndEndTheDocumentAreSearchedInOrder) {
    const std::string path = TempDir() + "/table-first.doc";
    {
        auto doc = NewTextDocument();
        SetHeader(doc, "页眉丙");
        auto first = AddParagraph(doc, "正文甲 两处");
        AddParagraph(doc, "正文乙");
        BoldCell(InsertTableRow(doc, first->getStart(), {"首格甲 两处", "首格乙"}), "A1");
        BoldCell(AddTableRow(doc, "表后", {"末格甲", "末格乙"}), "A1");
        SaveDocAndClose(doc, path);
    }
    {
        // the fixture as the office reads the .doc back: a table first, a table last but for the
        // paragraph mark that a .doc keeps after it
        auto live = OpenLive(path);
        ASSERT_TRUE(live.is());
        Reference<container::XEnumerationAccess> body(live->getText(), UNO_QUERY_THROW);
        auto e = body->createEnumeration();
        EXPECT_TRUE(Reference<text::XTextTable>(e->nextElement(), UNO_QUERY).is());
        Reference<text::XTextTable> last;
        while (e->hasMoreElements())
            if (Reference<text::XTextTable> t{e->nextElement(), UNO_QUERY}; t.is()) last = t;
        EXPECT_TRUE(last.is());
        Close(live);
    }
    const std::vector<std::pair<std::string, std::string>> checks = {
        {"15,首格甲", "-1"},  // the opening table's first cell
        {"15,首格乙", "0"},   // a later cell of it
        {"201,首格", "1"},    // both cells
        {"15,末格甲", "-1"},  // the closing table
        {"201,格甲", "1"},    // the first table and the last
        {"15,两处", "-1"},    // the cell's occurrence comes first: bold, the paragraph's is not
        {"201,两处", "1"},    // in the cell and in a paragraph
        {"15,页眉丙", ""},    // only in the header: not found
        {"201,页眉丙", "0"},
        {"450,首格甲-首格乙", "True"},  // from cell to cell
        {"450,首格乙-正文甲", "True"},  // out of the table into the body's first paragraph
        {"450,表后-末格甲", "True"},    // into the closing table
        {"15,正文甲", "0"},
    };
    ExpectInOneRunAndAlone(checks, path);
}

TEST_F(WordGradeTest, TextOutsideTheBodyIsNotFoundAndTheLineKeepsItsValue) {
    // Nothing is stored; the verdict compares the value that the line came with.
    for (const char* text : {"只在页眉", "框中文字", "没有的文字"}) {
        const std::string line = std::string("11,") + text + ",x,t,5,old,1,";
        EXPECT_EQ(FormatGradeInfo(Grade(line)), std::string("11,") + text + ",x,t,5,old,0,");
    }
    EXPECT_EQ(FormatGradeInfo(Grade("53,只在页眉,x,t,5,x,0,")), "53,只在页眉,x,t,5,x,-1,");
    // the paragraph order check stores False when the first text is missing
    EXPECT_EQ(Grade("450,只在页眉-第二项,True,t,5,old,1,").ExamineValue, "False");
}

TEST_F(WordGradeTest, FailingChecksKeepTheLineAndOutsideEveryGroupComparesItsOwnValues) {
    // The last paragraph has no next one: the order check fails and the line stays as it came.
    EXPECT_EQ(FormatGradeInfo(Grade("450,最后一段-x,True,t,5,old,1,")), "450,最后一段-x,True,t,5,old,1,");
    EXPECT_EQ(FormatGradeInfo(Grade("120,x,y,t,5,y,0,")), "120,x,y,t,5,y,-1,");
    EXPECT_EQ(FormatGradeInfo(Grade("500,x,y,t,5,z,-1,")), "500,x,y,t,5,z,0,");
}

TEST_F(WordGradeTest, OpenDocumentIsGradedLiveAndOtherCaseIsOpenedAnew) {
    const std::string path = TempDir() + "/Live.doc";
    const std::string other = TempDir() + "/live.doc";
    {
        auto doc = NewTextDocument();
        AddParagraph(doc, "保存的文字");
        SaveDocAndClose(doc, path);
        std::filesystem::copy_file(path, other);
    }
    auto app = office::Attach("word.application");
    office::ToObject(app->Get("Documents"), "Documents")->Call("Open", {office::Variant(path)});
    Reference<text::XTextDocument> live;
    for (auto& d : lo::Documents(lo::DocKind::Text)) {
        Reference<frame::XModel> m(d, UNO_QUERY_THROW);
        if (lo::FromUrl(m->getURL()) == path) live.set(d, UNO_QUERY_THROW);
    }
    ASSERT_TRUE(live.is());
    Set(Find(live, "保存的文字"), "CharWeightAsian", Any(awt::FontWeight::BOLD));
    const int before = OpenCount(lo::DocKind::Text);
    EXPECT_EQ(Grade("15,保存的文字,,t,5,,0,", path).ExamineValue, "-1");
    EXPECT_EQ(OpenCount(lo::DocKind::Text), before);
    EXPECT_EQ(Grade("15,保存的文字,,t,5,,0,", other).ExamineValue, "0");
    EXPECT_EQ(OpenCount(lo::DocKind::Text), before + 1);
}

TEST_F(WordGradeTest, WithAProgressWindowNothingTheGraderStartedIsLeftRunning) {
    lo::EndStartedOffice();
    TStrings lines{"11,计算机的发展,黑体,t,5,,0,"};
    TWordGrader::WordGrade(lines, Doc, 1);
    EXPECT_EQ(ParseGradeInfo(lines[0]).IsRight, -1);
    EXPECT_FALSE(lo::StartedHere());
}

TEST_F(WordGradeTest, AModifiedDocumentIsNotClosedSilently) {
    const std::string path = TempDir() + "/Edited.doc";
    {
        auto doc = NewTextDocument();
        AddParagraph(doc, "原来的文字");
        SaveDocAndClose(doc, path);
    }
    office::TOfficeKeepAlive keep;
    auto app = office::Attach("word.application");
    office::ToObject(app->Get("Documents"), "Documents")->Call("Open", {office::Variant(path)});
    for (auto& d : lo::Documents(lo::DocKind::Text)) {
        Reference<frame::XModel> m(d, UNO_QUERY_THROW);
        if (lo::FromUrl(m->getURL()) == path)
            AddParagraph(Reference<text::XTextDocument>(d, UNO_QUERY_THROW), "未保存");
    }
    TStrings lines{"201,未保存,0,t,5,,0,"};
    TWordGrader::WordGrade(lines, path, 1);
    EXPECT_EQ(lines[0], "201,未保存,0,t,5,0,-1,");
    // still open, with the candidate's edit
    bool open = false;
    for (auto& d : lo::Documents(lo::DocKind::Text)) {
        Reference<frame::XModel> m(d, UNO_QUERY_THROW);
        if (lo::FromUrl(m->getURL()) == path) open = true;
    }
    EXPECT_TRUE(open);
}

TEST_F(WordGradeTest, ADocumentTheOfficeCannotLoadFailsTheRunWithItsCause) {
    lo::EndStartedOffice();  // so that the graders' runs start and end their own
    auto encrypted = NewTextDocument();
    AddParagraph(encrypted, "secret");
    StoreWithPasswordAndClose(encrypted, TempDir() + "/encrypted.doc", "MS Word 97", "pass");
    auto book = NewWorkbook();
    SaveXlsAndClose(book, TempDir() + "/book.xls");
    for (const auto& bad : BadDocuments(Doc, TempDir() + "/book.xls", TempDir() + "/encrypted.doc", ".doc",
                                        "a text document")) {
        SCOPED_TRACE(bad.Case);
        TStrings lines{"11,计算机的发展,x,t,5,old,1,"};
        try {
            TWordGrader::WordGrade(lines, bad.Path, 1);
            ADD_FAILURE() << "graded";
        } catch (const office::AutomationError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.Cause), std::string::npos) << e.what();
        }
        EXPECT_EQ(lines[0], "11,计算机的发展,x,t,5,old,1,");
        EXPECT_FALSE(lo::StartedHere());
    }
}

TEST_F(WordGradeTest, MissingDocumentLetsTheErrorThroughAfterTheCleanUp) {
    lo::EndStartedOffice();
    TStrings lines{"11,x,x,t,5,old,1,"};
    EXPECT_THROW(TWordGrader::WordGrade(lines, TempDir() + "/missing.doc", 1), office::AutomationError);
    EXPECT_EQ(lines[0], "11,x,x,t,5,old,1,");
    EXPECT_FALSE(lo::StartedHere());
}

}  // namespace
