// Word's PageSetup over a Writer page style, in points and Word's constants. Word measures the top
// and bottom margins to the body text; Writer measures them to the header and footer when those are
// on, so the header's or footer's height joins the margin.
#include "platform/office/OfficeConstants.h"
#include "platform/office/writer/WriterNames.h"
#include "platform/office/writer/WriterPageShared.h"
#include "platform/office/writer/WriterParts.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/style/PageStyleLayout.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace quarnel::office::lo {

namespace {

struct TPaper {
    std::int64_t Size;   // WdPaperSize
    double Short, Long;  // mm
};

// Word's paper sizes by their sides; where two share a size the lower constant answers, as Word
// reads a size it knows.
constexpr TPaper kPapers[] = {
    {0, 254, 355.6},    {1, 279.4, 431.8},  {2, 215.9, 279.4},   {4, 215.9, 355.6},  {5, 184.15, 266.7},
    {6, 297, 420},      {7, 210, 297},      {9, 148, 210},       {10, 257, 364},     {11, 182, 257},
    {12, 431.8, 558.8}, {13, 558.8, 863.6}, {14, 863.6, 1117.6}, {16, 215.9, 304.8}, {17, 279.4, 377.8},
    {18, 215.9, 330.2}, {21, 215, 275},     {22, 139.7, 215.9},  {24, 98.4, 225.4},  {25, 104.8, 241.3},
    {26, 114.3, 263.5}, {27, 120.7, 279.4}, {28, 127, 292.1},    {29, 162, 229},     {30, 324, 458},
    {31, 229, 324},     {32, 114, 162},     {33, 114, 229},      {34, 250, 353},     {35, 176, 250},
    {36, 125, 176},     {37, 110, 220},     {38, 110, 230},      {39, 98.4, 190.5},  {40, 92.1, 165.1},
};
constexpr std::int64_t wdPaperCustom = 41;

std::int64_t PaperSize(double widthHmm, double heightHmm) {
    const double a = std::min(widthHmm, heightHmm) / 100.0, b = std::max(widthHmm, heightHmm) / 100.0;
    for (const auto& p : kPapers)
        if (std::abs(a - p.Short) <= 1.0 && std::abs(b - p.Long) <= 1.0) return p.Size;
    return wdPaperCustom;
}

class TWordPageSetup : public TUnoRef<beans::XPropertySet> {
  public:
    using TUnoRef::TUnoRef;

  protected:
    std::string TypeName() const override { return "PageSetup"; }
    Variant DoGet(const std::string& key, const Args& args) override;

  private:
    std::int32_t Long(const char* name) const {
        return static_cast<std::int32_t>(AnyLong(FRef->getPropertyValue(OUString::createFromAscii(name))));
    }
    bool Flag(const char* name) const {
        return AnyBool(FRef->getPropertyValue(OUString::createFromAscii(name)));
    }
    // Several properties in one call; the names in alphabetical order, as the office wants them.
    std::vector<Any> Values(std::initializer_list<const char*> names) const {
        Sequence<OUString> n(static_cast<sal_Int32>(names.size()));
        sal_Int32 i = 0;
        for (const char* name : names) n.getArray()[i++] = OUString::createFromAscii(name);
        const auto v = Reference<beans::XMultiPropertySet>(FRef, uno::UNO_QUERY_THROW)->getPropertyValues(n);
        return std::vector<Any>(v.begin(), v.end());
    }
};

Variant TWordPageSetup::DoGet(const std::string& key, const Args&) {
    if (key == "topmargin") {
        const auto v = Values({"HeaderHeight", "HeaderIsOn", "TopMargin"});
        return WordPoints(static_cast<double>(AnyLong(v[2]) + (AnyBool(v[1]) ? AnyLong(v[0]) : 0)));
    }
    if (key == "bottommargin") {
        const auto v = Values({"BottomMargin", "FooterHeight", "FooterIsOn"});
        return WordPoints(static_cast<double>(AnyLong(v[0]) + (AnyBool(v[2]) ? AnyLong(v[1]) : 0)));
    }
    if (key == "leftmargin") return WordPoints(Long("LeftMargin"));
    if (key == "rightmargin") return WordPoints(Long("RightMargin"));
    if (key == "gutter") return WordPoints(Long("GutterMargin"));
    // Without a header Writer keeps no header distance; Word's own defaults answer: 1.5 cm
    // (851 twips) above, 1.75 cm (992 twips) below.
    if (key == "headerdistance")
        return Flag("HeaderIsOn") ? WordPoints(Long("TopMargin")) : Variant(851 / 20.0);
    if (key == "footerdistance")
        return Flag("FooterIsOn") ? WordPoints(Long("BottomMargin")) : Variant(992 / 20.0);
    if (key == "pagewidth") return WordPoints(Long("Width"));
    if (key == "pageheight") return WordPoints(Long("Height"));
    if (key == "orientation") return Variant(std::int64_t{Flag("IsLandscape") ? 1 : 0});
    if (key == "papersize") {
        const auto v = Values({"Height", "Width"});
        return Variant(PaperSize(static_cast<double>(AnyLong(v[1])), static_cast<double>(AnyLong(v[0]))));
    }
    if (key == "mirrormargins") {
        style::PageStyleLayout layout = style::PageStyleLayout_ALL;
        FRef->getPropertyValue("PageStyleLayout") >>= layout;
        return Variant(WordBool(layout == style::PageStyleLayout_MIRRORED));
    }
    if (key == "differentfirstpageheaderfooter") return Variant(WordBool(!Flag("FirstIsShared")));
    if (key == "oddandevenpagesheaderfooter")
        return Variant(WordBool((Flag("HeaderIsOn") && !Flag("HeaderIsShared")) ||
                                (Flag("FooterIsOn") && !Flag("FooterIsShared"))));
    Unknown(key);
}

}  // namespace

ObjectRef MakePageSetupOfStyle(const Reference<beans::XPropertySet>& pageStyle) {
    return std::make_shared<TWordPageSetup>(pageStyle);
}

ObjectRef MakeWordPageSetup(const Reference<text::XTextDocument>& doc,
                            const Reference<text::XTextRange>& at) {
    return MakePageSetupOfStyle(PageStyleAt(doc, at));
}

}  // namespace quarnel::office::lo
