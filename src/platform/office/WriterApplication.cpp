// Word's Application and Document over Writer documents.
#include "platform/office/DocumentObjects.h"

namespace quarnel::office::lo {

namespace {

// Supplies only the type name; closing and the rest stay as TOfficeDocument does them.
class TWordDocument : public TOfficeDocument {
public:
    using TOfficeDocument::TOfficeDocument;

protected:
    std::string TypeName() const override { return "Document"; }
};

ObjectRef MakeWordDocument(const Reference<css::lang::XComponent>& doc) {
    return std::make_shared<TWordDocument>(doc);
}

// The active document's member is spelt in lower case, the form in which TUnoObject passes names
// on. The function pointer makes the Word document from a bare component.
const TApplicationFace kWord = {DocKind::Text, "Word.Application", "Microsoft Word", "activedocument",
                                &MakeWordDocument};

class TWordApplication : public TOfficeApplication {
public:
    TWordApplication() : TOfficeApplication(kWord) {}
};

}  // namespace

}  // namespace quarnel::office::lo

namespace quarnel::office {
ObjectRef MakeWordApplication() { return std::make_shared<lo::TWordApplication>(); }
}  // namespace quarnel::office
