// Excel's Application, Workbook, Worksheets and Worksheet over Calc documents.
#include "platform/office/Calc.h"
#include "platform/office/DocumentObjects.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/AddressConvention.hpp>
#include <com/sun/star/sheet/FormulaLanguage.hpp>
#include <com/sun/star/sheet/FormulaMapGroup.hpp>
#include <com/sun/star/sheet/XFormulaOpCodeMapper.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>

#include <algorithm>
#include <cmath>

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// Builds the document's formula parser on first use and keeps it in Parser. The member is set only
// after every property has been accepted, so an exception halfway leaves it empty and the next
// call starts again instead of handing out a half-configured parser.
Reference<sheet::XFormulaParser> TDocContext::FormulaParser() {
    if (Parser.is()) return Parser;
    Reference<lang::XMultiServiceFactory> f(Doc, UNO_QUERY_THROW);
    Reference<sheet::XFormulaParser> p(f->createInstance("com.sun.star.sheet.FormulaParser"), UNO_QUERY_THROW);
    Reference<sheet::XFormulaOpCodeMapper> mapper(
        f->createInstance("com.sun.star.sheet.FormulaOpCodeMapper"), UNO_QUERY_THROW);
    auto props = Props(p);
    // The opcode map supplies Excel's English function names and the convention below its A1
    // references, so formula text is read in Excel's notation rather than Calc's own.
    props->setPropertyValue("OpCodeMap", Any(mapper->getAvailableMappings(
                                             sheet::FormulaLanguage::XL_ENGLISH,
                                             sheet::FormulaMapGroup::ALL_EXCEPT_SPECIAL)));
    props->setPropertyValue("FormulaConvention", Any(sheet::AddressConvention::XL_A1));
    props->setPropertyValue("CompileEnglish", Any(true));
    Parser = p;
    return p;
}

// Estimates the pixel width of one digit in the Default cell style's font and caches it in Mdw, so
// a later change to that style is not seen through this context. No font is measured: the size is
// multiplied by a fixed digit-to-em ratio. Calibri at 11 points gives an em of 14.67 pixels, times
// 0.507 is 7.44, which rounds to 7.
int TDocContext::DigitWidth() {
    if (Mdw) return *Mdw;
    Reference<style::XStyleFamiliesSupplier> sf(Doc, UNO_QUERY_THROW);
    Reference<container::XNameAccess> cellStyles(sf->getStyleFamilies()->getByName("CellStyles"),
                                                 UNO_QUERY_THROW);
    auto def = Props(Reference<uno::XInterface>(cellStyles->getByName("Default"), UNO_QUERY_THROW));
    const std::string font = AnyText(def->getPropertyValue("CharFontName"));
    const double size = AnyReal(def->getPropertyValue("CharHeight"));
    const double em = size * 96.0 / 72.0;
    double ratio = 0.556;  // Arial, Liberation Sans
    static const char* const cjk[] = {"宋体", "新宋体", "黑体", "仿宋", "楷体", "SimSun", "NSimSun", "SimHei",
                                      "FangSong", "KaiTi", "Noto Sans CJK", "Noto Serif CJK", "AR PL"};
    // These names are searched for as substrings, so a regional variant such as "Noto Sans CJK SC"
    // matches too, while the Latin fonts below must match exactly. A font found in neither place
    // keeps 0.556.
    for (const char* name : cjk)
        if (font.find(name) != std::string::npos) ratio = 0.5;
    if (font == "Calibri" || font == "Carlito") ratio = 0.507;
    if (font == "Times New Roman" || font == "Liberation Serif") ratio = 0.5;
    // The floor of 1 keeps ColumnChars from dividing by zero when the font size is tiny.
    Mdw = std::max(1, static_cast<int>(std::lround(em * ratio)));
    return *Mdw;
}

// Turns a column width in hundredths of a millimetre into Excel's character units: pixels at 96
// per inch, less 5 pixels of padding, divided by the digit width and rounded to two decimals. With
// 7-pixel digits, 2258 becomes 85 pixels, then 80 / 7 = 11.43. Columns of 5 pixels or less give 0,
// never a negative width.
double TDocContext::ColumnChars(std::int64_t width100mm) {
    const double px = std::round(static_cast<double>(width100mm) * 96.0 / 2540.0);
    if (px <= 5) return 0;
    return std::trunc((px - 5) / DigitWidth() * 100 + 0.5) / 100;
}

