#include "Settings.h"

#include "platform/db/Database.h"
#include "platform/text/Codepage.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace quarnel {

namespace {

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

using Ini = std::map<std::string, std::string>;  // "section.key" -> value

Ini ReadIni(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SettingsError("settings file " + path + " cannot be read");
    Ini ini;
    std::string section, line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t.front() == '[') {
            if (t.back() != ']')
                throw SettingsError("settings file " + path + ", line " + std::to_string(lineNo) +
                                    ": malformed section heading");
            section = Trim(t.substr(1, t.size() - 2));
            continue;
        }
        const auto eq = t.find('=');
        if (eq == std::string::npos)
            throw SettingsError("settings file " + path + ", line " + std::to_string(lineNo) +
                                ": expected key = value");
        ini[section + "." + Trim(t.substr(0, eq))] = Trim(t.substr(eq + 1));
    }
    return ini;
}

}  // namespace

bool Settings::BankIsServer() const { return BankLocation.rfind("postgresql://", 0) == 0; }

std::string Settings::DefaultPath() {
    if (const char* env = std::getenv("QUARNEL_CONFIG"); env && *env) return env;
    return "/etc/quarnel/quarnel.conf";
}

Settings Settings::Load(const std::string& path) {
    const Ini ini = ReadIni(path);
    Settings s;
    s.File = path;
    auto required = [&](const char* key, std::string& into) {
        auto it = ini.find(key);
        if (it == ini.end() || it->second.empty())
            throw SettingsError("settings file " + path + ": key " + key + " is missing");
        into = it->second;
    };
    auto optional = [&](const char* key, std::string& into) {
        if (auto it = ini.find(key); it != ini.end() && !it->second.empty()) into = it->second;
    };
    required("bank.location", s.BankLocation);
    required("bank.password", s.BankPassword);
    if (s.BankIsServer())
        required("bank.user", s.BankUser);
    else
        optional("bank.user", s.BankUser);
    required("candidate.work_root", s.WorkRoot);
    required("candidate.db_password", s.CandidatePassword);
    required("cipher.field_key", s.FieldKey);
    optional("cipher.codepage", s.Codepage);
    optional("office.program", s.OfficeProgram);
    optional("office.pipe", s.OfficePipe);

    bool ascii = true;
    for (char c : s.FieldKey) ascii = ascii && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    if (s.FieldKey.size() != 7 || !ascii)
        throw SettingsError("settings file " + path + ": key cipher.field_key must be 7 ASCII characters");
    try {
        text::Codepage probe(s.Codepage);
    } catch (const std::exception&) {
        throw SettingsError("settings file " + path + ": key cipher.codepage names an unknown code page");
    }
    return s;
}

void Settings::Save(const std::string& path) const {
    std::ostringstream o;
    o << "[bank]\nlocation = " << BankLocation << "\n";
    if (!BankUser.empty()) o << "user = " << BankUser << "\n";
    o << "password = " << BankPassword << "\n\n[candidate]\nwork_root = " << WorkRoot
      << "\ndb_password = " << CandidatePassword << "\n\n[cipher]\nfield_key = " << FieldKey
      << "\ncodepage = " << Codepage << "\n\n[office]\nprogram = " << OfficeProgram << "\npipe = " << OfficePipe
      << "\n";
    // Created owner-only before the secrets are written into it.
    const mode_t old = ::umask(077);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ::umask(old);
    if (!out) throw SettingsError("settings file " + path + " cannot be written");
    ::chmod(path.c_str(), 0600);
    out << o.str();
    if (!out.flush()) throw SettingsError("settings file " + path + " cannot be written");
}

std::string Settings::BankConnectionText() const {
    db::ConnectionParams p;
    p.Provider = BankIsServer() ? "postgresql" : "sqlcipher";
    p.DataSource = BankLocation;
    p.User = BankUser;
    p.Password = BankPassword;
    return p.ToText();
}

std::string Settings::CandidateConnectionText(const std::string& ksPath) const {
    db::ConnectionParams p;
    p.Provider = "sqlcipher";
    p.DataSource = ksPath + "/" + CandidateDatabaseName();
    p.Password = CandidatePassword;
    return p.ToText();
}

}  // namespace quarnel
