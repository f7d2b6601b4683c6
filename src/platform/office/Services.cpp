#include "platform/office/Services.h"

#include "platform/office/Applications.h"
#include "platform/office/Automation.h"

namespace quarnel::office {

namespace {
const TApplicationKind& ByWindowClass(const std::string& windowClass) {
    const TApplicationKind* kind = ApplicationByWindowClass(windowClass);
    if (!kind) throw AutomationError("no office window class " + windowClass);
    return *kind;
}
}  // namespace

// Through the automation interface, so that the operation window runs on any backend.
void OpenTaskDocument(const std::string& path) {
    const TApplicationKind& kind = ApplicationOfPath(path);
    ObjectRef app = Attach(std::string(kind.ProgId));
    // Visible first: the document then loads in a window, and one already open hidden is shown.
    app->Set("Visible", Variant(true));
    const std::string documents(kind.Documents);
    const Variant doc = ToObject(app->Get(documents), documents)->Call("Open", {Variant(path)});
    // In front, also when it was open already behind other windows.
    if (doc.IsObject() && doc.AsObject()) doc.AsObject()->Call("Activate");
}

bool HasOpenDocuments(const std::string& windowClass) {
    const TApplicationKind& kind = ByWindowClass(windowClass);
    ObjectRef app = FindRunning(std::string(kind.ProgId));
    if (!app) return false;
    const std::string documents(kind.Documents);
    return ToObject(app->Get(documents), documents)->Get("Count").AsInteger() > 0;
}

void CloseOfficeDocuments() {
    // One office carries all three applications: keep it up until the last one has quit.
    TOfficeKeepAlive hold;
    if (HasOpenDocuments("OpusApp")) {
        ObjectRef word = Attach("word.application");
        word->Set("Visible", Variant(true));
        auto docs = ToObject(word->Get("Documents"), "Documents");
        if (docs->Get("Count").AsInteger() > 0)
            docs->Call("Close", {Variant(-1), Variant(1), Variant(false)});
        word->Call("Quit");
    }
    if (HasOpenDocuments("XLMAIN")) {
        ObjectRef excel = Attach("excel.application");
        auto books = ToObject(excel->Get("Workbooks"), "Workbooks");
        while (books->Get("Count").AsInteger() > 0) {
            auto book = ToObject(books->Get("Item", {Variant(1)}), "Workbooks.Item");
            book->Call("Close", {Variant(-1), Variant::Null(), Variant::Null()});
        }
        books->Call("Close");
        excel->Call("Quit");
        excel->Release();
    }
    if (HasOpenDocuments("PP9FrameClass")) {
        ObjectRef ppt = Attach("powerpoint.application");
        auto pres = ToObject(ppt->Get("Presentations"), "Presentations");
        while (pres->Get("Count").AsInteger() > 0) {
            auto p = ToObject(pres->Get("Item", {Variant(1)}), "Presentations.Item");
            p->Call("Save");
            p->Call("Close");
        }
        ppt->Call("Quit");
    }
}

}  // namespace quarnel::office
