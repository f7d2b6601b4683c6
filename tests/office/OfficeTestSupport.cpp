/*
 * Gives the office suites an office of their own, set apart by process id, and small helpers that
 * build, fill, save and close spreadsheet documents over UNO. UseOffice hands over the settings,
 * and EndOffice ends the started office and then deletes the directory that held its profile. The
 * cell writers all go through Cells and Sheet, so writing to a cell follows one path from document
 * to sheet to range. Interface queries throw when an interface is absent, so a wrong document kind
 * shows up as an exception and not as a null reference.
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
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <unistd.h>
#include <filesystem>

namespace quarnel::office::test {

using namespace css;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

std::string TempDir() {
    // The directory is made once, on the first call. After EndOffice has deleted it, later calls
    // still return the path but do not create it again.
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("quarnel-office-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

void UseOffice(bool headless, const std::string& locale) {
    TOfficeConfig c;
    // With process id 4242 the pipe is quarnel-test-4242 and the profile lies under
    // quarnel-office-test-4242, so test processes running side by side share neither.
    c.Pipe = "quarnel-test-" + std::to_string(getpid());
    c.ProfileUrl = "file://" + TempDir() + "/profile";
    c.Headless = headless;
    c.Locale = locale;
    // The whole suite may run in parallel on two cores: an office then takes far longer to come up.
    c.StartTimeoutMs = 180000;
    Configure(c);
}

void EndOffice() {
    // The office ends first because its profile lies in the directory deleted next. The error_code
    // overload keeps a failed delete from throwing during teardown.
    lo::EndStartedOffice();
    std::error_code ec;
    std::filesystem::remove_all(TempDir(), ec);
}

// False means either that no open document of this kind has the path or that its window is hidden.
// A caller who must tell these apart needs OpenCount as well.
bool FrameVisible(lo::DocKind kind, const std::string& path) {
    for (auto& d : lo::Documents(kind)) {
        Reference<frame::XModel> m(d, UNO_QUERY_THROW);
        if (lo::FromUrl(m->getURL()) != path) continue;
        Reference<awt::XWindow2> w(m->getCurrentController()->getFrame()->getContainerWindow(),
                                   UNO_QUERY_THROW);
        return w->isVisible();
    }
    return false;
}

void TDisplayEnvironment::TearDown() {
    // The display server stops last, so the base teardown still has a display to work with.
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

Reference<sheet::XSpreadsheet> Sheet(const Reference<sheet::XSpreadsheetDocument>& doc, int index) {
    Reference<container::XIndexAccess> sheets(doc->getSheets(), UNO_QUERY_THROW);
    // Missing sheets are appended until the zero-based index exists. With one sheet and index 2,
    // Sheet2 goes to position 1 and Sheet3 to position 2.
    while (sheets->getCount() <= index)
        doc->getSheets()->insertNewByName(lo::FromUtf8("Sheet" + std::to_string(sheets->getCount() + 1)),
                                          static_cast<sal_Int16>(sheets->getCount()));
    return Reference<sheet::XSpreadsheet>(sheets->getByIndex(index), UNO_QUERY_THROW);
}

Reference<table::XCellRange> Cells(const Reference<sheet::XSpreadsheetDocument>& doc,
                                   const std::string& range, int sheet) {
    return Sheet(doc, sheet)->getCellRangeByName(lo::FromUtf8(range));
}

void SetProp(const Reference<table::XCellRange>& range, const std::string& name, const Any& value) {
    Reference<beans::XPropertySet>(range, UNO_QUERY_THROW)->setPropertyValue(lo::FromUtf8(name), value);
}

static Reference<table::XCell> Cell(const Reference<sheet::XSpreadsheetDocument>& doc,
                                    const std::string& cell) {
    // The position is relative to the range, so "B3" gives that cell and "B3:D5" would give its
    // top left cell, B3.
    return Cells(doc, cell)->getCellByPosition(0, 0);
}
void SetText(const Reference<sheet::XSpreadsheetDocument>& doc, const std::string& cell,
             const std::string& text) {
    Cell(doc, cell)->setFormula(lo::FromUtf8(text));
}
void SetValue(const Reference<sheet::XSpreadsheetDocument>& doc, const std::string& cell, double value) {
    Cell(doc, cell)->setValue(value);
}
void SetFormula(const Reference<sheet::XSpreadsheetDocument>& doc, const std::string& cell,
                const std::string& f) {
    // The API reads English function names here, whatever locale UseOffice was given.
    Cell(doc, cell)->setFormula(lo::FromUtf8(f));
}

void SaveXlsAndClose(const Reference<sheet::XSpreadsheetDocument>& doc, const std::string& path) {
    Sequence<beans::PropertyValue> props(1);
    props.getArray()[0].Name = "FilterName";
    // Without a filter name the office would not write the binary Excel format. storeToURL writes
    // a copy and leaves the document's own location unchanged.
    props.getArray()[0].Value <<= OUString("MS Excel 97");
    Reference<frame::XStorable>(doc, UNO_QUERY_THROW)->storeToURL(lo::ToUrl(path), props);
    Close(doc);
}

void Close(const Reference<uno::XInterface>& doc) {
    // Passing true hands over ownership: if a listener vetoes the close, this throws and the
    // objector becomes responsible for closing the document.
    Reference<util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
}

int OpenCount(lo::DocKind kind) { return static_cast<int>(lo::Documents(kind).size()); }

}  // namespace quarnel::office::test
