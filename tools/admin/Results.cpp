#include "admin/Results.h"

#include "admin/Csv.h"
#include "common/Lines.h"
#include "common/uFnPublic.h"
#include "common/uGrade.h"
#include "platform/text/Utf.h"
#include "session/Sections.h"

#include <iomanip>
#include <ostream>

namespace quarnel::admin {

namespace {

std::string Pad(const std::string& s, std::size_t width) {
    const std::size_t len = text::Utf8Length(s);
    return len >= width ? s : s + std::string(width - len, ' ');
}

}  // namespace

std::vector<CandidateResult> CollectResults(const Settings& s, db::Connection& bank) {
    const text::Codepage cp(s.Codepage);
    std::vector<std::string> cols;
    const auto rows = bank.Select("select * from 考生信息 order by zkh", {}, &cols);
    auto col = [&](const std::string& name) -> std::size_t {
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (cols[i] == name) return i;
        throw db::DbError("table 考生信息 has no column " + name);
    };
    const std::size_t iZkh = col("zkh"), iXm = col("xm"), iZsj = col("zsj"), iStatus = col("status"),
                      iZf = col("zf");
    std::array<std::size_t, 7> iSection{};
    for (int k = 0; k < 7; ++k) iSection[static_cast<std::size_t>(k)] = col(SectionColumn(k));

    std::vector<CandidateResult> out;
    for (const db::Row& row : rows) {
        CandidateResult r;
        r.zkh = row.Values[iZkh].AsText();
        r.xm = row.Values[iXm].AsText();
        auto fault = [&](const std::string& what) {
            if (r.Error.empty()) r.Error = what;
        };
        try {
            r.zsj = static_cast<std::int32_t>(row.Values[iZsj].AsInteger());
        } catch (const std::exception& e) {
            fault(std::string("zsj: ") + e.what());
        }
        auto decode = [&](std::size_t i, const std::string& name) -> std::optional<std::string> {
            try {
                return DecodeField(row.Values[i].AsText(), s.FieldKey, cp);
            } catch (const std::exception& e) {
                fault(name + " cannot be deciphered: " + e.what());
                return std::nullopt;
            }
        };
        r.Status = decode(iStatus, "status").value_or("?");
        r.StoredTotal = decode(iZf, "zf").value_or("?");
        std::array<std::string, 7> decoded;
        bool allGraded = true;
        for (int k = 0; k < 7; ++k) {
            const auto ks = static_cast<std::size_t>(k);
            const auto text = decode(iSection[ks], SectionColumn(k));
            SectionResult& sec = r.Sections[ks];
            if (!text) {
                sec.Error = "cannot be deciphered";
                allGraded = false;
                continue;
            }
            decoded[ks] = *text;
            try {
                sec.Tenths = SectionTenths(k, *text);
                if (*text == "NULL") allGraded = false;
            } catch (const std::exception& e) {
                sec.Error = e.what();
                fault(SectionColumn(k) + ": " + e.what());
                allGraded = false;
            }
        }
        // A section still "NULL" means the exam was not graded to the end; the final grading gives no
        // total then either.
        if (allGraded) r.Total = ComputeTotal(decoded);
        out.push_back(std::move(r));
    }
    return out;
}

std::string FormatTenths(std::int64_t tenths) {
    const bool negative = tenths < 0;
    const std::uint64_t a =
        negative ? static_cast<std::uint64_t>(-(tenths + 1)) + 1 : static_cast<std::uint64_t>(tenths);
    std::string out = (negative ? "-" : "") + std::to_string(a / 10);
    if (a % 10) out += "." + std::to_string(a % 10);
    return out;
}

void PrintResults(const std::vector<CandidateResult>& results, std::ostream& out, bool csv) {
    static const char* const kHeads[] = {"单选", "多选", "打字", "Windows", "Word", "Excel", "PowerPoint"};
    auto section = [](const SectionResult& sec) -> std::string {
        if (!sec.Error.empty()) return "?";
        return sec.Tenths ? FormatTenths(*sec.Tenths) : "-";
    };
    if (csv) {
        out << "zkh,xm,zsj,status";
        for (int k = 0; k < 7; ++k) out << ',' << SectionColumn(k);
        out << ",total,zf\r\n";
        for (const auto& r : results) {
            out << CsvField(r.zkh) << ',' << CsvField(r.xm) << ',' << r.zsj << ',' << CsvField(r.Status);
            for (const auto& sec : r.Sections) out << ',' << section(sec);
            out << ',' << (r.Total ? std::to_string(*r.Total) : "-") << ',' << CsvField(r.StoredTotal)
                << "\r\n";
        }
        return;
    }
    out << Pad("准考证号", 12) << Pad("姓名", 9) << Pad("剩余秒", 7) << Pad("状态", 5);
    for (const char* h : kHeads) out << Pad(h, 11);
    out << Pad("总分", 5) << "zf\n";
    for (const auto& r : results) {
        out << Pad(r.zkh, 12) << Pad(r.xm, 9) << Pad(std::to_string(r.zsj), 7) << Pad(r.Status, 5);
        for (const auto& sec : r.Sections) out << Pad(section(sec), 11);
        out << Pad(r.Total ? std::to_string(*r.Total) : "-", 5) << r.StoredTotal << "\n";
    }
}

}  // namespace quarnel::admin
