/*
 * Turns the settings file into a checked Settings value, writes one back, and builds the database
 * connection texts from it. Loading runs in two stages: the text is read whole and split into a
 * map of "section.key" entries, then each known key is copied over its default and checked. Any
 * failure throws SettingsError before a value is returned, so callers never hold a half-filled
 * one. Saving leaves out most settings that equal their defaults, which loading then fills in
 * again. A new key has to be added to the known keys, to Load and to Save.
 */
#include "common/Settings.h"

#include "common/CandidateKey.h"
#include "common/Privilege.h"

#include "platform/db/Database.h"
#include "platform/text/Codepage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace quarnel {

namespace {

// A text of nothing but blanks gives "", so the last search below always finds a character.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The line is kept with the value so that a later check, made after parsing, can still say where
// the value stands.
struct TEntry {
    std::string Value;
    int Line = 0;
};
using Ini = std::map<std::string, TEntry>;  // "section.key" -> value

// Every key that someone reads; any other is a misspelling that would leave a setting at its default.
const char* const kKnownKeys[] = {
    "bank.location",
    "bank.user",
    "bank.password",
    "bank.connect_timeout",
    "bank.statement_timeout",
    "bank.keepalive_idle",
    "bank.keepalive_interval",
    "bank.keepalive_count",
    "bank.user_timeout",
    "bank.sslmode",
    "bank.sslrootcert",
    "candidate.work_root",
    "candidate.db_password",
    "cipher.field_key",
    "cipher.codepage",
    "office.program",
    "office.pipe",
    "office.call_timeout",
    "office.load_timeout",
    "proctor.no_contact",
    "session.lease_timeout",
    "shell.open_folder",
    "seal.file_limit",
    "seal.folder_limit",
};

// A settings file is a few hundred bytes; anything near this is not one.
constexpr std::uintmax_t kMaxSettingsBytes = 64 * 1024;

// The whole file, read through one descriptor that is checked to be a regular file of bounded size first:
// a link to a device or a FIFO never blocks or floods the reader.
std::string ReadBounded(const std::string& path) {
    // O_NONBLOCK makes the open of a FIFO return at once instead of waiting for a writer, and
    // O_NOCTTY keeps a terminal from becoming the controlling one; the type check below then
    // refuses both.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Saved first, since building the message may itself change errno.
        const int err = errno;
        throw SettingsError("settings file " + path + " cannot be read: " + std::strerror(err));
    }
    // Closes the descriptor on every way out, the throws below included.
    struct FdCloser {
        int Fd;
        ~FdCloser() { ::close(Fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw SettingsError("settings file " + path + " cannot be read");
    if (S_ISDIR(st.st_mode))
        throw SettingsError("settings file " + path + " is a folder, not a settings file");
    if (!S_ISREG(st.st_mode)) throw SettingsError("settings file " + path + " is not a regular file");
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxSettingsBytes)
        throw SettingsError("settings file " + path + " is too large (" + std::to_string(st.st_size) +
                            " bytes; a settings file has at most " + std::to_string(kMaxSettingsBytes) + ")");
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal that arrives before any data is no failure; the read is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw SettingsError("settings file " + path + " cannot be read");
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // The size from fstat holds only for that moment, so the limit is applied again to what
        // really arrives; the text passes it by one buffer at most.
        if (text.size() > kMaxSettingsBytes)
            throw SettingsError("settings file " + path + " is too large (it grew while being read)");
    }
    return text;
}

Ini ReadIni(const std::string& path) {
    std::istringstream in(ReadBounded(path));
    Ini ini;
    std::string section, line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // A UTF-8 byte order mark would otherwise hide the '[' of a heading on the first line.
        if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        const std::string t = Trim(line);
        // Comments are whole lines only: a ';' or '#' after a value stays part of that value.
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t.front() == '[') {
            // A lone "[" fails here too, as its last character is not ']', so the length t.size()
            // - 2 below cannot go under zero.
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
        // Only the first '=' divides, so a value may contain more of them. An entry above the
        // first heading gets a key such as ".user", which the check below refuses as unknown.
        const std::string key = section + "." + Trim(t.substr(0, eq));
        if (std::find(std::begin(kKnownKeys), std::end(kKnownKeys), key) == std::end(kKnownKeys))
            throw SettingsError("settings file " + path + ", line " + std::to_string(lineNo) +
                                ": unknown key " + key);
        // Keys are compared with their section, so a repeated heading is accepted and continues
        // its section, but a key repeated under it is not.
        if (auto it = ini.find(key); it != ini.end())
            throw SettingsError("settings file " + path + ": key " + key + " is given twice, on line " +
                                std::to_string(it->second.Line) + " and on line " + std::to_string(lineNo));
        ini[key] = {Trim(t.substr(eq + 1)), lineNo};
    }
    return ini;
}

}  // namespace

