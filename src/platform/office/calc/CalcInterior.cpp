// Excel's Interior of a range over Calc's cell background: a solid fill or none.
#include "platform/office/OfficeConstants.h"
#include "platform/office/calc/CalcRangeData.h"

namespace quarnel::office::lo {

namespace {

class TInterior : public TRangePart {
  public:
    using TRangePart::TRangePart;

  protected:
    std::string TypeName() const override { return "Interior"; }
    Variant DoGet(const std::string& key, const Args& args) override;
};

Variant TInterior::DoGet(const std::string& key, const Args&) {
    auto color = FData->Value("CellBackColor");
    auto clear = FData->Value("IsCellBackgroundTransparent");
    if (!color || !clear) return Variant::Null();
    const auto c = AnyLong(*color);
    const bool none = AnyBool(*clear) || c == -1;
    // Calc has no fill patterns: a fill is solid; what the file had as a pattern came in blended.
    if (key == "color") return Variant(none ? kBgrWhite : RgbToBgr(c));
    if (key == "pattern") return Variant(none ? xlPatternNone : xlPatternSolid);
    if (key == "patterncolor") return Variant(kBgrBlack);
    Unknown(key);
}

}  // namespace

ObjectRef MakeInterior(Data d) { return std::make_shared<TInterior>(std::move(d)); }

}  // namespace quarnel::office::lo
