// PowerPoint's Slides, Slide, SlideShowTransition and slide background over the pages of an Impress
// document: layouts as ppLayout numbers, transitions as ppEffect numbers, speeds from the duration.
#include "platform/office/OfficeConstants.h"
#include "platform/office/impress/ImpressParts.h"

#include <com/sun/star/animations/TransitionSubType.hpp>
#include <com/sun/star/animations/TransitionType.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/drawing/XMasterPageTarget.hpp>

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

namespace tt = animations::TransitionType;
namespace ts = animations::TransitionSubType;

// Answers property reads about the slides of an Impress document in PowerPoint's terms. The
// collection hands out slide objects that hold the shared document and a zero-based page index; a
// slide in turn hands out its transition, background, shapes and parent. Requests look the slide's
// data up in the document again and take most values from one property batch kept there, which the
// conversion functions turn into PowerPoint's constants. The background and the master's name are
// likewise kept with the slide once read. A key that no branch knows ends in Unknown.
TPropBatch& SlideProps(TPptSlideData& s) {
    // The batch is built on the first request and stays in the slide data, so layout, transition
    // and background share it. "Visible" is not among its names; the "hidden" key reads that one
    // from the page itself.
    if (!s.Props)
        s.Props = TPropBatch(
            s.Page, {"Layout", "TransitionType", "TransitionSubtype", "TransitionDirection",
                     "TransitionDuration", "Change", "HighResDuration", "Sound", "LoopSound", "Background"});
    return *s.Props;
}

// The throwing query turns a page that cannot name a master into an exception here, so callers
// need no null check for the interface.
Reference<drawing::XDrawPage> MasterOf(TPptSlideData& s) {
    Reference<drawing::XMasterPageTarget> target(s.Page, UNO_QUERY_THROW);
    return target->getMasterPage();
}

// Returns null when the master has no background: a void property value leaves the queried
// reference empty. ReadBackground and FollowsMaster both have to handle that null.
std::shared_ptr<const TPropBatch> MasterBackground(TPptSlideData& s) {
    Reference<uno::XInterface> bg(Props(MasterOf(s))->getPropertyValue("Background"), UNO_QUERY);
    return bg.is() ? ReadFill(bg) : nullptr;
}

// The background in force: the slide's own, else its master's.
void ReadBackground(TPptSlideData& s) {
    // A background that was already read is kept, so the slide and its master are not queried
    // again.
    if (s.Background) return;
    Reference<uno::XInterface> own(SlideProps(s)["Background"], UNO_QUERY);
    s.Background = own.is() ? ReadFill(own) : MasterBackground(s);
    if (!s.Background) throw AutomationError("Slide.Background: the slide has no background");
    // Just the certain case is recorded here. With a background of its own the flag stays unset,
    // and FollowsMaster settles it later by comparing the fills, which costs a second read of the
    // master.
    if (!own.is()) s.FollowsMaster = true;
}

// A slide that follows its master has no background of its own; a .ppt brings every slide back with
// one, so one that equals the master's follows it too.
bool FollowsMaster(TPptSlideData& s) {
    // Has to come first: it fills s.Background, which the comparison dereferences, and may already
    // settle the flag. It throws when neither the slide nor its master has a background.
    ReadBackground(s);
    if (!s.FollowsMaster) {
        const auto master = MasterBackground(s);
        // Starting from false for a missing master also guards the loop, whose test of same comes
        // before *master is dereferenced.
        bool same = master != nullptr;
        // All six values must match. Two solid fills of the same colour still count as different
        // when their FillGradient values differ, and a difference in a property outside this list
        // goes unnoticed.
        for (const char* n :
             {"FillStyle", "FillColor", "FillTransparence", "FillGradient", "FillHatch", "FillBitmapName"})
            if (same && (*s.Background)[n] != (*master)[n]) same = false;
        // The answer is kept with the slide, so the comparison runs at most once for it.
        s.FollowsMaster = same;
    }
    return *s.FollowsMaster;
}

