// The LibreOffice backend against a private headless office: attaching, documents, refused calls,
// Quit, a dying office, and the operation window's services.
#include "OfficeTestSupport.h"
#include "platform/office/Automation.h"
#include "platform/office/Services.h"
#include "platform/office/uno/UnoObject.h"

#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/util/XMergeable.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <signal.h>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace quarnel::office;
using namespace quarnel::office::test;
using namespace com::sun::star;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

namespace {

const ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new TOfficeEnvironment);

std::string Xls(const std::string& name, const std::string& a1) {
    const std::string path = TempDir() + "/" + name;
    auto doc = NewWorkbook();
    SetText(doc, "A1", a1);
    SaveXlsAndClose(doc, path);
    return path;
}

// A Writer or Impress document saved in its MS format.
std::string Other(const std::string& name, const char* factory, const char* filter) {
    const std::string path = TempDir() + "/" + name;
    Sequence<beans::PropertyValue> hidden(1);
    hidden.getArray()[0].Name = "Hidden";
    hidden.getArray()[0].Value <<= true;
    auto doc =
        lo::Desktop(true)->loadComponentFromURL(OUString::createFromAscii(factory), "_blank", 0, hidden);
    StoreAndClose(doc, path, filter);
    return path;
}

Reference<sheet::XSpreadsheetDocument> Live(const std::string& path) {
    for (auto& d : lo::Documents(lo::DocKind::Spreadsheet)) {
        Reference<frame::XModel> m(d, UNO_QUERY_THROW);
        if (lo::FromUrl(m->getURL()) == path)
            return Reference<sheet::XSpreadsheetDocument>(d, UNO_QUERY_THROW);
    }
    return {};
}

std::string Magic(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[4] = {};
    in.read(reinterpret_cast<char*>(b), 4);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", b[0], b[1], b[2], b[3]);
    return hex;
}

ObjectRef Obj(const Variant& v) { return ToObject(v, "test"); }

// Whether the call raises an AutomationError whose message contains the text.
template <class F>
::testing::AssertionResult RaisesWith(F&& call, const std::string& text) {
    try {
        call();
    } catch (const AutomationError& e) {
        if (std::string(e.what()).find(text) != std::string::npos) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "raised \"" << e.what() << "\"";
    }
    return ::testing::AssertionFailure() << "raised nothing";
}

class LibreOfficeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { UseOffice(true); }
    void TearDown() override {
        if (!lo::Desktop(false).is()) return;
        for (auto& d : lo::Documents(lo::DocKind::Spreadsheet)) Close(d);
    }
};

TEST_F(LibreOfficeTest, WorkbooksOpenAndAnswerByPathNameAndIndex) {
    const std::string path = Xls("Book.xls", "hello");
    auto app = Attach("Excel.Application");
    EXPECT_EQ(app->DefaultValue().AsText(), "Microsoft Excel");
    auto books = Obj(app->Get("Workbooks"));
    EXPECT_EQ(books->Get("Count").AsInteger(), 0);
    auto book = Obj(books->Call("Open", {Variant(path)}));
    EXPECT_EQ(books->Get("Count").AsInteger(), 1);
    EXPECT_EQ(book->Get("Path").AsText(), TempDir());
    EXPECT_EQ(book->Get("Name").AsText(), "Book.xls");
    EXPECT_EQ(Obj(app->Get("ActiveWorkbook"))->Get("FullName").AsText(), path);
    auto sheet = Obj(book->Get("ActiveSheet"));
    EXPECT_EQ(Obj(sheet->Get("Range", {Variant("A1"), Variant("A1")}))->Get("Text").AsText(), "hello");
    // Opening it again gives the open workbook, not a second copy.
    books->Call("Open", {Variant(path)});
    EXPECT_EQ(books->Get("Count").AsInteger(), 1);
}

TEST_F(LibreOfficeTest, RefusedCallsMissingObjectsAndBadIndexesRaise) {
    const std::string path = Xls("Refuse.xls", "x");
    auto app = Attach("excel.application");
    auto books = Obj(app->Get("Workbooks"));
    auto book = Obj(books->Call("Open", {Variant(path)}));
    auto sheet = Obj(book->Get("Worksheets", {Variant(1)}));
    EXPECT_THROW(books->Get("Item", {Variant(0)}), AutomationError);
    EXPECT_THROW(books->Get("Item", {Variant(2)}), AutomationError);
    EXPECT_THROW(book->Get("Worksheets", {Variant("no such sheet")}), AutomationError);
    EXPECT_THROW(sheet->Get("Range", {Variant("not an address")}), AutomationError);
    EXPECT_THROW(sheet->Get("NoSuchMember"), AutomationError);
    EXPECT_THROW(sheet->Get("ChartObjects", {Variant(1)}), AutomationError);
    EXPECT_THROW(books->Call("Open", {Variant(TempDir() + "/missing.xls")}), AutomationError);
    EXPECT_THROW(books->Call("Open", {Variant("relative.xls")}), AutomationError);
    EXPECT_THROW(Attach("nothing.application"), AutomationError);
    sheet->Release();
    EXPECT_THROW(sheet->Get("Name"), AutomationError);
}

