// Excel's Application, Workbook, Worksheets and Worksheet over Calc documents.
#include "platform/office/calc/Calc.h"
#include "platform/office/uno/DocumentObjects.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/AddressConvention.hpp>
#include <com/sun/star/sheet/ComplexReference.hpp>
#include <com/sun/star/sheet/FormulaLanguage.hpp>
#include <com/sun/star/sheet/FormulaMapGroup.hpp>
#include <com/sun/star/sheet/FormulaMapGroupSpecialOffset.hpp>
#include <com/sun/star/sheet/ReferenceFlags.hpp>
#include <com/sun/star/sheet/SingleReference.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XFormulaOpCodeMapper.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// A document's formula parsers, kept while the document is one of the last few graded; the office's
// op-code maps, which a parser is set up with (the whole map each time), once per office connection.
struct TParsers {
    Reference<sheet::XSpreadsheetDocument> Doc;  // held, so that its proxy is not another's
    Reference<sheet::XFormulaParser> Excel, List;
};
struct TOpCodeMaps {
    uno::Sequence<sheet::FormulaOpCodeMapEntry> Excel, Api;
    sal_Int32 PushOpCode = 0;  // the op code of a token that pushes a value or a reference
};
struct TParserCache {
    int Generation = -1;
    std::optional<TOpCodeMaps> Maps;
    std::vector<TParsers> Docs;  // the latest first
};
// Never destroyed: its references must not be released by the static destructors, which may run
// after the bridge's.
TParserCache& ParserCache() {
    static auto* cache = new TParserCache;
    TParserCache& c = *cache;
    if (c.Generation != Generation()) c.Docs.clear(), c.Maps.reset(), c.Generation = Generation();
    return c;
}
// A few documents: the graders work on one at a time.
constexpr std::size_t kParserDocs = 4;

TParsers& ParsersOf(const Reference<sheet::XSpreadsheetDocument>& doc) {
    TParserCache& c = ParserCache();
    auto it = std::find_if(c.Docs.begin(), c.Docs.end(), [&](const TParsers& p) { return p.Doc == doc; });
    if (it == c.Docs.end()) {
        if (c.Docs.size() >= kParserDocs) c.Docs.pop_back();
        c.Docs.insert(c.Docs.begin(), TParsers{doc, nullptr, nullptr});
    } else if (it != c.Docs.begin()) {
        std::rotate(c.Docs.begin(), it, it + 1);
    }
    return c.Docs.front();
}

const TOpCodeMaps& OpCodeMaps(const Reference<sheet::XSpreadsheetDocument>& doc) {
    TParserCache& c = ParserCache();
    if (!c.Maps) {
        Reference<lang::XMultiServiceFactory> f(doc, UNO_QUERY_THROW);
        Reference<sheet::XFormulaOpCodeMapper> mapper(
            f->createInstance("com.sun.star.sheet.FormulaOpCodeMapper"), UNO_QUERY_THROW);
        TOpCodeMaps m;
        m.Excel = mapper->getAvailableMappings(sheet::FormulaLanguage::XL_ENGLISH,
                                               sheet::FormulaMapGroup::ALL_EXCEPT_SPECIAL);
        m.Api = mapper->getAvailableMappings(sheet::FormulaLanguage::API,
                                             sheet::FormulaMapGroup::ALL_EXCEPT_SPECIAL);
        const auto special =
            mapper->getAvailableMappings(sheet::FormulaLanguage::XL_ENGLISH, sheet::FormulaMapGroup::SPECIAL);
        if (special.getLength() > sheet::FormulaMapGroupSpecialOffset::PUSH)
            m.PushOpCode = special[sheet::FormulaMapGroupSpecialOffset::PUSH].Token.OpCode;
        c.Maps = std::move(m);
    }
    return *c.Maps;
}

// A parser with an op-code map. The convention goes to the office as the constant's own type.
Reference<sheet::XFormulaParser> MakeParser(const Reference<sheet::XSpreadsheetDocument>& doc,
                                            const uno::Sequence<sheet::FormulaOpCodeMapEntry>& map,
                                            sal_Int16 convention) {
    Reference<lang::XMultiServiceFactory> f(doc, UNO_QUERY_THROW);
    Reference<sheet::XFormulaParser> p(f->createInstance("com.sun.star.sheet.FormulaParser"),
                                       UNO_QUERY_THROW);
    auto props = Props(p);
    props->setPropertyValue("OpCodeMap", Any(map));
    props->setPropertyValue("FormulaConvention", Any(convention));
    props->setPropertyValue("CompileEnglish", Any(true));
    return p;
}

}  // namespace

