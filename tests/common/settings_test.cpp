/*
 * Writes small configuration files into a temporary folder, loads them through Settings::Load and
 * checks the values or the text of the SettingsError. Most cases start from one complete text,
 * either extended by further sections or with one line swapped, so that a refusal comes from the
 * change alone. Several tests alter a loaded Settings, save it and load it again, which shows that
 * the writer and the reader agree. The bank settings are followed one step further, into the
 * parameters parsed from the connection text.
 */
#include "common/Settings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace quarnel {
namespace {

// The stream is a temporary, so the file is flushed and closed before the path is returned and
// Load can read it at once. The name is fixed: a second call in the same folder replaces the first
// file.
std::string Write(const test::TempDir& dir, const std::string& body) {
    const std::string path = dir.Path() + "/quarnel.conf";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << body;
    return path;
}

// Nine lines, with field_key on the ninth. Tests below expect line numbers counted from here (9,
// 11 and 12), so a line added or removed shifts them. The closing newline lets a test append a
// section directly.
const char* kComplete =
    "; installation settings\n[bank]\nlocation = /srv/quarnel/系统题库.db\npassword = s;ecret=1\n"
    "[candidate]\nwork_root = /srv/quarnel/K\ndb_password = other\n[cipher]\nfield_key = Ab3$xY7\n";

// The complete file with one line changed (a key given twice is refused, so no later line can override).
std::string Replaced(const std::string& line, const std::string& with) {
    std::string body = kComplete;
    // The line must occur in kComplete exactly as given. Otherwise find gives npos and replace
    // throws std::out_of_range, so a stale case fails instead of testing the unchanged text.
    body.replace(body.find(line), line.size(), with);
    return body;
}

TEST(SettingsFile, ReadsEveryKeyAndDefaults) {
    test::TempDir dir;
    const Settings s = Settings::Load(Write(dir, kComplete));
    EXPECT_EQ(s.BankLocation, "/srv/quarnel/系统题库.db");
    EXPECT_EQ(s.BankPassword, "s;ecret=1");  // a ';' inside a value is part of it
    EXPECT_EQ(s.WorkRoot, "/srv/quarnel/K");
    EXPECT_EQ(s.CandidatePassword, "other");
    EXPECT_EQ(s.FieldKey, "Ab3$xY7");
    // Neither this key nor the office program is in kComplete, so these two values are the
    // defaults.
    EXPECT_EQ(s.Codepage, "CP936");
    EXPECT_EQ(s.OfficeProgram, "soffice");
    EXPECT_FALSE(s.BankIsServer());
}

TEST(SettingsFile, AnUnknownKeyIsNamedWithItsLine) {
    test::TempDir dir;
    try {
        Settings::Load(Write(dir, std::string(kComplete) + "\n[candidate]\ndb_pasword = x\n"));
        // Without this a Load that returns normally would pass the test, because the checks sit in
        // the catch block.
        ADD_FAILURE() << "a misspelt key was accepted";
    } catch (const SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("line 12: unknown key candidate.db_pasword"), std::string::npos)
            << e.what();
    }
}

TEST(SettingsFile, TheBanksBoundsAndTlsModeHaveDefaultsAndReachTheConnection) {
    test::TempDir dir;
    const Settings plain = Settings::Load(Write(dir, kComplete));
    const db::ConnectionParams d = db::ConnectionParams::Parse(plain.BankConnectionText());
    EXPECT_EQ(d.ConnectTimeout, 5);
    EXPECT_EQ(d.StatementTimeout, 5);
    EXPECT_EQ(d.UserTimeout, 10);
    EXPECT_EQ(d.SslMode, "verify-full");
    // The second [bank] section adds to the first: location and password still come from
    // kComplete.
    Settings s = Settings::Load(Write(dir, std::string(kComplete) +
                                               "[bank]\nconnect_timeout = 3\nstatement_timeout = 20\n"
                                               "keepalive_idle = 30\nuser_timeout = 0\nsslmode = verify-ca\n"
                                               "sslrootcert = /etc/quarnel/root.crt\n"));
    const std::string saved = dir.Path() + "/saved.conf";
    s.Save(saved);
    // The values pass through Save, Load, the connection text and Parse, so a key dropped at one
    // of these steps shows up below.
    const db::ConnectionParams p = db::ConnectionParams::Parse(Settings::Load(saved).BankConnectionText());
    EXPECT_EQ(p.ConnectTimeout, 3);
    EXPECT_EQ(p.StatementTimeout, 20);
    EXPECT_EQ(p.KeepaliveIdle, 30);
    // An explicit 0 has to stay 0 and not fall back to the default of 10.
    EXPECT_EQ(p.UserTimeout, 0);
    EXPECT_EQ(p.SslMode, "verify-ca");
    EXPECT_EQ(p.SslRootCert, "/etc/quarnel/root.crt");
    // The ';' and the '=' in the password must survive both the saved file and the connection
    // text.
    EXPECT_EQ(p.Password, "s;ecret=1");
}