TEST_F(LibreOfficeTest, QuitKeepsModifiedWorkbooksAndEndsTheOfficeItStarted) {
    lo::EndStartedOffice();
    const std::string a = Xls("QuitA.xls", "a"), b = Xls("QuitB.xls", "b");
    auto app = Attach("excel.application");
    ASSERT_TRUE(lo::StartedHere());
    auto books = Obj(app->Get("Workbooks"));
    books->Call("Open", {Variant(a)});
    books->Call("Open", {Variant(b)});
    SetText(Live(b), "A1", "edited");
    app->Call("Quit");
    // The edit would be lost without a prompt, so that workbook stays open and the office runs on.
    EXPECT_EQ(OpenCount(lo::DocKind::Spreadsheet), 1);
    EXPECT_TRUE(lo::StartedHere());
    Obj(books->Get("Item", {Variant(1)}))->Call("Close", {Variant(false)});
    app->Call("Quit");
    EXPECT_FALSE(lo::StartedHere());
    // An office ended on request is closed, not lost.
    EXPECT_TRUE(RaisesWith([&] { books->Get("Count"); }, "the office has been closed"));
}

TEST_F(LibreOfficeTest, ActivatingAndClosingWorkbooksKeepsTheConnection) {
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) paths.push_back(Xls("Round" + std::to_string(i) + ".xls", std::to_string(i)));
    auto app = Attach("excel.application");
    auto books = Obj(app->Get("Workbooks"));
    const int connection = lo::Generation();
    for (int round = 0; round < 10; ++round) {
        for (const auto& p : paths) Obj(books->Call("Open", {Variant(p)}))->Call("Activate");
        EXPECT_EQ(Obj(app->Get("ActiveWorkbook"))->Get("FullName").AsText(), paths.back());
        while (books->Get("Count").AsInteger() > 0)
            Obj(books->Get("Item", {Variant(1)}))->Call("Close", {Variant(false)});
        EXPECT_TRUE(app->Get("ActiveWorkbook").IsNull());
    }
    EXPECT_EQ(lo::Generation(), connection) << "the bridge went down and was made again";
}

TEST_F(LibreOfficeTest, AnOfficeThatDiesGivesAnErrorAndTheNextAttachStartsAfresh) {
    const std::string path = Xls("Dies.xls", "alive");
    auto app = Attach("excel.application");
    auto books = Obj(app->Get("Workbooks"));
    books->Call("Open", {Variant(path)});
    const pid_t pid = lo::StartedPid();
    ASSERT_GT(pid, 0);
    kill(-pid, SIGKILL);  // the office's own process group, started by this test process
    for (int i = 0; i < 100 && lo::StartedHere(); ++i) usleep(50000);
    EXPECT_TRUE(RaisesWith([&] { books->Get("Count"); }, "Workbooks.Count: the office has ended"));
    auto again = Attach("excel.application");
    EXPECT_TRUE(lo::StartedHere());
    EXPECT_EQ(Obj(again->Get("Workbooks"))->Get("Count").AsInteger(), 0);
}

TEST_F(LibreOfficeTest, OperationWindowServicesSaveAndCloseEveryKindInItsOwnFormat) {
    lo::EndStartedOffice();
    EXPECT_FALSE(HasOpenDocuments("XLMAIN"));  // no office, and none started for asking
    EXPECT_EQ(lo::Desktop(false), nullptr);
    const std::string one = Xls("One.xls", "1"), two = Xls("Two.xls", "2");
    const std::string doc = Other("wordst.doc", "private:factory/swriter", "MS Word 97");
    const std::string ppt = Other("powerpointst.ppt", "private:factory/simpress", "MS PowerPoint 97");
    lo::EndStartedOffice();
    for (const auto& p : {one, two, doc, ppt}) OpenTaskDocument(p);
    EXPECT_TRUE(HasOpenDocuments("XLMAIN"));
    EXPECT_TRUE(HasOpenDocuments("OpusApp"));
    EXPECT_TRUE(HasOpenDocuments("PP9FrameClass"));
    EXPECT_THROW(HasOpenDocuments("Notepad"), AutomationError);
    SetText(Live(one), "A1", "changed one");
    SetText(Live(two), "A1", "changed two");
    for (auto& d : lo::Documents(lo::DocKind::Text))
        Reference<text::XTextDocument>(d, UNO_QUERY_THROW)->getText()->setString("changed doc");
    CloseOfficeDocuments();
    EXPECT_FALSE(lo::StartedHere());  // nothing left open: the office this process started is gone
    for (const auto& p : {one, two, doc, ppt}) EXPECT_EQ(Magic(p), "D0CF11E0") << p;
    auto app = Attach("excel.application");
    auto books = Obj(app->Get("Workbooks"));
    for (const auto& [p, text] : {std::pair{one, "changed one"}, std::pair{two, "changed two"}}) {
        auto sheet = Obj(Obj(books->Call("Open", {Variant(p)}))->Get("ActiveSheet"));
        EXPECT_EQ(Obj(sheet->Get("Range", {Variant("A1"), Variant("A1")}))->Get("Text").AsText(), text);
    }
}

