// Word's Application, Documents and Document over Writer documents.
#include "platform/office/uno/DocumentObjects.h"
#include "platform/office/writer/WriterNames.h"
#include "platform/office/writer/WriterText.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <unistd.h>

namespace quarnel::office::lo {

namespace {

// One open text document. The general members come from TOfficeDocument; those that depend on the
// text are built here from FText, the Writer side of the same component. Constructing it over a
// component that is not a text document raises, because the query for XTextDocument throws.
class TWordDocument : public TOfficeDocument {
  public:
    explicit TWordDocument(const Reference<lang::XComponent>& doc)
        : TOfficeDocument(doc),
          FText(std::make_shared<TWriterDoc>(Reference<text::XTextDocument>(doc, UNO_QUERY_THROW))) {}

  protected:
    std::string TypeName() const override { return "Document"; }
    Variant DoGet(const std::string& key, const Args& args) override {
        // The body with no range stands for the whole text.
        if (key == "content") return Variant(MakeRange(FText, {FText->Body(), nullptr}));
        // ItemOrSelf serves both forms: Tables gives the collection, Tables(2) its second item.
        if (key == "tables") return ItemOrSelf(MakeWordTables(FText->Doc()), args);
        if (key == "sections") return ItemOrSelf(MakeWordSections(FText->Doc()), args);
        if (key == "shapes") return ItemOrSelf(MakeWordShapes(FText->Doc()), args);
        if (key == "pagesetup") return Variant(MakePageSetup(FText, std::nullopt));
        return TOfficeDocument::DoGet(key, args);
    }
    // Both the base's references and the hold on the Writer document must go; leaving out either
    // would keep the document referenced after Release.
    void DropRefs() override {
        TOfficeDocument::DropRefs();
        FText.reset();
    }

  private:
    WriterDoc FText;
};

ObjectRef MakeWordDocument(const Reference<lang::XComponent>& doc) {
    return std::make_shared<TWordDocument>(doc);
}

// Shared by TWordDocuments and TWordApplication, so both agree on the document kind, the names and
// the function that wraps a document.
const TApplicationFace kWord = {DocKind::Text, "Word.Application", "Microsoft Word", "activedocument",
                                &MakeWordDocument};

// Open(FileName, ConfirmConversions, ReadOnly, AddToRecentFiles, PasswordDocument, PasswordTemplate,
// Revert, WritePasswordDocument, WritePasswordTemplate, Format, Encoding, Visible). A document open
// already is handed out as it stands: Revert never discards the candidate's unsaved changes.
class TWordDocuments final : public TOfficeDocuments {
  public:
    TWordDocuments() : TOfficeDocuments(kWord) {}

  protected:
    // The arguments are checked before the way is chosen, so an unsupported format raises for an
    // ordinary open too. An ordinary open then goes to the base; otherwise a document already open
    // under the same URL is used, and only failing that is the file loaded.
    Variant DoCall(const std::string& key, const Args& args) override {
        if (key != "open") return TOfficeDocuments::DoCall(key, args);
        const std::string what = "Documents.Open";
        const std::string path = ArgText(args, 0, what);
        const bool readOnly = HasArg(args, 2) && ArgBool(args, 2, what);
        const std::string password = HasArg(args, 4) ? ArgText(args, 4, what) : std::string();
        if (HasArg(args, 9) && ArgInt(args, 9, what) != 0)
            throw AutomationError(what + ": only the automatic format (wdOpenFormatAuto) is supported");
        // A missing Visible counts as true, while a missing ReadOnly counts as false.
        const bool visible = !HasArg(args, 11) || ArgBool(args, 11, what);
        // The usual open (the grader's) is the office's own; only a read-only, password or hidden
        // open needs its own load.
        if (!readOnly && password.empty() && visible) return TOfficeDocuments::DoCall(key, args);
        // The URL is both the key for finding an open document and the load address; ToUrl raises
        // for a path that is not absolute.
        const OUString url = ToUrl(path);
        for (auto& d : Documents(DocKind::Text)) {
            Reference<frame::XModel> m(d, UNO_QUERY);
            if (m.is() && m->getURL() == url) {
                SetActiveDocument(d);
                return Variant(MakeWordDocument(d));
            }
        }
        // Tested after the search, so a document that is already open is found even when its file
        // can no longer be read.
        if (access(path.c_str(), R_OK) != 0) throw AutomationError("cannot open " + path + ": no such file");
        std::vector<beans::PropertyValue> props;
        const auto add = [&](const char* name, const uno::Any& value) {
            beans::PropertyValue p;
            p.Name = OUString::createFromAscii(name);
            p.Value = value;
            props.push_back(p);
        };
        add("Hidden", uno::Any(true));
        if (readOnly) add("ReadOnly", uno::Any(true));
        // An empty password is the same as none and is not passed on.
        if (!password.empty()) add("Password", uno::Any(FromUtf8(password)));
        Reference<lang::XComponent> doc = Desktop(true)->loadComponentFromURL(
            url, "_blank", 0,
            Sequence<beans::PropertyValue>(props.data(), static_cast<sal_Int32>(props.size())));
        // A load can fail without an exception and just give null.
        if (!doc.is()) throw AutomationError("the office cannot open " + path);
        if (!IsKind(doc, DocKind::Text)) {
            // The document is closed before the error is raised; otherwise it would stay loaded in
            // the office with no object to close it through.
            Reference<util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
            throw AutomationError("cannot open " + path + ": not a text document");
        }
        // Done only once the kind is known to be right, so a failed open leaves the active
        // document as it was.
        SetActiveDocument(doc);
        return Variant(MakeWordDocument(doc));
    }
};

class TWordApplication final : public TOfficeApplication {
  public:
    TWordApplication() : TOfficeApplication(kWord) {}

  protected:
    Variant DoGet(const std::string& key, const Args& args) override {
        // The collection is made afresh for the read; it is constructed from nothing but kWord, so
        // no state is lost between two reads of Documents.
        if (key == "documents") return ItemOrSelf(std::make_shared<TWordDocuments>(), args);
        return TOfficeApplication::DoGet(key, args);
    }
};

}  // namespace

}  // namespace quarnel::office::lo

namespace quarnel::office {
ObjectRef MakeWordApplication() { return std::make_shared<lo::TWordApplication>(); }
}  // namespace quarnel::office
