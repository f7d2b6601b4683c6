#include "platform/office/Services.h"

#include "platform/office/Automation.h"
#include "platform/office/UnoObject.h"

#include <cctype>

namespace quarnel::office {

namespace {
std::string ProgIdOf(const std::string& windowClass) {
    if (windowClass == "OpusApp") return "word.application";
    if (windowClass == "XLMAIN") return "excel.application";
    if (windowClass == "PP9FrameClass") return "powerpoint.application";
    throw AutomationError("no office window class " + windowClass);
}

lo::DocKind KindOfPath(const std::string& path) {
    std::string ext = path.substr(path.find_last_of('.') == std::string::npos ? path.size() : path.find_last_of('.'));
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".xls" || ext == ".xlsx" || ext == ".ods") return lo::DocKind::Spreadsheet;
    if (ext == ".ppt" || ext == ".pptx" || ext == ".odp") return lo::DocKind::Presentation;
    return lo::DocKind::Text;
}

std::int64_t Count(const ObjectRef& app, const char* collection) {
    return ToObject(app->Get(collection), collection)->Get("Count").AsInteger();
}
}  // namespace

void OpenTaskDocument(const std::string& path) {
    lo::Guard("open " + path, [&] {
        const auto kind = KindOfPath(path);
        lo::SetKindVisible(kind, true);
        auto doc = lo::Load(path, kind);
        lo::ShowDocument(doc, true);
        lo::SetActiveDocument(doc);
        return Variant();
    });
}

bool HasOpenDocuments(const std::string& windowClass) {
    ObjectRef app = FindRunning(ProgIdOf(windowClass));
    if (!app) return false;
    const char* collection = windowClass == "OpusApp" ? "Documents" : windowClass == "XLMAIN" ? "Workbooks" : "Presentations";
    return Count(app, collection) > 0;
}

void CloseOfficeDocuments() {
    // One office carries all three applications: keep it up until the last one has quit.
    TOfficeKeepAlive hold;
    if (HasOpenDocuments("OpusApp")) {
        ObjectRef word = Attach("word.application");
        word->Set("Visible", Variant(true));
        auto docs = ToObject(word->Get("Documents"), "Documents");
        if (docs->Get("Count").AsInteger() > 0) docs->Call("Close", {Variant(-1), Variant(1), Variant(false)});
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
