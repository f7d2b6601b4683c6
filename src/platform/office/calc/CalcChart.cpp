// Excel's ChartObjects over a Calc sheet's charts: type, titles, legend, axes and series.
#include "platform/office/OfficeConstants.h"
#include "platform/office/calc/Calc.h"

#include <com/sun/star/chart/ChartLegendPosition.hpp>
#include <com/sun/star/chart/XAxisXSupplier.hpp>
#include <com/sun/star/chart/XAxisYSupplier.hpp>
#include <com/sun/star/chart/XChartDocument.hpp>
#include <com/sun/star/chart/XDiagram.hpp>
#include <com/sun/star/chart2/XAxis.hpp>
#include <com/sun/star/chart2/XChartDocument.hpp>
#include <com/sun/star/chart2/XChartTypeContainer.hpp>
#include <com/sun/star/chart2/XCoordinateSystemContainer.hpp>
#include <com/sun/star/chart2/XDataSeriesContainer.hpp>
#include <com/sun/star/chart2/data/XDataSource.hpp>
#include <com/sun/star/chart2/data/XLabeledDataSequence.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XEmbeddedObjectSupplier.hpp>
#include <com/sun/star/table/XTableChart.hpp>
#include <com/sun/star/table/XTableChartsSupplier.hpp>

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// --- charts --------------------------------------------------------------------------------------

std::int64_t ExcelChartType(const Reference<chart::XDiagram>& d) {
    // The diagram's service name picks the chart family, then its properties pick the variant
    // within it. A name that matches no branch ends in the error at the bottom.
    const std::string type = ToUtf8(d->getDiagramType());
    auto p = Props(d);
    // Not every diagram type has each of these properties, so an unknown one reads as false, and
    // as 0 in number below, instead of failing the whole call.
    auto flag = [&](const char* name) {
        try {
            return AnyBool(p->getPropertyValue(OUString::createFromAscii(name)));
        } catch (const uno::Exception&) {
            return false;
        }
    };
    auto number = [&](const char* name) -> std::int64_t {
        try {
            return AnyLong(p->getPropertyValue(OUString::createFromAscii(name)));
        } catch (const uno::Exception&) {
            return 0;
        }
    };
    const bool d3 = flag("Dim3D"), stacked = flag("Stacked"), percent = flag("Percent");
    // The variant is 0 for plain, 1 for stacked and 2 for percent. Percent is tested first, so it
    // wins when both flags are set.
    const int variant = percent ? 2 : stacked ? 1 : 0;
    // A diagram without SymbolType gives 0 here and so counts as having symbols; only an explicit
    // -3 turns them off.
    const bool symbols = number("SymbolType") != -3;  // ChartSymbolType NONE
    if (type == "com.sun.star.chart.BarDiagram") {
        // Vertical means horizontal bars; columns are the default.
        const bool bars = flag("Vertical");
        // Columns standing behind one another in depth have a type of their own in Excel, outside
        // the clustered, stacked and percent run, so this comes before the sum below.
        if (d3 && flag("Deep") && !bars) return xl3DColumn;
        // Excel numbers clustered, stacked and percent in a row, which lets the variant be added:
        // flat percent columns are 51 + 2 = 53, xlColumnStacked100. The four base types used here
        // all follow that order.
        return (bars ? (d3 ? xl3DBarClustered : xlBarClustered)
                     : (d3 ? xl3DColumnClustered : xlColumnClustered)) +
               variant;
    }
    if (type == "com.sun.star.chart.LineDiagram") {
        if (d3) return xl3DLine;
        // With markers the three variants are consecutive from xlLineMarkers. Without them xlLine
        // (4) stands apart from xlLineStacked (63), so only variants 1 and 2 are counted from
        // there: 63 - 1 + 2 = 64 for percent.
        return symbols ? xlLineMarkers + variant : (variant ? xlLineStacked - 1 + variant : xlLine);
    }
    if (type == "com.sun.star.chart.PieDiagram") return d3 ? xl3DPie : xlPie;
    if (type == "com.sun.star.chart.DonutDiagram") return xlDoughnut;
    if (type == "com.sun.star.chart.AreaDiagram") {
        // The plain area types also stand apart from their stacked ones, hence the same step back
        // by one: variant 1 gives exactly the stacked type, variant 2 the percent type after it.
        if (d3) return variant ? xl3DAreaStacked - 1 + variant : xl3DArea;
        return variant ? xlAreaStacked - 1 + variant : xlArea;
    }
    if (type == "com.sun.star.chart.XYDiagram") {
        const bool lines = flag("Lines");
        // Smoothing counts only when lines are drawn. A scatter chart without lines is xlXYScatter
        // whatever its spline or symbol settings.
        if (lines && number("SplineType") > 0)
            return symbols ? xlXYScatterSmooth : xlXYScatterSmoothNoMarkers;
        if (lines) return symbols ? xlXYScatterLines : xlXYScatterLinesNoMarkers;
        return xlXYScatter;
    }
    if (type == "com.sun.star.chart.NetDiagram") return symbols ? xlRadarMarkers : xlRadar;
    if (type == "com.sun.star.chart.FilledNetDiagram") return xlRadarFilled;
    if (type == "com.sun.star.chart.StockDiagram") return xlStockHLC;
    if (type == "com.sun.star.chart.BubbleDiagram") return xlBubble;
    throw AutomationError("chart type " + type + " has no Excel counterpart");
}