TEST(SettingsFile, SavedFileReadsBackAndIsOwnerOnly) {
    test::TempDir dir;
    Settings s = Settings::Load(Write(dir, kComplete));
    s.OfficePipe = "pipe-x";
    EXPECT_EQ(s.FolderOpener, "pcmanfm");
    s.FolderOpener = "nautilus --new-window";
    const std::string path = dir.Path() + "/saved.conf";
    s.Save(path);
    Settings back = Settings::Load(path);
    back.File = s.File;
    EXPECT_EQ(back.BankPassword, s.BankPassword);
    EXPECT_EQ(back.OfficePipe, "pipe-x");
    EXPECT_EQ(back.FolderOpener, "nautilus --new-window");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask keeps the group and other bits: mode 0600 gives 0 and passes, 0640 gives 040 and
    // fails.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(SettingsFile, NamesTheFileAndTheKeyAtFault) {
    test::TempDir dir;
    // Each body has one fault, and key is the name the message must contain. Some faults are near
    // misses: 5s is not a plain number, and verify_full has an underscore where the mode has a
    // hyphen.
    struct Case {
        std::string body, key;
    } cases[] = {
        {"[bank]\nlocation = x\n", "bank.password"},
        {Replaced("field_key = Ab3$xY7", "field_key = short"), "cipher.field_key"},
        {Replaced("field_key = Ab3$xY7", "field_key = 准考证号码七"), "cipher.field_key"},
        {std::string(kComplete) + "[cipher]\ncodepage = NO-SUCH-CP\n", "cipher.codepage"},
        {Replaced("location = /srv/quarnel/系统题库.db", "location = postgresql://127.0.0.1:5432/bank"),
         "bank.user"},
        // A misspelt key would leave its setting unset without a word.
        {std::string(kComplete) + "[candidate]\ndb_pasword = x\n", "candidate.db_pasword"},
        {std::string(kComplete) + "[bank]\nstatement_timeout = 5s\n", "bank.statement_timeout"},
        {std::string(kComplete) + "[bank]\nsslmode = verify_full\n", "bank.sslmode"},
    };
    for (const auto& c : cases) {
        const std::string path = Write(dir, c.body);
        try {
            Settings::Load(path);
            ADD_FAILURE() << "accepted: " << c.body;
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
            // The bank password is in the bodies built from kComplete, and no message may quote
            // it, even when the fault is in the same section.
            EXPECT_EQ(std::string(e.what()).find("s;ecret"), std::string::npos) << "a secret in a message";
        }
    }
    EXPECT_THROW(Settings::Load(dir.Path() + "/missing.conf"), SettingsError);
}

TEST(SettingsFile, AKeyGivenTwiceIsRefusedWithBothLines) {
    test::TempDir dir;
    try {
        Settings::Load(Write(dir, std::string(kComplete) + "[cipher]\nfield_key = Zz9$xY7\n"));
        ADD_FAILURE() << "the later value was taken";
    } catch (const SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("key cipher.field_key is given twice, on line 9 and on line 11"),
                  std::string::npos)
            << e.what();
    }
}

