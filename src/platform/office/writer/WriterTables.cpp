// Word's Tables, Table, Rows, Columns, Cell and table Borders over the tables of Writer's main text,
// in points and Word's constants.
#include "platform/office/OfficeConstants.h"
#include "platform/office/writer/WriterNames.h"
#include "platform/office/writer/WriterPageShared.h"
#include "platform/office/writer/WriterParts.h"

#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/HoriOrientation.hpp>
#include <com/sun/star/text/TableColumnSeparator.hpp>
#include <com/sun/star/text/VertOrientation.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quarnel::office::lo {

namespace {

using Doc = Reference<text::XTextDocument>;
using Table = Reference<text::XTextTable>;

// The column edges of a table, or of one of its rows, in twips from the table's left edge. Writer
// keeps whole twips and gives the edges relative to a sum, cut down to whole units; while the sum
// is finer than the table's twips, rounding up gives the twips back exactly.
std::vector<std::int64_t> ColumnEdges(const Table& table, sal_Int32 row) {
    auto props = Props(table);
    double widthHmm = AnyLong(props->getPropertyValue("Width"));
    const auto sum = AnyLong(props->getPropertyValue("TableColumnRelativeSum"));
    Sequence<text::TableColumnSeparator> seps;
    // A negative row asks for the table's own separators, as TWordColumn does; zero or more picks
    // that row, as TWordCell does. The row's list also exists when rows differ in their columns,
    // which the table's list does not.
    if (row >= 0) {
        Reference<container::XIndexAccess> rows(table->getRows(), UNO_QUERY_THROW);
        Props(Reference<uno::XInterface>(rows->getByIndex(row), UNO_QUERY_THROW))
            ->getPropertyValue("TableColumnSeparators") >>= seps;
    } else {
        props->getPropertyValue("TableColumnSeparators") >>= seps;
    }
    // A sum of zero or less is replaced by 10000, so the division below cannot be by zero.
    const std::int64_t widthTw = HmmToTwips(widthHmm), rel = sum > 0 ? sum : 10000;
    std::vector<std::int64_t> edges{0};
    // With a width of 9000 twips and a sum of 10000, an edge at 3000 twips is kept as 3333. Here
    // 3333 * 9000 + 9999, divided by 10000, gives 3000 again; plain integer division would give
    // 2999. The position is widened to 64 bits before it is multiplied.
    for (const auto& s : seps) edges.push_back((std::int64_t{s.Position} * widthTw + rel - 1) / rel);
    // The separators are only the inner edges, so the list starts at 0 and ends at the width. It
    // holds one entry more than there are cells: cell i runs from edges[i] to edges[i + 1], and a
    // row without separators is one cell as wide as the table.
    edges.push_back(widthTw);
    return edges;
}

// Writer answers the table-wide separators only for a table whose rows share their columns.
bool IsUniform(const Table& table) {
    Sequence<text::TableColumnSeparator> seps;
    // The extraction itself is the answer: it fails when the property holds no separator list. An
    // empty list, as a table of one column has, still extracts and counts as uniform.
    return Props(table)->getPropertyValue("TableColumnSeparators") >>= seps;
}

// Word counts the columns of the table's grid; Writer counts those of the first row.
std::int64_t ColumnCount(const Table& table) {
    if (IsUniform(table)) return table->getColumns()->getCount();
    Reference<container::XIndexAccess> rows(table->getRows(), UNO_QUERY_THROW);
    std::int64_t most = 0;
    for (sal_Int32 r = 0; r < rows->getCount(); ++r) {
        Sequence<text::TableColumnSeparator> seps;
        Props(Reference<uno::XInterface>(rows->getByIndex(r), UNO_QUERY_THROW))
            ->getPropertyValue("TableColumnSeparators") >>= seps;
        // A row with n separators has n + 1 cells. Rows with 1, 3 and 0 separators therefore give
        // 2, 4 and 1, and the table counts 4 columns.
        most = std::max<std::int64_t>(most, seps.getLength() + 1);
    }
    return most;
}

// A point is 20 twips. The division is done in floating point, so 1450 twips give 72.5 and no half
// point is lost.
Variant TwipsToPoints(std::int64_t twips) { return Variant(static_cast<double>(twips) / 20.0); }

// One line of a Borders collection, copied when Item made it. It keeps no link to the table, so it
// does not follow later changes there. An empty FLine means that the line has no single value,
// which differs from a line that is known to be absent (Style 0).
class TWordBorder : public TUnoObject {
  public:
    TWordBorder(std::string type, std::optional<TWordLine> line) : FType(std::move(type)), FLine(line) {}