// "$Sheet1.$A$2:$A$4" in Excel's form, "Sheet1!$A$2:$A$4".
std::string ExcelRef(const std::string& rep) {
    // Cuts the text at colons outside quotes, splits each part into sheet and cell, and writes the
    // sheet only where it changes. "$Sheet1.$A$2:$Sheet1.$A$4" becomes "Sheet1!$A$2:$A$4", because
    // the second part names the same sheet again.
    std::string out, lastSheet;
    std::size_t start = 0;
    bool first = true;
    // The comparison includes the size so that an empty text still makes one pass and comes back
    // empty, which the Series formula relies on for missing parts.
    while (start <= rep.size()) {
        std::size_t end = start;
        bool quoted = false;
        while (end < rep.size() && (quoted || rep[end] != ':')) {
            // A quote doubled inside a sheet name flips the state twice and leaves it as it was,
            // so colons after it are still treated as quoted.
            if (rep[end] == '\'') quoted = !quoted;
            ++end;
        }
        std::string part = rep.substr(start, end - start);
        std::size_t dot = std::string::npos;
        quoted = false;
        // Dots inside quotes belong to the sheet name: in "$'a.b'.$A$1" only the dot after the
        // closing quote separates sheet from cell.
        for (std::size_t i = 0; i < part.size(); ++i) {
            if (part[i] == '\'')
                quoted = !quoted;
            else if (part[i] == '.' && !quoted)
                dot = i;
        }
        std::string sheet, cell = part;
        if (dot != std::string::npos) {
            sheet = part.substr(0, dot);
            // Excel has no dollar sign before a sheet name. The quotes stay, so "$'My Sheet'.$A$1"
            // becomes "'My Sheet'!$A$1".
            if (!sheet.empty() && sheet[0] == '$') sheet.erase(0, 1);
            cell = part.substr(dot + 1);
        }
        if (!first) out += ':';
        if (!sheet.empty() && (first || sheet != lastSheet)) out += sheet + "!";
        if (!sheet.empty()) lastSheet = sheet;
        out += cell;
        first = false;
        // The last part ends at the end of the text; otherwise the next one starts after the
        // colon.
        if (end >= rep.size()) break;
        start = end + 1;
    }
    return out;
}

// Keeps a series with its coordinate system, because categories hang on that system's axis and not
// on the series, and the formula needs them.
struct TSeriesEntry {
    Reference<chart2::XDataSeries> Series;
    Reference<chart2::XCoordinateSystem> Coords;
};

