/*
 * Carries out the administrator's work on an installation: makes one, changes and reads its exam
 * settings, registers and resets candidates, stores attached files and inspects the whole for
 * faults. Callers hand in a Settings object and an open bank connection; init is the exception,
 * making both for itself. The settings carry the field key and code page with which the bank's
 * enciphered columns are written and read, so bank and settings file belong together. Changes are
 * checked first and then written, and a refusal is thrown as AdminError with a message for the
 * administrator. The inspection at the end collects its findings instead, so that one fault does
 * not hide the next.
 */
#include "admin/AdminOps.h"

#include "admin/Candidates.h"
#include "admin/Csv.h"
#include "admin/DocumentKind.h"
#include "admin/TextInput.h"
#include "common/FieldCipher.h"
#include "common/GradeLines.h"
#include "common/Lines.h"
#include "platform/shell/Shell.h"
#include "platform/text/Utf.h"
#include "session/ExamSchema.h"
#include "session/RecordWrites.h"
#include "session/RegisteredTime.h"
#include "session/Sections.h"
#include "session/Session.h"
#include "session/SessionBuild.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <set>

namespace quarnel::admin {

namespace fs = std::filesystem;

namespace {

// The record's enciphered columns: status, total and the seven sections.
const std::set<std::string>& Enciphered() {
    // Built once, on the first call, since SectionColumns supplies part of the set. ShowCandidate
    // looks column names up here to decide between deciphering a value and showing it as stored.
    static const std::set<std::string> columns = [] {
        std::set<std::string> c = {"status", "zf"};
        for (const std::string& col : SectionColumns()) c.insert(col);
        return c;
    }();
    return columns;
}

db::ConnectionParams ParamsOf(const std::string& text) { return db::ConnectionParams::Parse(text); }

// Encipherment works on the text in the configured code page, so a character outside that page
// would be lost here. Callers that take free text run RequireCodepage first.
std::string Enc(const Settings& s, const std::string& plain) {
    return EncodeField(plain, s.FieldKey, text::Codepage(s.Codepage));
}

// The template is built as a file of its own, then stored byte for byte.
db::Blob BuildCandidateTemplate(const Settings& s, const std::string& scratchDir) {
    // The random part keeps the name clear of other files in the folder, which is the
    // installation's own folder during init.
    const std::string path = scratchDir + "/template-" + RandomSecret(8) + ".dat";
    db::ConnectionParams p;
    p.Provider = "sqlcipher";
    p.DataSource = path;
    // The template takes the candidate database password, and CheckTemplate later opens it with
    // the same settings. A changed password in the settings file therefore no longer fits the
    // stored template.
    p.Password = s.CandidatePassword;
    db::Connection::CreateDatabase(p);
    {
        // The inner block ends the connection's life before the file is read back, so that the
        // bytes are those of a closed, completely written database.
        db::Connection c;
        c.SetParams(p);
        c.Connect();
        schema::CreateCandidateTemplate(c);
        c.Disconnect();
    }
    std::ifstream in(path, std::ios::binary);
    db::Blob bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    fs::remove(path);
    // An unreadable file also ends up here, as the stream then yields no bytes. An empty template
    // must not reach the bank, for candidates' databases are made from it.
    if (bytes.empty()) throw AdminError("the candidate database template could not be built");
    return bytes;
}

}  // namespace

// Cuts each stretch from " (in: " up to the next closing bracket, so that the administrator reads
// the database's message without the SQL. "no table x (in: select 1), stop" becomes "no table x,
// stop". Where no bracket closes, the rest of the message goes too.
std::string WithoutStatement(const std::string& message) {
    std::string out = message;
    for (std::size_t at; (at = out.find(" (in: ")) != std::string::npos;) {
        const std::size_t end = out.find(')', at);
        out.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    return out;
}

// Draws each character independently and evenly from an alphabet without I, O, l, o, 0 and 1,
// which are easily confused when a password is copied by hand.
std::string RandomSecret(std::size_t length) {
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    std::random_device rd;  // the system's random source
    // The array's size counts the terminating zero, and the distribution includes its upper bound,
    // hence minus 2. With 56 characters the size is 57 and the indices run from 0 to 55.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out.push_back(kAlphabet[pick(rd)]);
    return out;
}

// Compares the whole plain text, without trimming. Preflight passes the deciphered column through
// the same test, so what init and config accept is also what the inspection accepts.
void CheckExamType(const std::string& type) {
    if (type != "模拟考试" && type != "正式考试")
        throw AdminError("the exam type \"" + type +
                         "\" is neither 模拟考试 (a mock exam) nor 正式考试 (a formal exam)");
}

void CheckDisplayScore(const std::string& display) {
    if (display != "客户端" && display != "服务器")
        throw AdminError("where the score is shown, \"" + display +
                         "\", is neither 客户端 (on the client) nor 服务器 (on the server only)");
}

// Returns the first fault as the end of a sentence, or an empty string for a usable number. The
// length test comes first, so the later look at the last character cannot meet an empty string.
std::string AdmissionNumberFault(const std::string& zkh) {
    if (text::Utf8Length(zkh) != 11)
        return "it has " + std::to_string(text::Utf8Length(zkh)) + " characters, not 11";
    // The length above counts characters, not bytes. This loop limits each byte to visible ASCII,
    // so a number that passes is exactly 11 bytes long as well.
    for (char ch : zkh)
        if (static_cast<unsigned char>(ch) < 0x21 || static_cast<unsigned char>(ch) > 0x7E)
            return "it holds a blank, a control or a non-ASCII character";
    // It names the working folder: one plain name that Windows could make too.
    if (!shell::IsPlainFolderName(zkh) || zkh.find_first_of("\\/:*?\"<>|") != std::string::npos)
        return "it holds a character that a folder name cannot hold (/ \\ : * ? \" < > |)";
    if (zkh.back() == '.') return "it ends with a dot, which Windows drops from a folder name";
    return {};
}

// Makes the folder, the bank, the candidate template and the settings file, in that order, and
// returns the settings. If made is given, it receives only the passwords drawn here; one that the
// caller chose stays empty in it, so a caller can tell which ones still have to be shown.
Settings InitInstallation(const std::string& dir, const ExamConfig& config, const std::string& bankLocation,
                          const std::string& bankUser, const std::string& bankPassword,
                          ProctorPasswords* made, const std::string& sslMode,
                          const std::string& sslRootCert) {
    CheckExamType(config.Type);
    CheckDisplayScore(config.DisplayScore);
    if (made) *made = {};
    // The bank file, the template and the folders are made owner-only; the administrator gives them to
    // the group afterwards, as the exam day asks.
    struct Umask {
        // The mask takes effect when the object is constructed and is put back when the function
        // is left, by return or by exception. It must stand before the first folder or file is
        // made.
        mode_t Old = ::umask(077);
        ~Umask() { ::umask(Old); }
    } ownerOnly;
    // What init makes is removed again on any failure: a refused init leaves nothing behind.
    std::vector<fs::path> made_paths;
    // Walks the recorded paths backwards, so that what was made last goes first. Errors are
    // swallowed through the error code, because a destructor that runs during an exception must
    // not throw.
    struct Undo {
        std::vector<fs::path>& paths;
        bool done = false;
        ~Undo() {
            if (done) return;
            std::error_code ec;
            for (auto it = paths.rbegin(); it != paths.rend(); ++it) fs::remove_all(*it, ec);
        }
    } undo{made_paths};
    // Records the folders that are really new, before making them. For /a/b/c where only /a
    // exists, fresh holds c and then b; they are recorded in reverse as b, c, and the undo removes
    // c and then b. /a is not recorded and so survives a failed init, with whatever it held.
    auto makeDir = [&](const fs::path& p) {
        std::vector<fs::path> fresh;
        for (fs::path q = fs::absolute(p).lexically_normal(); !q.empty() && !fs::exists(q);
             q = q.parent_path())
            fresh.push_back(q);
        fs::create_directories(p);
        made_paths.insert(made_paths.end(), fresh.rbegin(), fresh.rend());
    };
    // The path is made absolute because it goes into the settings, which must mean the same place
    // whatever folder a later program is started from.
    const std::string dirAbs = fs::absolute(dir).lexically_normal().string();
    const std::string conf = dirAbs + "/quarnel.conf";
    // The settings file is the mark of a finished installation. Replacing it would lose the field
    // key, and without that key the enciphered columns of the existing bank cannot be read.
    if (fs::exists(conf))
        throw AdminError("an installation exists already in " + dirAbs + " (its settings file " + conf +
                         "); give another folder");

    Settings s;
    s.File = conf;
    // Without a location, the bank is a file in the installation's own folder. The location also
    // decides what BankIsServer answers below, so it must be set before the first such question.
    s.BankLocation = bankLocation.empty() ? dirAbs + "/系统题库.db" : bankLocation;
    s.BankUser = bankUser;
    // An empty mode leaves the default of the settings in place, whereas an empty root certificate
    // is taken over as it is.
    if (!sslMode.empty()) s.Bank.SslMode = sslMode;
    s.Bank.SslRootCert = sslRootCert;
    // A server account has its password already; only a new bank file can take a fresh one.
    if (s.BankIsServer() && (bankUser.empty() || bankPassword.empty()))
        throw AdminError(
            "a bank on a server needs its account: --bank-user and --bank-password "
            "(or QUARNEL_BANK_PASSWORD)");
    // On a server the password is known to be given at this point, so a random one is drawn only
    // for a new bank file.
    s.BankPassword = bankPassword.empty() ? RandomSecret(24) : bankPassword;
    s.WorkRoot = dirAbs + "/K";
    s.CandidatePassword = RandomSecret(24);
    // This key enciphers the columns written below and is kept in the settings file alone. Enc
    // needs it, so it must be set before the first enciphered insert.
    s.FieldKey = RandomSecret(7);

    // Asked before anything is made or recorded. A bank file that was there already thus never
    // enters the undo list and cannot be deleted by a failing init.
    if (!s.BankIsServer() && fs::exists(s.BankLocation))
        throw AdminError("a system bank exists already: " + s.BankLocation + "; give another folder");
    makeDir(dirAbs);

    db::Connection bank;
    if (!s.BankIsServer()) {
        db::Connection::CreateDatabase(ParamsOf(s.BankConnectionText()));
        // Recorded separately from the folders, since the bank file may lie outside the
        // installation's folder, where removing the folder would not reach it.
        made_paths.push_back(s.BankLocation);
    }
    bank.SetConnectionText(s.BankConnectionText());
    try {
        bank.Connect();
    } catch (const std::exception& e) {
        // The statement is cut from the message, and the location is named instead, which is what
        // the administrator can correct.
        throw AdminError("the bank " + s.BankLocation + " cannot be reached: " + WithoutStatement(e.what()));
    }
    if (s.BankIsServer()) {
        bool held = true;
        try {
            // Serves only as a probe: the table's columns are not used. A database error is taken
            // to mean that the table does not exist, and so that the database is free for a new
            // installation.
            bank.TableColumns("考生信息");
        } catch (const db::DbError&) {
            held = false;
        }
        if (held)
            throw AdminError(
                "the bank " + s.BankLocation +
                " holds an installation already; init makes a new one only in an empty database");
    }
    schema::CreateSystemBank(bank);
    // Takes the tables away again when a later step fails on a server, where there is no bank file
    // for the undo to remove. It is set up only after the tables were made, so the refusal above
    // leaves the tables of an existing installation alone.
    struct DropTables {
        db::Connection& bank;
        bool server;
        bool done = false;
        ~DropTables() {
            if (done || !server) return;
            // Each drop has its own try, so a table that cannot be dropped does not keep the
            // others from going, and no exception leaves the destructor.
            for (const db::TableDef& t : schema::SystemBank()) try {
                    bank.Execute("drop table " + t.Name);
                } catch (const std::exception&) {
                }
        }
    } drop{bank, s.BankIsServer()};
    makeDir(s.WorkRoot);
    // The server's bounds on the bank's role: a pooler in transaction mode passes no startup options,
    // so the client cannot ask for them at connect.
    if (s.BankIsServer())
        for (const auto& [name, ms] : db::RoleTimeouts(s.Bank.StatementTimeout))
            bank.Execute("alter role current_user set " + name + " = " + std::to_string(ms));
    const db::Blob tmpl = BuildCandidateTemplate(s, dirAbs);
    // The template, the one row of sysconfig and the check of the record number are committed
    // together. The transaction is declared after the cleaning objects and therefore ends before
    // they run.
    db::Transaction tx(bank);
    bank.Execute("insert into 附加文件 (FileName, Filestream) values (:v_name, :v_file)",
                 {{"v_name", db::Value("考生题库.dat")}, {"v_file", db::Value(tmpl)}});
    // Chosen or drawn, the passwords are enciphered into sysconfig, where ReadProctorPasswords can
    // read them back later.
    const std::string retry = config.RetryPassword.empty() ? RandomSecret(12) : config.RetryPassword;
    const std::string cont = config.ContinuePassword.empty() ? RandomSecret(12) : config.ContinuePassword;
    if (made) {
        if (config.RetryPassword.empty()) made->Retry = retry;
        if (config.ContinuePassword.empty()) made->Continue = cont;
    }
    bank.Execute(
        "insert into sysconfig (名称, 类型, 显示成绩, 重考密码, 续考密码, 试题策略) "
        "values (:v_name, :v_type, :v_disp, :v_retry, :v_cont, :v_strategy)",
        {{"v_name", db::Value(config.Name)},
         {"v_type", db::Value(Enc(s, config.Type))},
         {"v_disp", db::Value(Enc(s, config.DisplayScore))},
         {"v_retry", db::Value(Enc(s, retry))},
         {"v_cont", db::Value(Enc(s, cont))},
         {"v_strategy", db::Value(config.Strategy)}});
    // The template must be record 1, because AttachFile refuses that number and the inspection
    // looks for the template under it. The insert above left the number to the database, so it is
    // read back here before the commit.
    const auto rows = bank.Select("select Guid from 附加文件", {}, nullptr);
    if (rows.size() != 1 || rows[0].Values[0].AsInteger() != 1)
        throw AdminError("the candidate database template did not become record 1 of 附加文件");
    tx.Commit();
    bank.Disconnect();
    // Saved last, after the commit, so that a settings file does not announce an installation
    // whose bank was not finished.
    s.Save(conf);
    // Only here do both cleaning objects stand down. A settings file that cannot be written still
    // leads to the new bank file and folders being removed.
    undo.done = drop.done = true;
    return s;
}

void ConnectBank(const Settings& s, db::Connection& conn) {
    conn.SetConnectionText(s.BankConnectionText());
    conn.Connect();
}

// Registers one candidate as not started. Status and total are stored as enciphered zeros rather
// than left empty, for the inspection deciphers the status and reports one that it cannot read as
// a number.
void AddCandidate(const Settings& s, db::Connection& bank, const std::string& zkh, const std::string& xm,
                  std::int32_t seconds) {
    // All faults of the three values are gathered and reported in one message, one to a line, so
    // that the caller can correct them in one go.
    if (const auto faults = CandidateFaults(zkh, xm, seconds); !faults.empty())
        throw AdminError(JoinLines(faults));
    // Case is ignored, so 0101p000005 is refused when 0101P000005 exists. Lookups in this code
    // ignore case too, and two such records could not be told apart by them.
    const auto existing = bank.Select("select zkh from 考生信息 where lower(zkh) = lower(:v_zkh)",
                                      {{"v_zkh", db::Value(zkh)}}, nullptr);
    if (!existing.empty()) throw AdminError("admission number " + zkh + " is registered already");
    bank.Execute(
        "insert into 考生信息 (zkh, xm, zsj, status, zf) values (:v_zkh, :v_xm, :v_zsj, :v_status, :v_zf)",
        {{"v_zkh", db::Value(zkh)},
         {"v_xm", db::Value(xm)},
         {"v_zsj", db::Value(std::int64_t{seconds})},
         {"v_status", db::Value(Enc(s, "0"))},
         {"v_zf", db::Value(Enc(s, "0"))}});
    // The time in the record is the time left, so the time granted at registration is stored apart
    // from it. ResetCandidate writes both again.
    StoreRegisteredTime(bank, zkh, seconds);
}

// Enciphers each line on its own and writes one line for each one read, empty ones included, so
// line numbers agree between input and output. A carriage return from a Windows file is dropped
// first; otherwise it would become part of the enciphered value.
void EncodeLines(const Settings& s, std::istream& in, std::ostream& out) {
    const text::Codepage cp(s.Codepage);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out << EncodeField(line, s.FieldKey, cp) << '\n';
    }
}

// The counterpart of EncodeLines: with the same key and code page it gives back the plain lines.
// Here a leftover carriage return would spoil the enciphered text.
void DecodeLines(const Settings& s, std::istream& in, std::ostream& out) {
    const text::Codepage cp(s.Codepage);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out << DecodeField(line, s.FieldKey, cp) << '\n';
    }
}

