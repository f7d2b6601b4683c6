/*
 * Examines files and folders below a candidate's working folder and writes what it finds into
 * grade records. Open stores the folder; FillGradeInfo resolves one path below it, takes the value
 * by ID, then stores it and settles the verdict. For file contents GetFileContent reads a bounded
 * head of the file, decodes it to UTF-8 and flattens it to one line. Contents that cannot be read
 * become the value NULL, so a missing file is graded like any other answer.
 */
#include "grading/FileSystemGrader.h"

#include "common/Progress.h"
#include "grading/CheckReference.h"
#include "platform/shell/Shell.h"
#include "platform/text/Utf.h"

#include <optional>

namespace quarnel {

namespace {

std::optional<std::string> DecodeUtf16(std::string_view bytes, bool bigEndian) {
    // A lone last byte is no UTF-16 unit, so the text is refused; GetFileContent relies on this to
    // drop the odd byte of a cut file. The bytes 41 00 in little-endian order and 00 41 in
    // big-endian order both give the unit 0x0041.
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
    }
    return text::Utf16ToUtf8(units);
}

// The file's text in UTF-8, by its byte-order mark; without one, UTF-8 when it is valid UTF-8
// (what Linux editors write), else the code page.
std::optional<std::string> DecodeText(std::string_view bytes, const text::Codepage& codepage) {
    // The mark must be tested before the plain UTF-8 case: it is itself valid UTF-8, would pass
    // there and stay at the head of the text, where TrimControls does not remove it. A marked file
    // with invalid UTF-8 is refused, not tried in the code page.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        if (!text::IsValidUtf8(bytes)) return std::nullopt;
        return std::string(bytes);
    }
    if (bytes.starts_with("\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
    if (text::IsValidUtf8(bytes)) return std::string(bytes);
    return codepage.ToUtf8(bytes);
}

// Bytes below 33 are the blank and the control characters. The cast matters where char is signed:
// the bytes of a Chinese character would be negative and be cut off as well.
std::string TrimControls(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) < 33) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) < 33) --e;
    return s.substr(b, e - b);
}

// A key value of n bytes is matched by a file of a few bytes per byte (UTF-16, CR LF) and some blanks;
// a longer file cannot match, and is read no further.
std::size_t ContentLimit(const std::string& standard) { return 4 * standard.size() + 4096; }
// Building a key from a file reads this much at most.
constexpr std::size_t kKeyContentLimit = 1 << 20;

// The value of an ID that checks nothing.
const char* const kNoCheck = "file not found";

}  // namespace

// Working byte by byte is sound for UTF-8, since the bytes of multi-byte characters are never
// below 0x80. A CR LF pair becomes two blanks.
std::string FlattenText(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == ',' || c == '\r' || c == '\n') c = ' ';
    return out;
}

std::string TFileSystemGrader::GetFileContent(const std::filesystem::path& base,
                                              const std::filesystem::path& fileName, std::size_t limit,
                                              bool& whole) const {
    whole = true;
    try {
        auto head = shell::ReadFileHead(base, fileName, limit);
        if (!head) return "NULL";
        whole = head->Whole;
        // A cut may fall inside a character.
        std::string& bytes = head->Bytes;
        // A UTF-8 character has at most four bytes, so at most three can be left of a cut one.
        // With 计 (E8 AE A1) cut after AE, dropping two bytes makes the rest valid; without this,
        // DecodeText would take the whole text for the code page.
        if (!whole && !text::IsValidUtf8(bytes))
            for (std::size_t drop = 1; drop <= 3 && drop < bytes.size(); ++drop)
                if (text::IsValidUtf8(std::string_view(bytes).substr(0, bytes.size() - drop))) {
                    bytes.resize(bytes.size() - drop);
                    break;
                }
        auto decoded = DecodeText(bytes, FCodepage);
        // The same for the other encodings: a cut UTF-16 file loses its odd byte. A file read
        // whole gets no second try, as its undecodable bytes do not come from a cut.
        for (int drop = 0; !decoded && !whole && drop < 3 && !bytes.empty(); ++drop) {
            bytes.pop_back();
            decoded = DecodeText(bytes, FCodepage);
        }
        if (!decoded) return "NULL";
        // Flattening comes before trimming, so that a comma at either end, by then a blank, is
        // taken off too: "a,b," becomes "a b".
        std::string value = TrimControls(FlattenText(JoinLines(SplitLines(*decoded))));
        if (!whole) value += "\u2026";  // the file goes on
        return value;
    } catch (const std::exception&) {
        return "NULL";
    }
}