// Flattens coordinate systems, their chart types and the series of each into one list. The place
// in this list is what SeriesCollection counts by and what ends the SERIES formula, so changing
// the walk renumbers the series. A chart without a diagram gives an empty list.
std::vector<TSeriesEntry> AllSeries(const Reference<uno::XInterface>& chartDoc) {
    std::vector<TSeriesEntry> out;
    Reference<chart2::XChartDocument> c2(chartDoc, UNO_QUERY_THROW);
    Reference<chart2::XCoordinateSystemContainer> cc(c2->getFirstDiagram(), UNO_QUERY);
    if (!cc.is()) return out;
    for (const auto& cs : cc->getCoordinateSystems()) {
        Reference<chart2::XChartTypeContainer> tc(cs, UNO_QUERY);
        // Systems and chart types that do not offer the next container are passed over, so one of
        // them does not hide the series of the others.
        if (!tc.is()) continue;
        for (const auto& ct : tc->getChartTypes()) {
            Reference<chart2::XDataSeriesContainer> sc(ct, UNO_QUERY);
            if (!sc.is()) continue;
            for (const auto& s : sc->getDataSeries()) out.push_back({s, cs});
        }
    }
    return out;
}

// Shared by chart and axis titles; the creator passes the type name that scripts see. Both keys,
// and the default value, read the shape's String property.
class TCaption : public TUnoObject {
  public:
    TCaption(std::string type, Reference<uno::XInterface> shape)
        : FType(std::move(type)), FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return FType; }
    Variant DoDefault() override { return DoGet("caption", {}); }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "caption" || key == "text")
            return Variant(AnyText(Props(FShape)->getPropertyValue("String")));
        Unknown(key);
    }
    void DropRefs() override { FShape.clear(); }

  private:
    std::string FType;
    Reference<uno::XInterface> FShape;
};

class TLegend : public TUnoObject {
  public:
    explicit TLegend(Reference<uno::XInterface> shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "Legend"; }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key != "position") Unknown(key);
        // Alignments other than the four sides, NONE among them, read as a custom position.
        switch (AnyLong(Props(FShape)->getPropertyValue("Alignment"))) {
            case chart::ChartLegendPosition_LEFT:
                return Variant(xlLegendPositionLeft);
            case chart::ChartLegendPosition_TOP:
                return Variant(xlLegendPositionTop);
            case chart::ChartLegendPosition_RIGHT:
                return Variant(xlLegendPositionRight);
            case chart::ChartLegendPosition_BOTTOM:
                return Variant(xlLegendPositionBottom);
            default:
                return Variant(xlLegendPositionCustom);
        }
    }
    void DropRefs() override { FShape.clear(); }

  private:
    Reference<uno::XInterface> FShape;
};

// Wraps the whole diagram plus the axis kind, since the title flags and titles are read from the
// diagram. Any kind other than xlCategory is taken as the Y axis, so TChart lets only the two
// known kinds through.
class TAxis : public TUnoObject {
  public:
    TAxis(Reference<chart::XDiagram> d, int type) : FDiagram(std::move(d)), FType(type) {}

  protected:
    std::string TypeName() const override { return "Axis"; }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "hastitle")
            return Variant(AnyBool(
                Props(FDiagram)->getPropertyValue(FType == xlCategory ? "HasXAxisTitle" : "HasYAxisTitle")));
        if (key == "axistitle") {
            // Each axis title comes from its own supplier interface. A diagram that lacks the
            // interface throws at the query, while a missing title object gets the error below.
            Reference<uno::XInterface> t;
            if (FType == xlCategory)
                t = Reference<chart::XAxisXSupplier>(FDiagram, UNO_QUERY_THROW)->getXAxisTitle();
            else
                t = Reference<chart::XAxisYSupplier>(FDiagram, UNO_QUERY_THROW)->getYAxisTitle();
            if (!t.is()) throw AutomationError("Axis.AxisTitle: the axis has no title");
            return Variant(ObjectRef(std::make_shared<TCaption>("AxisTitle", t)));
        }
        Unknown(key);
    }
    void DropRefs() override { FDiagram.clear(); }

  private:
    Reference<chart::XDiagram> FDiagram;
    int FType;
};

// Rebuilds Excel's view of a series from its labelled data sequences, looked up again at each
// read. FOrder is the 1-based place given by the collection and is used only as the last argument
// of the formula.
class TSeries : public TUnoObject {
  public:
    TSeries(TSeriesEntry e, int order) : FEntry(std::move(e)), FOrder(order) {}