// Maps Impress's layout number to PowerPoint's. For example 19 gives ppLayoutTitleOnly, while a
// number without a case, such as 5 or 20, gives ppLayoutBlank.
std::int64_t PpLayout(std::int64_t lo) {
    switch (lo) {
        case 0:
            return ppLayoutTitle;
        case 1:
            return ppLayoutText;
        case 2:
            return ppLayoutChart;
        case 3:
            return ppLayoutTwoColumnText;
        case 4:
            return ppLayoutTextAndChart;
        case 6:
            return ppLayoutTextAndClipart;
        case 7:
            return ppLayoutChartAndText;
        case 8:
            return ppLayoutTable;
        case 9:
            return ppLayoutClipartAndText;
        case 10:
            return ppLayoutTextAndObject;
        case 11:
            return ppLayoutObject;
        case 12:
            return ppLayoutTextAndTwoObjects;
        case 13:
            return ppLayoutObjectAndText;
        case 14:
            return ppLayoutObjectOverText;
        case 15:
            return ppLayoutTwoObjectsAndText;
        case 16:
            return ppLayoutTwoObjectsOverText;
        case 17:
            return ppLayoutTextOverObject;
        case 18:
            return ppLayoutFourObjects;
        case 19:
            return ppLayoutTitleOnly;
        case 27:
            return ppLayoutVerticalTitleAndTextOverChart;
        case 28:
            return ppLayoutVerticalTitleAndText;
        case 29:
            return ppLayoutVerticalText;
        case 30:
            return ppLayoutClipArtAndVerticalText;
        // the organisation chart and the layouts a .ppt cannot hold come back blank
        default:
            return ppLayoutBlank;
    }
}

// The SMIL transition as the ppEffect that a .ppt written by Impress carries; transitions PowerPoint
// 2000 does not know are written as a cut.
std::int64_t PpTransition(std::int64_t type, std::int64_t sub, bool forward) {
    // The type picks the family, the subtype the axis or side, and forward the sense of the
    // movement. Families that ignore forward give the same effect for both directions.
    switch (type) {
        case 0:
            return ppEffectNone;
        case tt::BARWIPE:
            // A wipe from top to bottom played backward moves up, so it becomes ppEffectWipeUp.
            // Subtypes other than TOPTOBOTTOM are taken as running left to right.
            if (sub == ts::TOPTOBOTTOM) return forward ? ppEffectWipeDown : ppEffectWipeUp;
            return forward ? ppEffectWipeRight : ppEffectWipeLeft;
        case tt::BLINDSWIPE:
            return sub == ts::HORIZONTAL ? ppEffectBlindsHorizontal : ppEffectBlindsVertical;
        case tt::CHECKERBOARDWIPE:
            return sub == ts::DOWN ? ppEffectCheckerboardDown : ppEffectCheckerboardAcross;
        case tt::RANDOMBARWIPE:
            return sub == ts::HORIZONTAL ? ppEffectRandomBarsHorizontal : ppEffectRandomBarsVertical;
        case tt::DISSOLVE:
            return ppEffectDissolve;
        case tt::RANDOM:
            return ppEffectRandom;
        case tt::IRISWIPE:
            return forward ? ppEffectBoxOut : ppEffectBoxIn;
        case tt::BARNDOORWIPE:
            // VERTICAL is the one subtype tested, so the others count as horizontal. Forward opens
            // outward from the middle, backward closes inward.
            if (sub == ts::VERTICAL) return forward ? ppEffectSplitVerticalOut : ppEffectSplitVerticalIn;
            return forward ? ppEffectSplitHorizontalOut : ppEffectSplitHorizontalIn;
        case tt::WATERFALLWIPE:
            // HORIZONTALLEFT runs along one diagonal and the remaining subtypes along the other;
            // playing backward reverses both parts of the name, as RightDown becomes LeftUp.
            if (sub == ts::HORIZONTALLEFT) return forward ? ppEffectStripsRightDown : ppEffectStripsLeftUp;
            return forward ? ppEffectStripsLeftDown : ppEffectStripsRightUp;
        case tt::SLIDEWIPE:
            // the new slide covers the old one moving away from where it comes; uncovering moves the old
            // one toward the named side
            switch (sub) {
                case ts::FROMLEFT:
                    return forward ? ppEffectCoverRight : ppEffectUncoverRight;
                case ts::FROMTOP:
                    return forward ? ppEffectCoverDown : ppEffectUncoverDown;
                case ts::FROMRIGHT:
                    return forward ? ppEffectCoverLeft : ppEffectUncoverLeft;
                case ts::FROMBOTTOM:
                    return forward ? ppEffectCoverUp : ppEffectUncoverUp;
                case ts::FROMTOPLEFT:
                    return forward ? ppEffectCoverRightDown : ppEffectUncoverRightDown;
                case ts::FROMTOPRIGHT:
                    return forward ? ppEffectCoverLeftDown : ppEffectUncoverLeftDown;
                case ts::FROMBOTTOMLEFT:
                    return forward ? ppEffectCoverRightUp : ppEffectUncoverRightUp;
                case ts::FROMBOTTOMRIGHT:
                    return forward ? ppEffectCoverLeftUp : ppEffectUncoverLeftUp;
                default:
                    return ppEffectCut;
            }
        case tt::PUSHWIPE:
            // The names turn round here: Impress says where the new slide comes from, PowerPoint
            // where it moves to, so FROMTOP becomes PushDown. The direction flag plays no part.
            switch (sub) {
                case ts::FROMTOP:
                    return ppEffectPushDown;
                case ts::FROMBOTTOM:
                    return ppEffectPushUp;
                case ts::FROMLEFT:
                    return ppEffectPushRight;
                case ts::FROMRIGHT:
                    return ppEffectPushLeft;
                default:
                    return ppEffectCut;
            }
        case tt::FADE:
            // The two fades are told apart by subtype: a direct crossfade is the smooth one, a
            // fade over a colour is ppEffectFade, and other subtypes become a cut.
            if (sub == ts::CROSSFADE) return ppEffectFadeSmoothly;
            return sub == ts::FADEOVERCOLOR ? ppEffectFade : ppEffectCut;
        case tt::PINWHEELWIPE:
            switch (sub) {
                case ts::ONEBLADE:
                    return ppEffectWheel1Spoke;
                case ts::THREEBLADE:
                    return ppEffectWheel3Spokes;
                case ts::FOURBLADE:
                    return ppEffectWheel4Spokes;
                case ts::EIGHTBLADE:
                    return ppEffectWheel8Spokes;
                // Two spokes stand for the two-blade subtypes and for whatever else is not listed
                // above.
                default:
                    return ppEffectWheel2Spokes;
            }
        default:
            return ppEffectCut;
    }
}