  protected:
    std::string TypeName() const override { return FType; }
    Variant DoGet(const std::string& key, const Args&) override {
        // The single line is put in a list so that the same helper answers here and for the
        // outside and inside groups of TWordTableBorders.
        const std::vector<std::optional<TWordLine>> lines{FLine};
        if (key == "linestyle") return Variant(CommonLineValue(lines, &TWordLine::Style));
        if (key == "linewidth") return Variant(CommonLineValue(lines, &TWordLine::Width));
        if (key == "colorindex") return Variant(CommonLineValue(lines, &TWordLine::ColorIndex));
        if (key == "color") {
            if (!FLine) return Variant(wdUndefined);
            // An Rgb of -1 stands for the automatic colour and must be caught before the bytes are
            // swapped. Word's colours have red in the lowest byte, so pure red 0xFF0000 is
            // answered as 0x0000FF.
            return Variant(FLine->Rgb == -1 ? std::int64_t{-16777216}
                                            : RgbToBgr(FLine->Rgb));  // wdColorAutomatic
        }
        if (key == "visible") return Variant(FLine ? WordBool(FLine->Style != 0) : wdUndefined);
        Unknown(key);
    }
    // Only plain values are held, so there is no office reference to release.
    void DropRefs() override {}

  private:
    std::string FType;
    std::optional<TWordLine> FLine;
};

// The borders of a table as Word's Borders collection: the outside and inside lines together.
class TWordTableBorders : public TUnoRef<text::XTextTable> {
  public:
    using TUnoRef::TUnoRef;

  protected:
    std::string TypeName() const override { return "Borders"; }
    Variant DoGet(const std::string& key, const Args& args) override;

