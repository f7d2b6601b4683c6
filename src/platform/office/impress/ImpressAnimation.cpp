// PowerPoint 2000's AnimationSettings over the animation tree of an Impress slide: the main sequence,
// its click groups and their effects, which is what an Impress user edits. A slide's tree is read once
// per Presentation object and serves every shape on it.
#include "platform/office/OfficeConstants.h"
#include "platform/office/impress/ImpressParts.h"

#include <com/sun/star/animations/XAnimate.hpp>
#include <com/sun/star/animations/XAnimationNode.hpp>
#include <com/sun/star/animations/XAnimationNodeSupplier.hpp>
#include <com/sun/star/animations/XIterateContainer.hpp>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/presentation/EffectNodeType.hpp>
#include <com/sun/star/presentation/EffectPresetClass.hpp>
#include <com/sun/star/presentation/ParagraphTarget.hpp>

#include <algorithm>
#include <map>

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

using TNode = Reference<animations::XAnimationNode>;

// A node that offers no enumeration, such as a leaf effect, yields an empty list, so callers can
// loop over the result without a check. Elements that are not animation nodes are dropped, and the
// rest keep the tree's order, on which the play order in Animations rests.
std::vector<TNode> Children(const TNode& node) {
    std::vector<TNode> out;
    Reference<container::XEnumerationAccess> access(node, UNO_QUERY);
    if (!access.is()) return out;
    EachElement(access->createEnumeration(), [&](const Any& element) {
        TNode child(element, UNO_QUERY);
        if (child.is()) out.push_back(child);
        return true;
    });
    return out;
}

// The hints stored with a node. The -1 defaults stand for a missing hint and equal neither
// MAIN_SEQUENCE nor ENTRANCE, so a node without hints is passed over in Animations.
struct TUserData {
    std::int64_t NodeType = -1;
    std::int64_t PresetClass = -1;
    std::string PresetId, SubType;
};
TUserData UserData(const TNode& node) {
    TUserData u;
    for (const auto& v : node->getUserData()) {
        if (v.Name == "node-type")
            u.NodeType = AnyLong(v.Value);
        else if (v.Name == "preset-class")
            u.PresetClass = AnyLong(v.Value);
        else if (v.Name == "preset-id")
            u.PresetId = AnyText(v.Value);
        else if (v.Name == "preset-sub-type")
            u.SubType = AnyText(v.Value);
    }
    return u;
}

// The first target below an effect: a shape, or a paragraph of one; and how its text iterates.
struct TTarget {
    Reference<uno::XInterface> Shape;
    // Set only when the effect targets one paragraph; left empty when it targets the shape as a
    // whole.
    std::optional<int> Paragraph;
    std::optional<int> IterateType;
};
// The paragraph struct is tried first because it is the narrower case; anything else must be an
// interface. An Any holding neither leaves Shape null and gives false, which lets FindTarget go on
// searching.
bool ReadTarget(const Any& target, TTarget& t) {
    presentation::ParagraphTarget para;
    if (target >>= para) {
        t.Shape.set(para.Shape, UNO_QUERY);
        t.Paragraph = para.Paragraph;
        return t.Shape.is();
    }
    t.Shape.set(target, UNO_QUERY);
    return t.Shape.is();
}
// Depth-first search that fills t from the first node with a usable target. The effect itself is
// depth 0, and a node at depth 4 is still tested but its children are not opened, which bounds the
// recursion.
bool FindTarget(const TNode& node, TTarget& t, int depth = 0) {
    Reference<animations::XIterateContainer> iterate(node, UNO_QUERY);
    if (iterate.is()) {
        // Kept even when the container's own target cannot be read: the target may then come from
        // a child while the way the text iterates is known only here.
        t.IterateType = iterate->getIterateType();
        if (ReadTarget(iterate->getTarget(), t)) return true;
    }
    Reference<animations::XAnimate> animate(node, UNO_QUERY);
    if (animate.is() && ReadTarget(animate->getTarget(), t)) return true;
    if (depth > 3) return false;
    // the children in turn, no further than the first that leads to a target
    Reference<container::XEnumerationAccess> access(node, UNO_QUERY);
    if (!access.is()) return false;
    bool found = false;
    EachElement(access->createEnumeration(), [&](const Any& element) {
        TNode child(element, UNO_QUERY);
        found = child.is() && FindTarget(child, t, depth + 1);
        // Returning false ends the enumeration, so a later sibling cannot overwrite the target
        // already found.
        return !found;
    });
    return found;
}