  protected:
    std::string TypeName() const override { return "Series"; }
    Variant DoGet(const std::string& key, const Args&) override {
        Reference<chart2::data::XDataSource> src(FEntry.Series, UNO_QUERY_THROW);
        std::string name, x, y;
        for (const auto& l : src->getDataSequences()) {
            // A labelled sequence may carry only a label; without values there is no role to read,
            // so it is skipped.
            if (!l.is() || !l->getValues().is()) continue;
            const std::string role = AnyText(Props(l->getValues())->getPropertyValue("Role"));
            const std::string rep = ToUtf8(l->getValues()->getSourceRangeRepresentation());
            // The role decides what a sequence is for, not its position. The series name hangs as
            // a label on the Y values; other roles, such as bubble sizes, are ignored.
            if (role == "values-y") {
                y = rep;
                if (l->getLabel().is()) name = ToUtf8(l->getLabel()->getSourceRangeRepresentation());
            } else if (role == "values-x") {
                x = rep;
            }
        }
        if (key == "name") return Variant(name);
        if (key != "formula") Unknown(key);
        // A series without X values of its own takes the categories from the main axis of the
        // first dimension. Each step may be missing, and then x stays empty.
        if (x.empty() && FEntry.Coords.is()) {
            auto axis = FEntry.Coords->getAxisByDimension(0, 0);
            if (axis.is()) {
                auto cats = axis->getScaleData().Categories;
                if (cats.is() && cats->getValues().is())
                    x = ToUtf8(cats->getValues()->getSourceRangeRepresentation());
            }
        }
        // Missing parts stay as empty arguments so the commas keep their places. Y values in
        // $Sheet1.$B$2:$B$4 without name or categories give "=SERIES(,,Sheet1!$B$2:$B$4,1)" for
        // the first series.
        return Variant("=SERIES(" + ExcelRef(name) + "," + ExcelRef(x) + "," + ExcelRef(y) + "," +
                       std::to_string(FOrder) + ")");
    }
    void DropRefs() override { FEntry = {}; }

  private:
    TSeriesEntry FEntry;
    int FOrder;
};

// Holds only the chart document and walks it again for each count and item, so it follows changes
// to the chart; a number may then mean another series.
class TSeriesCollection : public TUnoRef<uno::XInterface, TUnoCollection> {
  public:
    using TUnoRef::TUnoRef;

  protected:
    std::string TypeName() const override { return "SeriesCollection"; }
    std::int64_t Count() override { return static_cast<std::int64_t>(AllSeries(FRef).size()); }
    ObjectRef Item(std::int64_t i) override {
        auto all = AllSeries(FRef);
        // Numbers start at 1. One outside the list gives a null object here, not an error.
        if (i < 1 || i > static_cast<std::int64_t>(all.size())) return nullptr;
        return std::make_shared<TSeries>(all[static_cast<std::size_t>(i - 1)], static_cast<int>(i));
    }
};

// Answers from the older chart interface for titles, legend, axes and type, while the series come
// from the same document through chart2, which AllSeries queries for itself.
class TChart : public TUnoObject {
  public:
    explicit TChart(Reference<chart::XChartDocument> doc) : FDoc(std::move(doc)) {}