// A grading run reads each value once; the candidate's changes between two runs are read afresh, and
// a change through the objects drops what was kept at once.
TEST_F(LibreOfficeTest, WhatARunReadsLastsThatRunOnly) {
    const std::string path = Xls("Run.xls", "before");
    auto app = Attach("excel.application");
    auto sheet = Obj(Obj(Obj(app->Get("Workbooks"))->Call("Open", {Variant(path)}))->Get("ActiveSheet"));
    const auto text = [&] {
        return Obj(sheet->Get("Range", {Variant("A1"), Variant("A1")}))->Get("Text").AsText();
    };
    const auto bold = [&] {
        return Obj(Obj(sheet->Get("Range", {Variant("A1"), Variant("A1")}))->Get("Font"))
            ->Get("Bold")
            .AsBool();
    };
    const auto candidate = [&](const char* a1, float weight) {
        SetText(Live(path), "A1", a1);
        SetProp(Cells(Live(path), "A1"), "CharWeight", Any(weight));
    };
    {
        TOfficeReadRun run;
        EXPECT_EQ(text(), "before");
        EXPECT_FALSE(bold());
        candidate("during", 150.0f);
        EXPECT_EQ(text(), "before");  // kept for the run
        EXPECT_FALSE(bold());
        sheet->Set("Name", Variant("Renamed"));
        EXPECT_EQ(sheet->Get("Name").AsText(), "Renamed");
        EXPECT_EQ(text(), "during");  // the Set dropped what was kept
        EXPECT_TRUE(bold());
    }
    candidate("between", 100.0f);
    {
        TOfficeReadRun run;
        EXPECT_EQ(text(), "between");
        EXPECT_FALSE(bold());
    }
    {
        // Two holders of one member read share its object: one's release leaves the other's working.
        TOfficeReadRun run;
        auto mine = Obj(sheet->Get("Range", {Variant("A1"), Variant("A1")}));
        auto theirs = Obj(sheet->Get("Range", {Variant("A1"), Variant("A1")}));
        mine->Release();
        EXPECT_EQ(theirs->Get("Text").AsText(), "between");
        EXPECT_EQ(text(), "between");
    }
    candidate("outside", 150.0f);
    EXPECT_EQ(text(), "outside");  // no run: every read goes to the office
    EXPECT_TRUE(bold());
}

// A search is no change: the run keeps what it read across searches, each search finds its own text
// (a repeated one where it found it first, the next occurrence after it), and the candidate's edits
// are read by the next run, or at once after a change through the objects.
TEST_F(LibreOfficeTest, SearchesKeepTheRunsReadsAndTheNextRunReadsTheEdits) {
    const std::string path = TempDir() + "/Search.doc";
    {
        Sequence<beans::PropertyValue> hidden(1);
        hidden.getArray()[0].Name = "Hidden";
        hidden.getArray()[0].Value <<= true;
        Reference<text::XTextDocument> doc(
            lo::Desktop(true)->loadComponentFromURL("private:factory/swriter", "_blank", 0, hidden),
            UNO_QUERY_THROW);
        auto text = doc->getText();
        auto end = text->createTextCursor();
        for (const char* p : {"标题 Alpha", "正文 Beta", "正文 Beta"}) {
            if (std::string(p) != "标题 Alpha")
                text->insertControlCharacter(end.get(), text::ControlCharacter::PARAGRAPH_BREAK, false);
            text->insertString(end.get(), lo::FromUtf8(p), false);
        }
        StoreAndClose(doc, path, "MS Word 97");
    }
    auto app = Attach("word.application");
    auto word = Obj(Obj(app->Get("Documents"))->Call("Open", {Variant(path)}));
    Reference<text::XTextDocument> live;
    for (auto& d : lo::Documents(lo::DocKind::Text))
        if (lo::FromUrl(Reference<frame::XModel>(d, UNO_QUERY_THROW)->getURL()) == path)
            live.set(d, UNO_QUERY_THROW);
    ASSERT_TRUE(live.is());
    // The candidate's edit: the font of a paragraph (from 0), or its text.
    const auto paragraph = [&](int i) {
        Reference<container::XEnumerationAccess> body(live->getText(), UNO_QUERY_THROW);
        auto e = body->createEnumeration();
        Reference<text::XTextRange> p;
        for (int k = 0; k <= i; ++k) p.set(e->nextElement(), UNO_QUERY_THROW);
        return p;
    };
    const auto font = [&](int i, const char* name) {
        Reference<beans::XPropertySet>(paragraph(i), UNO_QUERY_THROW)
            ->setPropertyValue("CharFontName", Any(OUString::createFromAscii(name)));
    };
    // The font of the text's first occurrence, as a grade point reads it; "" when not found.
    const auto nameOf = [&](const char* text) {
        auto content = Obj(word->Get("Content"));
        auto find = Obj(content->Get("Find"));
        find->Call("Execute", {Variant(text)});
        if (!find->Get("Found").AsBool()) return std::string();
        return Obj(content->Get("Font"))->Get("Name").AsText();
    };
    const auto count = [&](const char* text) {
        auto find = Obj(Obj(word->Get("Content"))->Get("Find"));
        int n = 0;
        while (find->Call("Execute", {Variant(text)}).AsBool()) ++n;
        return n;
    };
    font(0, "DejaVu Sans");
    font(1, "DejaVu Serif");
    font(2, "DejaVu Serif");
    {
        TOfficeReadRun run;
        EXPECT_EQ(nameOf("Alpha"), "DejaVu Sans");
        EXPECT_EQ(nameOf("Beta"), "DejaVu Serif");
        EXPECT_EQ(nameOf("Alpha"), "DejaVu Sans");
        EXPECT_EQ(count("Beta"), 2);
        EXPECT_EQ(count("Beta"), 2);
        font(0, "DejaVu Sans Mono");
        EXPECT_EQ(nameOf("Alpha"), "DejaVu Sans");  // kept for the run
        app->Set("Visible", Variant(false));
        EXPECT_EQ(nameOf("Alpha"), "DejaVu Sans Mono");  // the Set dropped what was kept
    }
    font(0, "DejaVu Serif");
    paragraph(2)->setString(lo::FromUtf8("正文 Gamma"));
    {
        TOfficeReadRun run;
        EXPECT_EQ(nameOf("Alpha"), "DejaVu Serif");
        EXPECT_EQ(count("Beta"), 1);
        EXPECT_EQ(nameOf("Gamma"), "DejaVu Serif");
    }
    Close(live);
}

