// What an Excel 97 file itself stores where the office's reading keeps less: the sheet shown first,
// and the column widths in Excel's own unit with the sheet's default width. Read through the office,
// which reaches the file.
#include "platform/office/calc/Calc.h"
#include "platform/office/uno/UnoValues.h"

#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/ucb/SimpleFileAccess.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

constexpr std::size_t kMaxStream = std::size_t{64} << 20;  // more is no exam workbook

// The workbook stream of an Excel 97 file, read where it lies in the file: a temporary copy of it
// would cost the office a file write at every grading. The stream is good while its storage lives.
struct TWorkbookStream {
    Reference<container::XNameAccess> Storage;
    Reference<io::XInputStream> In;  // null when the file has no workbook stream
};

TWorkbookStream OpenWorkbookStream(const Reference<uno::XComponentContext>& ctx, const std::string& path) {
    auto in = ucb::SimpleFileAccess::create(ctx)->openFileRead(ToUrl(path));
    uno::Sequence<Any> args(2);
    args.getArray()[0] <<= in;
    args.getArray()[1] <<= true;  // no temporary copy
    TWorkbookStream s;
    s.Storage.set(ctx->getServiceManager()->createInstanceWithArgumentsAndContext(
                      "com.sun.star.embed.OLESimpleStorage", args, ctx),
                  UNO_QUERY_THROW);
    // Excel 97 names it Workbook, Excel 5 Book: one request for the usual case.
    for (const char* name : {"Workbook", "Book"}) {
        try {
            s.In.set(s.Storage->getByName(OUString::createFromAscii(name)), UNO_QUERY_THROW);
            return s;
        } catch (const container::NoSuchElementException&) {
        }
    }
    return s;
}

// An office stream read in pieces until stop(bytes so far) or its end.
template <class F>
void ReadStream(const Reference<io::XInputStream>& in, std::vector<sal_Int8>& bytes, F&& stop) {
    uno::Sequence<sal_Int8> chunk;
    // The first piece holds the workbook globals of an exam workbook; the rest comes in few requests.
    sal_Int32 piece = 16384;
    while (!stop(bytes) && bytes.size() < kMaxStream) {
        const sal_Int32 n = in->readBytes(chunk, piece);
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk.getConstArray(), chunk.getConstArray() + n);
        piece = 1 << 20;
    }
}

struct TRecords {
    const std::vector<sal_Int8>& Bytes;
    sal_uInt16 U16(std::size_t i) const {
        return static_cast<sal_uInt16>(static_cast<sal_uInt8>(Bytes[i]) |
                                       (static_cast<sal_uInt8>(Bytes[i + 1]) << 8));
    }
    sal_uInt32 U32(std::size_t i) const { return U16(i) | static_cast<sal_uInt32>(U16(i + 2)) << 16; }
    // Calls f(type, body offset, length) for each whole record from at up to an EOF record or until f
    // gives false.
    template <class F>
    void Each(std::size_t at, F&& f) const {
        while (at + 4 <= Bytes.size()) {
            const sal_uInt16 type = U16(at), length = U16(at + 2);
            if (at + 4 + length > Bytes.size()) return;
            if (!f(type, at + 4, length) || type == 0x000A) return;
            at += 4 + length;
        }
    }
    // A BIFF8 short string (8-bit count, flags, characters) as UTF-8.
    std::string ShortString(std::size_t at, std::size_t end) const {
        if (at + 2 > end) return {};
        const std::size_t count = static_cast<sal_uInt8>(Bytes[at]);
        const bool wide = Bytes[at + 1] & 1;
        std::vector<sal_Unicode> s;
        for (std::size_t i = 0, p = at + 2; i < count && p + (wide ? 2 : 1) <= end; ++i, p += wide ? 2 : 1)
            s.push_back(wide ? U16(p) : static_cast<sal_Unicode>(static_cast<sal_uInt8>(Bytes[p])));
        return ToUtf8(OUString(s.data(), static_cast<sal_Int32>(s.size())));
    }
};

bool IsXls(const std::string& path) {
    std::string ext = path.substr(std::min(path.size(), path.find_last_of('.')));
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".xls";
}

}  // namespace

std::optional<sal_Int32> XlsActiveSheet(const Reference<uno::XComponentContext>& ctx,
                                        const std::string& path) {
    if (!IsXls(path)) return std::nullopt;
    const TWorkbookStream stream = OpenWorkbookStream(ctx, path);
    if (!stream.In.is()) return std::nullopt;
    std::optional<sal_Int32> active;
    std::size_t at = 0;
    std::vector<sal_Int8> bytes;
    const TRecords r{bytes};
    ReadStream(stream.In, bytes, [&](const std::vector<sal_Int8>&) {
        bool done = false;
        r.Each(at, [&](sal_uInt16 type, std::size_t body, sal_uInt16 length) {
            if (type == 0x003D && length >= 12) active = r.U16(body + 10);  // WINDOW1: itabCur
            done = active || type == 0x000A;  // EOF of the workbook globals: no window
            at = body + length;
            return !done;
        });
        return done;
    });
    return active;
}