Reference<sheet::XFormulaParser> TDocContext::FormulaParser() {
    if (Parser.is()) return Parser;
    TParsers& kept = ParsersOf(Doc);
    const TOpCodeMaps& maps = OpCodeMaps(Doc);
    if (!kept.Excel.is()) kept.Excel = MakeParser(Doc, maps.Excel, sheet::AddressConvention::XL_A1);
    FPushOpCode = maps.PushOpCode;
    Parser = kept.Excel;
    return Parser;
}

namespace {

bool Deleted(const sheet::SingleReference& r) {
    using namespace sheet::ReferenceFlags;
    return (r.Flags & (COLUMN_DELETED | ROW_DELETED | SHEET_DELETED)) != 0;
}

// Only the sheet is gone: Excel keeps the cell's address after its #REF!.
bool OnlySheetDeleted(const sheet::SingleReference& r) {
    using namespace sheet::ReferenceFlags;
    return (r.Flags & (COLUMN_DELETED | ROW_DELETED)) == 0 && (r.Flags & SHEET_DELETED) != 0;
}

std::string A1(const sheet::SingleReference& r, const table::CellAddress& pos) {
    using namespace sheet::ReferenceFlags;
    const bool relColumn = (r.Flags & COLUMN_RELATIVE) != 0, relRow = (r.Flags & ROW_RELATIVE) != 0;
    sal_Int32 column = relColumn ? pos.Column + r.RelativeColumn : r.Column;
    const sal_Int32 row = relRow ? pos.Row + r.RelativeRow : r.Row;
    std::string letters;
    for (++column; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    return (relColumn ? "" : "$") + letters + (relRow ? "" : "$") + std::to_string(row + 1);
}

// What Excel writes for a reference to deleted cells; empty for a reference that is whole.
std::string DeletedReference(const Any& data, const table::CellAddress& pos) {
    sheet::SingleReference one;
    sheet::ComplexReference two;
    if (data >>= one) {
        if (!Deleted(one)) return {};
        return OnlySheetDeleted(one) ? "#REF!" + A1(one, pos) : "#REF!";
    }
    if (data >>= two) {
        if (!Deleted(two.Reference1) && !Deleted(two.Reference2)) return {};
        if (OnlySheetDeleted(two.Reference1) && !Deleted(two.Reference2))
            return "#REF!" + A1(two.Reference1, pos) + ":" + A1(two.Reference2, pos);
        return "#REF!";
    }
    return {};
}

// The error constants of a formula as the sheet lists it, in order: none inside a text or a quoted
// sheet name, nor the #REF! that stands for a deleted part of a reference ("#REF!1", "C#REF!",
// "$#REF!.A1").
std::vector<std::string> ErrorConstants(const std::string& f) {
    static const char* const kErrors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
    const auto inReference = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '.' || c == ':' || c == '_';
    };
    std::vector<std::string> out;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '"' || c == '\'') {  // to its closing quote; a doubled quote stands for itself
            std::size_t j = i + 1;
            while (j < f.size() && !(f[j] == c && !(j + 1 < f.size() && f[j + 1] == c)))
                j += f[j] == c ? 2 : 1;
            i = j;
            continue;
        }
        if (c != '#') continue;
        for (const std::string_view e : kErrors) {
            if (f.compare(i, e.size(), e) != 0) continue;
            const std::size_t end = i + e.size();
            if (!(i > 0 && inReference(f[i - 1])) && !(end < f.size() && inReference(f[end])))
                out.emplace_back(e);
            i = end - 1;
            break;
        }
    }
    return out;
}

}  // namespace

std::string TDocContext::ExcelFormula(uno::Sequence<sheet::FormulaToken> tokens,
                                      const table::CellAddress& pos,
                                      const std::function<OUString()>& listed) {
    const auto parser = FormulaParser();
    std::vector<std::pair<sal_Int32, std::string>> slots;  // a token and what Excel writes for it
    std::vector<sal_Int32> errors;
    for (sal_Int32 i = 0; i < tokens.getLength(); ++i) {
        if (tokens[i].OpCode != FPushOpCode) continue;
        if (!tokens[i].Data.hasValue())
            errors.push_back(i);
        else if (auto ref = DeletedReference(tokens[i].Data, pos); !ref.empty())
            slots.emplace_back(i, std::move(ref));
    }
    if (!errors.empty()) {
        // Unless each such token has its constant, they stay as the office prints them.
        const auto constants = ErrorConstants(ToUtf8(listed()));
        if (constants.size() == errors.size())
            for (std::size_t k = 0; k < errors.size(); ++k) slots.emplace_back(errors[k], constants[k]);
    }
    if (slots.empty()) return "=" + ToUtf8(parser->printFormula(tokens, pos));
    // Each slot is printed as a text of its own, which is then replaced by what Excel writes.
    const auto mark = [](std::size_t k) { return "\xEE\x80\x80" + std::to_string(k) + "\xEE\x80\x81"; };
    auto* t = tokens.getArray();
    for (std::size_t k = 0; k < slots.size(); ++k) t[slots[k].first].Data <<= FromUtf8(mark(k));
    std::string printed = ToUtf8(parser->printFormula(tokens, pos));
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const std::string quoted = "\"" + mark(k) + "\"";
        if (const auto at = printed.find(quoted); at != std::string::npos)
            printed.replace(at, quoted.size(), slots[k].second);
    }
    return "=" + printed;
}