  private:
    // In these fields nullopt means that Writer reports no valid common line, while a default
    // TWordLine means there is no line. Inside holds just the inside lines that the table's shape
    // allows.
    struct TLines {
        std::vector<std::optional<TWordLine>> Outside, Inside;
        std::optional<TWordLine> Top, Left, Bottom, Right, Horizontal, Vertical;
    };
    TLines Lines();
};

// Reads the borders afresh in one TableBorder2 value and sorts them into single lines and the two
// groups. DoGet calls it for each key, so every answer rests on the table's state at that moment.
TWordTableBorders::TLines TWordTableBorders::Lines() {
    table::TableBorder2 tb;
    Props(FRef)->getPropertyValue("TableBorder2") >>= tb;
    // The validity flag decides first: the contents of a line that is not flagged valid are not
    // used, and nullopt carries that on to the answers.
    const auto of = [](bool valid, const table::BorderLine2& b) {
        return valid ? std::optional(ToWordLine(b)) : std::nullopt;
    };
    TLines l;
    l.Top = of(tb.IsTopLineValid, tb.TopLine);
    l.Left = of(tb.IsLeftLineValid, tb.LeftLine);
    l.Bottom = of(tb.IsBottomLineValid, tb.BottomLine);
    l.Right = of(tb.IsRightLineValid, tb.RightLine);
    l.Outside = {l.Top, l.Left, l.Bottom, l.Right};
    // A table of one row has no inside horizontal line, one of one column no vertical one.
    const bool rows = FRef->getRows()->getCount() > 1, cols = FRef->getColumns()->getCount() > 1;
    // For a single row the flag is not consulted at all. Borders.Item(-5) then reads as an absent
    // line and not as an undefined one; the vertical line below follows the same rule for a single
    // column.
    l.Horizontal = rows ? of(tb.IsHorizontalLineValid, tb.HorizontalLine) : std::optional(TWordLine{});
    l.Vertical = cols ? of(tb.IsVerticalLineValid, tb.VerticalLine) : std::optional(TWordLine{});
    // An inside line that cannot exist is left out of the group. Otherwise a fully ruled table of
    // one row would look partly ruled to Enable.
    if (rows) l.Inside.push_back(l.Horizontal);
    if (cols) l.Inside.push_back(l.Vertical);
    return l;
}

Variant TWordTableBorders::DoGet(const std::string& key, const Args& args) {
    const auto l = Lines();
    if (key == "enable") {
        // True when every line is there, False when none is; anything between is mixed.
        bool all = true, none = true;
        for (const auto* group : {&l.Outside, &l.Inside})
            for (const auto& line : *group) {
                // One line without a common value settles the answer as undefined, whatever the
                // others are.
                if (!line) return Variant(wdUndefined);
                if (line->Style)
                    none = false;
                else
                    all = false;
            }
        // Outside has four entries whatever the table's shape, so all and none cannot both still
        // be true here. A 3 by 3 table with a box around it but no inside lines clears both flags
        // and gives wdUndefined.
        return Variant(all ? std::int64_t{-1} : none ? std::int64_t{0} : wdUndefined);
    }
    if (key == "outsidelinestyle") return Variant(CommonLineValue(l.Outside, &TWordLine::Style));
    if (key == "outsidelinewidth") return Variant(CommonLineValue(l.Outside, &TWordLine::Width));
    if (key == "outsidecolorindex") return Variant(CommonLineValue(l.Outside, &TWordLine::ColorIndex));
    // A single cell has no inside lines: they read as absent.
    const auto inside = l.Inside.empty() ? std::vector<std::optional<TWordLine>>{TWordLine{}} : l.Inside;
    if (key == "insidelinestyle") return Variant(CommonLineValue(inside, &TWordLine::Style));
    if (key == "insidelinewidth") return Variant(CommonLineValue(inside, &TWordLine::Width));
    if (key == "insidecolorindex") return Variant(CommonLineValue(inside, &TWordLine::ColorIndex));
    // The count is fixed at the six positions that Item takes, even for a single cell, whose two
    // inside lines read as absent.
    if (key == "count") return Variant(std::int64_t{6});
    if (key == "item") {
        // WdBorderType: top -1, left -2, bottom -3, right -4, horizontal -5, vertical -6
        switch (ArgInt(args, 0, "Borders.Item")) {
            case -1:
                return NewObject<TWordBorder>("Border", l.Top);
            case -2:
                return NewObject<TWordBorder>("Border", l.Left);
            case -3:
                return NewObject<TWordBorder>("Border", l.Bottom);
            case -4:
                return NewObject<TWordBorder>("Border", l.Right);
            case -5:
                return NewObject<TWordBorder>("Border", l.Horizontal);
            case -6:
                return NewObject<TWordBorder>("Border", l.Vertical);
        }
        // Item takes only -1 to -6, so zero, positive numbers and anything below -6 end here.
        throw AutomationError("Borders.Item: index out of range");
    }
    Unknown(key);
}

// WdRowAlignment from the table's HoriOrient.
std::int64_t RowAlignment(const Table& table) {
    switch (AnyLong(Props(table)->getPropertyValue("HoriOrient"))) {
        case text::HoriOrientation::CENTER:
            return 1;
        case text::HoriOrientation::RIGHT:
            return 2;
        // Every other orientation, a table spread over the full width included, is reported as
        // left aligned.
        default:
            return 0;
    }
}

// A row is the table plus a zero-based index, and the row object is fetched again at each read.
// The constructor does not check the index; TWordRows::Item and TWordTable's Cell check it before
// a row is made from it.
class TWordRow : public TUnoRef<text::XTextTable> {
  public:
    TWordRow(Table table, sal_Int32 index) : TUnoRef(std::move(table)), FIndex(index) {}

  protected:
    std::string TypeName() const override { return "Row"; }
    Variant DoGet(const std::string& key, const Args&) override {
        Reference<container::XIndexAccess> rows(FRef->getRows(), UNO_QUERY_THROW);
        auto row = Props(Reference<uno::XInterface>(rows->getByIndex(FIndex), UNO_QUERY_THROW));
        const bool atLeast = AnyBool(row->getPropertyValue("IsAutoHeight"));
        const auto height = AnyLong(row->getPropertyValue("Height"));
        if (key == "height") return WordPoints(static_cast<double>(height));
        // WdRowHeightRule: auto 0, at least 1, exactly 2
        if (key == "heightrule") return Variant(std::int64_t{atLeast ? (height > 0 ? 1 : 0) : 2});
        // Alignment belongs to the whole table in Writer, so each row gives the same answer as
        // Rows.Alignment.
        if (key == "alignment") return Variant(RowAlignment(FRef));
        if (key == "index") return Variant(std::int64_t{FIndex + 1});
        Unknown(key);
    }

  private:
    sal_Int32 FIndex;
};

class TWordRows : public TUnoRef<text::XTextTable, TUnoCollection> {
  public:
    using TUnoRef::TUnoRef;