// The formula parsers are the office connection's, kept across runs: what they print is the live
// document's, its sheets renamed between two runs included.
TEST_F(LibreOfficeTest, AFormulaReadsTheLiveSheetsInEveryRun) {
    const std::string path = Xls("Parsers.xls", "x");
    auto app = Attach("excel.application");
    auto sheet = Obj(Obj(Obj(app->Get("Workbooks"))->Call("Open", {Variant(path)}))->Get("ActiveSheet"));
    Live(path)->getSheets()->insertNewByName("Data", 1);
    SetFormula(Live(path), "B1", "=$Data.A1+1");
    const auto formula = [&] {
        TOfficeReadRun run;
        return Obj(sheet->Get("Range", {Variant("B1"), Variant("B1")}))->Get("Formula").AsText();
    };
    EXPECT_EQ(formula(), "=Data!A1+1");
    Reference<container::XNamed>(Live(path)->getSheets()->getByName("Data"), UNO_QUERY_THROW)
        ->setName("Renamed");
    EXPECT_EQ(formula(), "=Renamed!A1+1");
    SetFormula(Live(path), "B1", "=SUM($Renamed.A1:A3)");
    EXPECT_EQ(formula(), "=SUM(Renamed!A1:A3)");
}

// A run reads ranges of any size one after another, up to the sheet's last column and row, each
// where it stands: the order below moves from every size and corner to the next.
TEST_F(LibreOfficeTest, ARunReadsEachRangeWhereItStandsUpToTheSheetsEdges) {
    const std::string path = Xls("Edges.xls", "x");
    auto app = Attach("excel.application");
    auto sheet = Obj(Obj(Obj(app->Get("Workbooks"))->Call("Open", {Variant(path)}))->Get("ActiveSheet"));
    const char* ranges[] = {
        "B2",        "C3:E4", "XFD1048576", "XFA1048575:XFC1048576", "A1:H1", "A1048576:H1048576",
        "XFD1:XFD3", "D5"};
    const auto grey = [](int i) { return std::int64_t{0x111111} * (i + 1); };  // the same in RGB and BGR
    for (int i = 0; i < 8; ++i) SetProp(Cells(Live(path), ranges[i]), "CharColor", Any(sal_Int32(grey(i))));
    TOfficeReadRun run;
    for (int i = 0; i < 8; ++i) {
        auto font = Obj(Obj(sheet->Get("Range", {Variant(ranges[i]), Variant(ranges[i])}))->Get("Font"));
        EXPECT_EQ(font->Get("Color").AsInteger(), grey(i)) << ranges[i];
    }
    // Of two ranges, the one that differs in its cells reads as mixed.
    EXPECT_TRUE(Obj(Obj(sheet->Get("Range", {Variant("B2:C3"), Variant("B2:C3")}))->Get("Font"))
                    ->Get("Color")
                    .IsNull());
}