// Holds the document and the slide's zero-based index rather than the slide's data, which it looks
// up at each request.
class TPptTransition : public TUnoObject {
  public:
    TPptTransition(TPptDocRef doc, std::int64_t slide) : FDoc(std::move(doc)), FSlide(slide) {}

  protected:
    std::string TypeName() const override { return "SlideShowTransition"; }
    Variant DoGet(const std::string& key, const Args&) override {
        const TPropBatch& b = SlideProps(*FDoc->Slide(FSlide));
        const std::int64_t type = AnyLong(b["TransitionType"]);
        if (key == "entryeffect")
            return Variant(
                PpTransition(type, AnyLong(b["TransitionSubtype"]), AnyBool(b["TransitionDirection"])));
        if (key == "speed") {
            // a slide without a transition has PowerPoint's default speed
            if (type == 0) return Variant(ppTransitionSpeedFast);
            // Both limits belong to the outer speeds: 0.5 seconds is fast, 0.75 is medium and 1.0
            // is already slow.
            const double d = AnyReal(b["TransitionDuration"]);
            return Variant(d <= 0.5  ? ppTransitionSpeedFast
                           : d < 1.0 ? ppTransitionSpeedMedium
                                     : ppTransitionSpeedSlow);
        }
        // Impress always lets a click advance, also a slide that advances by itself.
        if (key == "advanceonclick") return Variant(msoTrue);
        // The value 1 is the one taken as advancing by time; other values of "Change" answer
        // msoFalse.
        if (key == "advanceontime") return Variant(AnyLong(b["Change"]) == 1 ? msoTrue : msoFalse);
        // Returned whether or not the slide advances by time, so a caller has to read
        // "advanceontime" to know if it applies.
        if (key == "advancetime") return Variant(AnyReal(b["HighResDuration"]));
        if (key == "soundeffect") return Variant(MakePptSoundEffect(AnyText(b["Sound"])));
        if (key == "loopsounduntilnext")
            return Variant(b.Has("LoopSound") && AnyBool(b["LoopSound"]) ? msoTrue : msoFalse);
        if (key == "hidden") {
            // The sense is inverted, since Impress stores visible and PowerPoint asks for hidden.
            const bool visible = AnyBool(Props(FDoc->Slide(FSlide)->Page)->getPropertyValue("Visible"));
            return Variant(visible ? msoFalse : msoTrue);
        }
        // No return follows, so Unknown must not come back to the caller.
        Unknown(key);
    }
    void DropRefs() override { FDoc.reset(); }

