/*
 * Turns an RTF document into UTF-8 text in one forward pass. Reader walks the input by FPos and
 * dispatches on braces, backslashes and raw characters, while a stack of GroupState keeps the
 * destination, font and fallback count that braces scope. Text waits in one of two buffers, FBytes
 * for undecoded code page bytes or FUnits for UTF-16 units. Each Put function that writes text
 * first flushes the buffer it does not use, so the output keeps document order. Run flushes what
 * is left and drops one closing break.
 */
#include "platform/text/Rtf.h"

#include "platform/text/Utf.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace quarnel::text {

bool IsRtf(std::string_view data) {
    // Stopping at data.size() keeps substr valid: empty or all-blank data gives an empty view and
    // so false. Only the prefix is compared, so "{\rtf1" matches as well.
    std::size_t i = 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) ++i;
    return data.substr(i).starts_with("{\\rtf");
}

namespace {

// Code page of a font character set; nullopt where the document's own code page applies.
std::optional<int> CharsetCodepage(int charset) {
    switch (charset) {
        case 0:
            return 1252;  // ANSI
        case 2:
            return 1252;  // symbol: bytes are glyph numbers, read them as Latin
        case 128:
            return 932;  // Shift JIS
        case 129:
            return 949;  // Hangul
        case 134:
            return 936;  // GB2312
        case 136:
            return 950;  // Big5
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 163:
            return 1258;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 204:
            return 1251;
        case 222:
            return 874;
        case 238:
            return 1250;
        default:
            return std::nullopt;  // DEFAULT_CHARSET and the rest
    }
}

// Destinations whose text is not part of the document's text.
const std::set<std::string, std::less<>>& HiddenDestinations() {
    // The std::less<> comparator lets Word look up a string_view without building a std::string
    // for each control word.
    static const std::set<std::string, std::less<>> kNames = {
        "author",
        "buptim",
        "colortbl",
        "comment",
        "creatim",
        "datastore",
        "doccomm",
        "falt",
        "filetbl",
        "fldinst",
        "footer",
        "footerf",
        "footerl",
        "footerr",
        "footnote",
        "header",
        "headerf",
        "headerl",
        "headerr",
        "info",
        "keywords",
        "latentstyles",
        "listoverridetable",
        "listtable",
        "object",
        "operator",
        "pict",
        "printim",
        "private",
        "revtbl",
        "revtim",
        "rsidtbl",
        "stylesheet",
        "subject",
        "themedata",
        "title",
        "xmlnstbl",
        "colorschememapping",
        "pgdsctbl",
        "generator",
        "nonshppict",
        "objdata",
        "result",
        "template",
        "xe",
        "tc",
        "txe",
        "bkmkstart",
        "bkmkend",
        "panose",
    };
    return kNames;
}

// Only Text lets the Put functions write. FontTable also gives no text, and makes \f name the font
// being defined instead of selecting one.
enum class Dest { Text, FontTable, Hidden };

// Copied from the parent at "{" and dropped at "}", so a change made inside a group ends with it.
struct GroupState {
    Dest dest = Dest::Text;
    int uc = 1;  // fallback characters after \uN
    // -1 until \deff or \f gives a font number; \plain puts the default font back.
    int font = -1;
};

// Serves one document: Run consumes the position and fills FOut, so it is called once. The input
// and the fallback code page are held by view and reference and must outlive the Reader.
class Reader {
  public:
    Reader(std::string_view rtf, const Codepage& fallback)
        : FIn(rtf), FFallback(fallback), FRawIsUtf8(IsValidUtf8(rtf)) {}

