// PowerPoint's Application and Presentation over Impress documents.
#include "platform/office/DocumentObjects.h"

namespace quarnel::office::lo {

namespace {

class TPresentation : public TOfficeDocument {
public:
    using TOfficeDocument::TOfficeDocument;

protected:
    std::string TypeName() const override { return "Presentation"; }
    // PowerPoint closes a presentation without asking about its changes.
    void CloseDocument(const Args&) override { lo::CloseDocument(FRef); }
};

ObjectRef MakePresentation(const Reference<css::lang::XComponent>& doc) {
    return std::make_shared<TPresentation>(doc);
}

const TApplicationFace kPowerPoint = {DocKind::Presentation, "PowerPoint.Application", "Microsoft PowerPoint",
                                      "activepresentation", &MakePresentation};

class TPowerPointApplication : public TOfficeApplication {
public:
    TPowerPointApplication() : TOfficeApplication(kPowerPoint) {}
};

}  // namespace

}  // namespace quarnel::office::lo

namespace quarnel::office {
ObjectRef MakePowerPointApplication() { return std::make_shared<lo::TPowerPointApplication>(); }
}  // namespace quarnel::office
