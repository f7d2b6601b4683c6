// A private headless office per test process, and documents built through UNO.
#pragma once

#include "platform/office/uno/UnoBridge.h"
#include "support/Xvfb.h"

#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/uno/Any.hxx>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quarnel::office::test {

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using rtl::OUString;
namespace lo = quarnel::office::lo;

// A folder of this test process, removed by EndOffice.
std::string TempDir();
// Configures the library for an office of this process: unique pipe and profile; headless unless
// windows are asked for (then DISPLAY must be set), in the locale given ("zh_CN.UTF-8") or this
// process's. The office itself starts on first use.
void UseOffice(bool headless = true, const std::string& locale = {});
// Ends the office this process started and removes the folder.
void EndOffice();

// Ends the office after the last test of the executable.
class TOfficeEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { EndOffice(); }
};

using quarnel::test::StartXvfb;

// A solid border line of the colour and width (1/100 mm).
css::table::BorderLine2 Line(sal_Int32 color, sal_uInt32 width);
// A small red picture (PNG) in the temporary folder; its path.
std::string PictureFile();

// Whether the document of the kind open under path shows its window.
bool FrameVisible(lo::DocKind kind, const std::string& path);

// Ends the office, then the Xvfb that StartXvfb started.
class TDisplayEnvironment : public TOfficeEnvironment {
  public:
    void TearDown() override;
};

// A new spreadsheet document, hidden.
Reference<css::sheet::XSpreadsheetDocument> NewWorkbook();
Reference<css::sheet::XSpreadsheet> Sheet(const Reference<css::sheet::XSpreadsheetDocument>& doc,
                                          int index = 0);
Reference<css::table::XCellRange> Cells(const Reference<css::sheet::XSpreadsheetDocument>& doc,
                                        const std::string& range, int sheet = 0);
// A property of any object, by its name.
void Set(const Reference<css::uno::XInterface>& object, const std::string& name, const Any& value);
Any Get(const Reference<css::uno::XInterface>& object, const std::string& name);
void SetProp(const Reference<css::table::XCellRange>& range, const std::string& name, const Any& value);
void SetText(const Reference<css::sheet::XSpreadsheetDocument>& doc, const std::string& cell,
             const std::string& text);
void SetValue(const Reference<css::sheet::XSpreadsheetDocument>& doc, const std::string& cell, double value);
// A cell's text in runs, each with character properties of its own.
struct TRun {
    std::string Text;
    std::vector<std::pair<const char*, Any>> Props;
};
void SetRuns(const Reference<css::sheet::XSpreadsheetDocument>& doc, const std::string& cell,
             const std::vector<TRun>& runs);
void SetFormula(const Reference<css::sheet::XSpreadsheetDocument>& doc, const std::string& cell,
                const std::string& f);
// Stores a copy with the office's export filter ("MS Word 97", "Calc MS Excel 2007 XML") and closes
// the document.
void StoreAndClose(const Reference<css::uno::XInterface>& doc, const std::string& path, const char* filter);
// The same with a password that the file is encrypted with.
void StoreWithPasswordAndClose(const Reference<css::uno::XInterface>& doc, const std::string& path,
                               const char* filter, const std::string& password);

// Task documents that the office cannot load, each with the words that must name its cause: missing,
// empty, cut to 1000 bytes and to half its length, a named pipe, a document of another kind, a text
// file, one locked by another office, and the encrypted one given (none: ""). Made in a folder of their own
// from good (a document of the kind, named with ext) and other (one of another kind).
struct TBadDocument {
    std::string Case;
    std::string Path;
    std::string Cause;
};
std::vector<TBadDocument> BadDocuments(const std::string& good, const std::string& other,
                                       const std::string& encrypted, const std::string& ext,
                                       const std::string& noun);

// Stores as Excel 97 (.xls) and closes the document.
void SaveXlsAndClose(const Reference<css::sheet::XSpreadsheetDocument>& doc, const std::string& path);
void Close(const Reference<css::uno::XInterface>& doc);
// Open documents of a kind, through the office directly.
int OpenCount(lo::DocKind kind);

}  // namespace quarnel::office::test
