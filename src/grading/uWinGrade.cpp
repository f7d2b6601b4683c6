/*
 * Grades a Windows file-handling task by examining what is in the candidate's working folder.
 * WinGrade hands RunGrading the fixed settings from Run and a factory for graders. FillGradeInfo
 * turns one key entry into a value, with the entry's ID choosing between file existence, folder
 * existence, text content and DOS attributes. For content, GetFileContent reduces a file to one
 * line of UTF-8. The value is stored in the entry before SettleVerdict is called on it.
 */
#include "uWinGrade.h"

#include "common/Progress.h"
#include "platform/shell/Shell.h"
#include "platform/text/Utf.h"

#include <chrono>
#include <optional>

namespace quarnel {

namespace {

// Bytes are joined in pairs, so an odd count gives nullopt. The bytes 41 00 become 0x0041 in
// little-endian order and 0x4100 in big-endian order.
std::optional<std::string> DecodeUtf16(std::string_view bytes, bool bigEndian) {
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

// Bytes below 33 are the controls and the space. Comparing as unsigned keeps UTF-8 multi-byte
// characters, whose bytes are all 0x80 or above, from being cut as controls.
std::string TrimControls(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) < 33) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) < 33) --e;
    return s.substr(b, e - b);
}

}  // namespace

std::string FlattenText(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == ',' || c == '\r' || c == '\n') c = ' ';
    return out;
}

std::string TWinGrade::GetFileContent(const std::filesystem::path& fileName) const {
    try {
        const auto bytes = shell::ReadFile(fileName);
        if (!bytes) return "NULL";
        const auto decoded = DecodeText(*bytes, FCodepage);
        if (!decoded) return "NULL";
        // Flattening must precede trimming: a comma at either end is a space by then and is cut
        // too, so ",a," ends as "a".
        return TrimControls(FlattenText(JoinLines(SplitLines(*decoded))));
    } catch (const std::exception&) {
        return "NULL";
    }
}

void TWinGrade::FillGradeInfo(TGradeInfo& gradeinfo, const std::string& path, int aMode) const {
    // A path from the key that would leave the working folder names nothing there.
    const auto examined = shell::TryResolveBelow(path, gradeinfo.ObjStr);
    std::string value;
    switch (gradeinfo.ID) {
        case 1:
            value = examined && shell::FileExists(*examined) ? "-1" : "1";
            break;
        case 2:
            value = examined && shell::FolderExists(*examined) ? "-1" : "1";
            break;
        case 3:
            value = examined ? GetFileContent(*examined) : "NULL";
            break;
        case 4:
            // The value stays empty when the file is missing or its attributes cannot be read.
            if (examined && shell::FileExists(*examined)) {
                const auto attrs = shell::DosAttributes(*examined);
                if (attrs) value = std::to_string(*attrs);
            }
            break;
        default:
            value = "file not found";
            break;
    }
    StoreValue(gradeinfo, value, aMode);
    SettleVerdict(gradeinfo, aMode, kFileSystemVerdict);
}

const TGradeRun& TWinGrade::Run() {
    static const TGradeRun run{kDefaultSeparator, "", "正在对　Windows操作题　评分！", false,
                               std::chrono::milliseconds(100), false};
    return run;
}

void TWinGrade::WinGrade(TStrings& GradeInfoStrings, const std::string& path, int aMode,
                         std::int32_t pbHandle, const text::Codepage& codepage) {
    // The factory holds codepage by reference, so it is usable only while this call runs.
    RunGrading(Run(), [&] { return std::make_unique<TWinGrade>(codepage); }, GradeInfoStrings, path, pbHandle,
               aMode);
}

}  // namespace quarnel