std::optional<TXlsColumns> XlsColumns(const Reference<uno::XComponentContext>& ctx, const std::string& path,
                                      sal_Int32 sheetIndex, const std::string& sheetName) {
    if (!IsXls(path)) return std::nullopt;
    const TWorkbookStream stream = OpenWorkbookStream(ctx, path);
    if (!stream.In.is()) return std::nullopt;
    std::vector<sal_Int8> bytes;
    ReadStream(stream.In, bytes, [](const std::vector<sal_Int8>&) { return false; });
    const TRecords r{bytes};
    // BOUNDSHEET: where each sheet's records start, and its name.
    std::vector<std::pair<sal_uInt32, std::string>> sheets;
    r.Each(0, [&](sal_uInt16 type, std::size_t body, sal_uInt16 length) {
        if (type == 0x0085 && length >= 8)
            sheets.emplace_back(r.U32(body), r.ShortString(body + 6, body + length));
        return true;
    });
    if (sheetIndex < 0 || static_cast<std::size_t>(sheetIndex) >= sheets.size()) return std::nullopt;
    const auto& [start, name] = sheets[static_cast<std::size_t>(sheetIndex)];
    if (name != sheetName || start + 4 > bytes.size() || r.U16(start) != 0x0809) return std::nullopt;
    TXlsColumns out;
    r.Each(start, [&](sal_uInt16 type, std::size_t body, sal_uInt16 length) {
        if (type == 0x0055 && length >= 2) out.DefaultChars = r.U16(body);   // DEFCOLWIDTH
        if (type == 0x0099 && length >= 2) out.StandardWidth = r.U16(body);  // STANDARDWIDTH
        if (type == 0x007D && length >= 10)                                  // COLINFO
            out.Columns.push_back({r.U16(body), r.U16(body + 2), r.U16(body + 4)});
        return true;
    });
    return out;
}

// Excel's column width in characters of the maximum digit width from a stored width in 1/256 of a
// character that includes the cell padding (ECMA-376 Part 1, 18.3.1.13).
double StoredWidthChars(int stored, int mdw) {
    const double px = std::trunc((stored + std::trunc(128.0 / mdw)) / 256.0 * mdw);
    return std::max(0.0, std::trunc((px - 5) / mdw * 100 + 0.5) / 100);
}

double TXlsColumns::StandardChars(int mdw) const {
    if (StandardWidth) return StoredWidthChars(*StandardWidth, mdw);
    // The base width in characters, with the padding, rounded up to whole eights of pixels.
    const double px = std::ceil((DefaultChars.value_or(8) * mdw + 5) / 8.0) * 8;
    return std::trunc((px - 5) / mdw * 100 + 0.5) / 100;
}

double TXlsColumns::ColumnChars(sal_Int32 column, int mdw) const {
    for (const auto& c : Columns)
        if (column >= c.First && column <= c.Last) return StoredWidthChars(c.Width, mdw);
    return StandardChars(mdw);
}

const TXlsColumns* TDocContext::FileColumns(const Reference<sheet::XSpreadsheet>& sheet) {
    const auto& read = FFileColumns.Get(sheet.get(), [&]() -> std::shared_ptr<const TXlsColumns> {
        // Only a document as it was loaded: the office's own sizes hold any change since.
        Reference<util::XModifiable> modifiable(Doc, UNO_QUERY);
        if (!modifiable.is() || modifiable->isModified()) return nullptr;
        const std::string path = FromUrl(Reference<frame::XModel>(Doc, UNO_QUERY_THROW)->getURL());
        if (path.empty()) return nullptr;
        try {
            const auto index =
                Reference<sheet::XCellRangeAddressable>(sheet, UNO_QUERY_THROW)->getRangeAddress().Sheet;
            const auto name = ToUtf8(Reference<container::XNamed>(sheet, UNO_QUERY_THROW)->getName());
            if (auto c = XlsColumns(RemoteContext(), path, index, name))
                return std::make_shared<const TXlsColumns>(std::move(*c));
        } catch (const uno::Exception&) {
            // a file that cannot be read again leaves the office's sizes
        }
        return nullptr;
    });
    return read.get();
}

}  // namespace quarnel::office::lo
