// Keys made from a model answer and checked against it and the untouched task, by the real tool on
// documents that the real office wrote: the demo's task and answer sources, converted as the demo's
// build converts them, and working folders made here.
#include "AdminRun.h"
#include "admin/Csv.h"
#include "admin/DocumentKind.h"
#include "admin/GradeCommand.h"
#include "common/GradeLines.h"
#include "common/Lines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using test::Admin;

// Gives the path back so that a call can stand inside a command string. The stream is a temporary
// and closes at the end of its statement, so the bytes are on disk before the return. Binary mode
// keeps each \r\n as it was given.
std::string Write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A path that cannot be opened gives an empty string and no error, so a comparison with expected
// text is what shows a missing file.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The last line gets its \n too, so comparing tool output with this also demands a closing line
// end from the tool.
std::string Lines(const TStrings& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// Every name below a folder with its bytes: what grading must leave as it was.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    // A file added or removed changes the set of names, and an edit changes the bytes. Times and
    // permissions are not part of the snapshot.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out[e.path().string()] = e.is_regular_file() ? Slurp(e.path().string()) : "<folder>";
    return out;
}

// The documents of every case, converted once by the office (one profile for all conversions).
class Docs {
  public:
    // Built at first use and then shared by the tests of this process. The folder with its
    // converted documents therefore outlives each single test and goes when the process ends.
    static Docs& Get() {
        static Docs docs;
        return docs;
    }
    std::string Dir() const { return FDir.Path(); }
    // SOURCE (below demo/) converted to FORMAT into the folder; gives the converted file.
    std::string Convert(const std::string& source, const std::string& format) {
        // The office names its output after the source's stem, so the path can be worked out
        // beforehand: Excelst.fods with format xls gives docs/Excelst.xls.
        const std::string out = Dir() + "/docs/" + fs::path(source).stem().string() + "." + format;
        // The office starts slowly. A pair of source and format that was converted before is
        // served from the folder.
        if (fs::exists(out)) return out;
        // The profile of its own, below the temporary folder, keeps the conversion apart from the
        // user's office settings and from an office that is already running.
        const std::string cmd =
            "soffice --headless --norestore --nolockcheck '-env:UserInstallation=file://" + Dir() +
            "/profile' --convert-to " + format + " --outdir '" + Dir() + "/docs' '" + QUARNEL_SOURCE_DIR +
            "/demo/" + source + "' > /dev/null 2>&1";
        // ASSERT_ macros return without a value, so they cannot stand in a function that returns a
        // string. EXPECT_ records the failure and the path is returned all the same.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        EXPECT_TRUE(fs::exists(out)) << out;
        return out;
    }

  private:
    test::TempDir FDir;
};