// Returns each column of the record with its value, in the table's order. The names come from the
// query itself, so a column added to the table appears without a change here. An error while
// deciphering leaves this method as an exception, unlike in DescribeReset, which prints a marker
// for it.
std::vector<std::pair<std::string, std::string>> ShowCandidate(const Settings& s, db::Connection& bank,
                                                               const std::string& zkh) {
    std::vector<std::string> cols;
    const auto rows = bank.Select("select * from 考生信息 where lower(zkh) = lower(:v_zkh)",
                                  {{"v_zkh", db::Value(zkh)}}, &cols);
    if (rows.empty()) throw AdminError("no candidate with admission number " + zkh);
    const text::Codepage cp(s.Codepage);
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const std::string raw = rows[0].Values[i].AsText();
        out.emplace_back(cols[i], Enciphered().count(cols[i]) ? DecodeField(raw, s.FieldKey, cp) : raw);
    }
    return out;
}

namespace {

// An enciphered value goes through the code page; a character it cannot hold would come back as "?".
void RequireCodepage(const Settings& s, const std::string& what, const std::string& value) {
    // Converts the value to the code page and back and compares. Any difference means that the
    // stored value would not be what was typed, which for a password would lock out the person who
    // types it correctly.
    const text::Codepage cp(s.Codepage);
    if (cp.ToUtf8(cp.FromUtf8(value)) != value)
        throw AdminError(what + " holds a character that code page " + s.Codepage + " cannot store");
}

// Counts characters, not bytes: a name of 100 Chinese characters passes a width of 100 although it
// takes some 300 bytes in UTF-8.
void RequireWidth(const std::string& what, const std::string& value, std::size_t width) {
    if (text::Utf8Length(value) > width)
        throw AdminError(what + " is longer than " + std::to_string(width) + " characters: " + value);
}

std::int64_t CountConfigRows(db::Connection& bank) {
    const auto rows = bank.Select("select count(*) from sysconfig", {}, nullptr);
    return rows.empty() ? 0 : rows[0].Values[0].AsInteger();
}

}  // namespace

