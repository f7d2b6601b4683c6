/*
 * Answers the property reads, changes and method calls made on an office document, on the
 * collection of open documents and on the application, by turning them into UNO calls. DoGet,
 * DoSet and DoCall choose by a lower-case key and pass what they don't recognise to Unknown.
 * Saving and closing run through the free functions Store, CloseWithDecision and CloseDocument, so
 * a single document and the whole collection follow the same rules about unsaved changes. The
 * collection and the application ask Documents for the open documents of their kind on each
 * request and keep no list of their own; FFace supplies the kind and builds the document objects
 * handed out.
 */
#include "platform/office/uno/DocumentObjects.h"

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cctype>
#include <cstdint>

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// A component that doesn't offer XModifiable counts as unmodified, so it closes without a decision
// and reads as saved.
bool Modified(const Reference<lang::XComponent>& doc) {
    auto m = Query<util::XModifiable>(doc);
    return m.is() && m->isModified();
}

namespace {
// An office storing onto a full disk can spin without end: a folder without room for the document
// twice over (and a few megabytes) is refused before the office is asked, and the document stays open.
void CheckRoom(const std::string& file) {
    // The slash stays in the folder: "/a/b.odt" gives "/a/". Without a slash, npos + 1 wraps to 0,
    // the folder is empty and the check is skipped, as it is when statvfs fails.
    const std::string folder = file.substr(0, file.find_last_of('/') + 1);
    struct statvfs fs {};
    if (folder.empty() || ::statvfs(folder.c_str(), &fs) != 0) return;
    struct stat st {};
    // A file that can't be read by stat counts as size 0, which leaves only the fixed 4 MiB to ask
    // for.
    const std::uintmax_t size = ::stat(file.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
    const std::uintmax_t room = static_cast<std::uintmax_t>(fs.f_bavail) * fs.f_frsize;
    // A 10 MiB document needs 2 * 10 + 4 = 24 MiB free; with exactly 24 MiB the store goes ahead.
    if (room < 2 * size + (4u << 20)) throw AutomationError(NoSpaceMessage(folder));
}
}  // namespace

std::string NoSpaceMessage(const std::string& folder) {
    return "no space left in " + folder +
           " (磁盘空间不足): the document was not saved and stays open; free some space and save again";
}

// store() keeps the format the document was loaded in.
void Store(const Reference<lang::XComponent>& doc) {
    Reference<frame::XStorable> st(doc, UNO_QUERY_THROW);
    if (!st->hasLocation() || st->isReadonly())
        throw AutomationError("the document has no file of its own to be saved to");
    const std::string file = FromUrl(st->getLocation());
    if (!file.empty()) CheckRoom(file);
    try {
        st->store();
    } catch (const io::IOException&) {
        // The office names no cause; a disk that filled during the store is the one to report.
        if (!file.empty()) CheckRoom(file);
        throw;
    }
}

void CloseDocument(const Reference<lang::XComponent>& doc) {
    // Done first, while the reference still names a live document.
    ForgetActiveDocument(doc);
    Reference<util::XCloseable> c(doc, UNO_QUERY);
    if (c.is())
        c->close(true);
    else
        doc->dispose();
}

// Closing a modified document without a decision would lose the changes without the prompt the
// candidate would see.
void CloseWithDecision(const Reference<lang::XComponent>& doc, const Args& args, const std::string& what) {
    // A first argument of true stores a modified document, false drops its changes, and none at
    // all is accepted only for an unmodified one. Store throws on failure, so the close below is
    // not reached and the document stays open.
    if (HasArg(args, 0)) {
        if (ArgBool(args, 0, what)) {
            if (Modified(doc)) Store(doc);
        }
    } else if (Modified(doc)) {
        throw AutomationError(what + ": the document has unsaved changes");
    }
    CloseDocument(doc);
}

namespace {
std::string FullNameOf(const Reference<lang::XComponent>& doc) {
    return FromUrl(QueryThrow<frame::XModel>(doc)->getURL());
}
// A name without a slash comes back whole, because npos + 1 wraps to 0.
std::string BaseName(const std::string& full) { return full.substr(full.find_last_of('/') + 1); }
}  // namespace

// --- the document ---------------------------------------------------------------------------------

std::string TOfficeDocument::FullName() const { return FullNameOf(FRef); }
std::string TOfficeDocument::Name() const { return BaseName(FullName()); }

Variant TOfficeDocument::DoGet(const std::string& key, const Args&) {
    if (key == "fullname") return Variant(FullName());
    if (key == "name") return Variant(Name());
    if (key == "path") {
        const std::string full = FullName();
        const auto slash = full.find_last_of('/');
        return Variant(slash == std::string::npos ? std::string() : full.substr(0, slash));
    }
    if (key == "saved") return Variant(!Modified(FRef));
    Unknown(key);
}

void TOfficeDocument::CloseDocument(const Args& args) {
    CloseWithDecision(FRef, args, TypeName() + ".Close");
}

Variant TOfficeDocument::DoCall(const std::string& key, const Args& args) {
    if (key == "save") {
        Store(FRef);
        return {};
    }
    if (key == "activate") {
        SetActiveDocument(FRef);
        BringToFront(FRef);
        return {};
    }
    if (key == "close") {
        CloseDocument(args);
        // Reached only when the close did not throw, so after a refused close this object still
        // refers to its document.
        FRef.clear();
        return {};
    }
    Unknown(key);
}

// --- the documents' collection --------------------------------------------------------------------

std::string TOfficeDocuments::TypeName() const {
    return std::string(ApplicationOfKind(FFace.Kind).Documents);
}

std::int64_t TOfficeDocuments::Count() { return static_cast<std::int64_t>(Documents(FFace.Kind).size()); }

ObjectRef TOfficeDocuments::Item(std::int64_t index) {
    auto docs = Documents(FFace.Kind);
    // Indexes count from 1: with three documents, 1 gives docs[0] and 3 gives docs[2], while 0 and
    // 4 give a null object.
    if (index < 1 || index > static_cast<std::int64_t>(docs.size())) return nullptr;
    return FFace.MakeDocument(docs[static_cast<std::size_t>(index - 1)]);
}

ObjectRef TOfficeDocuments::ItemNamed(const std::string& name) {
    for (auto& d : Documents(FFace.Kind)) {
        Reference<frame::XModel> m(d, UNO_QUERY);
        // The comparison is exact, including case, and the first match wins when two folders hold
        // files of the same name.
        if (BaseName(m.is() ? FromUrl(m->getURL()) : std::string()) == name) return FFace.MakeDocument(d);
    }
    throw AutomationError(TypeName() + ".Item: no document " + name);
}

Variant TOfficeDocuments::DoCall(const std::string& key, const Args& args) {
    if (key == "open") {
        const std::string path = ArgText(args, 0, TypeName() + ".Open");
        bool hidden = false;
        auto doc = Load(path, FFace.Kind, &hidden);
        // The callback is optional and runs before the document becomes the active one.
        if (hidden && FFace.LoadedHidden) FFace.LoadedHidden(doc, path);
        SetActiveDocument(doc);
        return Variant(FFace.MakeDocument(doc));
    }
    if (key == "close") {
        for (auto& d : Documents(FFace.Kind)) CloseWithDecision(d, args, TypeName() + ".Close");
        return {};
    }
    Unknown(key);
}

// --- the application ------------------------------------------------------------------------------

Variant TOfficeApplication::DoGet(const std::string& key, const Args& args) {
    if (key == "name") return DoDefault();
    if (key == "visible") return Variant(KindVisible(FFace.Kind));
    std::string documents(ApplicationOfKind(FFace.Kind).Documents);
    // Keys arrive in lower case, so the collection's name is lowered before the two are compared.
    for (auto& c : documents) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key == documents) return ItemOrSelf(std::make_shared<TOfficeDocuments>(FFace), args);
    if (key == FFace.ActiveMember) {
        auto doc = ActiveDocument(FFace.Kind);
        if (!doc.is()) return Variant::Null();
        return Variant(FFace.MakeDocument(doc));
    }
    Unknown(key);
}

void TOfficeApplication::DoSet(const std::string& key, const Args&, const Variant& value) {
    // Relies on Unknown not returning; otherwise another key would change the visibility.
    if (key != "visible") Unknown(key);
    // Wrapping the value as a one-element argument list lets ArgBool convert it as it does method
    // arguments.
    const bool v = ArgBool(Args{value}, 0, TypeName() + ".Visible");
    SetKindVisible(FFace.Kind, v);
    // A headless office shows nothing: no need to list its documents.
    if (!Configuration().Headless)
        for (auto& d : Documents(FFace.Kind)) ShowDocument(d, v);
}

Variant TOfficeApplication::DoCall(const std::string& key, const Args&) {
    if (key != "quit") Unknown(key);
    // Unmodified documents close; a modified one stays open rather than losing its changes
    // without the prompt the candidate would have seen.
    for (auto& d : Documents(FFace.Kind))
        if (!Modified(d)) lo::CloseDocument(d);
    // Comes after the loop, so that the documents just closed no longer count as open.
    EndStartedOfficeIfIdle();
    return {};
}

}  // namespace quarnel::office::lo