// What is no settings file is refused at once, by what it is: never read without end, never waited on.
TEST(SettingsFile, OnlyARegularFileOfBoundedSizeIsRead) {
    test::TempDir dir;
    const std::string fifo = dir.Path() + "/fifo.conf";
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.Path() + "/big.conf";
    // The long line starts with ';' and so is a comment like the first line of kComplete. The
    // content is otherwise valid, which leaves the size as the reason for refusal.
    std::ofstream(big) << kComplete << std::string(100000, ';') << "\n";
    const std::string link = dir.Path() + "/zero.conf";
    // Reading through this link would never reach an end of file.
    std::filesystem::create_symlink("/dev/zero", link);
    const struct {
        std::string path, says;
    } cases[] = {
        {dir.Path(), "is a folder, not a settings file"},
        {fifo, "is not a regular file"},
        {link, "is not a regular file"},
        {big, "is too large"},
        {dir.Path() + "/none.conf", "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            Settings::Load(c.path);
            ADD_FAILURE() << "read";
        } catch (const SettingsError& e) {
            // The message has to give the path as it was passed in, then one space, then the
            // reason.
            EXPECT_NE(std::string(e.what()).find(c.path + " " + c.says), std::string::npos) << e.what();
        }
    }
}

TEST(SettingsFile, TheOfficeBoundsHaveDefaultsSaveBackAndAreChecked) {
    test::TempDir dir;
    Settings s = Settings::Load(Write(dir, kComplete));
    EXPECT_EQ(s.OfficeCallTimeout, 10);
    EXPECT_EQ(s.OfficeLoadTimeout, 60);
    // Both values differ from the defaults, so a Save that left them out would be noticed, and 30
    // is not below 4, so the pair is accepted on loading.
    s.OfficeCallTimeout = 4;
    s.OfficeLoadTimeout = 30;
    s.Save(dir.Path() + "/again.conf");
    const Settings back = Settings::Load(dir.Path() + "/again.conf");
    EXPECT_EQ(back.OfficeCallTimeout, 4);
    EXPECT_EQ(back.OfficeLoadTimeout, 30);
    // The first two cases fail on one value. In the third, 20 and 10 are each allowed alone, but
    // loading may not have less time than a single call.
    const struct {
        const char* lines;
        const char* says;
    } bad[] = {
        {"call_timeout = 0\n", "key office.call_timeout must be a whole number of seconds from 1"},
        {"load_timeout = soon\n", "key office.load_timeout must be a whole number of seconds from 1"},
        {"call_timeout = 20\nload_timeout = 10\n",
         "office.load_timeout must be at least office.call_timeout"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.lines);
        try {
            Settings::Load(Write(dir, std::string(kComplete) + "[office]\n" + b.lines));
            ADD_FAILURE() << "taken";
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
        }
    }
}

TEST(SettingsFile, TheLeaseBoundHasADefaultAndSavesBack) {
    test::TempDir dir;
    Settings s = Settings::Load(Write(dir, kComplete));
    EXPECT_EQ(s.LeaseTimeout, 150);
    // Differs from the default of 150, so reading 120 back proves that the key was written.
    s.LeaseTimeout = 120;
    s.Save(dir.Path() + "/again.conf");
    const Settings back = Settings::Load(dir.Path() + "/again.conf");
    EXPECT_EQ(back.LeaseTimeout, 120);
    try {
        Settings::Load(Write(dir, std::string(kComplete) + "[session]\nlease_timeout = 10\n"));
        ADD_FAILURE() << "a lease shorter than a minute save was taken";
    } catch (const SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("session.lease_timeout"), std::string::npos) << e.what();
    }
}

TEST(SettingsFile, TheNoContactBoundHasADefaultAndSavesBack) {
    test::TempDir dir;
    Settings s = Settings::Load(Write(dir, kComplete));
    EXPECT_EQ(s.NoContactAfter, 120);
    s.NoContactAfter = 5;
    s.Save(dir.Path() + "/again.conf");
    EXPECT_EQ(Settings::Load(dir.Path() + "/again.conf").NoContactAfter, 5);
    try {
        // Zero is refused, while the 5 saved above is accepted.
        Settings::Load(Write(dir, std::string(kComplete) + "[proctor]\nno_contact = 0\n"));
        ADD_FAILURE() << "a bound of no time was taken";
    } catch (const SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("proctor.no_contact"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace quarnel
