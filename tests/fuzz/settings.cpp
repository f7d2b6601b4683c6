// The settings reader: a file either loads or is refused with SettingsError; settings that load, saved and
// loaded again, are the same settings.
#include "common/Settings.h"
#include "Check.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace quarnel;
using quarnel::fuzz::Check;

namespace {

// One folder serves the whole process: the first call creates it and later calls return the same
// path, so each input overwrites the same two files. mkdtemp replaces the six X's inside tmpl
// itself, which is why the string is returned after the call.
const std::string& Folder() {
    static const std::string dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quarnel-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) fuzz::Fail("a temporary folder", tmpl);
        return tmpl;
    }();
    // Registered after dir is built. Exit handlers and static destructors run in reverse order, so
    // the folder is removed while dir still holds its path.
    static const bool cleaned = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        return true;
    }();
    (void)cleaned;
    return dir;
}

// Compares field by field, so a setting that is not listed here can change in Save or Load
// unnoticed.
bool Same(const Settings& a, const Settings& b) {
    return a.BankLocation == b.BankLocation && a.BankUser == b.BankUser && a.BankPassword == b.BankPassword &&
           a.WorkRoot == b.WorkRoot && a.CandidatePassword == b.CandidatePassword &&
           a.FieldKey == b.FieldKey && a.Codepage == b.Codepage && a.OfficeProgram == b.OfficeProgram &&
           a.OfficePipe == b.OfficePipe && a.Bank.ConnectTimeout == b.Bank.ConnectTimeout &&
           a.Bank.StatementTimeout == b.Bank.StatementTimeout &&
           a.Bank.KeepaliveIdle == b.Bank.KeepaliveIdle &&
           a.Bank.KeepaliveInterval == b.Bank.KeepaliveInterval &&
           a.Bank.KeepaliveCount == b.Bank.KeepaliveCount && a.Bank.UserTimeout == b.Bank.UserTimeout &&
           a.Bank.SslMode == b.Bank.SslMode && a.Bank.SslRootCert == b.Bank.SslRootCert &&
           a.LeaseTimeout == b.LeaseTimeout && a.NoContactAfter == b.NoContactAfter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = Folder() + "/quarnel.conf";
    const std::string saved = Folder() + "/saved.conf";
    {
        // The enclosing block closes the stream, so the bytes are flushed before Load opens the
        // file.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Settings s;
    try {
        s = Settings::Load(file);
    } catch (const SettingsError&) {
        return 0;
    }
    s.Save(saved);
    // Stands outside the try block: a SettingsError here means that Save wrote something Load
    // refuses, and it ends the run as a finding.
    const Settings back = Settings::Load(saved);
    Check(Same(s, back), "loaded settings save and load to the same settings", fuzz::Bytes(data, size));
    return 0;
}