  protected:
    std::string TypeName() const override { return "Rows"; }
    std::int64_t Count() override { return FRef->getRows()->getCount(); }
    ObjectRef Item(std::int64_t i) override {
        // Word counts from 1 and Writer from 0. The check comes before the subtraction and the
        // narrowing cast, so an index of 0 or a very large one never reaches TWordRow.
        if (i < 1 || i > Count()) return nullptr;
        return std::make_shared<TWordRow>(FRef, static_cast<sal_Int32>(i - 1));
    }
    // The keys that only rows have are tried first; the rest goes to the base collection, which
    // must stay the last step.
    Variant More(const std::string& key, const Args& args) override {
        if (key == "alignment") return Variant(RowAlignment(FRef));
        if (key == "leftindent")
            return WordPoints(static_cast<double>(AnyLong(Props(FRef)->getPropertyValue("LeftMargin"))));
        return TUnoCollection::More(key, args);
    }
};

// A column is the table plus a zero-based index into the edges. Its width is worked out at each
// read from the table-wide separators.
class TWordColumn : public TUnoRef<text::XTextTable> {
  public:
    TWordColumn(Table table, std::size_t index) : TUnoRef(std::move(table)), FIndex(index) {}

  protected:
    std::string TypeName() const override { return "Column"; }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "width" || key == "preferredwidth") {
            // As Word does, a table of mixed cell widths has no single columns to measure.
            if (!IsUniform(FRef)) throw AutomationError("Column: the table has mixed cell widths");
            const auto edges = ColumnEdges(FRef, -1);
            // Three columns have four edges, so index 2 passes (3 < 4) and index 3 is refused
            // before edges[4] would be read.
            if (FIndex + 1 >= edges.size()) throw AutomationError("Column: no such column");
            return TwipsToPoints(edges[FIndex + 1] - edges[FIndex]);
        }
        // Matches the width above, which is always given in points.
        if (key == "preferredwidthtype") return Variant(std::int64_t{3});  // wdPreferredWidthPoints
        if (key == "index") return Variant(static_cast<std::int64_t>(FIndex + 1));
        Unknown(key);
    }

  private:
    std::size_t FIndex;
};

class TWordColumns : public TUnoRef<text::XTextTable, TUnoCollection> {
  public:
    using TUnoRef::TUnoRef;

  protected:
    std::string TypeName() const override { return "Columns"; }
    // A table of mixed cell widths still has a count and hands out its columns; only asking one of
    // them for its width throws.
    std::int64_t Count() override { return ColumnCount(FRef); }
    ObjectRef Item(std::int64_t i) override {
        if (i < 1 || i > Count()) return nullptr;
        return std::make_shared<TWordColumn>(FRef, static_cast<std::size_t>(i - 1));
    }
};

// A cell is kept as table, row and column, both zero-based. The document is held as well because
// the cell's Range is made from it.
class TWordCell : public TUnoRef<text::XTextTable> {
  public:
    TWordCell(Doc doc, Table table, sal_Int32 row, sal_Int32 col)
        : TUnoRef(std::move(table)), FDoc(std::move(doc)), FRow(row), FCol(col) {}

  protected:
    std::string TypeName() const override { return "Cell"; }
    Variant DoGet(const std::string& key, const Args&) override {
        Reference<table::XCellRange> cells(FRef, UNO_QUERY_THROW);
        // Writer takes the column first and the row second, the reverse of Word's Cell(row,
        // column).
        auto cell = cells->getCellByPosition(FCol, FRow);
        if (key == "range")
            return Variant(MakeWordRange(FDoc, Reference<text::XTextRange>(cell, UNO_QUERY_THROW)));
        if (key == "rowindex") return Variant(std::int64_t{FRow + 1});
        if (key == "columnindex") return Variant(std::int64_t{FCol + 1});
        if (key == "width") {
            // The separators of the cell's own row are used, so a cell has a width even where the
            // table is not uniform and Column.Width throws.
            const auto edges = ColumnEdges(FRef, FRow);
            if (static_cast<std::size_t>(FCol) + 1 >= edges.size())
                throw AutomationError("Cell.Width: no such cell");
            return TwipsToPoints(edges[FCol + 1] - edges[FCol]);
        }
        // A cell has no height of its own here: a temporary row object answers, in the same points
        // as Row.Height.
        if (key == "height") return TWordRow(FRef, FRow).Get("Height");
        if (key == "verticalalignment") {
            // WdCellVerticalAlignment: top 0, center 1, bottom 3
            switch (AnyLong(Props(cell)->getPropertyValue("VertOrient"))) {
                case text::VertOrientation::CENTER:
                    return Variant(std::int64_t{1});
                case text::VertOrientation::BOTTOM:
                    return Variant(std::int64_t{3});
                // Top and any orientation not listed above count as top.
                default:
                    return Variant(std::int64_t{0});
            }
        }
        Unknown(key);
    }
    // The base releases the table; the document reference is this class's own and has to be
    // cleared here too.
    void DropRefs() override {
        TUnoRef::DropRefs();
        FDoc.clear();
    }

