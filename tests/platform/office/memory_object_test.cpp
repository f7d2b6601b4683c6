// The in-memory object model: what the contract tests of the graders rely on.
#include "platform/office/Automation.h"
#include "platform/office/Services.h"
#include "support/MemoryObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace quarnel::office;

// Exercises an object whose properties, items and method handlers are filled in by the test, first
// by itself and then as the backend behind real service calls. Prop, Items, OnGet and OnCall set
// up the answers; Get, Set and Call go through them and leave a log, while Value reads state
// directly. Services reach such objects through the process-wide attach factory, so a test that
// installs its own keeps the old one and puts it back at the end.
TEST(MemoryObject, PropertiesItemsAndMethodsByNameInAnyCase) {
    auto item = TMemoryObject::Create("Sheet");
    item->Prop("Name", "S1");
    auto sheets = TMemoryObject::Create("Sheets");
    sheets->Items({item});
    auto book = TMemoryObject::Create("Book");
    int saved = 0;
    book->Prop("Worksheets", Variant(ObjectRef(sheets))).OnCall("Save", [&](const Args&) {
        ++saved;
        return Variant();
    });
    EXPECT_EQ(book->Get("worksheets").AsObject(), sheets);
    EXPECT_EQ(sheets->Get("Count").AsInteger(), 1);
    // A collection read with arguments reads its Item, as a default member does.
    EXPECT_EQ(ToObject(book->Get("Worksheets", {Variant(1)}), "Item")->Get("NAME").AsText(), "S1");
    book->Call("save");
    EXPECT_EQ(saved, 1);
    book->Set("Worksheets", Variant::Null());
    EXPECT_TRUE(book->Value("Worksheets").IsNull());
    // Entries keep the caller's spelling and order. Setup through Prop and the read through Value
    // leave no entry, so a check on state does not disturb the log.
    EXPECT_EQ(book->Log(),
              (std::vector<std::string>{"Get worksheets", "Get Worksheets", "Call save", "Set Worksheets"}));
}

TEST(MemoryObject, RefusedCallsMissingMembersAndBadIndexesRaise) {
    auto coll = TMemoryObject::Create("Coll");
    coll->Items({TMemoryObject::Create()});
    coll->OnGet("Broken", [](const Args&) -> Variant { throw AutomationError("refused"); });
    EXPECT_THROW(coll->Get("Missing"), AutomationError);
    EXPECT_THROW(coll->Call("Missing"), AutomationError);
    EXPECT_THROW(coll->Set("Count", Variant(3)), AutomationError);
    EXPECT_THROW(coll->Get("Broken"), AutomationError);
    // Items count from 1 and there is one of them: 0 and -1 lie below the range, 2 just past it,
    // and the text "1" is not turned into a number.
    for (const Variant& bad : {Variant(0), Variant(2), Variant(-1), Variant("1")})
        EXPECT_THROW(coll->Get("Item", {bad}), AutomationError);
    EXPECT_THROW(ToObject(Variant(5), "Count"), AutomationError);
    EXPECT_THROW(ToObject(Variant::Null(), "Item"), AutomationError);
}

TEST(MemoryObject, ReleaseSetsTheReferenceToNull) {
    auto obj = TMemoryObject::Create();
    // Braces, not parentheses: Variant ref(ObjectRef(obj)) would declare a function that takes a
    // parameter named obj.
    Variant ref{ObjectRef(obj)};
    ReleaseRef(ref);
    EXPECT_TRUE(ref.IsNull());
    EXPECT_EQ(obj->Releases(), 1);
    ReleaseRef(ref);  // a released reference stays released
    EXPECT_EQ(obj->Releases(), 1);
}

TEST(MemoryObject, AttachGoesThroughTheInstalledFactory) {
    auto app = TMemoryObject::Create("Excel");
    auto old = SetAttachFactory([&](const std::string& id, bool start) -> ObjectRef {
        if (id != "excel.application") throw AutomationError("no class " + id);
        // A null answer means that the application is not running and was not to be started; this
        // is how Attach and FindRunning get different results for one id.
        return start ? app : nullptr;
    });
    EXPECT_EQ(Attach("excel.application"), app);
    EXPECT_EQ(FindRunning("excel.application"), nullptr);
    EXPECT_THROW(Attach("nothing.application"), AutomationError);
    SetAttachFactory(old);
}

// The operation window's services run on whatever backend answers Attach: each task document goes to
// the application of its file type, shown, and the window classes ask that application.
TEST(MemoryObject, TaskDocumentsOpenThroughTheApplicationOfTheirFileType) {
    struct TApp {
        MemoryRef App, Docs;
        std::vector<std::string> Opened;
    };
    // The handlers below keep a reference to their TApp, which stays valid because a std::map does
    // not move its entries when others are added.
    std::map<std::string, TApp> apps;
    for (const auto& [id, docs] : {std::pair{"word.application", "Documents"},
                                   {"excel.application", "Workbooks"},
                                   {"powerpoint.application", "Presentations"}}) {
        TApp& a = apps[id];
        a.Docs = TMemoryObject::Create(docs);
        a.Docs->OnCall("Open", [&a](const Args& args) {
            a.Opened.push_back(args.at(0).AsText());
            return Variant();
        });
        // Computed at each read from the paths opened so far: Count is 0 at first and 1 for
        // PowerPoint after the loop over the cases, which HasOpenDocuments needs below.
        a.Docs->OnGet("Count",
                      [&a](const Args&) { return Variant(static_cast<std::int64_t>(a.Opened.size())); });
        a.App = TMemoryObject::Create(id);
        a.App->Prop("Visible", false).Prop(docs, Variant(ObjectRef(a.Docs)));
    }
    auto old = SetAttachFactory([&](const std::string& id, bool) -> ObjectRef {
        auto it = apps.find(id);
        if (it == apps.end()) throw AutomationError("no class " + id);
        return it->second.App;
    });
    // File types are told apart without regard to case, and an extension that belongs to none of
    // the three, such as .txt, falls to Word.
    const struct {
        const char* Path;
        const char* App;
    } cases[] = {{"/t/Wordst.doc", "word.application"},      {"/t/A.RTF", "word.application"},
                 {"/t/Excelst.xls", "excel.application"},    {"/t/b.XLSX", "excel.application"},
                 {"/t/Pptst.ppt", "powerpoint.application"}, {"/t/notes.txt", "word.application"}};
    for (const auto& c : cases) OpenTaskDocument(c.Path);
    for (const auto& c : cases) {
        const auto& opened = apps[c.App].Opened;
        EXPECT_NE(std::find(opened.begin(), opened.end(), c.Path), opened.end()) << c.Path;
    }
    // Visible before Open, so that the document loads in a window.
    const auto& log = apps["excel.application"].App->Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "Set Visible");
    EXPECT_TRUE(apps["word.application"].App->Value("Visible").AsBool());
    EXPECT_TRUE(HasOpenDocuments("PP9FrameClass"));
    EXPECT_THROW(HasOpenDocuments("Notepad"), AutomationError);
    SetAttachFactory(old);
}