// An exact, case-sensitive prefix; any other location is taken as the path of a database file.
bool Settings::BankIsServer() const { return BankLocation.rfind("postgresql://", 0) == 0; }

std::string Settings::DefaultPath() {
    // With the group that owns the secrets, no one but the administrator names the file.
    if (privilege::RunsWithGroup()) return "/etc/quarnel/quarnel.conf";
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("QUARNEL_CONFIG"); env && *env) return env;
    return "/etc/quarnel/quarnel.conf";
}

// The lambdas share one rule: a key with an empty value is treated like an absent key. Checks that
// involve two settings, or a default, run after the values concerned have been read.
Settings Settings::Load(const std::string& path) {
    const Ini ini = ReadIni(path);
    Settings s;
    s.File = path;
    auto required = [&](const char* key, std::string& into) {
        auto it = ini.find(key);
        if (it == ini.end() || it->second.Value.empty())
            throw SettingsError("settings file " + path + ": key " + key + " is missing");
        into = it->second.Value;
    };
    // Leaves the default standing when there is nothing to take.
    auto optional = [&](const char* key, std::string& into) {
        if (auto it = ini.find(key); it != ini.end() && !it->second.Value.empty()) into = it->second.Value;
    };
    // Accepts whole numbers from least to 86400, one day. "10s" is refused because parsing stops
    // at the 's', and a number too big for long is refused because strtol then gives its largest
    // or smallest value. The early return matters: strtol would read an empty text as 0 without
    // complaint.
    auto seconds = [&](const char* key, int& into, int least) {
        auto it = ini.find(key);
        if (it == ini.end() || it->second.Value.empty()) return;
        const std::string& v = it->second.Value;
        char* end = nullptr;
        const long n = std::strtol(v.c_str(), &end, 10);
        if (*end != '\0' || n < least || n > 86400)
            throw SettingsError("settings file " + path + ", line " + std::to_string(it->second.Line) +
                                ": key " + key + " must be a whole number of seconds from " +
                                std::to_string(least));
        into = static_cast<int>(n);
    };
    auto bytes = [&](const char* key, std::uint64_t& into) {
        auto it = ini.find(key);
        if (it == ini.end() || it->second.Value.empty()) return;
        const std::string& v = it->second.Value;
        char* end = nullptr;
        // Cleared because strtoull reports overflow through errno and does not reset it on
        // success.
        errno = 0;
        const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
        // The sign is checked by hand, since strtoull accepts a minus and wraps the result around:
        // "-18446744073709551615" would come out as 1.
        if (*end != '\0' || errno != 0 || v[0] == '-' || n > (std::uint64_t{1} << 30))
            throw SettingsError("settings file " + path + ", line " + std::to_string(it->second.Line) +
                                ": key " + key + " must be a whole number of bytes up to 1073741824");
        into = n;
    };
    required("bank.location", s.BankLocation);
    required("bank.password", s.BankPassword);
    // Needs the location read above: only a server bank must have a user, while a file bank may
    // leave it out.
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
    optional("shell.open_folder", s.FolderOpener);
    seconds("bank.connect_timeout", s.Bank.ConnectTimeout, 0);
    seconds("bank.statement_timeout", s.Bank.StatementTimeout, 0);
    seconds("bank.keepalive_idle", s.Bank.KeepaliveIdle, 1);
    seconds("bank.keepalive_interval", s.Bank.KeepaliveInterval, 1);
    seconds("bank.keepalive_count", s.Bank.KeepaliveCount, 1);
    seconds("bank.user_timeout", s.Bank.UserTimeout, 0);
    // The floor of 90 keeps a lease longer than the minute between the saves that renew it.
    seconds("session.lease_timeout", s.LeaseTimeout, 90);
    seconds("office.call_timeout", s.OfficeCallTimeout, 1);
    seconds("office.load_timeout", s.OfficeLoadTimeout, 1);
    // Compares the final values, defaults included: call_timeout = 90 alone is refused, because
    // load_timeout is still 60.
    if (s.OfficeLoadTimeout < s.OfficeCallTimeout)
        throw SettingsError("settings file " + path +
                            ": key office.load_timeout must be at least office.call_timeout");
    seconds("proctor.no_contact", s.NoContactAfter, 1);
    bytes("seal.file_limit", s.SealFileLimit);
    bytes("seal.folder_limit", s.SealFolderLimit);
    optional("bank.sslmode", s.Bank.SslMode);
    optional("bank.sslrootcert", s.Bank.SslRootCert);
    static const char* const kSslModes[] = {"disable", "allow",     "prefer",
                                            "require", "verify-ca", "verify-full"};
    // Run on the default as well, so a change to the mode in DefaultBank must stay within this
    // list.
    if (std::find(std::begin(kSslModes), std::end(kSslModes), s.Bank.SslMode) == std::end(kSslModes))
        throw SettingsError("settings file " + path +
                            ": key bank.sslmode must be one of disable, allow, prefer, "
                            "require, verify-ca, verify-full");

    bool ascii = true;
    // The casts make bytes from 0x80 up compare as large numbers even where char is signed; 0x20
    // to 0x7E pass.
    for (char c : s.FieldKey)
        ascii = ascii && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    if (s.FieldKey.size() != 7 || !ascii)
        throw SettingsError("settings file " + path + ": key cipher.field_key must be 7 ASCII characters");
    // Built only to learn whether the name is accepted, then dropped; a wrong name thus shows at
    // loading and not at first use.
    try {
        text::Codepage probe(s.Codepage);
    } catch (const std::exception&) {
        throw SettingsError("settings file " + path + ": key cipher.codepage names an unknown code page");
    }
    return s;
}

