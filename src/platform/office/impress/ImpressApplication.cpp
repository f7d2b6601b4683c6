// PowerPoint's Application and Presentation over Impress documents.
#include "platform/office/impress/ImpressParts.h"
#include "platform/office/uno/DocumentObjects.h"

#include <com/sun/star/awt/Size.hpp>

namespace quarnel::office::lo {

namespace {

// Answers the application, presentation and page setup members of PowerPoint from an Impress
// document. The kPowerPoint face ties the presentation document kind to MakePresentation, which
// puts a new TPptDoc store around the document. The presentation, its page setup and its slides
// all share that store, so a page fetched through one of them is kept for the others.
// MakePptPresentation starts from a store that already exists and reuses what it holds.
class TPageSetup : public TUnoObject {
  public:
    explicit TPageSetup(TPptDocRef doc) : FDoc(std::move(doc)) {}

  protected:
    std::string TypeName() const override { return "PageSetup"; }
    Variant DoGet(const std::string& key, const Args&) override {
        // Slide(0) raises AutomationError in a presentation without slides, so the size needs at
        // least one. A page 25400 hundredths of a millimetre wide is 10 inches, or 720 points.
        if (key == "slidewidth" || key == "slideheight") {
            // every slide has the presentation's size
            Reference<css::beans::XPropertySet> page = Props(FDoc->Slide(0)->Page);
            return Variant(HmmToTwipPoints(AnyReal(
                page->getPropertyValue(key == "slidewidth" ? OUString("Width") : OUString("Height")))));
        }
        Unknown(key);
    }
    void DropRefs() override { FDoc.reset(); }

  private:
    TPptDocRef FDoc;
};

class TPresentation : public TOfficeDocument {
  public:
    // designSlide: the slide whose design TemplateName names (a slide's Parent names its own).
    TPresentation(const Reference<css::lang::XComponent>& doc, TPptDocRef ppt, std::int64_t designSlide)
        : TOfficeDocument(doc), FPpt(std::move(ppt)), FDesignSlide(designSlide) {}

  protected:
    std::string TypeName() const override { return "Presentation"; }
    Variant DoGet(const std::string& key, const Args& args) override {
        if (key == "slides") return ItemOrSelf(MakePptSlides(FPpt), args);
        // The count is checked first because an index past the last slide would raise; an empty
        // presentation answers with an empty name instead.
        if (key == "templatename")
            return Variant(FPpt->Count() > FDesignSlide ? DesignName(FPpt, FDesignSlide) : std::string());
        if (key == "pagesetup") return NewObject<TPageSetup>(FPpt);
        return TOfficeDocument::DoGet(key, args);
    }
    // PowerPoint closes a presentation without asking about its changes.
    void CloseDocument(const Args&) override { lo::CloseDocument(FRef); }
    // The store keeps its own reference to the document, so the document stays held until both the
    // base's reference and FPpt are gone.
    void DropRefs() override {
        TOfficeDocument::DropRefs();
        FPpt.reset();
    }

  private:
    TPptDocRef FPpt;
    std::int64_t FDesignSlide;
};

ObjectRef MakePresentation(const Reference<css::lang::XComponent>& doc) {
    return std::make_shared<TPresentation>(doc, std::make_shared<TPptDoc>(doc), 0);
}

const TApplicationFace kPowerPoint = {DocKind::Presentation, "PowerPoint.Application", "Microsoft PowerPoint",
                                      "activepresentation", &MakePresentation};

class TPowerPointApplication : public TOfficeApplication {
  public:
    TPowerPointApplication() : TOfficeApplication(kPowerPoint) {}
};

}  // namespace

ObjectRef MakePptPresentation(const TPptDocRef& doc, std::int64_t designSlide) {
    return std::make_shared<TPresentation>(doc->Doc, doc, designSlide);
}

}  // namespace quarnel::office::lo

namespace quarnel::office {
ObjectRef MakePowerPointApplication() { return std::make_shared<lo::TPowerPointApplication>(); }
}  // namespace quarnel::office