Reference<sheet::XFormulaParser> TDocContext::ListParser() {
    if (FListParser.is()) return FListParser;
    TParsers& kept = ParsersOf(Doc);
    if (!kept.List.is()) kept.List = MakeParser(Doc, OpCodeMaps(Doc).Api, sheet::AddressConvention::OOO);
    FListParser = kept.List;
    return FListParser;
}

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
    static const char* const cjk[] = {"宋体",          "新宋体",         "黑体",   "仿宋",     "楷体",
                                      "SimSun",        "NSimSun",        "SimHei", "FangSong", "KaiTi",
                                      "Noto Sans CJK", "Noto Serif CJK", "AR PL"};
    for (const char* name : cjk)
        if (font.find(name) != std::string::npos) ratio = 0.5;
    if (font == "Calibri" || font == "Carlito") ratio = 0.507;
    if (font == "Times New Roman" || font == "Liberation Serif") ratio = 0.5;
    Mdw = std::max(1, static_cast<int>(std::lround(em * ratio)));
    return *Mdw;
}

double TDocContext::ColumnChars(std::int64_t width100mm) {
    const double px = std::round(static_cast<double>(width100mm) * 96.0 / 2540.0);
    if (px <= 5) return 0;
    return std::trunc((px - 5) / DigitWidth() * 100 + 0.5) / 100;
}

std::optional<table::CellRangeAddress> ParseA1(const std::string& ref, sal_Int16 sheet) {
    std::size_t i = 0;
    const auto cell = [&](sal_Int32& col, sal_Int32& row) {
        if (i < ref.size() && ref[i] == '$') ++i;
        std::int64_t c = 0;
        std::size_t letters = 0;
        for (; i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])) && letters < 4;
             ++i, ++letters)
            c = c * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
        if (i < ref.size() && ref[i] == '$') ++i;
        std::int64_t r = 0;
        std::size_t digits = 0;
        for (; i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i])) && digits < 8;
             ++i, ++digits)
            r = r * 10 + (ref[i] - '0');
        if (!letters || !digits || c < 1 || c > 16384 || r < 1 || r > 1048576) return false;
        col = static_cast<sal_Int32>(c - 1);
        row = static_cast<sal_Int32>(r - 1);
        return true;
    };
    table::CellRangeAddress a;
    a.Sheet = sheet;
    if (!cell(a.StartColumn, a.StartRow)) return std::nullopt;
    a.EndColumn = a.StartColumn, a.EndRow = a.StartRow;
    if (i < ref.size() && ref[i] == ':') {
        ++i;
        if (!cell(a.EndColumn, a.EndRow)) return std::nullopt;
    }
    if (i != ref.size() || a.EndColumn < a.StartColumn || a.EndRow < a.StartRow) return std::nullopt;
    return a;
}

namespace {

class TWorksheet : public TUnoRef<sheet::XSpreadsheet> {
  public:
    TWorksheet(Ctx ctx, Reference<sheet::XSpreadsheet> sheet)
        : TUnoRef(std::move(sheet)), FCtx(std::move(ctx)) {}