// Accepts a strategy only if every line parses and each item asks for 0 to 10 questions, and
// throws at the first fault. It does not ask whether the bank holds enough questions, since they
// may be imported later; Preflight counts them.
void CheckStrategy(const std::string& strategy) {
    const TStrings lines = SplitLines(strategy);
    if (lines.empty()) throw AdminError("the exam strategy has no line");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The line number counts from 1 and the line itself is quoted, so that the place can be
        // found in the administrator's file.
        const std::string where = "strategy line " + std::to_string(i + 1) + " (" + lines[i] + ")";
        TStrategyLine rec;
        try {
            rec = ParseStrategyLine(lines[i]);
        } catch (const std::exception& e) {
            throw AdminError(where + ": " + e.what());
        }
        for (const TStrategyItem& item : rec.Items) {
            // The client draws at most 10 questions for an item.
            if (item.Points < 0 || item.Points > 10)
                throw AdminError(where + ": an item asks for " + std::to_string(item.Points) +
                                 " questions; 0 to 10 are possible");
        }
    }
}

// Changes only the fields that the change holds; an absent one leaves its column alone. All checks
// stand before the transaction, so a refused change writes nothing, not even the fields that were
// in order.
void ConfigureExam(const Settings& s, db::Connection& bank, const ConfigChange& change) {
    // Pairs each value that will be enciphered with its name for the message. The pairs hold
    // pointers to optionals, so below *value asks whether the field is given and **value is its
    // text. Name and strategy are stored in plain text and need no code page test.
    const auto enciphered = {std::pair{"type", &change.Type}, std::pair{"display", &change.DisplayScore},
                             std::pair{"retake password", &change.RetryPassword},
                             std::pair{"continue password", &change.ContinuePassword}};
    for (const auto& [what, value] : enciphered)
        if (*value) RequireCodepage(s, std::string("the ") + what, **value);
    // Absent and empty differ: an absent password stays as it is, while an empty one is refused.
    if (change.RetryPassword && change.RetryPassword->empty())
        throw AdminError("the retake password must not be empty");
    if (change.ContinuePassword && change.ContinuePassword->empty())
        throw AdminError("the continue password must not be empty");
    if (change.Type) CheckExamType(*change.Type);
    if (change.DisplayScore) CheckDisplayScore(*change.DisplayScore);
    if (change.Name) RequireWidth("the exam name", *change.Name, 100);
    if (change.Strategy) CheckStrategy(*change.Strategy);

    // The client reads the first row only; keep exactly one.
    if (CountConfigRows(bank) != 1) throw AdminError("table sysconfig must hold exactly one row");
    db::Transaction tx(bank);
    // The update has no condition and would change every row, which is why the count above must be
    // exactly one. The column name is pasted into the SQL and must be one of the literals below;
    // the value is bound as a parameter.
    auto set = [&](const char* column, const std::string& value) {
        bank.Execute(std::string("update sysconfig set ") + column + " = :v", {{"v", db::Value(value)}});
    };
    if (change.Name) set("名称", *change.Name);
    if (change.Type) set("类型", Enc(s, *change.Type));
    if (change.DisplayScore) set("显示成绩", Enc(s, *change.DisplayScore));
    if (change.RetryPassword) set("重考密码", Enc(s, *change.RetryPassword));
    if (change.ContinuePassword) set("续考密码", Enc(s, *change.ContinuePassword));
    // Split and joined again, so that the line ends of the administrator's file give way to the
    // ones JoinLines writes.
    if (change.Strategy) set("试题策略", JoinLines(SplitLines(*change.Strategy)));
    tx.Commit();
}

