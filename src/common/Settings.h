// The installation's settings file (INI). Secrets are held here and never logged or shown.
#pragma once

#include "platform/db/Database.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quarnel {

class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Settings {
    std::string File;  // where the settings were read from

    std::string BankLocation;  // a file path, or postgresql://host:port/dbname
    std::string BankUser;      // server banks only
    std::string BankPassword;
    std::string WorkRoot;
    std::string CandidatePassword;
    std::string FieldKey;  // 7 ASCII characters
    std::string Codepage = "CP936";
    std::string OfficeProgram = "soffice";
    std::string OfficePipe = "quarnel-office";
    // How long one office request may go unanswered before that office is ended ([office] call_timeout
    // for a read or a change, load_timeout for opening, storing and closing a document; seconds).
    int OfficeCallTimeout = 10;
    int OfficeLoadTimeout = 60;
    // Opens the working folder in the desktop's file manager; the folder is its last argument.
    std::string FolderOpener = "pcmanfm";  // the exam session's file manager
    // A workstation's claim on its candidate that has not been renewed for this long ([session]
    // lease_timeout, seconds) counts as gone: the minute saves renew it.
    int LeaseTimeout = 150;
    // The proctor's view counts a heartbeat older than this ([proctor] no_contact, seconds) as no contact.
    int NoContactAfter = 120;
    // The sealed copy of the file-system task's folder keeps the content of a file up to file_limit bytes
    // while the contents kept stay within folder_limit ([seal] file_limit, folder_limit); a file beyond
    // keeps its name, attributes, size and SHA-256.
    std::uint64_t SealFileLimit = 64 * 1024;
    std::uint64_t SealFolderLimit = 4 * 1024 * 1024;
    // How long the bank may hold the client, and a server bank's TLS ([bank] connect_timeout,
    // statement_timeout, keepalive_idle, keepalive_interval, keepalive_count, user_timeout, sslmode,
    // sslrootcert); the connection's own fields are unused here.
    db::ConnectionParams Bank = DefaultBank();
    static db::ConnectionParams DefaultBank() {
        db::ConnectionParams p;
        p.SslMode = "verify-full";
        return p;
    }

    bool BankIsServer() const;

    // $QUARNEL_CONFIG when set, else /etc/quarnel/quarnel.conf; always the latter when set-group-ID.
    static std::string DefaultPath();
    // A missing file, a missing key or an invalid field key raises SettingsError naming the file and key; so
    // does a file that is no regular file of bounded size, and a key given twice (with both lines).
    static Settings Load(const std::string& path);
    static Settings LoadDefault() { return Load(DefaultPath()); }
    // Writes the file readable by its owner only.
    void Save(const std::string& path) const;

    // Connection texts for the two databases (they carry passwords: never log them). A candidate database
    // is keyed for its admission number, the name of its working folder; the template stored in the bank
    // has the installation's secret as its key until a session build keys it for the candidate.
    std::string BankConnectionText() const;
    std::string CandidateConnectionText(const std::string& ksPath) const;
    std::string CandidateTemplateConnectionText(const std::string& ksPath) const;
    static std::string CandidateDatabaseName() { return "考生题库.dat"; }
};

}  // namespace quarnel
