// Rosters as a real office saves them: a workbook written by the office in each of its formats, read
// back through the tool's own office.
#include "AdminRun.h"
#include "admin/AdminOps.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using test::Admin;
using test::ConfigArg;

// A string cell keeps the leading zeros of an admission number. The text is pasted in unescaped,
// so it must hold no XML special characters.
std::string Cell(const std::string& text) {
    return "<table:table-cell office:value-type=\"string\"><text:p>" + text + "</text:p></table:table-cell>";
}
// A float cell can't keep leading zeros, which is how 01010000001 arrives as 1010000001 in the bad
// roster.
std::string Number(long long v) {
    return "<table:table-cell office:value-type=\"float\" office:value=\"" + std::to_string(v) +
           "\"><text:p>" + std::to_string(v) + "</text:p></table:table-cell>";
}

// A flat document of the office with one sheet of rows, converted by the office to format.
std::string Workbook(const std::string& dir, const std::string& name, const std::vector<std::string>& rows,
                     const std::string& format) {
    const std::string src = dir + "/" + name + ".fods";
    std::ofstream out(src);
    out << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body><office:spreadsheet><table:table table:name="考生">)";
    for (const auto& r : rows) out << "<table:table-row>" << r << "</table:table-row>\n";
    out << "</table:table></office:spreadsheet></office:body></office:document>\n";
    // Closed before the conversion, or the office could read a file whose end is still in the
    // buffer.
    out.close();
    // A profile of its own keeps the conversion apart from an office already running under the
    // user's profile. The output directory is named after the format, and the returned path relies
    // on that.
    const std::string cmd = "soffice --headless --norestore --nolockcheck '-env:UserInstallation=file://" +
                            dir + "/convert-profile' --convert-to " + format + " --outdir '" + dir + "/" +
                            format + "' '" + src + "' > /dev/null 2>&1";
    // The function returns a value, so the fatal ASSERT form can't be used here.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return dir + "/" + format + "/" + name + "." + format;
}

TEST(AdminRoster, AWorkbookInEachFormatOfTheOfficeIsRead) {
    test::TempDir dir;
    // The second candidate has no time and must get the default of 5400; the third has a letter in
    // the number and a time of 60.
    const std::vector<std::string> good = {
        Cell("准考证号") + Cell("姓名") + Cell("时间"),
        Cell("01010000001") + Cell("张三") + Number(4000),
        Cell("01010000002") + Cell("李四"),
        Cell("0101A000003") + Cell("王五") + Number(60),
    };
    // There is no heading here, so the first entry is row 1. Rows 1, 2 and 4 are at fault and row
    // 3 is good.
    const std::vector<std::string> bad = {
        Number(1010000001) + Cell("张三"),               // the zeros lost to a number cell
        Cell("01010000002") + Cell("李四") + Number(0),  // no time
        Cell("01010000003") + Cell("王五"),
        Cell("01010000002") + Cell("赵六"),  // twice
    };
    for (const std::string format : {"xlsx", "xls", "ods"}) {
        SCOPED_TRACE(format);
        // A new bank for each format, so that candidates from the round before can't pass for ones
        // just imported.
        test::Installation inst;
        const std::string conf = ConfigArg(inst.Config().File);
        const std::string badBook = Workbook(dir.Path(), "bad", bad, format);
        ASSERT_TRUE(fs::exists(badBook));
        auto r = Admin(conf + " import-candidates " + badBook);
        EXPECT_EQ(r.Status, 1);
        for (const char* says :
             {"row 1: admission number \"1010000001\"", "write 01010000001", "row 2: the exam time 0",
              "row 4: admission number 01010000002 stands in row 2"})
            EXPECT_NE(r.Err.find(says), std::string::npos) << says << "\n" << r.Err;
        // One bad row refuses the whole roster: even the good row 3 must not be stored.
        EXPECT_TRUE(inst.Bank().Select("select zkh from 考生信息", {}, nullptr).empty());

        const std::string goodBook = Workbook(dir.Path(), "good", good, format);
        r = Admin(conf + " import-candidates " + goodBook);
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_NE(r.Out.find("3 candidates registered"), std::string::npos) << r.Out;
        // Entry 1 of the returned pairs is the name and entry 2 the exam time in seconds.
        auto show = admin::ShowCandidate(inst.Config(), inst.Bank(), "01010000001");
        EXPECT_EQ(show[1].second, "张三");
        EXPECT_EQ(show[2].second, "4000");
        EXPECT_EQ(admin::ShowCandidate(inst.Config(), inst.Bank(), "01010000002")[2].second, "5400");
        EXPECT_EQ(admin::ShowCandidate(inst.Config(), inst.Bank(), "0101A000003")[2].second, "60");
    }
    // A workbook under a CSV name is named for what it is.
    test::Installation inst;
    const std::string asCsv = dir.Path() + "/roster.csv";
    // Uses the book that the xlsx round of the loop left behind. The tool must go by the contents
    // here, as the name says CSV.
    fs::copy_file(dir.Path() + "/xlsx/good.xlsx", asCsv);
    const auto r = Admin(ConfigArg(inst.Config().File) + " import-candidates " + asCsv);
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("is a workbook, not CSV text"), std::string::npos) << r.Err;
}

}  // namespace
}  // namespace quarnel