// Gives the exam's settings in plain text. The two passwords are left out and have a method of
// their own, so that a listing of the settings does not show them.
StoredConfig ReadConfig(const Settings& s, db::Connection& bank) {
    const auto rows =
        bank.Select("select 名称, 类型, 显示成绩, 试题策略 from sysconfig limit 1", {}, nullptr);
    if (rows.empty()) throw AdminError("table sysconfig has no row");
    const text::Codepage cp(s.Codepage);
    StoredConfig c;
    c.Name = rows[0].Values[0].AsText();
    c.Type = DecodeField(rows[0].Values[1].AsText(), s.FieldKey, cp);
    c.DisplayScore = DecodeField(rows[0].Values[2].AsText(), s.FieldKey, cp);
    c.Strategy = SplitLines(rows[0].Values[3].AsText());
    return c;
}

ProctorPasswords ReadProctorPasswords(const Settings& s, db::Connection& bank) {
    const auto rows = bank.Select("select 重考密码, 续考密码 from sysconfig limit 1", {}, nullptr);
    if (rows.empty()) throw AdminError("table sysconfig has no row");
    const text::Codepage cp(s.Codepage);
    // The values follow the order of the select list, retake before continue, which must also be
    // the order of the members of ProctorPasswords. Exchanging either would swap the two passwords
    // without any error.
    return {DecodeField(rows[0].Values[0].AsText(), s.FieldKey, cp),
            DecodeField(rows[0].Values[1].AsText(), s.FieldKey, cp)};
}

// Stores a file under the given record number, replacing what was there, and returns the name and
// size of the replaced file so that the caller can report it. Nothing returned means that the
// number was free. The file is read completely before the transaction begins, so an unreadable one
// leaves the bank untouched.
std::optional<AttachedFile> AttachFile(db::Connection& bank, std::int64_t guid, const std::string& path) {
    if (guid == 1) throw AdminError("record 1 of 附加文件 is the candidate database template");
    if (guid < 1) throw AdminError("a record number of 附加文件 is 2 or more");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AdminError("file " + path + " cannot be read");
    db::Blob bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw AdminError("file " + path + " cannot be read");
    // Only the file's own name is stored, not the folder it came from: /home/x/task.doc is kept as
    // task.doc.
    const std::string name = fs::path(path).filename().string();
    RequireWidth("the file name", name, 100);
    std::optional<AttachedFile> before;
    db::Transaction tx(bank);
    const auto old = bank.Select("select FileName, length(Filestream) from 附加文件 where Guid = :v_guid",
                                 {{"v_guid", db::Value(guid)}}, nullptr);
    // A record without bytes still counts as replaced and is reported with size 0, since its
    // length is null and not a number.
    if (!old.empty())
        before = AttachedFile{
            old[0].Values[0].AsText(),
            old[0].Values[1].IsNull() ? 0 : static_cast<std::size_t>(old[0].Values[1].AsInteger())};
    // Update first and insert only if no row was changed, so that an existing record keeps its
    // number and a new one gets the number asked for. The instructions of the questions refer to
    // files by this number.
    const std::int64_t changed = bank.Execute(
        "update 附加文件 set FileName = :v_name, Filestream = :v_file where Guid = :v_guid",
        {{"v_name", db::Value(name)}, {"v_file", db::Value(bytes)}, {"v_guid", db::Value(guid)}});
    if (changed == 0)
        bank.Execute(
            "insert into 附加文件 (Guid, FileName, Filestream) values (:v_guid, :v_name, :v_file)",
            {{"v_name", db::Value(name)}, {"v_file", db::Value(bytes)}, {"v_guid", db::Value(guid)}});
    tx.Commit();
    return before;
}

// Turns the bytes of the file into a roster and hands it to ImportRoster. Of the outcome only the
// number of added candidates is passed on.
std::size_t ImportCandidates(const Settings& s, db::Connection& bank, const std::string& csvText,
                             const std::string& sourceName) {
    return ImportRoster(s, bank, RosterFromCsvBytes(csvText, s.Codepage, sourceName), sourceName, false)
        .Added;
}

// Puts a candidate back to the state that AddCandidate leaves: status and total at zero, the full
// time, no section results. What the record held is lost, so DescribeReset can show it beforehand.
void ResetCandidate(const Settings& s, db::Connection& bank, const std::string& zkh, std::int32_t seconds) {
    if (const std::string fault = TimeFault(seconds); !fault.empty()) throw AdminError(fault);
    const auto rows = bank.Select("select zkh from 考生信息 where lower(zkh) = lower(:v_zkh)",
                                  {{"v_zkh", db::Value(zkh)}}, nullptr);
    if (rows.empty()) throw AdminError("no candidate with admission number " + zkh);
    // The number may have been typed in another case than it is stored. The update compares
    // exactly, so it must use the stored spelling or it would match no row.
    const std::string stored = rows[0].Values[0].AsText();
    std::string sql = "update 考生信息 set status = :v_status, zf = :v_zf, zsj = :v_zsj";
    // The sections go to a real null, not to an enciphered text. The inspection reads an empty
    // column as a section that was not set up, which suits a candidate who has not started.
    for (const std::string& col : SectionColumns()) sql += ", " + col + " = null";
    sql += " where zkh = :v_zkh";
    bank.Execute(sql, {{"v_status", db::Value(Enc(s, "0"))},
                       {"v_zf", db::Value(Enc(s, "0"))},
                       {"v_zsj", db::Value(std::int64_t{seconds})},
                       {"v_zkh", db::Value(stored)}});
    StoreRegisteredTime(bank, stored, seconds);
}

}  // namespace quarnel::admin