    std::string Run() {
        // Cuts the leading blanks off FIn, so the loop starts on the "{" that IsRtf checks for.
        // isspace also takes vertical tabs and form feeds, which IsRtf alone does not skip.
        SkipBlanks();
        if (!IsRtf(FIn)) throw RtfError("not an RTF document");
        while (FPos < FIn.size()) {
            char c = FIn[FPos];
            if (c == '{') {
                ++FPos;
                OpenGroup();
            } else if (c == '}') {
                ++FPos;
                CloseGroup();
                if (FStack.empty()) break;  // whatever follows the document is not part of it
            } else if (c == '\\') {
                ++FPos;
                ControlSequence();
            } else if (c == '\r' || c == '\n') {
                ++FPos;  // line ends of the file itself carry no text
            } else {
                if (FStack.empty()) throw RtfError("RTF text outside the document group");
                std::size_t n = 1;
                // A raw UTF-8 character is taken whole, so it counts as one fallback character and
                // not as two to four.
                if (FRawIsUtf8 && static_cast<unsigned char>(c) >= 0x80) n = Utf8SequenceLength(FPos);
                std::string_view ch = FIn.substr(FPos, n);
                // Moved on before the skip test, because the continue below would otherwise meet
                // the same character again.
                FPos += n;
                if (ConsumeSkip()) continue;
                if (static_cast<unsigned char>(c) < 0x80) {
                    PutAscii(c);
                } else if (FRawIsUtf8) {
                    PutUtf8(ch);
                } else {
                    PutByte(static_cast<unsigned char>(c));
                }
            }
        }
        // A complete document leaves the loop through the break above with an empty stack; groups
        // still open here mean that the input ran out.
        if (!FStack.empty()) throw RtfError("RTF document ends inside a group");
        // At most one of the two buffers holds anything at this point, so the order of these
        // flushes does not change the text.
        FlushBytes();
        FlushUnits();
        // One break is dropped, not all of them: "a\par\par" builds "a\n\n" and returns "a\n". The
        // flag tells a real break from a line feed that came in as the byte \'0a, which stays.
        if (FOut.ends_with('\n') && FLastWasBreak) FOut.pop_back();
        return FOut;
    }

  private:
    void SkipBlanks() {
        while (FPos < FIn.size() && std::isspace(static_cast<unsigned char>(FIn[FPos]))) ++FPos;
        FIn = FIn.substr(FPos);
        FPos = 0;
    }

    GroupState& Top() {
        if (FStack.empty()) throw RtfError("RTF control word outside the document group");
        return FStack.back();
    }
    bool Visible() { return !FStack.empty() && FStack.back().dest == Dest::Text; }

    void OpenGroup() {
        GroupState s = FStack.empty() ? GroupState{} : FStack.back();
        FStack.push_back(s);
        FPendingSkip = 0;
        // "{\*\name" marks a destination a reader may ignore when it does not know it; we show none.
        if (FIn.substr(FPos).starts_with("\\*")) {
            FStack.back().dest = Dest::Hidden;
            FPos += 2;
        }
    }

    void CloseGroup() {
        if (FStack.empty()) throw RtfError("unbalanced '}' in RTF document");
        FStack.pop_back();
        FPendingSkip = 0;
    }