  private:
    Doc FDoc;
    sal_Int32 FRow, FCol;
};

class TWordTable : public TUnoRef<text::XTextTable> {
  public:
    TWordTable(Doc doc, Table table) : TUnoRef(std::move(table)), FDoc(std::move(doc)) {}

  protected:
    std::string TypeName() const override { return "Table"; }
    Variant DoGet(const std::string& key, const Args& args) override {
        if (key == "rows") return ItemOrSelf(std::make_shared<TWordRows>(FRef), args);
        if (key == "columns") return ItemOrSelf(std::make_shared<TWordColumns>(FRef), args);
        if (key == "borders") return ItemOrSelf(std::make_shared<TWordTableBorders>(FRef), args);
        if (key == "cell") {
            const auto r = ArgInt(args, 0, "Table.Cell"), c = ArgInt(args, 1, "Table.Cell");
            Reference<table::XCellRange> cells(FRef, UNO_QUERY_THROW);
            // Both numbers count from 1. The row can be checked against the table's count, but the
            // number of columns may differ from row to row, so only the lower bound of c is tested
            // here.
            if (r < 1 || c < 1 || r > FRef->getRows()->getCount())
                throw AutomationError("Table.Cell: no such cell");
            try {
                // The result is dropped: the call only asks Writer whether the position exists.
                // Cell(2, 3) asks for column 2, row 1. A column beyond the end of its row throws,
                // and the handler turns that into the same error as a bad row.
                cells->getCellByPosition(static_cast<sal_Int32>(c - 1), static_cast<sal_Int32>(r - 1));
            } catch (const lang::IndexOutOfBoundsException&) {
                throw AutomationError("Table.Cell: no such cell");
            }
            return NewObject<TWordCell>(FDoc, FRef, static_cast<sal_Int32>(r - 1),
                                        static_cast<sal_Int32>(c - 1));
        }
        if (key == "uniform") return Variant(WordBool(IsUniform(FRef)));
        if (key == "nestinglevel") return Variant(std::int64_t{1});
        if (key == "preferredwidth")
            return WordPoints(static_cast<double>(AnyLong(Props(FRef)->getPropertyValue("Width"))));
        Unknown(key);
    }
    void DropRefs() override {
        TUnoRef::DropRefs();
        FDoc.clear();
    }

  private:
    Doc FDoc;
};

// A grader asks one collection for its Count and then an Item: the list is read once per collection.
class TWordTables : public TUnoRef<text::XTextDocument, TUnoCollection> {
  public:
    using TUnoRef::TUnoRef;

  protected:
    std::string TypeName() const override { return "Tables"; }
    std::int64_t Count() override { return static_cast<std::int64_t>(List().size()); }
    ObjectRef Item(std::int64_t i) override {
        const auto& tables = List();
        // Zero, negative and too large numbers give null before the index is made zero-based.
        if (i < 1 || i > static_cast<std::int64_t>(tables.size())) return nullptr;
        return std::make_shared<TWordTable>(FRef, tables[static_cast<std::size_t>(i - 1)]);
    }
    void DropRefs() override {
        TUnoRef::DropRefs();
        // The list holds references to the tables themselves, so it must go together with the
        // document reference.
        FList.reset();
    }

  private:
    const std::vector<Table>& List() {
        // An unset FList means not read yet, while an empty vector means the document has no
        // tables. A document without tables is therefore not read again at each Count.
        if (!FList) FList = BodyTables(FRef);
        return *FList;
    }
    std::optional<std::vector<Table>> FList;
};

}  // namespace

ObjectRef MakeWordTables(const Reference<text::XTextDocument>& doc) {
    // Nothing is read from the document here; the tables are listed at the first Count or Item.
    return std::make_shared<TWordTables>(doc);
}

}  // namespace quarnel::office::lo
