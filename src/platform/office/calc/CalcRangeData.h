// What a range reads, shared by the range and its font, borders and interior: the office's range
// made when first needed, and in a read run the properties it answers from, read in groups.
// Only the spreadsheet's files include this.
#pragma once

#include "platform/office/calc/Calc.h"
#include "platform/office/uno/UnoValues.h"

#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/table/CellAddress.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// The cell properties that Range, Font, Borders and Interior answer from, in the groups that checks
// ask for together: in a read run a group comes in one request, the first time one of it is asked for.
// The office's work grows with the names asked, so each group stays to what its checks read. The
// font's group comes first. All are properties of ranges: the run reads them through the sheet's probe.
const std::vector<std::vector<OUString>>& CellPropertyGroups();

struct TRangeData {
    // range may be null when the address is known: the office's range is then made when first needed.
    TRangeData(Ctx ctx, Reference<sheet::XSpreadsheet> sheet, Reference<table::XCellRange> range)
        : Doc(std::move(ctx)), Sheet(std::move(sheet)), FRange(std::move(range)) {}
    Ctx Doc;
    Reference<sheet::XSpreadsheet> Sheet;
    std::optional<table::CellRangeAddress> Known;  // the address as the sheet parsed it

    const Reference<table::XCellRange>& Range() {
        if (!FRange.is())
            FRange = Sheet->getCellRangeByPosition(Known->StartColumn, Known->StartRow, Known->EndColumn,
                                                   Known->EndRow);
        return FRange;
    }
    // A single cell's own object, asked of the sheet as a cell in one call.
    const Reference<table::XCell>& Cell() {
        if (!FCell.is()) FCell = Sheet->getCellByPosition(Known->StartColumn, Known->StartRow);
        return FCell;
    }
    table::CellRangeAddress Address() {
        if (Known) return *Known;
        return FAddress.Get([&] { return AddressOf(Range()); });
    }
    // What a read run reads properties from: the sheet's probe standing on the range, else the range.
    Reference<uno::XInterface> Target() {
        if (ReadRun() && Known)
            if (auto probe = Doc->ProbeAt(Sheet, *Known); probe.is()) return probe;
        return Range();
    }
    // A single cell's input in a read run, as the sheet lists formulas: "" when empty, "=..." for a
    // formula, else its text or number. peek: only when the run has read it already.
    std::optional<OUString> Input(bool peek = false) {
        if (!ReadRun() || !SingleKnown()) return std::nullopt;
        if (auto whole = Doc->InputOf(Sheet, Known->StartColumn, Known->StartRow)) return whole;
        if (peek) return FInput.Find(0) ? std::optional(*FInput.Find(0)) : std::nullopt;
        return FInput.Get(0, [&] {
            const auto rows =
                Reference<sheet::XCellRangeFormula>(Target(), UNO_QUERY_THROW)->getFormulaArray();
            return rows.getLength() && rows[0].getLength() ? rows[0][0] : OUString();
        });
    }
    // A range-wide property; nullopt when its cells differ.
    std::optional<Any> Value(const OUString& name) {
        if (const TPropertyRead* r = Read(name)) return r->Common();
        return CommonValue(Range(), name);
    }
    // The property as the range gives it, mixed or not.
    Any Raw(const OUString& name) {
        if (const TPropertyRead* r = Read(name)) return r->Value;
        return Props(Range())->getPropertyValue(name);
    }
    // In a read run, the property as the batch brought it; null outside a run or for another name.
    // peek: only what the run has read already, asking the office nothing.
    const TPropertyRead* Read(const OUString& name, bool peek = false) {
        if (ReadRun() == 0) return nullptr;
        const auto& groups = CellPropertyGroups();
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (std::find(groups[g].begin(), groups[g].end(), name) == groups[g].end()) continue;
            if (peek) {
                const TPropertyReads* read = FProps.Find(g);
                auto it = read ? read->find(name) : TPropertyReads::const_iterator();
                return !read || it == read->end() || !it->second.Known ? nullptr : &it->second;
            }
            // A cell cannot be mixed: its values come without states, which cost the office most;
            // but the font's states tell which script set an Asian text answers from.
            const auto& read =
                FProps.Get(g, [&] { return ReadProperties(Target(), groups[g], g == 0 || !SingleKnown()); });
            auto it = read.find(name);
            return it == read.end() || !it->second.Known ? nullptr : &it->second;
        }
        return nullptr;
    }

    // The cells that per-cell reads visit: of a whole column or row (A:A, 3:3) only those in the used
    // area, the others being empty; outside tells that some were left out.
    struct TBound {
        table::CellRangeAddress Area;
        bool Empty = false;
        bool Outside = false;
    };
    TBound Bound() {
        TBound b{Address()};
        const auto& a = b.Area;
        if (!(a.StartRow == 0 && a.EndRow == kLastRow) && !(a.StartColumn == 0 && a.EndColumn == kLastColumn))
            return b;
        const auto u = Doc->UsedArea(Sheet);
        table::CellRangeAddress in = a;
        in.StartColumn = std::max(a.StartColumn, u.StartColumn),
        in.EndColumn = std::min(a.EndColumn, u.EndColumn);
        in.StartRow = std::max(a.StartRow, u.StartRow), in.EndRow = std::min(a.EndRow, u.EndRow);
        b.Empty = in.StartColumn > in.EndColumn || in.StartRow > in.EndRow;
        b.Outside = b.Empty || CellCount(in) < CellCount(a);
        b.Area = in;
        return b;
    }
    // Each cell that per-cell reads visit, with its address.
    template <class F>
    void ForEachCell(F&& f) {
        ForEachPlace([&](const table::CellAddress& at, const auto& cell) { return f(cell(), at); });
    }
    // The same, the cell's object made only when cell() is called.
    template <class F>
    void ForEachPlace(F&& f) {
        const auto a = Address();
        const TBound b = Bound();
        if (b.Empty) return;
        if (CellCount(b.Area) > kMaxCells) throw AutomationError("range too large");
        for (sal_Int32 row = b.Area.StartRow; row <= b.Area.EndRow; ++row)
            for (sal_Int32 col = b.Area.StartColumn; col <= b.Area.EndColumn; ++col) {
                // A single cell's range is the cell itself.
                const auto cell = [&]() -> Reference<table::XCell> {
                    return SingleKnown() ? Cell()
                                         : Range()->getCellByPosition(col - a.StartColumn, row - a.StartRow);
                };
                if (!f(table::CellAddress(a.Sheet, col, row), cell)) return;
            }
    }
    // A cell's own text when it holds one (no formula, no number), as the run's whole read of the used
    // area tells: nullopt when it has not read it, an empty optional inside when the cell holds no text.
    std::optional<std::optional<OUString>> TextCell(const table::CellAddress& at) {
        if (!ReadRun() || !Doc->InputOf(Sheet, at.Column, at.Row)) return std::nullopt;
        return Doc->TextOf(Sheet, at.Column, at.Row);
    }
    bool SingleKnown() const {
        return Known && Known->StartColumn == Known->EndColumn && Known->StartRow == Known->EndRow;
    }
    // The states of a script-dependent property's Western and Asian names, in one request.
    std::pair<beans::PropertyState, beans::PropertyState> ScriptStates(const OUString& name) {
        return FScriptStates.Get(name, [&] {
            auto r = ReadProperties(Target(), {name, name + "Asian"});
            return std::pair(r[name].State, r[name + "Asian"].State);
        });
    }

  private:
    Reference<table::XCellRange> FRange;
    Reference<table::XCell> FCell;
    TRunCached<table::CellRangeAddress> FAddress;
    TRunMap<int, OUString> FInput;
    TRunMap<std::size_t, TPropertyReads> FProps;
    TRunMap<OUString, std::pair<beans::PropertyState, beans::PropertyState>> FScriptStates;
};
using Data = std::shared_ptr<TRangeData>;

// The range and its Font, Borders and Interior: objects over one range's data, which they drop when
// released.
class TRangePart : public TUnoObject {
  public:
    explicit TRangePart(Data d) : FData(std::move(d)) {}

  protected:
    void DropRefs() override { FData.reset(); }
    Data FData;
};

// A range's Font, Interior and Borders collection.
ObjectRef MakeFont(Data d);
ObjectRef MakeInterior(Data d);
ObjectRef MakeBorders(Data d);
// In a read run, keeps the range by its place, so that a neighbour's borders take what it read.
void KeepPlace(const Data& d, const table::CellRangeAddress& a);

// A format code (in English keywords) in Excel's form.
std::string ExcelFormatCode(const std::string& code);

}  // namespace quarnel::office::lo