// A run reads a formula as the sheet lists it and puts it in Excel's form; that must give what the
// cell's own tokens give outside a run, for every part of the grammar that the two forms write apart.
TEST_F(LibreOfficeTest, AFormulaReadsInExcelsFormInARunAsOutside) {
    const std::string path = Xls("Formulas.xls", "x");
    auto app = Attach("excel.application");
    auto sheet = Obj(Obj(Obj(app->Get("Workbooks"))->Call("Open", {Variant(path)}))->Get("ActiveSheet"));
    Live(path)->getSheets()->insertNewByName("Data 2", 1);
    const std::pair<const char*, const char*> cases[] = {
        {"=SUM(B1:B40)", "=SUM(B1:B40)"},
        {"=IF(A1>0;\"y;es, \";\"no\")", "=IF(A1>0,\"y;es, \",\"no\")"},
        {"=$'Data 2'.A1+$Sheet1.$A$1", "='Data 2'!A1+Sheet1!$A$1"},
        {"=VLOOKUP(A1;$B$1:$C$9;2;0)&\" x\"", "=VLOOKUP(A1,$B$1:$C$9,2,0)&\" x\""},
        {"=TRUE()", "=TRUE()"},
        {"=SUM(B:B)-A1%", "=SUM(B:B)-A1%"},
        // error constants, which the office's tokens hold without their value
        {"=IFERROR(1/0;#N/A)", "=IFERROR(1/0,#N/A)"},
        {"=IF(A1=\"#N/A\";#NUM!;#NAME?)", "=IF(A1=\"#N/A\",#NUM!,#NAME?)"},
        {"=IF($'Data 2'.A1=\"'#REF!\";-#DIV/0!;#REF!)", "=IF('Data 2'!A1=\"'#REF!\",-#DIV/0!,#REF!)"},
        {"={1;#NULL!}", "={1,#NULL!}"},
        // references to deleted cells: column H and the sheet Gone are removed below
        {"=B1+H1", "=B1+#REF!"},
        {"=SUM(H1:H3)*#VALUE!", "=SUM(#REF!)*#VALUE!"},
        {"=SUM(C1:H3)", "=SUM(C1:G3)"},
        {"=Gone.$A$1+1", "=#REF!$A$1+1"},
    };
    Live(path)->getSheets()->insertNewByName("Gone", 2);
    int row = 0;
    for (const auto& [calc, excel] : cases) SetFormula(Live(path), "F" + std::to_string(++row), calc);
    Reference<table::XColumnRowRange>(Sheet(Live(path)), UNO_QUERY_THROW)->getColumns()->removeByIndex(7, 1);
    Live(path)->getSheets()->removeByName("Gone");
    const auto formula = [&](int r) {
        const std::string a = "F" + std::to_string(r);
        return Obj(sheet->Get("Range", {Variant(a), Variant(a)}))->Get("Formula").AsText();
    };
    std::vector<std::string> outside;
    for (int r = 1; r <= row; ++r) outside.push_back(formula(r));
    TOfficeReadRun run;
    for (int r = 1; r <= row; ++r) {
        EXPECT_EQ(formula(r), cases[r - 1].second) << cases[r - 1].first;
        EXPECT_EQ(outside[static_cast<std::size_t>(r - 1)], cases[r - 1].second) << cases[r - 1].first;
    }
}

// A run takes a text cell's text from the sheet read whole, unless its number format shows texts its
// own way; numbers and formulas show as formatted. The same in a run as outside.
// A run reads a cell's font once for all of its members: from the runs of an edit text, from the cell
// alone for a plain text. Each member reads in a run as outside one, a part formatted apart reads as
// Null, and the candidate's edits between two runs are read by the second.
TEST_F(LibreOfficeTest, ARunReadsEachCellsFontAsOutsideAndTheNextRunReadsTheEdits) {
    const std::string path = TempDir() + "/Fonts.xls";
    const auto under = [](sal_Int16 u) { return std::pair{"CharUnderline", Any(u)}; };
    const auto bold = std::pair{"CharWeight", Any(awt::FontWeight::BOLD)};
    const auto boldAsian = std::pair{"CharWeightAsian", Any(awt::FontWeight::BOLD)};
    {
        auto doc = NewWorkbook();
        SetText(doc, "A1", "Row 1");
        SetProp(Cells(doc, "A1"), "CharUnderline", Any(awt::FontUnderline::SINGLE));
        SetRuns(doc, "A2", {{"ab", {under(awt::FontUnderline::DOUBLE)}}, {"cdef", {}}});
        SetRuns(doc, "A3", {{"ab", {std::pair{"CharColor", Any(sal_Int32(0xFF0000))}}}, {"cd", {}}});
        SetText(doc, "A4", "标题1");
        SetRuns(doc, "A5", {{"名称", {bold, boldAsian}}, {"2", {}}});
        SetText(doc, "A6", "line\nnext");
        SetProp(Cells(doc, "A6"), "CharUnderline", Any(awt::FontUnderline::DOUBLE));
        SetRuns(
            doc, "A7",
            {{"ab", {bold, under(awt::FontUnderline::SINGLE)}}, {"cd", {under(awt::FontUnderline::SINGLE)}}});
        SetValue(doc, "A8", 12.5);
        SaveXlsAndClose(doc, path);
    }
    auto app = Attach("excel.application");
    auto sheet = Obj(Obj(Obj(app->Get("Workbooks"))->Call("Open", {Variant(path)}))->Get("ActiveSheet"));
    const char* const members[] = {"Name", "Size", "Color", "Italic", "Bold", "Shadow", "Underline"};
    const char* const refs[] = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A2:A3", "A1:A8"};
    const auto read = [&](const char* ref, const char* member) {
        return Obj(Obj(sheet->Get("Range", {Variant(ref), Variant(ref)}))->Get("Font"))->Get(member);
    };
    const auto compare = [&](const char* when) {
        std::vector<Variant> outside;
        for (const char* ref : refs)
            for (const char* m : members) outside.push_back(read(ref, m));
        TOfficeReadRun run;
        std::size_t i = 0;
        for (const char* ref : refs)
            for (const char* m : members) {
                EXPECT_TRUE(read(ref, m).Raw() == outside[i].Raw()) << when << " " << ref << " " << m;
                ++i;
            }
        return outside;
    };
    const auto at = [&](const std::vector<Variant>& v, int ref, int member) { return v[ref * 7 + member]; };
    const auto before = compare("before");
    EXPECT_FALSE(at(before, 0, 6).IsNull());  // a plain text underlined as its cell
    EXPECT_TRUE(at(before, 1, 6).IsNull());   // a part underlined apart
    EXPECT_TRUE(at(before, 2, 2).IsNull());   // a part coloured apart
    EXPECT_TRUE(at(before, 4, 4).IsNull());   // the Asian part bold
    EXPECT_TRUE(at(before, 6, 4).IsNull());
    EXPECT_FALSE(at(before, 6, 6).IsNull());  // both parts underlined alike
    EXPECT_FALSE(at(before, 5, 6).IsNull());  // two lines of one format
    EXPECT_TRUE(at(before, 8, 6).IsNull());
    // The candidate formats the plain text in parts and makes the edit text plain.
    SetRuns(Live(path), "A1", {{"Ro", {bold}}, {"w 1", {}}});
    Reference<text::XTextRange>(Cells(Live(path), "A2"), UNO_QUERY_THROW)->setString("plain");
    const auto after = compare("after");
    EXPECT_TRUE(at(after, 0, 4).IsNull());
    EXPECT_FALSE(at(after, 1, 6).IsNull());
}