// The whole text is put together in memory before the file is opened. The order of the output
// counts, because each key belongs to the heading last written.
void Settings::Save(const std::string& path) const {
    std::ostringstream o;
    o << "[bank]\nlocation = " << BankLocation << "\n";
    if (!BankUser.empty()) o << "user = " << BankUser << "\n";
    o << "password = " << BankPassword << "\n";
    const db::ConnectionParams d = DefaultBank();
    // Key, current value and default; these lines continue the [bank] section, so they must come
    // before the next heading.
    const std::tuple<const char*, int, int> bounds[] = {
        {"connect_timeout", Bank.ConnectTimeout, d.ConnectTimeout},
        {"statement_timeout", Bank.StatementTimeout, d.StatementTimeout},
        {"keepalive_idle", Bank.KeepaliveIdle, d.KeepaliveIdle},
        {"keepalive_interval", Bank.KeepaliveInterval, d.KeepaliveInterval},
        {"keepalive_count", Bank.KeepaliveCount, d.KeepaliveCount},
        {"user_timeout", Bank.UserTimeout, d.UserTimeout}};
    for (const auto& [key, value, standard] : bounds)
        if (value != standard) o << key << " = " << value << "\n";
    if (Bank.SslMode != d.SslMode) o << "sslmode = " << Bank.SslMode << "\n";
    if (!Bank.SslRootCert.empty()) o << "sslrootcert = " << Bank.SslRootCert << "\n";
    o << "\n[candidate]\nwork_root = " << WorkRoot << "\ndb_password = " << CandidatePassword
      << "\n\n[cipher]\nfield_key = " << FieldKey << "\ncodepage = " << Codepage
      << "\n\n[office]\nprogram = " << OfficeProgram << "\npipe = " << OfficePipe << "\n";
    // A fresh object supplies the defaults to compare with. A call_timeout of 10 is left out,
    // while 20 is written, still under [office].
    const Settings standard;
    if (OfficeCallTimeout != standard.OfficeCallTimeout) o << "call_timeout = " << OfficeCallTimeout << "\n";
    if (OfficeLoadTimeout != standard.OfficeLoadTimeout) o << "load_timeout = " << OfficeLoadTimeout << "\n";
    if (NoContactAfter != standard.NoContactAfter)
        o << "\n[proctor]\nno_contact = " << NoContactAfter << "\n";
    if (LeaseTimeout != standard.LeaseTimeout) o << "\n[session]\nlease_timeout = " << LeaseTimeout << "\n";
    if (FolderOpener != standard.FolderOpener) o << "\n[shell]\nopen_folder = " << FolderOpener << "\n";
    // Either limit that differs brings out both, under their one heading.
    if (SealFileLimit != standard.SealFileLimit || SealFolderLimit != standard.SealFolderLimit)
        o << "\n[seal]\nfile_limit = " << SealFileLimit << "\nfolder_limit = " << SealFolderLimit << "\n";
    // Created owner-only before the secrets are written into it.
    const mode_t old = ::umask(077);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ::umask(old);
    // The umask shapes only a newly created file; one that was already there keeps its mode
    // through the open, which is why chmod follows.
    if (!out) throw SettingsError("settings file " + path + " cannot be written");
    ::chmod(path.c_str(), 0600);
    out << o.str();
    // Flushed here because a full disk may show only when the buffer is written out, and the
    // destructor would swallow that error.
    if (!out.flush()) throw SettingsError("settings file " + path + " cannot be written");
}

