// The candidate importer on a real bank, given the file as the tool reads it (UTF-8, else the code page):
// CSV records written back with CsvField read as the same records, and an import stores every candidate
// of the file or none.
#include "Check.h"
#include "admin/AdminOps.h"
#include "admin/Csv.h"
#include "admin/TextInput.h"
#include "platform/db/Database.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace quarnel;
using quarnel::fuzz::Check;

namespace {

struct Bank {
    std::string Dir;
    Settings S;
    db::Connection Conn;
};

Bank& TheBank() {
    // The bank is made on the first input and shared by all later ones. It is never deleted, so
    // the exit handler can still read its folder name through TheBank.
    static Bank* bank = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quarnel-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) fuzz::Fail("a temporary folder", tmpl);
        auto* b = new Bank;
        b->Dir = tmpl;
        admin::ExamConfig config;
        config.Strategy = "1,单项选择题,1,1,A%,1,";
        b->S = admin::InitInstallation(tmpl + "/install", config);
        admin::ConnectBank(b->S, b->Conn);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(TheBank().Dir, ec);
        });
        return b;
    }();
    return *bank;
}

std::int64_t Count(db::Connection& c) {
    return c.Select("select count(*) from 考生信息", {}, nullptr).at(0).Values.at(0).AsInteger();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bank& bank = TheBank();
    const std::string file = bank.Dir + "/candidates.csv";
    {
        // The inner block closes the stream, so the bytes are written out before ReadInputText
        // opens the file. Truncation removes what a longer earlier input left.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string csv = admin::ReadInputText(file, bank.S.Codepage);

    // Text that the parser refuses only skips the round trip; the import below still gets it.
    try {
        const auto records = admin::ParseCsv(csv, "candidates.csv");
        std::string again;
        for (const admin::CsvRecord& r : records) {
            // The comma goes before every field but the first, so a record of three fields gets
            // two commas.
            for (std::size_t i = 0; i < r.Fields.size(); ++i)
                again += (i ? "," : "") + admin::CsvField(r.Fields[i]);
            again += "\r\n";
        }
        const auto back = admin::ParseCsv(again, "again.csv");
        // The counts are compared first because the loop below indexes both lists by the size of
        // one.
        Check(back.size() == records.size(), "written CSV records read back as many", csv);
        for (std::size_t i = 0; i < back.size(); ++i)
            Check(back[i].Fields == records[i].Fields, "written CSV records read back the same", csv);
    } catch (const admin::AdminError&) {
    }

    std::size_t stored = 0;
    bool refused = false;
    try {
        stored = admin::ImportCandidates(bank.S, bank.Conn, csv, "candidates.csv");
    } catch (const admin::AdminError&) {
        refused = true;
    }
    const std::int64_t rows = Count(bank.Conn);
    // If the third of three candidates is refused, the table must hold 0 rows, not 2; if all are
    // accepted, it must hold 3.
    Check(refused ? rows == 0 : rows == static_cast<std::int64_t>(stored),
          "an import stores all of its candidates or none", csv);
    // The count covers the whole table, so each input has to start with it empty; rows left here
    // would break the check for the next one.
    bank.Conn.Execute("delete from 考生信息");
    return 0;
}