// Underline, colour and shadow belong to no script: a run of Asian characters formatted apart makes
// the cell's member Null as a Western one does.
TEST_F(LibreOfficeTest, AMemberOfEveryScriptComparesTheRunsOfEveryScript) {
    const std::string path = TempDir() + "/Scripts.xls";
    const auto under = std::pair{"CharUnderline", Any(awt::FontUnderline::SINGLE)};
    const auto red = std::pair{"CharColor", Any(sal_Int32(0xFF0000))};
    const struct {
        const char* Cell;
        std::vector<TRun> Runs;
        const char* Member;
        bool Null;
    } cases[] = {
        {"A1", {{"x", {under}}, {"类", {}}}, "Underline", true},
        {"A2", {{"类", {under}}, {"别", {}}}, "Underline", true},
        {"A3", {{"类", {under}}, {"x", {under}}}, "Underline", false},
        {"A4", {{"ab", {}}, {"类别", {red}}}, "Color", true},
        {"A5", {{"类别", {red}}, {"12", {red}}}, "Color", false},
    };
    {
        auto doc = NewWorkbook();
        for (const auto& c : cases) SetRuns(doc, c.Cell, c.Runs);
        SaveXlsAndClose(doc, path);
    }
    auto app = Attach("excel.application");
    auto sheet = Obj(Obj(Obj(app->Get("Workbooks"))->Call("Open", {Variant(path)}))->Get("ActiveSheet"));
    const auto read = [&](const char* ref, const char* member) {
        return Obj(Obj(sheet->Get("Range", {Variant(ref), Variant(ref)}))->Get("Font"))->Get(member);
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.Cell, c.Member).IsNull(), c.Null) << c.Cell;
    TOfficeReadRun run;
    for (const auto& c : cases) EXPECT_EQ(read(c.Cell, c.Member).IsNull(), c.Null) << c.Cell << " in a run";
    EXPECT_TRUE(read("A1:A3", "Underline").IsNull());
}

TEST_F(LibreOfficeTest, ACellsTextReadsAsShownInARunAsOutside) {
    const std::string path = Xls("Texts.xls", "x");
    auto app = Attach("excel.application");
    auto sheet = Obj(Obj(Obj(app->Get("Workbooks"))->Call("Open", {Variant(path)}))->Get("ActiveSheet"));
    auto doc = Live(path);
    auto formats = Reference<util::XNumberFormatsSupplier>(doc, UNO_QUERY_THROW)->getNumberFormats();
    const auto format = [&](const char* cell, const char* code) {
        const lang::Locale en("en", "US", "");
        sal_Int32 key = formats->queryKey(OUString::createFromAscii(code), en, false);
        if (key < 0) key = formats->addNew(OUString::createFromAscii(code), en);
        SetProp(Cells(doc, cell), "NumberFormat", Any(key));
    };
    const auto string = [&](const char* cell, const char* s) {
        Reference<text::XTextRange>(Cells(doc, cell), UNO_QUERY_THROW)->setString(lo::FromUtf8(s));
    };
    string("A1", "plain 文本");
    string("A2", "5");
    format("A2", "@\" kg\"");
    SetValue(doc, "A3", 1.5);
    format("A3", "0.00");
    string("A4", "007");
    SetFormula(doc, "A5", "=A1&\"!\"");
    const std::pair<const char*, const char*> cases[] = {{"A1", "plain 文本"},  {"A2", "5 kg"},
                                                         {"A3", "1.50"},        {"A4", "007"},
                                                         {"A5", "plain 文本!"}, {"A6", ""}};
    const auto text = [&](const char* a) {
        return Obj(sheet->Get("Range", {Variant(a), Variant(a)}))->Get("Text").AsText();
    };
    for (const auto& [cell, shown] : cases) EXPECT_EQ(text(cell), shown) << cell;
    TOfficeReadRun run;
    for (const auto& [cell, shown] : cases) EXPECT_EQ(text(cell), shown) << cell << " in a run";
}

