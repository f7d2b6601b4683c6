// An office started as an exam workstation's runs: in the Chinese locale, and without this system's
// own settings in its environment. Number formats still read in Excel's form, also from a workbook
// that the office saved as .xls and opened again.
#include "OfficeTestSupport.h"
#include "platform/office/Automation.h"

#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace quarnel::office;
using namespace quarnel::office::test;
using namespace com::sun::star;
using css::uno::UNO_QUERY_THROW;

namespace {

const ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new TOfficeEnvironment);

ObjectRef Obj(const Variant& v) { return ToObject(v, "test"); }

TEST(ChineseOffice, StartsInTheLocaleAskedForWithoutQuarnelSettings) {
    setenv("QUARNEL_DB_PASSWORD", "not for the office", 1);
    UseOffice(true, "zh_CN.UTF-8");
    auto doc = NewWorkbook();
    unsetenv("QUARNEL_DB_PASSWORD");
    ASSERT_GT(lo::StartedPid(), 0);
    std::ifstream in("/proc/" + std::to_string(lo::StartedPid()) + "/environ", std::ios::binary);
    const std::string env((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(env.find("QUARNEL_"), std::string::npos);
    EXPECT_NE(env.find(std::string("LC_ALL=zh_CN.UTF-8\0", 19)), std::string::npos);
    // The office took the locale: its General format is named in Chinese.
    auto formats = Reference<util::XNumberFormatsSupplier>(doc, UNO_QUERY_THROW)->getNumberFormats();
    OUString general;
    formats->getByKey(0)->getPropertyValue("FormatString") >>= general;
    EXPECT_EQ(lo::ToUtf8(general), "常规");
    Close(doc);
}

TEST(ChineseOffice, NumberFormatsReadInExcelsFormAfterAnXlsRoundTrip) {
    UseOffice(true, "zh_CN.UTF-8");
    const struct {
        const char* Code;  // as set in the Chinese office; empty: the cell's default
        const char* Excel;
    } cases[] = {
        {"", "General"},
        {"[$¥-804]#,##0.00", "[$¥-804]#,##0.00"},
        {"[$￥-804]#,##0.00;[RED]-[$￥-804]#,##0.00", "[$￥-804]#,##0.00;[Red]-[$￥-804]#,##0.00"},
        {"YYYY\"年\"M\"月\"D\"日\"", "yyyy\"年\"m\"月\"d\"日\""},
        {"YYYY-MM-DD HH:MM:SS", "yyyy-mm-dd hh:mm:ss"},
        {"0.00%", "0.00%"},
    };
    const std::string path = TempDir() + "/Formats.xls";
    auto doc = NewWorkbook();
    auto formats = Reference<util::XNumberFormatsSupplier>(doc, UNO_QUERY_THROW)->getNumberFormats();
    const lang::Locale zh("zh", "CN", "");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string cell = "A" + std::to_string(i + 1);
        SetValue(doc, cell, 45000.5);
        if (!*cases[i].Code) continue;
        const OUString code = lo::FromUtf8(cases[i].Code);
        sal_Int32 key = formats->queryKey(code, zh, false);
        if (key < 0) key = formats->addNew(code, zh);
        SetProp(Cells(doc, cell), "NumberFormat", Any(key));
    }
    SaveXlsAndClose(doc, path);
    auto app = Attach("excel.application");
    auto sheet = Obj(Obj(Obj(app->Get("Workbooks"))->Call("Open", {Variant(path)}))->Get("ActiveSheet"));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string cell = "A" + std::to_string(i + 1);
        const Variant v = Obj(sheet->Get("Range", {Variant(cell), Variant(cell)}))->Get("NumberFormat");
        ASSERT_TRUE(v.IsText()) << cell;
        EXPECT_EQ(v.AsText(), cases[i].Excel) << cases[i].Code;
    }
}

}  // namespace