// Starts from a copy of Bank, so the timeouts, keepalive and TLS settings go along; only the four
// connection fields are filled in.
std::string Settings::BankConnectionText() const {
    db::ConnectionParams p = Bank;
    p.Provider = BankIsServer() ? "postgresql" : "sqlcipher";
    p.DataSource = BankLocation;
    p.User = BankUser;
    p.Password = BankPassword;
    return p.ToText();
}

// Starts from fresh parameters and takes over only the statement timeout, as the bank's other
// settings do not apply to this local file. The password is the installation's secret as it
// stands, so this text does not open a database already keyed for a candidate.
std::string Settings::CandidateTemplateConnectionText(const std::string& ksPath) const {
    db::ConnectionParams p;
    p.StatementTimeout = Bank.StatementTimeout;
    p.Provider = "sqlcipher";
    p.DataSource = ksPath + "/" + CandidateDatabaseName();
    p.Password = CandidatePassword;
    return p.ToText();
}

// The key depends on the last component of ksPath, so the path must not end in a slash:
// "/work/123" gives "123", but "/work/123/" gives an empty name and with it another key.
std::string Settings::CandidateConnectionText(const std::string& ksPath) const {
    db::ConnectionParams p;
    p.StatementTimeout = Bank.StatementTimeout;
    p.Provider = "sqlcipher";
    p.DataSource = ksPath + "/" + CandidateDatabaseName();
    // The working folder is named by the admission number.
    p.Password = CandidateDatabaseKey(CandidatePassword, std::filesystem::path(ksPath).filename().string());
    return p.ToText();
}

}  // namespace quarnel