// The sheet a file shows first survives a load without a window. The office's own export of a
// document without a view always writes the first sheet as the active one, so the fixture's WINDOW1
// record is set afterwards as an office with a window would have written it.
TEST_F(LibreOfficeTest, AWorkbookOpensOnTheSheetActiveInItsFile) {
    const std::string path = TempDir() + "/Active.xls";
    auto doc = NewWorkbook();
    SetText(doc, "A1", "on first");
    Sheet(doc, 1);
    Reference<container::XNamed>(Sheet(doc, 1), UNO_QUERY_THROW)->setName("Second");
    SaveXlsAndClose(doc, path);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto window1 = bytes.find(std::string("\x3D\x00\x12\x00", 4));
    ASSERT_NE(window1, std::string::npos);
    bytes[window1 + 4 + 10] = 1;  // itabCur: the second sheet
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    auto app = Attach("excel.application");
    auto book = Obj(Obj(app->Get("Workbooks"))->Call("Open", {Variant(path)}));
    EXPECT_EQ(Obj(book->Get("ActiveSheet"))->Get("Name").AsText(), "Second");
    EXPECT_EQ(Obj(app->Get("ActiveSheet"))->Get("Name").AsText(), "Second");
}

// Column widths come from the file's own records also when they lie far into the workbook stream:
// a sheet behind some 60 KB of shared strings reads the widths that a small workbook of the same
// column gives.
TEST_F(LibreOfficeTest, ColumnWidthsAreReadFromTheFileBehindALargeWorkbookGlobals) {
    const auto widthOf = [&](const std::string& name, int strings) {
        const std::string path = TempDir() + "/" + name;
        auto doc = NewWorkbook();
        for (int i = 0; i < strings; ++i)
            SetText(doc, "A" + std::to_string(i + 1), "shared string number " + std::to_string(i));
        auto columns = Reference<table::XColumnRowRange>(Sheet(doc), UNO_QUERY_THROW)->getColumns();
        Reference<beans::XPropertySet>(columns->getByIndex(1), UNO_QUERY_THROW)
            ->setPropertyValue("Width", Any(sal_Int32(3000)));
        SaveXlsAndClose(doc, path);
        if (strings > 0) {
            EXPECT_GT(std::filesystem::file_size(path), 64u << 10) << name;
        }
        auto app = Attach("excel.application");
        auto sheet = Obj(Obj(Obj(app->Get("Workbooks"))->Call("Open", {Variant(path)}))->Get("ActiveSheet"));
        return Obj(sheet->Get("Range", {Variant("B1"), Variant("B1")}))->Get("ColumnWidth").AsReal();
    };
    const double small = widthOf("SmallGlobals.xls", 0);
    EXPECT_NEAR(small, 12.71, 1e-9);  // the file's 13.39 characters with padding, as Excel shows them
    EXPECT_EQ(widthOf("LargeGlobals.xls", 2500), small);
}

// A file of another kind is refused with its name and left open nowhere, for every kind.
TEST_F(LibreOfficeTest, AFileOfAnotherKindIsRefusedByName) {
    const std::string xls = Xls("Kind.xls", "x");
    const std::string doc = Other("Kind.doc", "private:factory/swriter", "MS Word 97");
    const struct {
        const char* App;
        const char* Documents;
        std::string Path;
        const char* Noun;
    } cases[] = {{"excel.application", "Workbooks", doc, "not a workbook"},
                 {"word.application", "Documents", xls, "not a text document"},
                 {"powerpoint.application", "Presentations", doc, "not a presentation"}};
    for (const auto& c : cases) {
        auto docs = Obj(Attach(c.App)->Get(c.Documents));
        EXPECT_TRUE(RaisesWith([&] { docs->Call("Open", {Variant(c.Path)}); }, c.Path + ": " + c.Noun))
            << c.App;
        EXPECT_EQ(docs->Get("Count").AsInteger(), 0) << c.App;
    }
    for (auto kind : {lo::DocKind::Text, lo::DocKind::Spreadsheet, lo::DocKind::Presentation})
        EXPECT_EQ(OpenCount(kind), 0);
}

// A whole column or row reads only the sheet's used area: the cells beyond it are empty.
TEST_F(LibreOfficeTest, WholeColumnsAndRowsReadOnlyTheUsedArea) {
    const std::string path = TempDir() + "/Whole.xls";
    auto doc = NewWorkbook();
    SetText(doc, "A1", "a");
    SetText(doc, "A2", "a");
    SetText(doc, "B2", "b");
    SetText(doc, "C3", "c");
    Reference<util::XMergeable>(Cells(doc, "A2:B2"), UNO_QUERY_THROW)->merge(true);
    SaveXlsAndClose(doc, path);
    auto app = Attach("excel.application");
    auto sheet = Obj(Obj(Obj(app->Get("Workbooks"))->Call("Open", {Variant(path)}))->Get("ActiveSheet"));
    const auto get = [&](const char* ref, const char* member) {
        return Obj(sheet->Get("Range", {Variant(ref), Variant(ref)}))->Get(member);
    };
    EXPECT_TRUE(get("A:A", "Text").IsNull());        // "a", "a", then empty cells
    EXPECT_EQ(get("D:D", "Text").AsText(), "");      // nothing but empty cells
    EXPECT_TRUE(get("A:A", "MergeCells").IsNull());  // A2 is merged, A1 is not
    EXPECT_FALSE(get("C:C", "MergeCells").AsBool());
    EXPECT_TRUE(get("2:2", "MergeCells").IsNull());
    EXPECT_EQ(get("4:4", "Formula").AsText(), "");
    EXPECT_FALSE(get("1:1", "RowHeight").IsNull());
    // The office's .xls gives every column a width of its own, wider than the sheet's standard one.
    EXPECT_FALSE(get("A:A", "UseStandardWidth").AsBool());
    EXPECT_EQ(get("A:A", "ColumnWidth").Raw(),
              get("A1", "ColumnWidth").Raw());  // a whole column: its own width
}

}  // namespace