namespace {

// One sheet together with the document context, which it passes on to the ranges it creates and
// uses for column widths.
class TWorksheet : public TUnoRef<sheet::XSpreadsheet> {
public:
    TWorksheet(Ctx ctx, Reference<sheet::XSpreadsheet> sheet) : TUnoRef(std::move(sheet)), FCtx(std::move(ctx)) {}

protected:
    std::string TypeName() const override { return "Worksheet"; }
    Variant DoDefault() override { return DoGet("name", {}); }
    Variant DoGet(const std::string& key, const Args& args) override {
        if (key == "name") return Variant(ToUtf8(Reference<container::XNamed>(FRef, UNO_QUERY_THROW)->getName()));
        // Takes one address or two. Two addresses give the smallest rectangle covering both, in
        // whatever order they come: "C5" and "A1" yield columns 0 to 2 and rows 0 to 4, which is
        // A1:C5.
        if (key == "range") {
            const std::string a = ArgText(args, 0, "Worksheet.Range");
            Reference<table::XCellRange> r = FRef->getCellRangeByName(FromUtf8(a));
            if (HasArg(args, 1) && ArgText(args, 1, "Worksheet.Range") != a) {
                auto r2 = FRef->getCellRangeByName(FromUtf8(args[1].AsText()));
                auto x = AddressOf(r), y = AddressOf(r2);
                // getCellRangeByPosition wants left, top, right, bottom in ascending order, hence
                // the minimum of the starts and the maximum of the ends.
                r = FRef->getCellRangeByPosition(std::min(x.StartColumn, y.StartColumn), std::min(x.StartRow, y.StartRow),
                                                 std::max(x.EndColumn, y.EndColumn), std::max(x.EndRow, y.EndRow));
            }
            return Variant(MakeRange(FCtx, FRef, r));
        }
        if (key == "chartobjects") return ItemOrSelf(MakeChartObjects(FRef), args);
        if (key == "standardwidth" || key == "standardheight") {
            // Calc keeps no sheet-wide standard size; the last column and row carry the default.
            Reference<table::XColumnRowRange> cr(FRef, UNO_QUERY_THROW);
            const bool w = key == "standardwidth";
            Reference<container::XIndexAccess> items(w ? Reference<uno::XInterface>(cr->getColumns())
                                                       : Reference<uno::XInterface>(cr->getRows()),
                                                     UNO_QUERY_THROW);
            Reference<uno::XInterface> last(items->getByIndex(items->getCount() - 1), UNO_QUERY_THROW);
            const auto size = AnyLong(Props(last)->getPropertyValue(OUString::createFromAscii(w ? "Width" : "Height")));
            // Widths are answered in characters, which depend on the default font, while heights
            // need only a unit conversion.
            return Variant(w ? FCtx->ColumnChars(size) : HmmToTwipPoints(static_cast<double>(size)));
        }
        // No return follows, so this relies on Unknown leaving by exception.
        Unknown(key);
    }
    void DoSet(const std::string& key, const Args&, const Variant& value) override {
        // Only the name can be set, and only to text; any other key or value type ends in Unknown
        // before the sheet is touched.
        if (key != "name" || !value.IsText()) Unknown(key);
        Reference<container::XNamed>(FRef, UNO_QUERY_THROW)->setName(FromUtf8(value.AsText()));
    }

private:
    Ctx FCtx;
};

// Keeps no list of sheets: each count or lookup asks the document again, so sheets added, removed
// or renamed in between are seen at once.
class TWorksheets : public TUnoCollection {
public:
    explicit TWorksheets(Ctx ctx) : FCtx(std::move(ctx)) {}

protected:
    std::string TypeName() const override { return "Worksheets"; }
    std::int64_t Count() override { return Sheets()->getCount(); }
    ObjectRef Item(std::int64_t i) override {
        auto sheets = Sheets();
        // Callers count from 1 and Calc from 0. With three sheets, 3 reads index 2, while 0 and 4
        // give a null object. The check also makes the narrowing cast below lossless.
        if (i < 1 || i > sheets->getCount()) return nullptr;
        Reference<sheet::XSpreadsheet> s(sheets->getByIndex(static_cast<sal_Int32>(i - 1)), UNO_QUERY_THROW);
        return std::make_shared<TWorksheet>(FCtx, s);
    }
    // Unlike Item, a missing sheet raises an error that carries the requested name instead of
    // returning null.
    ObjectRef ItemNamed(const std::string& name) override {
        const OUString n = FromUtf8(name);
        if (!FCtx->Doc->getSheets()->hasByName(n)) throw AutomationError("Worksheets.Item: no sheet " + name);
        Reference<sheet::XSpreadsheet> s(FCtx->Doc->getSheets()->getByName(n), UNO_QUERY_THROW);
        return std::make_shared<TWorksheet>(FCtx, s);
    }
    void DropRefs() override {}

private:
    Reference<container::XIndexAccess> Sheets() const {
        return Reference<container::XIndexAccess>(FCtx->Doc->getSheets(), UNO_QUERY_THROW);
    }
    Ctx FCtx;
};

// Makes a fresh context on every call. The cached parser and digit width are therefore shared only
// by objects descending from the same call, such as the sheets of one TWorksheets, and not by two
// separate requests for the active sheet.
Ctx ContextOf(const Reference<sheet::XSpreadsheetDocument>& doc) {
    auto c = std::make_shared<TDocContext>();
    c->Doc = doc;
    return c;
}

class TWorkbook : public TOfficeDocument {
public:
    using TOfficeDocument::TOfficeDocument;

protected:
    std::string TypeName() const override { return "Workbook"; }
    Variant DoGet(const std::string& key, const Args& args) override {
        // Both keys lead to the same collection, so no distinction is made between kinds of sheet.
        if (key == "worksheets" || key == "sheets") return ItemOrSelf(MakeWorksheets(Book()), args);
        if (key == "activesheet") return Variant(MakeActiveSheet(Book()));
        return TOfficeDocument::DoGet(key, args);
    }

private:
    Reference<sheet::XSpreadsheetDocument> Book() const {
        return Reference<sheet::XSpreadsheetDocument>(FRef, UNO_QUERY_THROW);
    }
};

ObjectRef MakeWorkbook(const Reference<lang::XComponent>& doc) { return std::make_shared<TWorkbook>(doc); }

const TApplicationFace kExcel = {DocKind::Spreadsheet, "Excel.Application", "Microsoft Excel", "activeworkbook",
                                 &MakeWorkbook};

class TExcelApplication : public TOfficeApplication {
public:
    TExcelApplication() : TOfficeApplication(kExcel) {}

protected:
    Variant DoGet(const std::string& key, const Args& args) override {
        if (key == "activesheet") {
            auto doc = ActiveDocument(Kind());
            // With no spreadsheet active the answer is a Null variant, not an error.
            if (!doc.is()) return Variant::Null();
            return Variant(MakeActiveSheet(Reference<sheet::XSpreadsheetDocument>(doc, UNO_QUERY_THROW)));
        }
        return TOfficeApplication::DoGet(key, args);
    }
};

}  // namespace

ObjectRef MakeWorksheets(const Reference<sheet::XSpreadsheetDocument>& doc) {
    return std::make_shared<TWorksheets>(ContextOf(doc));
}

// Prefers the sheet shown in the document's current view and falls back to the first sheet.
ObjectRef MakeActiveSheet(const Reference<sheet::XSpreadsheetDocument>& doc) {
    Reference<sheet::XSpreadsheet> s;
    Reference<frame::XModel> m(doc, UNO_QUERY_THROW);
    // A plain query, not a throwing one: a document without a controller, or whose controller is
    // no spreadsheet view, leaves view empty and reaches the fallback below.
    Reference<sheet::XSpreadsheetView> view(m->getCurrentController(), UNO_QUERY);
    if (view.is()) s = view->getActiveSheet();
    if (!s.is()) {
        Reference<container::XIndexAccess> sheets(doc->getSheets(), UNO_QUERY_THROW);
        s.set(sheets->getByIndex(0), UNO_QUERY_THROW);
    }
    return std::make_shared<TWorksheet>(ContextOf(doc), s);
}

}  // namespace quarnel::office::lo

namespace quarnel::office {
ObjectRef MakeExcelApplication() { return std::make_shared<lo::TExcelApplication>(); }
}  // namespace quarnel::office