// The begin of a node is an Any that need not hold a number; it can also be an event or an
// indefinite time. Those count as 0 seconds, so the result can be added without a check.
double BeginSeconds(const TNode& node) {
    double d = 0;
    return (node->getBegin() >>= d) ? d : 0.0;
}

}  // namespace

// Reads the main sequence once: per shape, its entrance effects in the order they play.
static const std::vector<std::pair<Reference<uno::XInterface>, TPptAnimation>>& Animations(TPptSlideData& s) {
    // A slide without effects is remembered too, as an empty list, so its tree is not walked
    // again. The returned reference points into the slide data and must not outlive it.
    if (s.Animations) return *s.Animations;
    std::vector<std::pair<Reference<uno::XInterface>, TPptAnimation>> out;
    Reference<animations::XAnimationNodeSupplier> supplier(s.Page, UNO_QUERY_THROW);
    const TNode root = supplier->getAnimationNode();
    // Counts shapes, not effects. With effects on A, B and A again, A gets 1 and B gets 2.
    int order = 0;
    for (const auto& seq : root.is() ? Children(root) : std::vector<TNode>{}) {
        // Sequences other than the main one, such as those started by clicking a certain shape,
        // add nothing and use up no order number.
        if (UserData(seq).NodeType != presentation::EffectNodeType::MAIN_SEQUENCE) continue;
        for (const auto& click : Children(seq)) {
            for (const auto& group : Children(click)) {
                for (const auto& effect : Children(group)) {
                    const TUserData u = UserData(effect);
                    // Exit, emphasis and other classes are skipped before a shape is entered, so a
                    // shape having only those is treated as not animated.
                    if (u.PresetClass != presentation::EffectPresetClass::ENTRANCE) continue;
                    TTarget t;
                    if (!FindTarget(effect, t)) continue;
                    // The shapes are compared as XInterface pointers, which UNO keeps the same for
                    // one object however it was reached.
                    auto it = std::find_if(out.begin(), out.end(),
                                           [&](const auto& e) { return e.first.get() == t.Shape.get(); });
                    if (it == out.end()) {
                        out.emplace_back(t.Shape, TPptAnimation{});
                        // The iterator has to be taken anew, since emplace_back may have moved the
                        // vector's storage.
                        it = std::prev(out.end());
                        it->second.Order = ++order;
                    }
                    TPptAnimation& a = it->second;
                    // the shape's own effect is the one PowerPoint 2000 shows; else its text's first
                    const bool first = !a.Entrance || (!t.Paragraph && !a.ShapeTarget);
                    // This must be decided before Entrance and ShapeTarget are updated below. For
                    // a paragraph effect, then two effects on the whole shape, it is true, true,
                    // false: the paragraph's values are taken, replaced by the first shape effect,
                    // and then stay.
                    if (first) {
                        a.PresetId = u.PresetId;
                        a.PresetSubType = u.SubType;
                        a.NodeType = static_cast<int>(u.NodeType);
                        // The effect's start counts from its group's, so both are added: a group
                        // at 2 s with an effect at 0.5 s gives 2.5.
                        a.Delay = BeginSeconds(effect) + BeginSeconds(group);
                    }
                    a.Entrance = true;
                    // Indexes are added in play order and may repeat; the test for reversed text
                    // relies on that order.
                    if (t.Paragraph)
                        a.Paragraphs.push_back(*t.Paragraph);
                    else
                        a.ShapeTarget = true;
                    // Unlike the preset, this follows the last effect that has an iterate type;
                    // effects without one leave the earlier value.
                    if (t.IterateType) a.IterateType = t.IterateType;
                }
            }
        }
    }
    // Stored only after the whole walk, so an exception on the way leaves no partial list and the
    // next call starts over.
    s.Animations = std::move(out);
    return *s.Animations;
}