    void ControlSequence() {
        if (FPos >= FIn.size()) throw RtfError("RTF document ends after a backslash");
        char c = FIn[FPos];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            std::size_t start = FPos;
            while (FPos < FIn.size() && std::isalpha(static_cast<unsigned char>(FIn[FPos])) &&
                   FPos - start < 32)
                ++FPos;
            std::string_view word = FIn.substr(start, FPos - start);
            std::optional<std::int64_t> param;
            if (FPos < FIn.size() &&
                (FIn[FPos] == '-' || std::isdigit(static_cast<unsigned char>(FIn[FPos])))) {
                bool negative = FIn[FPos] == '-';
                if (negative) ++FPos;
                std::int64_t v = 0;
                std::size_t digits = 0;
                while (FPos < FIn.size() && std::isdigit(static_cast<unsigned char>(FIn[FPos]))) {
                    // Digits after the tenth are read past but not added, so the value stays below
                    // 10^10 and cannot overflow 64 bits.
                    if (digits < 10) v = v * 10 + (FIn[FPos] - '0');
                    ++digits;
                    ++FPos;
                }
                if (digits == 0)
                    throw RtfError("RTF control word \\" + std::string(word) + " with a bare '-'");
                param = negative ? -v : v;
            }
            // Just one space is taken; a second one is text of the document.
            if (FPos < FIn.size() && FIn[FPos] == ' ') ++FPos;  // the delimiter belongs to the word
            Word(word, param);
            return;
        }
        // A control symbol is one character; in a UTF-8 document that is the whole sequence.
        FPos += FRawIsUtf8 && static_cast<unsigned char>(c) >= 0x80 ? Utf8SequenceLength(FPos) : 1;
        switch (c) {
            case '\'': {
                if (FPos + 2 > FIn.size()) throw RtfError("RTF document ends inside a \\'hh escape");
                int hi = HexDigit(FIn[FPos]);
                int lo = HexDigit(FIn[FPos + 1]);
                // Checked before skipping and visibility, so a broken escape is an error even in
                // hidden text or among fallback characters.
                if (hi < 0 || lo < 0)
                    throw RtfError("RTF escape \\'" + std::string(FIn.substr(FPos, 2)) +
                                   " is not hexadecimal");
                FPos += 2;
                if (ConsumeSkip()) return;
                if (Visible()) PutByte(static_cast<unsigned char>(hi * 16 + lo));
                return;
            }
            case '\\':
            case '{':
            case '}':
                if (ConsumeSkip()) return;
                PutAscii(c);
                return;
            case '~':
                if (ConsumeSkip()) return;
                PutUnit(0x00A0);
                return;
            case '_':
                if (ConsumeSkip()) return;
                PutUnit(0x2011);
                return;
            case '\r':
            case '\n':
                if (ConsumeSkip()) return;
                PutBreak();  // a backslash before a line end is a paragraph mark
                return;
            case '*':
                Top().dest = Dest::Hidden;  // "\*" not right after "{": still an ignorable destination
                return;
            default:
                ConsumeSkip();  // \-, \| and the other symbols give no text
                return;
        }
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    void Word(std::string_view w, std::optional<std::int64_t> param) {
        GroupState& s = Top();
        if (w == "bin") {
            // Binary data: skipped byte for byte, it may hold braces and backslashes.
            std::size_t n = static_cast<std::size_t>(param.value_or(0) < 0 ? 0 : param.value_or(0));
            // ControlSequence has already taken the delimiter, so FPos is on the first data byte.
            // Comparing with the bytes left, rather than adding n to FPos, keeps a huge length
            // from wrapping around.
            if (n > FIn.size() - FPos) throw RtfError("RTF \\bin data runs past the end of the document");
            FPos += n;
            return;
        }
        if (HiddenDestinations().contains(w)) {
            s.dest = Dest::Hidden;
            return;
        }
        if (w == "fonttbl") {
            s.dest = Dest::FontTable;
            return;
        }
        if (w == "u") {
            if (!param) return;
            std::int64_t v = *param;
            // The parameter is written as a signed 16-bit number: -4051 becomes 61485, which is
            // U+F02D.
            if (v < 0) v += 65536;
            if (Visible() && v >= 0 && v <= 0xFFFF) PutUnit(static_cast<char16_t>(v));
            FPendingSkip = s.uc;
            return;
        }
        if (ConsumeSkip()) return;
        if (w == "uc") {
            // A missing number means 1 and a negative one 0, so the count never goes below zero.
            s.uc = static_cast<int>(param.value_or(1) < 0 ? 0 : param.value_or(1));
        } else if (w == "ansicpg") {
            if (param) FDocCodepage = static_cast<int>(*param);
        } else if (w == "deff") {
            if (param) FDefaultFont = static_cast<int>(*param);
            // Also selects the font for the current group, so text before the first \f, and groups
            // opened from here, already use the default font's code page.
            if (param) s.font = static_cast<int>(*param);
        } else if (w == "f") {
            if (!param) return;
            // Inside the font table the number says which font the next \fcharset or \cpg
            // describes; elsewhere it selects the font for the text.
            if (s.dest == Dest::FontTable)
                FDefining = static_cast<int>(*param);
            else
                s.font = static_cast<int>(*param);
        } else if (w == "fcharset") {
            if (s.dest == Dest::FontTable && FDefining && param) {
                // A character set without a code page of its own leaves the map untouched, and
                // CurrentCodepage then falls back to the document's.
                if (auto cp = CharsetCodepage(static_cast<int>(*param))) FFontCodepage[*FDefining] = *cp;
            }
        } else if (w == "cpg") {
            // Writes the same map entry as \fcharset, so a \cpg that comes after it replaces the
            // page derived from the character set.
            if (s.dest == Dest::FontTable && FDefining && param)
                FFontCodepage[*FDefining] = static_cast<int>(*param);
        } else if (w == "plain") {
            s.font = FDefaultFont;
        } else if (w == "par" || w == "line" || w == "sect") {
            PutBreak();
        } else if (w == "tab") {
            PutAscii('\t');
        } else if (w == "emdash") {
            PutUnit(0x2014);
        } else if (w == "endash") {
            PutUnit(0x2013);
        } else if (w == "emspace") {
            PutUnit(0x2003);
        } else if (w == "enspace") {
            PutUnit(0x2002);
        } else if (w == "qmspace") {
            PutUnit(0x2005);
        } else if (w == "bullet") {
            PutUnit(0x2022);
        } else if (w == "lquote") {
            PutUnit(0x2018);
        } else if (w == "rquote") {
            PutUnit(0x2019);
        } else if (w == "ldblquote") {
            PutUnit(0x201C);
        } else if (w == "rdblquote") {
            PutUnit(0x201D);
        }
    }