// The interfaces a run asks of the office are kept to its end and no longer: what the office holds
// is read afresh each time (an edit during the run shows), the next run asks again, and an office
// that went away takes what was kept with it.
TEST_F(LibreOfficeTest, ARunKeepsTheInterfacesItAskedForUntilItEndsOrItsConnectionGoes) {
    const std::string path = Xls("Kept.xls", "kept");
    auto app = Attach("excel.application");
    Obj(app->Get("Workbooks"))->Call("Open", {Variant(path)});
    const auto weight = [&](const Reference<table::XCellRange>& cell) {
        return lo::AnyReal(lo::Props(cell)->getPropertyValue("CharWeight"));
    };
    auto cell = Cells(Live(path), "A1");
    EXPECT_EQ(lo::KeptQueries(), 0u);
    {
        TOfficeReadRun run;
        EXPECT_EQ(weight(cell), 100.0);
        const std::size_t kept = lo::KeptQueries();
        EXPECT_GT(kept, 0u);
        EXPECT_EQ(lo::Props(cell), lo::Props(cell));
        EXPECT_EQ(lo::KeptQueries(), kept) << "the same interface of the same object was asked again";
        SetProp(cell, "CharWeight", Any(150.0f));
        EXPECT_EQ(weight(cell), 150.0);                            // the interface is kept, never the value
        EXPECT_FALSE(lo::Query<sheet::XSpreadsheets>(cell).is());  // a refusal is an answer too
        {
            TOfficeReadRun inner;  // runs nest: the outermost one keeps
        }
        EXPECT_GT(lo::KeptQueries(), kept);
    }
    EXPECT_EQ(lo::KeptQueries(), 0u) << "kept past the run";
    SetProp(cell, "CharWeight", Any(100.0f));
    {
        TOfficeReadRun run;
        EXPECT_EQ(weight(cell), 100.0);
        // The office ends within the run: its proxies go with the connection, and the next connection's
        // objects are asked afresh.
        const int connection = lo::Generation();
        lo::EndStartedOffice();
        EXPECT_EQ(lo::KeptQueries(), 0u);
        auto again = Attach("excel.application");
        EXPECT_GT(lo::Generation(), connection);
        Obj(again->Get("Workbooks"))->Call("Open", {Variant(path)});
        auto fresh = Cells(Live(path), "A1");
        const std::size_t opened = lo::KeptQueries();
        EXPECT_EQ(weight(fresh), 100.0);
        EXPECT_EQ(lo::KeptQueries(), opened + 1) << "the new connection's cell was not asked for";
    }
}

// The desktop is trusted without a request while the connection is known up; a killed office is still
// found by the next attach, which starts a fresh one, and a stopped one by the next request's bound.
TEST_F(LibreOfficeTest, AKilledOrStoppedOfficeIsFoundWithoutAskingTheDesktopFirst) {
    const std::string path = Xls("Found.xls", "found");
    {
        auto app = Attach("excel.application");
        auto books = Obj(app->Get("Workbooks"));
        books->Call("Open", {Variant(path)});
        const int connection = lo::Generation();
        EXPECT_EQ(lo::Desktop(true), lo::CurrentDesktop());
        EXPECT_EQ(lo::Generation(), connection) << "a connection that is up was made again";
        const pid_t pid = lo::StartedPid();
        ASSERT_GT(pid, 0);
        TOfficeReadRun run;
        EXPECT_EQ(Obj(books->Get("Item", {Variant(1)}))->Get("Name").AsText(), "Found.xls");
        kill(-pid, SIGKILL);
        for (int i = 0; i < 100 && lo::StartedHere(); ++i) usleep(50000);
        // No request in between: the attach itself sees the office gone.
        auto again = Attach("excel.application");
        EXPECT_GT(lo::Generation(), connection);
        // An object of the killed office's connection names its end, as one asked before the attach.
        EXPECT_TRUE(RaisesWith([&] { books->Get("Count"); }, "Workbooks: the office has ended"));
        EXPECT_EQ(Obj(again->Get("Workbooks"))->Get("Count").AsInteger(), 0);
    }
    TOfficeConfig c = Configuration();
    const TOfficeConfig saved = c;
    c.CallTimeoutMs = 1000;
    Configure(c);
    auto app = Attach("excel.application");
    const pid_t pid = lo::StartedPid();
    ASSERT_GT(pid, 0);
    kill(-pid, SIGSTOP);
    auto stopped = Attach("excel.application");  // trusted: the next request meets the bound
    EXPECT_TRUE(RaisesWith([&] { Obj(stopped->Get("Workbooks"))->Get("Count"); },
                           "Workbooks.Count: the office did not answer within 1 s and was ended"));
    Configure(saved);
    for (int i = 0; i < 100 && lo::StartedHere(); ++i) usleep(50000);
    EXPECT_NE(::kill(pid, 0), 0) << "the stopped office is still there";
    auto fresh = Attach("excel.application");
    EXPECT_EQ(Obj(fresh->Get("Workbooks"))->Get("Count").AsInteger(), 0);
}