namespace quarnel::admin {

namespace {

// In the order of SectionColumn(0) to SectionColumn(6), as DescribeReset reads both by the same
// index. A change of order in one needs the same change in the other.
const char* const kSectionNames[] = {"single choice",  "multiple choice", "typing",      "file system",
                                     "word processor", "spreadsheet",     "presentation"};

// A stored value for the administrator's eyes: deciphered, or said to be beyond that.
std::string Deciphered(const Settings& s, const db::Value& v) {
    // Keeps one damaged value from spoiling a whole listing or inspection. Callers compare with
    // the exact marker text returned below, so changing its wording means changing those
    // comparisons too.
    try {
        return DecodeField(v.AsText(), s.FieldKey, text::Codepage(s.Codepage));
    } catch (const std::exception&) {
        return "(undecipherable)";
    }
}

}  // namespace

// Says line by line what ResetCandidate would change, as "old -> new", without writing anything.
// Its fixed right-hand sides repeat what that method stores, so the two have to be changed
// together.
std::vector<std::string> DescribeReset(const Settings& s, db::Connection& bank, const std::string& zkh,
                                       std::int32_t seconds) {
    std::vector<std::string> cols;
    const auto rows = bank.Select("select * from 考生信息 where lower(zkh) = lower(:v_zkh)",
                                  {{"v_zkh", db::Value(zkh)}}, &cols);
    if (rows.empty()) throw AdminError("no candidate with admission number " + zkh);
    // Finds a column by its name, since "select *" promises no order. The reference points into
    // rows and is good only as long as rows lives.
    auto value = [&](const std::string& name) -> const db::Value& {
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (cols[i] == name) return rows[0].Values[i];
        throw db::DbError("table 考生信息 has no column " + name);
    };
    std::vector<std::string> out;
    out.push_back("candidate " + value("zkh").AsText() + " " + value("xm").AsText());
    out.push_back("status: " + Deciphered(s, value("status")) + " -> 0 (not started)");
    out.push_back("total (zf): " + Deciphered(s, value("zf")) + " -> 0");
    out.push_back("remaining time (zsj): " + value("zsj").AsText() + " -> " + std::to_string(seconds) +
                  " seconds");
    for (int k = 0; k < 7; ++k) {
        const db::Value& v = value(SectionColumn(k));
        std::string now;
        if (v.IsNull() || v.AsText().empty()) {
            now = "empty";
        } else {
            // The plain text "NULL" stands for a section that was set up but not graded. Anything
            // else is a list of results, of which only the number of lines is shown: a text of
            // three lines gives "3 score lines".
            const std::string plain = Deciphered(s, v);
            now = plain == "NULL"               ? "not graded"
                  : plain == "(undecipherable)" ? plain
                                                : std::to_string(SplitLines(plain).size()) + " score lines";
        }
        out.push_back(SectionColumn(k) + " (" + kSectionNames[k] + "): " + now + " -> empty");
    }
    return out;
}

namespace {

// Finds a program much as a shell does: a name with a slash is tested as a path, any other in each
// folder of PATH. Empty entries of PATH are passed over instead of meaning the current folder.
bool ProgramFound(const std::string& program) {
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (std::size_t start = 0; start <= dirs.size();) {
        // A missing colon gives npos, which min turns into the end of the text. For
        // "/usr/bin:/bin", 13 characters long, the entries are 0 to 8 and 9 to 13; start then
        // becomes 14 and the loop ends.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Network and cluster file systems, where other machines' accounts reach the candidates' folders.
bool OnSharedFileSystem(const std::string& path) {
    struct statfs f {};
    // A path whose file system cannot be asked counts as not shared, so it gives no finding.
    // CheckSettings has already dealt with a missing folder before it comes here.
    if (::statfs(path.c_str(), &f) != 0) return false;
    static const unsigned long kShared[] = {
        0x6969,      // NFS
        0x517B,      // SMB
        0xFF534D42,  // CIFS
        0xFE534D42,  // SMB2
        0x65735546,  // FUSE (sshfs and the like)
        0x01021997,  // 9P
        0x00C36400,  // Ceph
        0x5346414F,  // AFS
        0x73757245,  // Coda
        0x01161970,  // GFS2
        0x7461636F,  // OCFS2
    };
    // The type of f_type differs between platforms. Brought to the type of the table, values with
    // the top bit set, such as the one for CIFS, can be compared with it.
    const auto type = static_cast<unsigned long>(f.f_type);
    return std::find(std::begin(kShared), std::end(kShared), type) != std::end(kShared);
}

// Removes blanks and tabs at both ends and keeps those inside: "  a b" followed by a tab gives "a
// b". A text of nothing else gives an empty string, which callers use to recognise a blank name.
std::string Trimmed(const std::string& v) {
    const auto b = v.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return v.substr(b, v.find_last_not_of(" \t") - b + 1);
}

// Goes through an installation before the exam and gathers what would go wrong, each finding with
// what to do about it. Run calls the steps in turn and each reports through Add. The object keeps
// references to the settings and the connection, which must outlive it.
class Preflight {
  public:
    Preflight(const Settings& s, db::Connection& bank) : FS(s), FBank(bank) {}

    std::vector<Finding> Run() {
        Step("the settings", [&] { CheckSettings(); });
        Step("sysconfig", [&] { CheckSysconfig(); });
        Step("the candidate database template", [&] { CheckTemplate(); });
        Step("the task documents", [&] { CheckDocuments(); });
        Step("the questions' set-up lines", [&] { CheckSetupLines(); });
        Step("the candidates", [&] { CheckCandidates(); });
        Step("the modes of the files", [&] { CheckModes(); });
        // This step reads a PostgreSQL view, so a file bank must be left out; there the query
        // would only fail and give a misleading finding.
        if (FS.BankIsServer()) Step("the bank's role", [&] { CheckRoleTimeout(); });
        // The list is moved out, which leaves the object spent: it is meant for one run.
        return std::move(FFindings);
    }

  private:
    void Add(std::string what, std::string todo) { FFindings.push_back({std::move(what), std::move(todo)}); }

    // A step that cannot be carried out is a finding itself; the others still run.
    template <class F>
    void Step(const char* what, F f) {
        // Findings that the step added before it failed are kept; the failure is added after them.
        try {
            f();
        } catch (const std::exception& e) {
            Add(std::string(what) + " could not be checked: " + e.what(),
                "mend what the message names, then run check again");
        }
    }

    void CheckSettings() {
        std::error_code ec;
        // The three tests are a chain, so at most one finding concerns the work root. Each later
        // test makes sense only if the earlier one passed, such as writing to a folder that
        // exists.
        if (!fs::is_directory(FS.WorkRoot, ec))
            Add("the work root " + FS.WorkRoot + " is not a folder",
                "make it (mkdir -p), owned by the account the client runs as, or set [candidate] work_root "
                "in " +
                    FS.File);
        else if (::access(FS.WorkRoot.c_str(), W_OK | X_OK) != 0)
            Add("the work root " + FS.WorkRoot + " cannot be written by this account",
                "give the account that runs the client write access to it (chown or chmod)");
        else if (OnSharedFileSystem(FS.WorkRoot))
            Add("the work root " + FS.WorkRoot + " is on a file system that other machines share",
                "set [candidate] work_root in " + FS.File +
                    " to a local folder of each workstation: the candidates' folders hold their answers");
        try {
            // Constructed only to see whether the constructor throws; the object itself is not
            // used.
            text::Codepage cp(FS.Codepage);
        } catch (const std::exception&) {
            Add("the code page " + FS.Codepage + " is unknown",
                "set [cipher] codepage in " + FS.File + " (CP936)");
        }
        if (!ProgramFound(FS.OfficeProgram))
            Add("the office program " + FS.OfficeProgram + " is not found",
                "install LibreOffice (scripts/setup.sh) or set [office] program in " + FS.File);
        if (!FS.BankIsServer()) {
            const std::vector<std::string> stations = BankWorkstations(FBank);
            if (stations.size() > 1) {
                std::string names;
                // The comma goes before each name but the first, so two workstations A and B read
                // "A, B".
                for (const std::string& w : stations) names += (names.empty() ? "" : ", ") + w;
                Add("the file bank " + FS.BankLocation + " is shared by " + std::to_string(stations.size()) +
                        " workstations (" + names +
                        "): a candidate who stops the client while it holds the "
                        "file's lock stalls every other workstation",
                    "serve a room of candidates from a server bank ([bank] location = postgresql://...); a "
                    "file bank serves one workstation or a trusted room");
            }
        }
    }

    void CheckSysconfig() {
        const auto rows = FBank.Select(
            "select 名称, 类型, 显示成绩, 重考密码, 续考密码, 试题策略 from sysconfig", {}, nullptr);
        if (rows.size() != 1) {
            // With several rows the inspection goes on with the first one returned. With none
            // there is nothing left to look at, so it stops.
            Add("table sysconfig holds " + std::to_string(rows.size()) +
                    " rows; the client reads only the first",
                "leave exactly one row (a new installation has one)");
            if (rows.empty()) return;
        }
        const auto& v = rows[0].Values;
        if (Trimmed(v[0].AsText()).empty()) Add("the exam has no name", "quarnel-admin config --name NAME");
        // A value that cannot be deciphered becomes the marker text, which is neither of the
        // allowed words, so the two checks below report it without a case of their own.
        const std::string type = Deciphered(FS, v[1]), display = Deciphered(FS, v[2]);
        try {
            CheckExamType(type);
        } catch (const AdminError& e) {
            Add(e.what(), "quarnel-admin config --type 正式考试 (or 模拟考试)");
        }
        try {
            CheckDisplayScore(display);
        } catch (const AdminError& e) {
            Add(e.what(), "quarnel-admin config --display 服务器 (or 客户端)");
        }
        const char* names[] = {"retake", "continue"};
        for (int i = 0; i < 2; ++i) {
            // The passwords are columns 3 and 4 of the select list, in the order of names. Only
            // their state is reported, and the text of the password does not appear in the
            // finding.
            const std::string pw = Deciphered(FS, v[static_cast<std::size_t>(3 + i)]);
            if (pw.empty() || pw == "(undecipherable)")
                Add(std::string("the ") + names[i] + " password is " +
                        (pw.empty() ? "empty" : "undecipherable"),
                    std::string("quarnel-admin config --") + (i == 0 ? "retry" : "continue") + "-password -");
        }
        // Calls the member below, which hides the function of the same name outside the class.
        // That one throws at the first fault, while this one lists them all.
        CheckStrategy(SplitLines(v[5].AsText()));
    }

    void CheckStrategy(const TStrings& lines) {
        if (lines.empty()) {
            Add("there is no exam strategy: no paper can be drawn", "quarnel-admin config --strategy FILE");
            return;
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string where = "strategy line " + std::to_string(i + 1) + " (" + lines[i] + ")";
            TStrategyLine rec;
            try {
                rec = ParseStrategyLine(lines[i]);
            } catch (const std::exception& e) {
                Add(where + ": " + e.what(),
                    "correct it and store the strategy again (config --strategy FILE)");
                // Without a parsed line there are no items to count, but the lines after it are
                // still examined.
                continue;
            }
            for (std::size_t j = 0; j < rec.Items.size(); ++j) {
                const TStrategyItem& item = rec.Items[j];
                const std::string pattern = Trimmed(item.Param1);
                const std::string at = where + ", item " + std::to_string(j + 1) + " (" + pattern + ")";
                if (item.Points > 10 || item.Points < 0) {
                    Add(at + " asks for " + std::to_string(item.Points) + " questions; 0 to 10 are possible",
                        "lower the count and store the strategy again (config --strategy FILE)");
                    // A count out of range is reported once; comparing it with the bank as well
                    // would add a second finding for the same mistake.
                    continue;
                }
                // Counted as the draw finds them.
                const auto n = FBank
                                   .Select("select count(*) from 试题 where st_no like :v_stno",
                                           {{"v_stno", db::Value(pattern)}}, nullptr)[0]
                                   .Values[0]
                                   .AsInteger();
                // The pattern is used with "like", so % and _ in it are wildcards. An item that
                // asks for 5 questions where 3 numbers match is reported, while 3 of 3 is enough.
                // Each item is counted by itself, not together with others of the same pattern.
                if (item.Points > n)
                    Add(at + " asks for " + std::to_string(item.Points) + " questions; the bank has " +
                            std::to_string(n) + " that match",
                        "import more questions whose number matches " + pattern +
                            " (import-questions), or ask for fewer (config --strategy FILE)");
            }
        }
    }

    // Proves the template by use: the stored bytes are written to a scratch folder and opened with
    // the password from the settings, as a candidate database.
    void CheckTemplate() {
        const auto rows =
            FBank.Select("select FileName, Filestream from 附加文件 where Guid = 1", {}, nullptr);
        const std::string todo = "make a new installation (init), or store a template as record 1 again";
        if (rows.empty() || rows[0].Values[1].IsNull() || rows[0].Values[1].AsBlob().empty()) {
            Add("record 1 of 附加文件, the candidate database template, is missing or empty", todo);
            return;
        }
        // It must open with the candidate database password and hold the client's columns.
        const fs::path scratch = fs::temp_directory_path() / ("quarnel-check-" + RandomSecret(12));
        fs::create_directory(scratch);
        // Declared before the file is written, so the folder goes away on each way out, also when
        // writing or opening throws. The connection below lives in the inner block and is gone
        // before the folder is removed.
        struct Remove {
            fs::path p;
            ~Remove() {
                std::error_code ec;
                fs::remove_all(p, ec);
            }
        } remove{scratch};
        const db::Blob& bytes = rows[0].Values[1].AsBlob();
        // The connection text is built from the folder alone, so the file needs the candidate
        // database's usual name. The stream is a temporary and closes at the end of this
        // statement, which puts the bytes on disk before the database is opened.
        std::ofstream(scratch / Settings::CandidateDatabaseName(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        try {
            db::Connection c;
            c.SetConnectionText(FS.CandidateTemplateConnectionText(scratch.string()));
            c.Connect();
            // The condition 0 = 1 matches no row, yet the database must still resolve every column
            // named. A template that lacks one of them fails here rather than at a candidate's
            // start.
            c.Select(
                "select st_no, st_lr, st_item1, st_item2, st_item3, st_item4, st_tx, st_da, ksda, st_hj, "
                "st_da1 from 考生试题 where 0 = 1",
                {}, nullptr);
            c.Select(
                "select zkh, xm, zsj, status, xz1_fs, pd_fs, dz_fs, win_fs, word_fs, excel_fs, ppt_fs, "
                "ie_fs, Outlook_fs, zf from 考生信息 where 0 = 1",
                {}, nullptr);
            c.Disconnect();
        } catch (const std::exception& e) {
            Add(std::string("the candidate database template does not open as a candidate database: ") +
                    e.what(),
                "check [candidate] db_password in " + FS.File + "; else " + todo);
        }
    }

    // Follows the file instructions of the stored questions to the records they name and checks
    // that each record exists, holds bytes and is the kind of document that the target name
    // promises.
    void CheckDocuments() {
        std::map<std::int64_t, std::string> stored;  // Guid -> file name, for records that hold bytes
        std::map<std::int64_t, DocumentKind> kinds;  // what their bytes are
        // All records are read once beforehand, so that the many instruction lines need no query
        // each. Records without bytes are left out of both maps and later count as missing.
        for (const auto& r : FBank.Select("select Guid, FileName, Filestream from 附加文件", {}, nullptr))
            if (!r.Values[2].IsNull() && !r.Values[2].AsBlob().empty()) {
                const db::Blob& b = r.Values[2].AsBlob();
                stored[r.Values[0].AsInteger()] = r.Values[1].AsText();
                kinds[r.Values[0].AsInteger()] =
                    DocumentKindOfBytes(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
            }
        for (const char* kind : {"E%", "F%", "G%"}) {
            for (const auto& q :
                 FBank.Select("select st_no, st_hj from 试题 where st_no like :v_stno order by st_no",
                              {{"v_stno", db::Value(kind)}}, nullptr)) {
                const std::string stno = q.Values[0].AsText();
                const TStrings lines = SplitLines(q.Values[1].AsText());
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    const std::string where = "question " + stno + ", instruction line " +
                                              std::to_string(i + 1) + " (" + lines[i] + ")";
                    TInstruction f;
                    try {
                        // In a "file" instruction, field 1 is the record number and field 4 the
                        // path that the file is unpacked to. Lines with another first field are
                        // not looked at further.
                        f = SplitInstruction(lines[i]);
                    } catch (const std::exception& e) {
                        Add(where + ": " + e.what(),
                            "correct the question in its pack and import it with --replace");
                        continue;
                    }
                    if (f[0] != "file") continue;
                    std::int64_t guid = 0;
                    try {
                        guid = StrToIntStrict(Trimmed(f[1]));
                    } catch (const std::exception&) {
                        Add(where + " names record \"" + f[1] + "\", which is not a number",
                            "correct the question in its pack and import it with --replace");
                        continue;
                    }
                    const std::string name = fs::path(f[4]).filename().string();
                    // Asked first, because record 1 normally exists and would pass the next test.
                    // The kinds are compared last, when the record is known to be in the maps, so
                    // the lookups there add no entries.
                    if (guid == 1)
                        Add(where + " unpacks record 1, the candidate database template, as " + f[4],
                            "give the document a record of its own (attach N FILE) and name N in the "
                            "instruction");
                    else if (!stored.count(guid))
                        Add(where + " unpacks record " + std::to_string(guid) + " of 附加文件 as " + f[4] +
                                ", and no such record holds a file",
                            "quarnel-admin attach " + std::to_string(guid) + " " +
                                (name.empty() ? "FILE" : name));
                    else if (const DocumentKind want = DocumentKindOfName(name);
                             want != DocumentKind::Unknown && kinds[guid] != want)
                        // The task's office would open another kind of document, or none.
                        Add(where + " unpacks record " + std::to_string(guid) + " (" + stored[guid] + ", a " +
                                DocumentKindName(kinds[guid]) + ") as " + f[4] +
                                ", which the task opens as a " + DocumentKindName(want),
                            "quarnel-admin attach " + std::to_string(guid) + " with the task's " +
                                DocumentKindName(want));
                }
            }
        }
    }

    // A stored question that the session build would refuse (a path outside the working folder) keeps
    // the candidate who draws it from starting: the build's own rule, on every stored line.
    void CheckSetupLines() {
        // Numbers beginning with D hold environment lines, the other three groups instruction
        // lines, and each sort has its own check. Both checks report by throwing, which the outer
        // catch turns into a finding with question and line number.
        for (const char* kind : {"D%", "E%", "F%", "G%"}) {
            const bool environment = kind[0] == 'D';
            for (const auto& q :
                 FBank.Select("select st_no, st_hj from 试题 where st_no like :v_stno order by st_no",
                              {{"v_stno", db::Value(kind)}}, nullptr)) {
                const TStrings lines = SplitLines(q.Values[1].AsText());
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    try {
                        if (environment) {
                            CheckEnvironmentLine(lines[i]);
                        } else {
                            try {
                                // Called only to see whether the line can be split. CheckDocuments
                                // runs earlier over the same three groups and has reported such a
                                // line, so a second finding would only repeat it.
                                SplitInstruction(lines[i]);
                            } catch (const std::exception&) {
                                continue;  // the documents' step names a malformed line
                            }
                            CheckInstructionLine(lines[i]);
                        }
                    } catch (const std::exception& e) {
                        Add("question " + q.Values[0].AsText() + ", " +
                                (environment ? "environment" : "instruction") + " line " +
                                std::to_string(i + 1) + " (" + lines[i] + "): " + e.what(),
                            "correct the question in its pack and import it with --replace");
                    }
                }
            }
        }
    }

    // What a new session of the bank's role gets: the server's bounds of its own, as init sets them.
    void CheckRoleTimeout() {
        // Goes through the same list of names and values that init sets on the role, so a bank
        // made by other means or changed settings show up as a difference.
        for (const auto& [name, ms] : db::RoleTimeouts(FS.Bank.StatementTimeout)) {
            const auto rows =
                FBank.Select("select setting, source, current_user from pg_settings where name = :n",
                             {{"n", db::Value(name)}}, nullptr);
            if (rows.empty()) continue;  // a server that does not know the setting
            const std::string setting = rows[0].Values.at(0).AsText();
            const std::string source = rows[0].Values.at(1).AsText();
            const std::string role = rows[0].Values.at(2).AsText();
            const std::string wanted = std::to_string(ms);
            const std::string todo = "alter role \"" + role + "\" set " + name + " = " + wanted +
                                     " (quarnel-admin init sets it on a new bank)";
            // In pg_settings these two sources mean that the value was set on the role, in general
            // or for this database. A value from the server's configuration or from the
            // connection's own options has another source and does not count, even if the number
            // agrees.
            if (source != "user" && source != "database-user")
                Add("the bank's role " + role + " has no " + name +
                        " of its own: the server would not end a statement, lock wait or transaction that "
                        "hangs",
                    todo);
            else if (setting != wanted)
                Add("the bank's role " + role + " has " + name + " " + setting + " ms, the settings say " +
                        wanted + " ms",
                    todo);
        }
    }

    void CheckCandidates() {
        // The order of this list fixes the indices below: 0 number, 1 name, 2 status, 3 time, 4
        // total, and the sections from 5 on.
        std::string sql = "select zkh, xm, status, zsj, zf";
        for (const std::string& col : SectionColumns()) sql += ", " + col;
        const auto rows = FBank.Select(sql + " from 考生信息 order by zkh", {}, nullptr);
        if (rows.empty()) Add("no candidate is registered", "quarnel-admin import-candidates FILE");
        for (const auto& r : rows) {
            const std::string zkh = r.Values[0].AsText();
            const std::string who = "candidate \"" + zkh + "\" (" + r.Values[1].AsText() + ")";
            if (const std::string fault = AdmissionNumberFault(zkh); !fault.empty())
                Add(who + ": the admission number cannot name a working folder: " + fault,
                    "register the candidate again under a number of 11 letters and digits");
            if (const std::string fault = NameFault(r.Values[1].AsText()); !fault.empty())
                Add(who + ": " + fault, "quarnel-admin update-candidate " + zkh + " --name NAME");
            std::int32_t status = 0;
            try {
                // Deciphering and reading the number can both throw, and both mean an unusable
                // status. The remaining tests depend on the status, so this candidate is then left
                // and the next one taken.
                status = StrToIntStrict(
                    DecodeField(r.Values[2].AsText(), FS.FieldKey, text::Codepage(FS.Codepage)));
            } catch (const std::exception&) {
                Add(who + ": the status cannot be read, so the login would fail",
                    "quarnel-admin reset " + zkh);
                continue;
            }
            // A missing time counts as 0 seconds. The time is judged only for candidates who have
            // not started, since for the others the column holds what is left of it.
            const std::int64_t seconds = r.Values[3].IsNull() ? 0 : r.Values[3].AsInteger();
            if (status == 0)
                if (const std::string fault = TimeFault(seconds); !fault.empty())
                    Add(who + ": " + fault + "; the exam would end at once or never",
                        "quarnel-admin update-candidate " + zkh + " --time 5400");
            // What the record holds must agree with its status.
            int graded = 0, pending = 0;
            // Sorts the sections that hold something: the text "NULL" is set up but not graded,
            // anything else counts as graded. Empty columns count as neither.
            for (std::size_t k = 0; k < SectionColumns().size(); ++k) {
                const std::string plain = Deciphered(FS, r.Values[5 + k]);
                if (r.Values[5 + k].IsNull() || r.Values[5 + k].AsText().empty()) continue;
                (plain == "NULL" ? pending : graded) += 1;
            }
            const std::string total = Deciphered(FS, r.Values[4]);
            // At most one finding comes from this chain. Status 1 with two pending sections and a
            // total of 0 is an exam under way and passes; the same with a total of 45 is reported,
            // because a total belongs to a record whose sections are all graded.
            if (status < 0)
                Add(who + ": the status " + std::to_string(status) + " is no state of a candidate",
                    "quarnel-admin reset " + zkh);
            else if (status == 0 && (graded > 0 || (total != "0" && !total.empty())))
                Add(who + ": the record says the candidate has not started, yet it holds results",
                    "quarnel-admin show " + zkh + "; then reset " + zkh + " or finish " + zkh);
            else if (status > 0 && graded == 0 && pending == 0)
                Add(who + ": the candidate has started, but no section of the paper was ever set up",
                    "quarnel-admin reset " + zkh + " (the session start did not complete)");
            else if (status > 0 && pending > 0 && total != "0" && !total.empty())
                Add(who + ": a total is stored although " + std::to_string(pending) +
                        (pending == 1 ? " section is" : " sections are") + " not graded",
                    "quarnel-admin finish " + zkh);
        }
    }

    // Mode and owner: the settings file holds every secret, the bank every answer, the work root every
    // candidate's folder.
    void CheckModes() {
        struct stat st {};
        // A file that cannot be examined gives no finding. The group's bit is tested only if other
        // accounts have no rights at all, as the same chmod cures both.
        if (::stat(FS.File.c_str(), &st) == 0) {
            if (st.st_mode & 0007)
                Add("the settings file " + FS.File + " has mode " + Octal(st.st_mode) +
                        ": every account can read its passwords",
                    "chmod 0640 " + FS.File + " (owner root, group quarnel)");
            else if (st.st_mode & 0020)
                Add("the settings file " + FS.File + " has mode " + Octal(st.st_mode) +
                        ": its group may change it",
                    "chmod 0640 " + FS.File);
            // Independent of the mode, because an owner can change the mode at will. Root and the
            // account that runs this check are accepted.
            if (st.st_uid != 0 && st.st_uid != ::geteuid())
                Add("the settings file " + FS.File + " belongs to another account (uid " +
                        std::to_string(st.st_uid) + "), which can change it",
                    "chown root:quarnel " + FS.File);
        }
        if (!FS.BankIsServer() && ::stat(FS.BankLocation.c_str(), &st) == 0 && (st.st_mode & 0007))
            Add("the bank " + FS.BankLocation + " has mode " + Octal(st.st_mode) +
                    ": every account can read or change it",
                "chmod 0660 " + FS.BankLocation + " (owner root, group quarnel)");
        // Execute permission for others is allowed, as it lets an account reach a folder whose
        // name it knows but not list them. Mode 0771 passes; 0755 is reported for listing and 0777
        // for making or replacing folders.
        if (::stat(FS.WorkRoot.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0006))
            Add("the work root " + FS.WorkRoot + " has mode " + Octal(st.st_mode) +
                    ((st.st_mode & 0002) ? ": every account can make or replace folders in it"
                                         : ": every account can list the candidates' folders"),
                "chmod 0771 " + FS.WorkRoot + " (owner root, group quarnel)");
    }

    // Keeps the permission bits and drops the file type, which stat puts in the same number:
    // 0100640 for a plain file is shown as 0640. At most four digits remain, so the buffer
    // suffices.
    static std::string Octal(mode_t mode) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(mode & 07777));
        return buf;
    }

    const Settings& FS;
    db::Connection& FBank;
    std::vector<Finding> FFindings;
};

}  // namespace

// Runs the inspection once. An empty list means that no step found anything to report.
std::vector<Finding> CheckInstallation(const Settings& s, db::Connection& bank) {
    return Preflight(s, bank).Run();
}

}  // namespace quarnel::admin
