/*
 * Gives a test process an office of its own and builds, stores and spoils documents for it.
 * UseOffice has to run before anything first reaches the office, because it only sets the
 * configuration used to start it; EndOffice comes last and takes the shared temporary folder with
 * it. That folder, from TempDir, holds the office profile, the test picture and the damaged
 * documents. Workbook helpers narrow down from Sheet through Cells to Cell, while Set and Get
 * reach properties by name on any UNO object and serve the presentation helpers too.
 */
#include "OfficeTestSupport.h"

#include "platform/office/Automation.h"

#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quarnel::office::test {

using namespace css;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

// The folder is made once, on the first call, and its name carries the process id so that test
// processes running side by side do not share it. After EndOffice later calls still return the
// same path, but the folder is not made again.
std::string TempDir() {
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("quarnel-office-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

// Pipe and profile both carry the process id. The profile matters as much as the pipe: an office
// started on a profile already in use hands over to the running instance rather than starting a
// new one.
void UseOffice(bool headless, const std::string& locale) {
    TOfficeConfig c;
    c.Pipe = "quarnel-test-" + std::to_string(getpid());
    c.ProfileUrl = "file://" + TempDir() + "/profile";
    c.Headless = headless;
    c.Locale = locale;
    // The whole suite may run in parallel on two cores: an office then takes far longer to come up.
    c.StartTimeoutMs = 180000;
    Configure(c);
}

// The office ends first, because its profile lies in the folder being removed. The error code
// overload keeps a failed removal from throwing during teardown.
void EndOffice() {
    lo::EndStartedOffice();
    std::error_code ec;
    std::filesystem::remove_all(TempDir(), ec);
}

// Only the outer width is set beside LineWidth; the inner width and the distance stay 0, which
// makes a single line and not a double one. The width must fit in 16 bits for OuterLineWidth.
table::BorderLine2 Line(sal_Int32 color, sal_uInt32 width) {
    table::BorderLine2 l;
    l.Color = color;
    l.LineStyle = table::BorderLineStyle::SOLID;
    l.LineWidth = width;
    l.OuterLineWidth = static_cast<sal_Int16>(width);
    return l;
}

// Each call rewrites the same file and returns the same path, so a test that alters the picture
// gets it back by calling again.
std::string PictureFile() {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x04, 0x08, 0x02, 0x00, 0x00, 0x00, 0x3C,
        0xAF, 0xE9, 0xA7, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8,
        0xCF, 0xC0, 0x80, 0x15, 0x31, 0x50, 0x4F, 0x02, 0x00, 0x5A, 0x5E, 0x1F, 0xE1, 0x0D, 0x76,
        0xD8, 0xE3, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    const std::string path = TempDir() + "/picture.png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    return path;
}

// The first document whose address matches decides. False means either that its window is hidden
// or that no such document is open, so a test that must tell these apart also needs OpenCount.
bool FrameVisible(lo::DocKind kind, const std::string& path) {
    for (auto& d : lo::Documents(kind)) {
        Reference<frame::XModel> m(d, UNO_QUERY_THROW);
        // The address is turned back into a path and compared as plain text, so path must be
        // spelled just as lo::FromUrl gives it.
        if (lo::FromUrl(m->getURL()) != path) continue;
        Reference<awt::XWindow2> w(m->getCurrentController()->getFrame()->getContainerWindow(),
                                   UNO_QUERY_THROW);
        return w->isVisible();
    }
    return false;
}

// The office is a client of the display, so it has to be gone before the X server is stopped.
void TDisplayEnvironment::TearDown() {
    TOfficeEnvironment::TearDown();
    quarnel::test::StopXvfb();
}

Reference<sheet::XSpreadsheetDocument> NewWorkbook() {
    Sequence<beans::PropertyValue> props(1);
    props.getArray()[0].Name = "Hidden";
    props.getArray()[0].Value <<= true;
    auto doc = lo::Desktop(true)->loadComponentFromURL("private:factory/scalc", "_blank", 0, props);
    return Reference<sheet::XSpreadsheetDocument>(doc, UNO_QUERY_THROW);
}

// Adds sheets at the end until the index exists. Asking for index 2 in a workbook with one sheet
// adds "Sheet2" at position 1 and "Sheet3" at position 2, then returns the latter.
Reference<sheet::XSpreadsheet> Sheet(const Reference<sheet::XSpreadsheetDocument>& doc, int index) {
    Reference<container::XIndexAccess> sheets(doc->getSheets(), UNO_QUERY_THROW);
    while (sheets->getCount() <= index)
        doc->getSheets()->insertNewByName(lo::FromUtf8("Sheet" + std::to_string(sheets->getCount() + 1)),
                                          static_cast<sal_Int16>(sheets->getCount()));
    return Reference<sheet::XSpreadsheet>(sheets->getByIndex(index), UNO_QUERY_THROW);
}

Reference<table::XCellRange> Cells(const Reference<sheet::XSpreadsheetDocument>& doc,
                                   const std::string& range, int sheet) {
    return Sheet(doc, sheet)->getCellRangeByName(lo::FromUtf8(range));
}

// Throws if the object has no property set or does not know the name, so a misspelt property fails
// the test at once.
void Set(const Reference<uno::XInterface>& object, const std::string& name, const Any& value) {
    Reference<beans::XPropertySet>(object, UNO_QUERY_THROW)->setPropertyValue(lo::FromUtf8(name), value);
}
Any Get(const Reference<uno::XInterface>& object, const std::string& name) {
    return Reference<beans::XPropertySet>(object, UNO_QUERY_THROW)->getPropertyValue(lo::FromUtf8(name));
}

void SetProp(const Reference<table::XCellRange>& range, const std::string& name, const Any& value) {
    Set(range, name, value);
}

// A single cell's name gives a range of one cell, and positions count from the range's own corner,
// so (0, 0) is the named cell itself: for "B3" it is B3. This works on the first sheet only.
static Reference<table::XCell> Cell(const Reference<sheet::XSpreadsheetDocument>& doc,
                                    const std::string& cell) {
    return Cells(doc, cell)->getCellByPosition(0, 0);
}
// setFormula reads its argument as cell input: "12" becomes a number and a leading "=" makes a
// formula. SetRuns goes through setString instead.
void SetText(const Reference<sheet::XSpreadsheetDocument>& doc, const std::string& cell,
             const std::string& text) {
    Cell(doc, cell)->setFormula(lo::FromUtf8(text));
}
void SetValue(const Reference<sheet::XSpreadsheetDocument>& doc, const std::string& cell, double value) {
    Cell(doc, cell)->setValue(value);
}
// Writes the joined text first, then lays each run's properties over its own stretch. In this
// order the text is complete before any formatting, and setString cannot wipe out properties
// already set.
void SetRuns(const Reference<sheet::XSpreadsheetDocument>& doc, const std::string& cell,
             const std::vector<TRun>& runs) {
    Reference<text::XText> text(Cells(doc, cell)->getCellByPosition(0, 0), UNO_QUERY_THROW);
    std::string all;
    for (const auto& r : runs) all += r.Text;
    text->setString(lo::FromUtf8(all));
    sal_Int16 at = 0;
    for (const auto& r : runs) {
        // The length is taken after conversion, in UTF-16 units, to match the cursor's steps. For
        // runs "ab" and "你好" it is 2 and 2, though the second takes 6 bytes in UTF-8, so at goes
        // from 0 to 2 to 4.
        const auto n = static_cast<sal_Int16>(lo::FromUtf8(r.Text).getLength());
        auto c = text->createTextCursor();
        c->gotoStart(false);
        c->goRight(at, false);
        c->goRight(n, true);
        for (const auto& [name, value] : r.Props) Set(c, name, value);
        at = static_cast<sal_Int16>(at + n);
    }
}

// The text needs its own leading "="; without it the cell receives a constant.
void SetFormula(const Reference<sheet::XSpreadsheetDocument>& doc, const std::string& cell,
                const std::string& f) {
    Cell(doc, cell)->setFormula(lo::FromUtf8(f));
}

// The filter decides the file format, whatever the path's extension, and its name must be plain
// ASCII. If the store throws, the document stays open.
void StoreAndClose(const Reference<uno::XInterface>& doc, const std::string& path, const char* filter) {
    Sequence<beans::PropertyValue> props(1);
    props.getArray()[0].Name = "FilterName";
    props.getArray()[0].Value <<= OUString::createFromAscii(filter);
    Reference<frame::XStorable>(doc, UNO_QUERY_THROW)->storeToURL(lo::ToUrl(path), props);
    Close(doc);
}

void StoreWithPasswordAndClose(const Reference<uno::XInterface>& doc, const std::string& path,
                               const char* filter, const std::string& password) {
    Sequence<beans::PropertyValue> props(2);
    props.getArray()[0].Name = "FilterName";
    props.getArray()[0].Value <<= OUString::createFromAscii(filter);
    props.getArray()[1].Name = "Password";
    props.getArray()[1].Value <<= lo::FromUtf8(password);
    Reference<frame::XStorable>(doc, UNO_QUERY_THROW)->storeToURL(lo::ToUrl(path), props);
    Close(doc);
}

// Each entry pairs a file with words expected in the error for it. The folder is named after ext,
// so calls for different kinds keep apart, and a repeated call overwrites its files.
std::vector<TBadDocument> BadDocuments(const std::string& good, const std::string& other,
                                       const std::string& encrypted, const std::string& ext,
                                       const std::string& noun) {
    namespace fs = std::filesystem;
    const std::string dir = TempDir() + "/bad" + ext;
    fs::create_directories(dir);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Returns the path it wrote, so a file can be made inside the entry that lists it. The stream
    // closes at the end of its statement, so the content is on disk by then.
    const auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(dir + "/" + name, std::ios::binary | std::ios::trunc) << content;
        return dir + "/" + name;
    };
    std::vector<TBadDocument> out;
    // Nothing here writes this name, which is what makes the case work.
    out.push_back({"missing", dir + "/missing" + ext, "does not exist"});
    out.push_back({"empty", write("empty" + ext, ""), "is empty"});
    // substr stops at the end of the data, so good has to be longer than 1000 bytes for this to be
    // a cut file and not a full copy.
    out.push_back({"cut to 1000 bytes", write("cut" + ext, bytes.substr(0, 1000)), "cut short"});
    out.push_back({"cut to half", write("half" + ext, bytes.substr(0, bytes.size() / 2)), "cut short"});
    const std::string fifo = dir + "/fifo" + ext;
    // mkfifo fails if the name exists, so a pipe left by an earlier call is removed first.
    fs::remove(fifo);
    if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("no fifo");
    out.push_back({"a named pipe", fifo, "not a regular file"});
    fs::copy_file(other, dir + "/other" + ext, fs::copy_options::overwrite_existing);
    out.push_back({"another kind", dir + "/other" + ext, "not " + noun});
    out.push_back({"a text file", write("text" + ext, "just some text\nin two lines\n"), "not " + noun});
    // A lock that a gone office left is no fault: the grading office opens the document read-only and
    // grades it (the exam office tests show it), so it is not among the documents that fail.
    if (!encrypted.empty()) {
        fs::copy_file(encrypted, dir + "/encrypted" + ext, fs::copy_options::overwrite_existing);
        out.push_back({"password-protected", dir + "/encrypted" + ext, "cannot open"});
    }
    return out;
}

void SaveXlsAndClose(const Reference<sheet::XSpreadsheetDocument>& doc, const std::string& path) {
    StoreAndClose(doc, path, "MS Excel 97");
}

// With true, ownership passes to whoever vetoes the close, who must then close the document later;
// the veto still reaches the caller as an exception.
void Close(const Reference<uno::XInterface>& doc) {
    Reference<util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
}

int OpenCount(lo::DocKind kind) { return static_cast<int>(lo::Documents(kind).size()); }

}  // namespace quarnel::office::test