// The file-system task as candidates get it, and done as its key asks.
std::string WindowsTask(const std::string& dir) {
    // In this starting state the old file is still there, the folder 成绩 is not, and 说明.txt can be
    // written to. None of the four hand-made points is earned yet.
    Write(dir + "/task/练习/资料/旧文件.txt", "旧");
    Write(dir + "/task/练习/说明.txt", "说明");
    return dir + "/task";
}
// The same tree after the work: 成绩 added, 旧文件.txt gone, 笔记.txt written and 说明.txt read-only, one
// change for each line of the hand-made key.
std::string WindowsModel(const std::string& dir) {
    fs::create_directories(dir + "/model/练习/成绩");
    // Made explicitly because no file is written into it. 资料 without 旧文件.txt is how the deletion
    // looks.
    fs::create_directories(dir + "/model/练习/资料");
    // The hand-made key holds this text as "计算机 基础  第二行". The comma, which would split the key
    // line, becomes a space, \r and \n become one space each, and the final line end leaves
    // nothing.
    Write(dir + "/model/练习/笔记.txt", "计算机,基础\r\n第二行\n");
    // Cases() runs in more than one test, so a later call in the same process can find this file
    // read-only already. The stream then may not open, which goes unreported, and the same bytes
    // stay in place.
    const std::string ro = Write(dir + "/model/练习/说明.txt", "说明");
    // Only the write bits are taken away and the read bits stay, so the file can still be graded
    // and put in a snapshot.
    fs::permissions(ro, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    return dir + "/model";
}

// One kind: its task and model, a hand-made key that is right, a point that the untouched task already
// earns, and a point whose object or text the model lacks.
struct KindCase {
    const char* Kind;
    std::string Task, Model;
    // Needs at least two lines: the tests use Hand[0] and Hand[1] by index and insert a further
    // point behind the first.
    TStrings Hand;
    // Neither point is part of Hand. Both carries the value that task and model share, and Lacking
    // names something found in neither of them.
    std::string Both, Lacking;
};

// The folders for windows are written again on each call, while the office documents come from the
// conversions that Docs keeps. All conversions are finished before a caller sees the first case.
std::vector<KindCase> Cases() {
    Docs& d = Docs::Get();
    const std::string win = d.Dir() + "/windows";
    // Objects are written as keys write them, with backslashes in paths, though the folders above
    // are made with slashes. The lacking points name a file that was not made, cell Z0 and a shape
    // on slide 9.
    return {
        {"windows",
         WindowsTask(win),
         WindowsModel(win),
         {"2,练习\\成绩,-1,新建文件夹,20,,1,", "1,练习\\资料\\旧文件.txt,1,删除文件,20,,1,",
          "3,练习\\笔记.txt,计算机 基础  第二行,文件内容,20,,1,", "4,练习\\说明.txt,33,只读,20,,1,"},
         "2,练习,-1,练习文件夹,10,,1,",
         "3,练习\\无此.txt,内容,无此文件,10,,1,"},
        {"excel",
         d.Convert("Excelst.fods", "xls"),
         d.Convert("Excelst-answer.fods", "xls"),
         {"10~D3~165~张三的总分~10~~0~", "10~D4~165~李四的总分~10~~0~", "10~D5~166~王五的总分~10~~0~",
          "15~A1~True~标题加粗~10~~0~", "104~A1:D1~True~A1:D1合并~10~~0~", "102~A1~-4108~标题居中~10~~0~"},
         "10~A2~姓名~表头~10~~0~",
         "10~Z0~165~无此单元格~10~~0~"},
        {"powerpoint",
         d.Convert("powerpointst.fodp", "ppt"),
         d.Convert("powerpointst-answer.fodp", "ppt"),
         {"90,1-1,计算机基础,第一张幻灯片的标题,10,,0,", "34,1-1,-1,标题加粗,10,,0,",
          "32,1-1,40,标题字号40磅,10,,0,", "13,2,1537,第二张幻灯片切换效果为溶解,10,,0,"},
         "90,1-2,一级考试演示文稿,副标题,10,,0,",
         "90,9-1,计算机基础,第九张幻灯片,10,,0,"},
    };
}

// Must agree with how the case's lines are written, ~ for excel and a comma for the rest. With the
// wrong one the line would not split into its fields.
char Separator(const std::string& kind) { return kind == "excel" ? kExcelSeparator : kDefaultSeparator; }

// Parses the line, swaps the value and formats it again. With an empty value,
// "10~D3~165~张三的总分~10~~0~" becomes "10~D3~~张三的总分~10~~0~". The other fields must survive the round
// trip, because the results are compared as whole lines.
std::string WithValue(const std::string& line, char sep, const std::string& value) {
    TGradeInfo g = ParseGradeInfo(line, sep);
    g.StandardValue = value;
    return FormatGradeInfo(g, sep);
}

// The values are taken out of a key known to be right and make-key has to put them back. The
// hand-made key is thus the expected output, byte for byte and in the same order.
TEST(MakeKey, EmptyValuesFilledFromTheModelGiveTheHandMadeKey) {
    for (const KindCase& c : Cases()) {
        SCOPED_TRACE(c.Kind);
        const char sep = Separator(c.Kind);
        TStrings empty;
        for (const auto& l : c.Hand) empty.push_back(WithValue(l, sep, ""));
        const std::string dir = Docs::Get().Dir() + "/make-" + c.Kind;
        const std::string linesFile = Write(dir + "/lines.txt", Lines(empty));
        // The parent folder is taken so that a file left beside the model is noticed as well.
        // Excel and powerpoint share docs/, but Cases() has converted everything by now, and the
        // key files go to make-* folders outside it, so only the tool could cause a difference.
        const auto before = Snapshot(fs::path(c.Model).parent_path().string());

        const auto r = Admin(std::string("make-key ") + c.Kind + " '" + c.Model + "' '" + linesFile + "'");
        EXPECT_EQ(r.Status, 0) << r.Err;
        // Standard output must be the key alone, since it may be redirected into a file. Progress
        // and complaints belong on the error stream.
        EXPECT_EQ(r.Out, Lines(c.Hand));
        // Nothing of the model or beside it changed: no save, no lock file left.
        EXPECT_EQ(Snapshot(fs::path(c.Model).parent_path().string()), before);

        // A point the model lacks is named by its line and kept as it came, the rest filled; the exit
        // status says so unless --keep-going.
        const std::string lacking = WithValue(c.Lacking, sep, "");
        TStrings withLack = empty;
        withLack.insert(withLack.begin() + 1, lacking);
        TStrings expected = c.Hand;
        expected.insert(expected.begin() + 1, lacking);
        const std::string lackFile = Write(dir + "/lack.txt", Lines(withLack));
        const auto strict =
            Admin(std::string("make-key ") + c.Kind + " '" + c.Model + "' '" + lackFile + "'");
        // Failure here does not mean no output: the whole key is still printed, with the lacking
        // line's value left empty.
        EXPECT_NE(strict.Status, 0);
        EXPECT_EQ(strict.Out, Lines(expected));
        EXPECT_NE(strict.Err.find("lack.txt, line 2 kept as it was"), std::string::npos) << strict.Err;
        const std::string out = dir + "/key.txt";
        // The same input with --keep-going. For windows that is 4 hand-made lines and the lacking
        // one, so the report must read 5 lines, 4 with the model's value.
        const auto lenient = Admin(std::string("make-key ") + c.Kind + " '" + c.Model + "' '" + lackFile +
                                   "' --keep-going --output '" + out + "'");
        EXPECT_EQ(lenient.Status, 0) << lenient.Err;
        // The key goes to the file; the terminal is told what was written.
        EXPECT_EQ(lenient.Out, out + " written: " + std::to_string(expected.size()) + " lines, " +
                                   std::to_string(expected.size() - 1) + " with the model's value\n");
        EXPECT_NE(lenient.Err.find("正在对"), std::string::npos) << "no progress\n" << lenient.Err;
        EXPECT_EQ(Slurp(out), Lines(expected));
    }
}

TEST(CheckKey, FindsEveryPlantedFaultAndPassesARightKey) {
    for (const KindCase& c : Cases()) {
        SCOPED_TRACE(c.Kind);
        const char sep = Separator(c.Kind);
        const std::string dir = Docs::Get().Dir() + "/check-" + c.Kind;
        const std::string task = "'" + c.Task + "' '" + c.Model + "' ";

        // A right key has to earn its points on the model and none on the untouched task. For
        // windows the summary reads "4 points: 4 good, 0 wrong on the model, 0 right on both".
        const auto right =
            Admin(std::string("check-key ") + c.Kind + " " + task + Write(dir + "/right.txt", Lines(c.Hand)));
        EXPECT_EQ(right.Status, 0) << right.Out << right.Err;
        EXPECT_NE(right.Out.find(std::to_string(c.Hand.size()) + " points: " + std::to_string(c.Hand.size()) +
                                 " good, 0 wrong on the model, 0 right on both"),
                  std::string::npos)
            << right.Out;

        // Only the value is changed. The object still exists in the model, so this fault differs
        // from the lacking point.
        const std::string wrongValue = WithValue(c.Hand[0], sep, "不对的值");
        // The order matters: the verdicts below are matched to these lines by position.
        const TStrings planted = {c.Hand[1], wrongValue, c.Both, c.Lacking};
        const auto r = Admin(std::string("check-key --csv ") + c.Kind + " " + task +
                             Write(dir + "/planted.txt", Lines(planted)));
        EXPECT_NE(r.Status, 0);
        // A UTF-8 byte order mark, if there is one, is cut off first. Otherwise it would stick to
        // the first header field, which would no longer equal "line".
        const auto rows = admin::ParseCsv(r.Out.substr(r.Out.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0), "check");
        // The header and one row for each of the four planted points. It is an ASSERT because the
        // rows are indexed from here on.
        ASSERT_EQ(rows.size(), 5u) << r.Out << r.Err;
        EXPECT_EQ(rows[0].Fields, (std::vector<std::string>{"line", "ID", "object", "point", "points", "key",
                                                            "model", "task", "verdict"}));
        // A point whose object the model lacks gets the same verdict as one with a wrong value.
        const std::vector<std::string> verdicts{"good", "wrong on the model", "right on both",
                                                "wrong on the model"};
        // Row 0 is the header, so point i stands in row i + 1, which is also its line number in
        // the key file.
        for (std::size_t i = 0; i < planted.size(); ++i) {
            const auto& f = rows[i + 1].Fields;
            ASSERT_EQ(f.size(), 9u);
            EXPECT_EQ(f[0], std::to_string(i + 1));
            EXPECT_EQ(f[5], ParseGradeInfo(planted[i], sep).StandardValue);
            EXPECT_EQ(f[8], verdicts[i]) << planted[i];
        }
        // The model's value is shown beside the wrong one; the task's beside the point it earns.
        EXPECT_EQ(rows[2].Fields[6], ParseGradeInfo(c.Hand[0], sep).StandardValue);
        EXPECT_EQ(rows[3].Fields[6], rows[3].Fields[7]);
    }
}

TEST(KeyCommands, BadInputIsNamedAndNothingIsWritten) {
    Docs& d = Docs::Get();
    const std::string dir = d.Dir() + "/bad";
    const std::string book = d.Convert("Excelst-answer.fods", "xls");
    const std::string slides = d.Convert("powerpointst-answer.fodp", "ppt");
    // The value is left empty, so these lines are what make-key would fill if the documents were
    // right.
    const std::string goodLines = Write(dir + "/good.txt", "10~D3~~总分~10~~0~\n");
    const std::string commaLines = Write(dir + "/comma.txt", "90,1-1,,标题,10,,0,\n");
    const std::string badLines = Write(dir + "/bad.txt", "10~D3~~总分~10~~0~\n10~D4~~总分~10~~0\n");
    // One path for all cases. A file left by one case would make the following ones fail too.
    const std::string out = dir + "/key.txt";
    struct Case {
        // The says strings must all occur in the error text, in whatever order.
        std::string args;
        std::vector<std::string> says;
    };
    for (const Case& c : {
             Case{"make-key excel '" + dir + "/none.xls' '" + goodLines + "'",
                  {"model", "none.xls", "does not exist"}},
             Case{"make-key powerpoint '" + book + "' '" + commaLines + "'",
                  {"model", "is a spreadsheet, not a presentation"}},
             Case{"make-key excel '" + slides + "' '" + goodLines + "'",
                  {"is a presentation, not a spreadsheet"}},
             Case{"make-key word '" + book + "' '" + commaLines + "'", {"not a word processor document"}},
             // lines of the document's own kind: the kind is named, not the separator
             Case{"make-key word '" + book + "' '" + goodLines + "'",
                  {"is a spreadsheet, not a word processor document"}},
             Case{"check-key powerpoint '" + book + "' '" + slides + "' '" + goodLines + "'",
                  {"task", "is a spreadsheet, not a presentation"}},
             Case{"make-key excel '" + dir + "' '" + goodLines + "'", {"is not a document"}},
             Case{"make-key windows '" + book + "' '" + commaLines + "'", {"is not a folder"}},
             Case{"make-key excel '" + book + "' '" + badLines + "'",
                  {"bad.txt, line 2", "10~D4~~总分~10~~0"}},
             Case{"make-key excel '" + book + "' '" + dir + "/nolines.txt'", {"nolines.txt"}},
             Case{"check-key excel '" + slides + "' '" + book + "' '" + goodLines + "'",
                  {"task", "is a presentation"}},
             Case{"check-key excel '" + book + "' '" + book + "' '" + badLines + "'", {"bad.txt, line 2"}},
         }) {
        SCOPED_TRACE(c.args);
        // Only make-key is given a file to write. For check-key the empty standard output below is
        // the telling check.
        const auto r = Admin(c.args.starts_with("make-key") ? c.args + " --output '" + out + "'" : c.args);
        EXPECT_NE(r.Status, 0);
        for (const auto& s : c.says) EXPECT_NE(r.Err.find(s), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(DocumentKind, IsToldFromTheBytesOfEveryFormatTheOfficeSaves) {
    Docs& d = Docs::Get();
    using admin::DocumentKind;
    const struct {
        const char* Source;
        DocumentKind Kind;
        std::vector<const char*> Formats;
    } sources[] = {{"wordst.fodt", DocumentKind::Text, {"doc", "docx", "odt", "rtf"}},
                   {"Excelst.fods", DocumentKind::Spreadsheet, {"xls", "xlsx", "ods"}},
                   {"powerpointst.fodp", DocumentKind::Presentation, {"ppt", "pptx", "odp"}}};
    for (const auto& s : sources) {
        // The flat XML source is recognised as well, before any conversion.
        EXPECT_EQ(admin::DocumentKindOf(std::string(QUARNEL_SOURCE_DIR) + "/demo/" + s.Source), s.Kind)
            << s.Source;
        for (const char* f : s.Formats) {
            const std::string path = d.Convert(s.Source, f);
            // Each copy ends in .ppt, for example wordst-docx.ppt, so a decision made by extension
            // would fail for text documents and spreadsheets.
            const std::string named =
                d.Dir() + "/named/" + fs::path(s.Source).stem().string() + "-" + f + ".ppt";
            Write(named, Slurp(path));  // the name says nothing
            EXPECT_EQ(admin::DocumentKindOf(named), s.Kind) << path;
        }
    }
    // Plain text under a spreadsheet's name is not taken for a spreadsheet.
    EXPECT_EQ(admin::DocumentKindOf(Write(d.Dir() + "/plain.xls", "姓名,语文\n张三,85\n")),
              DocumentKind::Unknown);
    // A missing file gives Unknown and does not throw.
    EXPECT_EQ(admin::DocumentKindOf(d.Dir() + "/missing.doc"), DocumentKind::Unknown);
}

}  // namespace
}  // namespace quarnel