void TFileSystemGrader::FillGradeInfo(TGradeInfo& gradeinfo, const std::string& path, int aMode) const {
    // A path from the key that would leave the working folder names nothing there.
    const auto examined = shell::TryResolveBelow(path, gradeinfo.ObjStr);
    std::string value;
    bool whole = true;
    switch (gradeinfo.ID) {
        case 1:
            value = examined && shell::FileExists(*examined) ? "-1" : "1";
            break;
        case 2:
            value = examined && shell::FolderExists(*examined) ? "-1" : "1";
            break;
        case 3:
            if (!examined) {
                value = "NULL";
                break;
            }
            // With a key to compare, the limit follows its length: the 15 bytes of 计算机基础 allow 4 *
            // 15 + 4096 = 4156 bytes. Building a key has no such measure and uses
            // kKeyContentLimit.
            value =
                GetFileContent(path, *examined,
                               aMode == -1 ? kKeyContentLimit : ContentLimit(gradeinfo.StandardValue), whole);
            break;
        case 4:
            if (examined && shell::FileExists(*examined)) {
                const auto attrs = shell::DosAttributes(*examined);
                if (attrs) value = std::to_string(*attrs);
            }
            break;
        default:
            value = kNoCheck;
            break;
    }
    StoreValue(gradeinfo, value, aMode);
    SettleVerdict(gradeinfo, aMode, kFileSystemVerdict);
    // A file longer than the key could match is read only in part, and is not right.
    if (!whole && aMode != -1) gradeinfo.IsRight = kFileSystemVerdict.Wrong;
}

const TGradeRun& TFileSystemGrader::Run() {
    static const TGradeRun run{kDefaultSeparator, "", "正在对　Windows操作题　评分！", false, false};
    return run;
}

void TFileSystemGrader::WinGrade(TStrings& GradeInfoStrings, const std::string& path, int aMode,
                                 std::int32_t pbHandle, const text::Codepage& codepage) {
    RunGrading(
        Run(), [&] { return std::make_unique<TFileSystemGrader>(codepage); }, GradeInfoStrings, path,
        pbHandle, aMode);
}

}  // namespace quarnel

namespace quarnel {

// The switch in FillGradeInfo has no table behind it, so these rows follow its cases by hand. In
// the last one the example 33 is 32 + 1, an archive and read-only file.
TGraderDoc TFileSystemGrader::Reference() {
    TGraderDoc d;
    d.Name = "The file-system grader";
    d.Kind = "windows";
    d.Target = "the candidate's working folder";
    d.About = std::string(
                  "Each grade point examines one path below the working folder; a path that would "
                  "leave it names nothing there. Every other ID gives `") +
              kNoCheck + "`.";
    d.Separator = Run().Separator;
    d.Verdict = kFileSystemVerdict;
    TCheckGroupDoc paths{.First = 1,
                         .Last = 4,
                         .Name = "Files and folders",
                         .Object = "a path below the working folder, \\ between its parts",
                         .ExampleObject = "练习\\说明.txt",
                         .ExampleText = "练习文件夹"};
    paths.Checks = {
        {1, 1, "whether a file is there (a folder is not a file)", std::string(form::Exists), "-1",
         "练习\\成绩.txt"},
        {2, 2, "whether a folder is there", std::string(form::Exists), "-1", "练习\\成绩"},
        {3, 3,
         "the file's text: by its byte-order mark, else UTF-8, else the code page; every comma and line "
         "break a blank, blanks and control characters taken off both ends; NULL when there is no file to "
         "read; a file far longer than the key's text is read in part and is not right",
         std::string(form::Text), "计算机基础", "练习\\笔记.txt"},
        {4, 4,
         "the file's attributes as a number (read-only 1, hidden 2, archive 32); empty when there is no file",
         std::string(form::Number), "33", std::nullopt},
    };
    d.Groups = {paths};
    return d;
}

}  // namespace quarnel