    // Characters that stand in for a preceding \uN are dropped.
    bool ConsumeSkip() {
        if (FPendingSkip <= 0) return false;
        --FPendingSkip;
        return true;
    }

    // The font's own page wins over \ansicpg. With neither, the result is 0, which CodepageFor
    // turns into the fallback.
    int CurrentCodepage() {
        int font = FStack.empty() ? -1 : FStack.back().font;
        auto it = FFontCodepage.find(font);
        if (it != FFontCodepage.end()) return it->second;
        return FDocCodepage;
    }

    void PutAscii(char c) {
        if (!Visible()) return;
        // The character goes straight to FOut, so whatever still waits in the buffers has to be
        // written ahead of it.
        FlushBytes();
        FlushUnits();
        FOut += c;
        FLastWasBreak = false;
    }
    void PutUtf8(std::string_view ch) {
        if (!Visible()) return;
        FlushBytes();
        FlushUnits();
        FOut += ch;
        FLastWasBreak = false;
    }
    // The document is valid UTF-8 here, so the lead byte tells the length.
    std::size_t Utf8SequenceLength(std::size_t at) const {
        auto b = static_cast<unsigned char>(FIn[at]);
        // Tested from the highest lead byte down: 0xE4 fails the first test, passes the second and
        // gives 3.
        std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return std::min(n, FIn.size() - at);
    }
    void PutBreak() {
        PutAscii('\n');
        FLastWasBreak = Visible();
    }
    void PutUnit(char16_t u) {
        if (!Visible()) return;
        FlushBytes();
        FUnits.push_back(u);
        FLastWasBreak = false;
    }
    // Bytes wait undecoded because one character may span two escapes: \'d6 and \'d0 are one
    // character in code page 936 and mean something else apart.
    void PutByte(unsigned char b) {
        if (!Visible()) return;
        FlushUnits();
        int cp = CurrentCodepage();
        // The waiting bytes belong to the previous code page and must be decoded before
        // FBytesCodepage is overwritten.
        if (!FBytes.empty() && cp != FBytesCodepage) FlushBytes();
        FBytesCodepage = cp;
        FBytes.push_back(static_cast<char>(b));
        FLastWasBreak = false;
    }

    void FlushUnits() {
        if (FUnits.empty()) return;
        FOut += Utf16ToUtf8(FUnits);
        FUnits.clear();
    }
    void FlushBytes() {
        if (FBytes.empty()) return;
        FOut += CodepageFor(FBytesCodepage).ToUtf8(FBytes);
        FBytes.clear();
    }
    // Converters are made on first use and kept by number; map insertions leave references to
    // earlier ones valid. A page that cannot be made is not stored, so the next flush for it tries
    // again.
    const Codepage& CodepageFor(int cp) {
        if (cp <= 0) return FFallback;
        auto it = FCodepages.find(cp);
        if (it == FCodepages.end()) {
            try {
                it = FCodepages.emplace(cp, Codepage("CP" + std::to_string(cp))).first;
            } catch (const std::exception&) {
                return FFallback;  // a code page this system cannot convert: read it as the installation's
            }
        }
        return it->second;
    }

    std::string_view FIn;
    std::size_t FPos = 0;
    const Codepage& FFallback;
    bool FRawIsUtf8;
    std::vector<GroupState> FStack;
    // Fallback characters still to drop; reset at each brace.
    int FPendingSkip = 0;
    // 0 means that no \ansicpg has been read.
    int FDocCodepage = 0;
    int FDefaultFont = -1;
    // Kept outside GroupState, so it holds across the font table's inner groups until the next \f
    // there.
    std::optional<int> FDefining;
    std::map<int, int> FFontCodepage;
    std::map<int, Codepage> FCodepages;
    std::string FOut;
    std::u16string FUnits;
    std::string FBytes;
    // Meaningful only while FBytes is not empty.
    int FBytesCodepage = 0;
    bool FLastWasBreak = false;
};

}  // namespace

std::string RtfToPlainText(std::string_view rtf, const Codepage& fallback) {
    return Reader(rtf, fallback).Run();
}

}  // namespace quarnel::text
