// The documents of the exam office: listed by kind, loaded, shown, and the active one of each kind.
#include "platform/office/DocumentFile.h"
#include "platform/office/uno/UnoObject.h"

#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <unistd.h>

#include <optional>

namespace quarnel::office::lo {

using namespace css;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

struct TDocState {
    bool Visible[3] = {true, true, true};
    // Held, not weak: a weak reference to an office object hands the office a callback object of
    // ours, and its release racing a document's close takes the whole bridge down.
    Reference<lang::XComponent> Active[3];
};

// Never destroyed: its references must not be released after the UNO runtime has shut down.
TDocState& D() {
    static TDocState* d = new TDocState;
    return *d;
}

int Index(DocKind k) { return static_cast<int>(k); }

}  // namespace

bool IsKind(const Reference<uno::XInterface>& doc, DocKind kind) {
    auto info = Query<lang::XServiceInfo>(doc);
    if (!info.is()) return false;
    switch (kind) {
        case DocKind::Text:
            return info->supportsService("com.sun.star.text.TextDocument");
        case DocKind::Spreadsheet:
            return info->supportsService("com.sun.star.sheet.SpreadsheetDocument");
        case DocKind::Presentation:
            return info->supportsService("com.sun.star.presentation.PresentationDocument");
    }
    return false;
}

namespace {
// The documents of each kind as a read run listed them; the backend's own loads and closes list them
// again.
struct TListed {
    int Run = 0;
    std::optional<std::vector<Reference<lang::XComponent>>> Docs[3];
};
// Never destroyed: its references must not be released after the UNO runtime has shut down.
TListed& Listed() {
    static TListed* l = new TListed;
    return *l;
}
void ForgetListed() {
    for (auto& d : Listed().Docs) d.reset();
}
}  // namespace

std::vector<Reference<lang::XComponent>> Documents(DocKind kind) {
    // The connection the caller's objects came from; a lost one is an error, not an empty office.
    auto desk = CurrentDesktop();
    if (!desk.is()) throw AutomationError(OfficeEndedMessage());
    TListed& l = Listed();
    const int run = ReadRun();
    if (run != l.Run) ForgetListed(), l.Run = run;
    auto& listed = l.Docs[Index(kind)];
    if (run != 0 && listed) return *listed;
    std::vector<Reference<lang::XComponent>> docs;
    auto e = desk->getComponents()->createEnumeration();
    while (e->hasMoreElements()) {
        Reference<lang::XComponent> c(e->nextElement(), UNO_QUERY);
        if (c.is() && IsKind(c, kind)) docs.push_back(c);
    }
    if (run != 0) listed = docs;
    return docs;
}

Reference<lang::XComponent> Load(const std::string& path, DocKind kind, bool* loadedHidden) {
    if (loadedHidden) *loadedHidden = false;
    const OUString url = ToUrl(path);
    auto desk = Desktop(true);
    for (auto& d : Documents(kind)) {
        Reference<frame::XModel> m(d, UNO_QUERY);
        if (m.is() && m->getURL() == url) return d;
    }
    CheckDocumentFile(path);
    // A headless office crashes when asked to show a document.
    const bool hidden = Configuration().Headless || !KindVisible(kind);
    // A grading office only reads: read-only, a lock that another office left (or still holds) does
    // not stop it, and it leaves no lock of its own.
    const bool readOnly = Configuration().Headless && access(LockFileOf(path).c_str(), F_OK) == 0;
    Sequence<beans::PropertyValue> props(readOnly ? 2 : 1);
    props.getArray()[0].Name = "Hidden";
    props.getArray()[0].Value <<= hidden;
    if (readOnly) {
        props.getArray()[1].Name = "ReadOnly";
        props.getArray()[1].Value <<= true;
    }
    Reference<lang::XComponent> doc;
    try {
        doc = desk->loadComponentFromURL(url, "_blank", 0, props);
    } catch (const uno::RuntimeException&) {
        throw;  // the connection's own trouble, named by the caller's guard
    } catch (const uno::Exception& e) {
        throw AutomationError("the office cannot open " + path + LockNote(path) + ": " + ToUtf8(e.Message));
    }
    if (!doc.is()) throw AutomationError("the office cannot open " + path + LockNote(path));
    // The office opens any file it knows in the application of its type: a text document asked
    // for as a workbook is refused here, not left open where the workbooks are not; nor is a file
    // that only a text or web import would take.
    std::string filter;
    for (const auto& arg : Reference<frame::XModel>(doc, UNO_QUERY_THROW)->getArgs())
        if (arg.Name == "FilterName") filter = AnyText(arg.Value);
    if (!IsKind(doc, kind) || !IsDocumentFilter(kind, filter)) {
        try {
            Reference<util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
        } catch (const uno::Exception&) {
            doc->dispose();
        }
        throw AutomationError("cannot open " + path + ": not " +
                              std::string(ApplicationOfKind(kind).DocumentNoun) +
                              (filter.empty() ? std::string() : " (the office reads it as " + filter + ")"));
    }
    ForgetListed();
    if (loadedHidden) *loadedHidden = hidden;
    return doc;
}

void ShowDocument(const Reference<lang::XComponent>& doc, bool visible) {
    if (Configuration().Headless) return;
    Reference<frame::XModel> m(doc, UNO_QUERY);
    if (!m.is()) return;
    auto ctl = m->getCurrentController();
    if (!ctl.is() || !ctl->getFrame().is()) return;
    auto win = ctl->getFrame()->getContainerWindow();
    if (win.is()) win->setVisible(visible);
}

void BringToFront(const Reference<lang::XComponent>& doc) {
    if (Configuration().Headless) return;
    Reference<frame::XModel> m(doc, UNO_QUERY);
    if (!m.is()) return;
    auto ctl = m->getCurrentController();
    if (!ctl.is() || !ctl->getFrame().is()) return;
    Reference<awt::XTopWindow> top(ctl->getFrame()->getContainerWindow(), UNO_QUERY);
    Reference<awt::XWindow2> win(top, UNO_QUERY);
    if (top.is() && win.is() && win->isVisible()) top->toFront();
}

bool KindVisible(DocKind kind) { return D().Visible[Index(kind)]; }
void SetKindVisible(DocKind kind, bool visible) { D().Visible[Index(kind)] = visible; }

Reference<lang::XComponent> ActiveDocument(DocKind kind) {
    auto docs = Documents(kind);
    Reference<lang::XComponent> active = D().Active[Index(kind)];
    for (auto& d : docs)
        if (active.is() && d == active) return d;
    auto desk = CurrentDesktop();
    if (desk.is()) {
        Reference<lang::XComponent> cur = desk->getCurrentComponent();
        if (cur.is() && IsKind(cur, kind)) return cur;
    }
    return docs.empty() ? Reference<lang::XComponent>() : docs.front();
}

void SetActiveDocument(const Reference<lang::XComponent>& doc) {
    ForgetListed();  // every open through the backend makes its document the active one
    for (DocKind k : {DocKind::Text, DocKind::Spreadsheet, DocKind::Presentation})
        if (IsKind(doc, k)) D().Active[Index(k)] = doc;
}

void ForgetActiveDocument(const Reference<lang::XComponent>& doc) {
    ForgetListed();
    for (auto& a : D().Active)
        if (!doc.is() || a == doc) a.clear();
}

}  // namespace quarnel::office::lo