namespace {

// Maps an Impress preset and its direction to the PowerPoint constant. The 13 dropped characters
// are the prefix itself, so ooo-entrance-wipe is looked up as wipe; an id without the prefix is
// looked up whole.
std::int64_t PpEntryEffect(const std::string& id, const std::string& sub) {
    const std::string name = id.rfind("ooo-entrance-", 0) == 0 ? id.substr(13) : id;
    static const std::map<std::string, std::map<std::string, std::int64_t>> table = {
        {"appear", {{"", ppEffectAppear}}},
        {"fly-in",
         {{"from-left", ppEffectFlyFromLeft},
          {"from-top", ppEffectFlyFromTop},
          {"from-right", ppEffectFlyFromRight},
          {"from-bottom", ppEffectFlyFromBottom},
          {"from-top-left", ppEffectFlyFromTopLeft},
          {"from-top-right", ppEffectFlyFromTopRight},
          {"from-bottom-left", ppEffectFlyFromBottomLeft},
          {"from-bottom-right", ppEffectFlyFromBottomRight}}},
        {"peek-in",
         {{"from-left", ppEffectPeekFromLeft},
          {"from-bottom", ppEffectPeekFromDown},
          {"from-right", ppEffectPeekFromRight},
          {"from-top", ppEffectPeekFromUp}}},
        {"crawl-in",
         {{"from-left", ppEffectCrawlFromLeft},
          {"from-top", ppEffectCrawlFromUp},
          {"from-right", ppEffectCrawlFromRight},
          {"from-bottom", ppEffectCrawlFromDown}}},
        {"zoom",
         {{"in", ppEffectZoomIn},
          {"in-slightly", ppEffectZoomInSlightly},
          {"out", ppEffectZoomOut},
          {"out-slightly", ppEffectZoomOutSlightly},
          {"in-from-screen-center", ppEffectZoomCenter},
          {"out-from-screen-center", ppEffectZoomCenter},
          {"", ppEffectZoomIn}}},
        {"stretchy",
         {{"across", ppEffectStretchAcross},
          {"from-left", ppEffectStretchLeft},
          {"from-top", ppEffectStretchUp},
          {"from-right", ppEffectStretchRight},
          {"from-bottom", ppEffectStretchDown}}},
        {"swivel", {{"", ppEffectSwivel}}},
        {"spiral-in", {{"", ppEffectSpiral}}},
        {"flash-once", {{"", ppEffectFlashOnceFast}}},
        {"venetian-blinds", {{"horizontal", ppEffectBlindsHorizontal}, {"vertical", ppEffectBlindsVertical}}},
        {"box", {{"in", ppEffectBoxIn}, {"out", ppEffectBoxOut}}},
        {"checkerboard", {{"across", ppEffectCheckerboardAcross}, {"downward", ppEffectCheckerboardDown}}},
        {"dissolve-in", {{"", ppEffectDissolve}}},
        {"random-bars",
         {{"horizontal", ppEffectRandomBarsHorizontal}, {"vertical", ppEffectRandomBarsVertical}}},
        {"split",
         {{"horizontal-out", ppEffectSplitHorizontalOut},
          {"horizontal-in", ppEffectSplitHorizontalIn},
          {"vertical-out", ppEffectSplitVerticalOut},
          {"vertical-in", ppEffectSplitVerticalIn}}},
        // the strips move toward the named side and corner
        {"diagonal-squares",
         {{"right-to-bottom", ppEffectStripsRightDown},
          {"left-to-bottom", ppEffectStripsLeftDown},
          {"right-to-top", ppEffectStripsRightUp},
          {"left-to-top", ppEffectStripsLeftUp}}},
        {"expand", {{"", ppEffectStretchAcross}}},
        // the direction names where the wipe starts
        {"wipe",
         {{"from-left", ppEffectWipeRight},
          {"from-right", ppEffectWipeLeft},
          {"from-top", ppEffectWipeDown},
          {"from-bottom", ppEffectWipeUp}}},
        {"random", {{"", ppEffectRandom}}},
        {"fade-in", {{"", ppEffectFadeSmoothly}}},
        {"circle", {{"", ppEffectCircleOut}}},
        {"diamond", {{"", ppEffectDiamondOut}}},
        {"plus", {{"", ppEffectPlusOut}}},
        {"wedge", {{"", ppEffectWedge}}},
        {"wheel", {{"", ppEffectWheel1Spoke}}},
    };
    const auto effect = table.find(name);
    if (effect == table.end()) return ppEffectMixed;  // an effect that PowerPoint 2000 cannot name
    auto dir = effect->second.find(sub);
    if (dir == effect->second.end()) dir = effect->second.find("");
    // The last resort is the first key in sorted order, so fly-in with an unlisted direction gives
    // ppEffectFlyFromBottom. It relies on each preset in the table having at least one entry.
    if (dir == effect->second.end()) dir = effect->second.begin();
    return dir->second;
}

// Answers each property from two sources: the record that Animations built for the shape, and the
// older effect properties of the shape itself. Keys are matched in lower case.
class TPptAnimationSettings : public TUnoObject {
  public:
    explicit TPptAnimationSettings(TPptShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "AnimationSettings"; }
    TPptAnimation Animation() {
        auto data = FShape.Data();
        // A linear search by object identity. A shape that is not in the list gets a default
        // record, which DoGet reports as not animated.
        for (const auto& [target, a] : Animations(*FShape.SlideData()))
            if (target.get() == data->Self.get()) return a;
        return {};
    }
    // Fetches the four properties together on first use and keeps them with the shape's data, so
    // asking for both the after effect and the sound costs one read.
    const TPropBatch& Legacy() {
        auto data = FShape.Data();
        if (!data->Legacy)
            data->Legacy = TPropBatch(data->Shape, {"DimHide", "DimPrevious", "SoundOn", "Sound"});
        return *data->Legacy;
    }
    Variant DoGet(const std::string& key, const Args&) override {
        const TPptAnimation a = Animation();
        if (key == "animate") return Variant(a.Entrance ? msoTrue : msoFalse);
        if (key == "animationorder") return Variant(std::int64_t{a.Order});
        // A shape with no entrance effect also reports advance on click; one that starts with or
        // after another effect reports advance on time.
        if (key == "advancemode")
            return Variant(a.NodeType == presentation::EffectNodeType::ON_CLICK || !a.Entrance
                               ? ppAdvanceOnClick
                               : ppAdvanceOnTime);
        if (key == "advancetime")
            return Variant(a.NodeType == presentation::EffectNodeType::ON_CLICK ? 0.0 : a.Delay);
        // No entrance effect gives ppEffectNone, while an effect missing from the table gives
        // ppEffectMixed, so the two cases stay distinct.
        if (key == "entryeffect")
            return Variant(a.Entrance ? PpEntryEffect(a.PresetId, a.PresetSubType) : ppEffectNone);
        if (key == "textuniteffect") {
            if (a.IterateType == 1) return Variant(ppAnimateByWord);
            if (a.IterateType == 2) return Variant(ppAnimateByCharacter);
            return Variant(ppAnimateByParagraph);
        }
        if (key == "textleveleffect")
            return Variant(a.Paragraphs.empty() ? ppAnimateLevelNone : ppAnimateByFirstLevel);
        // Reversed means at least two entries that never rise and do not all match. Paragraphs 2,
        // 1, 0 pass: 2 > 0, and read backwards they are sorted. 2, 0, 1 fails, as 1, 0, 2 is not
        // sorted.
        if (key == "animatetextinreverse")
            return Variant(a.Paragraphs.size() > 1 && a.Paragraphs.front() > a.Paragraphs.back() &&
                                   std::is_sorted(a.Paragraphs.rbegin(), a.Paragraphs.rend())
                               ? msoTrue
                               : msoFalse);
        if (key == "animatebackground") return Variant(a.ShapeTarget ? msoTrue : msoFalse);
        // Impress animates no chart by its parts.
        if (key == "chartuniteffect") return Variant(ppAnimateChartAllAtOnce);
        // Fetched only here, so the keys answered above never cost this read.
        const TPropBatch& b = Legacy();
        if (key == "aftereffect") {
            // Hiding is tested first and wins when both flags are set.
            if (b.Has("DimHide") && AnyBool(b["DimHide"])) return Variant(ppAfterEffectHide);
            if (b.Has("DimPrevious") && AnyBool(b["DimPrevious"])) return Variant(ppAfterEffectDim);
            return Variant(ppAfterEffectNothing);
        }
        if (key == "soundeffect") {
            // The flag decides, not the name: a sound name is passed on only while SoundOn is
            // true.
            const bool on = b.Has("SoundOn") && AnyBool(b["SoundOn"]);
            return Variant(MakePptSoundEffect(on ? AnyText(b["Sound"]) : std::string()));
        }
        Unknown(key);
    }
    // Lets go of the document held through the shape reference; the other members of FShape are
    // left as they are.
    void DropRefs() override { FShape.Doc.reset(); }

  private:
    TPptShapeRef FShape;
};

}  // namespace

// Only copies the shape reference; the animation tree is not read until a property is asked for.
ObjectRef MakePptAnimationSettings(const TPptShapeRef& shape) {
    return std::make_shared<TPptAnimationSettings>(shape);
}

}  // namespace quarnel::office::lo