  protected:
    std::string TypeName() const override { return "Chart"; }
    Variant DoGet(const std::string& key, const Args& args) override {
        auto p = Props(FDoc);
        if (key == "hastitle") return Variant(AnyBool(p->getPropertyValue("HasMainTitle")));
        if (key == "charttitle") {
            // The flag decides first, so a title object alone is not enough. The null check keeps
            // TCaption from being built on an empty shape; the legend below follows the same rule.
            if (!AnyBool(p->getPropertyValue("HasMainTitle")) || !FDoc->getTitle().is())
                throw AutomationError("Chart.ChartTitle: the chart has no title");
            return Variant(ObjectRef(std::make_shared<TCaption>("ChartTitle", FDoc->getTitle())));
        }
        if (key == "haslegend") return Variant(AnyBool(p->getPropertyValue("HasLegend")));
        if (key == "legend") {
            if (!AnyBool(p->getPropertyValue("HasLegend")) || !FDoc->getLegend().is())
                throw AutomationError("Chart.Legend: the chart has no legend");
            return Variant(ObjectRef(std::make_shared<TLegend>(FDoc->getLegend())));
        }
        if (key == "charttype") return Variant(ExcelChartType(FDoc->getDiagram()));
        if (key == "axes") {
            const auto t = ArgInt(args, 0, "Chart.Axes");
            // Refuses the series axis and any other number, which TAxis would otherwise read as
            // the Y axis.
            if (t != xlCategory && t != xlValue) throw AutomationError("Chart.Axes: no such axis");
            // Pie and doughnut charts have no axes: Excel refuses the call.
            const std::string type = ToUtf8(FDoc->getDiagram()->getDiagramType());
            if (type == "com.sun.star.chart.PieDiagram" || type == "com.sun.star.chart.DonutDiagram")
                throw AutomationError("Chart.Axes: a pie or doughnut chart has no axes");
            return Variant(ObjectRef(std::make_shared<TAxis>(FDoc->getDiagram(), static_cast<int>(t))));
        }
        if (key == "seriescollection") return ItemOrSelf(std::make_shared<TSeriesCollection>(FDoc), args);
        Unknown(key);
    }
    void DropRefs() override { FDoc.clear(); }

  private:
    Reference<chart::XChartDocument> FDoc;
};

// Stands for the chart's place on the sheet. The name belongs to this table chart, while type,
// titles and series belong to the embedded document that the chart key opens.
class TChartObject : public TUnoObject {
  public:
    explicit TChartObject(Reference<table::XTableChart> c) : FChart(std::move(c)) {}

  protected:
    std::string TypeName() const override { return "ChartObject"; }
    Variant DoDefault() override { return DoGet("name", {}); }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "name")
            return Variant(ToUtf8(Reference<container::XNamed>(FChart, UNO_QUERY_THROW)->getName()));
        if (key == "chart") {
            Reference<document::XEmbeddedObjectSupplier> e(FChart, UNO_QUERY_THROW);
            // Queried without throwing, because the embedded object may be empty or no chart
            // document; the test below then gives an error that names the property.
            Reference<chart::XChartDocument> doc(e->getEmbeddedObject(), UNO_QUERY);
            if (!doc.is()) throw AutomationError("ChartObject.Chart: the chart is not loaded");
            return Variant(ObjectRef(std::make_shared<TChart>(doc)));
        }
        Unknown(key);
    }
    void DropRefs() override { FChart.clear(); }

  private:
    Reference<table::XTableChart> FChart;
};

// Keeps the sheet and asks it for its charts on every call, so charts added or removed in between
// are seen.
class TChartObjects : public TUnoRef<sheet::XSpreadsheet, TUnoCollection> {
  public:
    using TUnoRef::TUnoRef;

  protected:
    std::string TypeName() const override { return "ChartObjects"; }
    std::int64_t Count() override { return Charts()->getCount(); }
    ObjectRef Item(std::int64_t i) override {
        auto charts = Charts();
        if (i < 1 || i > charts->getCount()) return nullptr;
        // Excel counts from 1 and Calc from 0, so item 1 is index 0. The range check above must
        // come first, since getByIndex throws on a bad index.
        Reference<table::XTableChart> c(charts->getByIndex(static_cast<sal_Int32>(i - 1)), UNO_QUERY_THROW);
        return std::make_shared<TChartObject>(c);
    }

  private:
    Reference<container::XIndexAccess> Charts() const {
        return Reference<container::XIndexAccess>(
            Reference<table::XTableChartsSupplier>(FRef, UNO_QUERY_THROW)->getCharts(), UNO_QUERY_THROW);
    }
};

}  // namespace

ObjectRef MakeChartObjects(Reference<sheet::XSpreadsheet> sheet) {
    return std::make_shared<TChartObjects>(std::move(sheet));
}

}  // namespace quarnel::office::lo