  protected:
    std::string TypeName() const override { return "Worksheet"; }
    Variant DoDefault() override { return DoGet("name", {}); }
    Variant DoGet(const std::string& key, const Args& args) override {
        if (key == "name")
            return Variant(ToUtf8(Reference<container::XNamed>(FRef, UNO_QUERY_THROW)->getName()));
        if (key == "range") {
            const std::string a = ArgText(args, 0, "Worksheet.Range");
            const bool pair = HasArg(args, 1) && ArgText(args, 1, "Worksheet.Range") != a;
            // In a read run the address is worked out here rather than asked for, and the office's
            // range is made only when a member needs it.
            if (!pair && ReadRun())
                if (auto known = ParseA1(a, Index()); known && FCtx->Fits(FRef, *known))
                    return Variant(MakeRange(FCtx, FRef, nullptr, known));
            Reference<table::XCellRange> r = FRef->getCellRangeByName(FromUtf8(a));
            if (pair) {
                auto r2 = FRef->getCellRangeByName(FromUtf8(args[1].AsText()));
                auto x = AddressOf(r), y = AddressOf(r2);
                r = FRef->getCellRangeByPosition(
                    std::min(x.StartColumn, y.StartColumn), std::min(x.StartRow, y.StartRow),
                    std::max(x.EndColumn, y.EndColumn), std::max(x.EndRow, y.EndRow));
            }
            return Variant(MakeRange(FCtx, FRef, r));
        }
        if (key == "chartobjects") return ItemOrSelf(MakeChartObjects(FRef), args);
        // The file's default width; Calc keeps no sheet-wide standard height, and the last row carries
        // the default.
        if (key == "standardwidth") return Variant(FCtx->StandardWidthChars(FRef));
        if (key == "standardheight")
            return Variant(HmmToTwipPoints(static_cast<double>(FCtx->LineSize(FRef, false, -1))));
        Unknown(key);
    }
    void DoSet(const std::string& key, const Args&, const Variant& value) override {
        if (key != "name" || !value.IsText()) Unknown(key);
        Reference<container::XNamed>(FRef, UNO_QUERY_THROW)->setName(FromUtf8(value.AsText()));
    }

  private:
    sal_Int16 Index() {
        if (ReadRun()) return FCtx->SheetArea(FRef).Sheet;
        return Reference<sheet::XCellRangeAddressable>(FRef, UNO_QUERY_THROW)->getRangeAddress().Sheet;
    }
    Ctx FCtx;
};

class TWorksheets : public TUnoCollection {
  public:
    explicit TWorksheets(Ctx ctx) : FCtx(std::move(ctx)) {}

  protected:
    std::string TypeName() const override { return "Worksheets"; }
    std::int64_t Count() override { return Sheets()->getCount(); }
    ObjectRef Item(std::int64_t i) override {
        auto sheets = Sheets();
        if (i < 1 || i > sheets->getCount()) return nullptr;
        Reference<sheet::XSpreadsheet> s(sheets->getByIndex(static_cast<sal_Int32>(i - 1)), UNO_QUERY_THROW);
        return std::make_shared<TWorksheet>(FCtx, s);
    }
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

// A load without a window loses the view, and with it the sheet the file shows first: restore it
// from the file's own view settings, which name it (read for Excel 97 files, the exam's format).
void RestoreActiveSheet(const Reference<lang::XComponent>& doc, const std::string& path) {
    Reference<sheet::XSpreadsheetView> view(
        Reference<frame::XModel>(doc, UNO_QUERY_THROW)->getCurrentController(), UNO_QUERY);
    Reference<sheet::XSpreadsheetDocument> book(doc, UNO_QUERY_THROW);
    Reference<container::XIndexAccess> sheets(book->getSheets(), UNO_QUERY_THROW);
    Reference<sheet::XSpreadsheet> active;
    try {
        // XlsActiveSheet reads Excel 97 files only, the exam's format.
        if (auto i = view.is() ? XlsActiveSheet(RemoteContext(), path) : std::nullopt;
            i && *i < sheets->getCount())
            active.set(sheets->getByIndex(*i), UNO_QUERY);
    } catch (const uno::Exception&) {
        // a file whose view cannot be read is graded on the sheet the office shows
    }
    if (active.is()) view->setActiveSheet(active);
    // Just loaded from the file: what the office marks as changed on loading (charts laid out anew)
    // is no change of the candidate's, and must not keep the workbook open when the grader quits.
    Reference<util::XModifiable> modifiable(doc, UNO_QUERY);
    if (modifiable.is()) modifiable->setModified(false);
}

const TApplicationFace kExcel = {DocKind::Spreadsheet, "Excel.Application", "Microsoft Excel",
                                 "activeworkbook",     &MakeWorkbook,       &RestoreActiveSheet};

class TExcelApplication : public TOfficeApplication {
  public:
    TExcelApplication() : TOfficeApplication(kExcel) {}

  protected:
    Variant DoGet(const std::string& key, const Args& args) override {
        if (key == "activesheet") {
            auto doc = ActiveDocument(Kind());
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

ObjectRef MakeActiveSheet(const Reference<sheet::XSpreadsheetDocument>& doc) {
    Reference<sheet::XSpreadsheet> s;
    Reference<frame::XModel> m(doc, UNO_QUERY_THROW);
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
