// The Application, its collection of documents and a Document, as Word, Excel and PowerPoint share
// them. Each application's own files derive from these and add their members.
#pragma once

#include "platform/office/uno/UnoObject.h"

#include <com/sun/star/lang/XComponent.hpp>

namespace quarnel::office::lo {

using TDocumentMaker = ObjectRef (*)(const Reference<css::lang::XComponent>& doc);

// What differs between the applications' common members.
struct TApplicationFace {
    DocKind Kind;
    const char* TypeName;      // "Excel.Application"
    const char* DisplayName;   // "Microsoft Excel"
    const char* ActiveMember;  // lower case: "activeworkbook"
    TDocumentMaker MakeDocument;
    // After a load without a window: restores what such a load loses of the file's view (the
    // active sheet), null when nothing is lost.
    void (*LoadedHidden)(const Reference<css::lang::XComponent>& doc, const std::string& path) = nullptr;
};

// FullName, Name, Path, Saved; Save, Activate, Close (with SaveChanges; see CloseDocument).
class TOfficeDocument : public TUnoRef<css::lang::XComponent> {
  public:
    using TUnoRef::TUnoRef;

  protected:
    Variant DoDefault() override { return Variant(Name()); }
    Variant DoGet(const std::string& key, const Args& args) override;
    Variant DoCall(const std::string& key, const Args& args) override;
    // Word and Excel close with a decision on unsaved changes; PowerPoint overrides: no question.
    virtual void CloseDocument(const Args& args);
    std::string FullName() const;
    std::string Name() const;
};

// Count, Item by index or name, Open, Close.
class TOfficeDocuments : public TUnoCollection {
  public:
    explicit TOfficeDocuments(const TApplicationFace& face) : FFace(face) {}

  protected:
    std::string TypeName() const override;
    std::int64_t Count() override;
    ObjectRef Item(std::int64_t index) override;
    ObjectRef ItemNamed(const std::string& name) override;
    Variant DoCall(const std::string& key, const Args& args) override;
    void DropRefs() override {}

  private:
    TApplicationFace FFace;
};

// Name, Visible, the documents' collection and the active document; Quit.
class TOfficeApplication : public TUnoObject {
  public:
    explicit TOfficeApplication(const TApplicationFace& face) : FFace(face) {}

  protected:
    std::string TypeName() const override { return FFace.TypeName; }
    Variant DoDefault() override { return Variant(FFace.DisplayName); }
    Variant DoGet(const std::string& key, const Args& args) override;
    void DoSet(const std::string& key, const Args& args, const Variant& value) override;
    Variant DoCall(const std::string& key, const Args& args) override;
    void DropRefs() override {}
    DocKind Kind() const { return FFace.Kind; }

  private:
    TApplicationFace FFace;
};

bool Modified(const Reference<css::lang::XComponent>& doc);
// Stores in the format the document was loaded in (.doc, .xls, .ppt). A folder without room refuses
// the store with NoSpaceMessage, the document left open as it was.
std::string NoSpaceMessage(const std::string& folder);
void Store(const Reference<css::lang::XComponent>& doc);
void CloseDocument(const Reference<css::lang::XComponent>& doc);
// SaveChanges true stores first, false discards; a modified document without a decision is refused.
void CloseWithDecision(const Reference<css::lang::XComponent>& doc, const Args& args,
                       const std::string& what);

}  // namespace quarnel::office::lo