  private:
    TPptDocRef FDoc;
    std::int64_t FSlide;
};

// Stands in for the ShapeRange that PowerPoint returns as a background, of which it offers the
// fill alone. It shares the fill batch and needs no reference to the document.
class TPptBackground : public TUnoObject {
  public:
    explicit TPptBackground(std::shared_ptr<const TPropBatch> fill) : FFill(std::move(fill)) {}

  protected:
    std::string TypeName() const override { return "ShapeRange"; }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "fill") return Variant(MakePptFill(FFill));
        Unknown(key);
    }
    void DropRefs() override { FFill.reset(); }

  private:
    std::shared_ptr<const TPropBatch> FFill;
};

// FSlide counts from zero as the document does; the one-based numbers of PowerPoint appear at the
// edges, in "slideindex" and in TPptSlides::Item.
class TPptSlide : public TUnoObject {
  public:
    TPptSlide(TPptDocRef doc, std::int64_t slide) : FDoc(std::move(doc)), FSlide(slide) {}

  protected:
    std::string TypeName() const override { return "Slide"; }
    Variant DoDefault() override { return DoGet("name", {}); }
    Variant DoGet(const std::string& key, const Args& args) override {
        auto s = FDoc->Slide(FSlide);
        if (key == "layout") return Variant(PpLayout(AnyLong(SlideProps(*s)["Layout"])));
        if (key == "slideshowtransition") return NewObject<TPptTransition>(FDoc, FSlide);
        if (key == "shapes") return ItemOrSelf(MakePptShapes(FDoc, FSlide), args);
        if (key == "background") {
            // Either fills s->Background or throws, so the background object is not built on a
            // null fill.
            ReadBackground(*s);
            return NewObject<TPptBackground>(s->Background);
        }
        if (key == "followmasterbackground") return Variant(FollowsMaster(*s) ? msoTrue : msoFalse);
        if (key == "parent") return Variant(MakePptPresentation(FDoc, FSlide));
        // Both keys give the position in the document: the page at index 0 answers 1.
        if (key == "slideindex" || key == "slidenumber") return Variant(FSlide + 1);
        if (key == "name") {
            Reference<container::XNamed> named(s->Page, UNO_QUERY_THROW);
            return Variant(ToUtf8(named->getName()));
        }
        Unknown(key);
    }
    void DropRefs() override { FDoc.reset(); }

  private:
    TPptDocRef FDoc;
    std::int64_t FSlide;
};

class TPptSlides : public TUnoCollection {
  public:
    explicit TPptSlides(TPptDocRef doc) : FDoc(std::move(doc)) {}

  protected:
    std::string TypeName() const override { return "Slides"; }
    std::int64_t Count() override { return FDoc->Count(); }
    ObjectRef Item(std::int64_t index) override {
        // The index is PowerPoint's, from 1 to Count. With three slides, 3 gives the page at index
        // 2, while 0 and 4 give null instead of an exception.
        if (index < 1 || index > Count()) return nullptr;
        return std::make_shared<TPptSlide>(FDoc, index - 1);
    }
    void DropRefs() override { FDoc.reset(); }

  private:
    TPptDocRef FDoc;
};

}  // namespace

ObjectRef MakePptSlides(const TPptDocRef& doc) { return std::make_shared<TPptSlides>(doc); }

// The design a slide shows: its master page's name. Impress calls the master of a presentation without
// a design "Default"; PowerPoint names no template then.
std::string DesignName(const TPptDocRef& doc, std::int64_t slide) {
    auto s = doc->Slide(slide);
    // The name is kept as Impress gives it and compared with "Default" on each call, so the slide
    // data holds the real master name and not the empty string returned for it.
    if (!s->MasterName) {
        Reference<container::XNamed> named(MasterOf(*s), UNO_QUERY_THROW);
        s->MasterName = ToUtf8(named->getName());
    }
    return *s->MasterName == "Default" ? std::string() : *s->MasterName;
}

}  // namespace quarnel::office::lo
