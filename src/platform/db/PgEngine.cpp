// The PostgreSQL backend, through libpq, for a system bank that a whole exam room shares.
//
// What the other engine does implicitly is made explicit here:
// - identifiers ignore the case of ASCII letters, as they do in unquoted SQL, so the exam's unquoted
//   statements and the quoted names of the table objects name the same columns;
// - every table made by CreateTable gets a hidden row key _rid, last, so the schema's column order stays;
// - LIKE ignores letter case, as the exam's patterns ("a%" finds "A0001") expect;
// - a connection that is lost fails the statement that met it; the next statement connects again.
#include "platform/db/Engine.h"

#include <libpq-fe.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quarnel::db::detail {

namespace {

constexpr const char* kRowKey = "_rid";

// Type OIDs of the built-in types this backend reads and binds.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kBpchar = 1042,
              kVarchar = 1043, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

bool IsWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           u >= 0x80;
}

std::string TrimMessage(std::string msg) {
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    for (auto& c : msg)
        if (c == '\n') c = ' ';
    return msg;
}

// A location as it may appear in a message: a password written into the location itself is cut out.
std::string ShownLocation(const std::string& location) {
    const auto scheme = location.find("://");
    if (scheme == std::string::npos) return location;
    const auto hostStart = scheme + 3;
    const auto at = location.find('@', hostStart);
    const auto slash = location.find('/', hostStart);
    if (at == std::string::npos || (slash != std::string::npos && slash < at)) return location;
    const auto colon = location.find(':', hostStart);
    if (colon == std::string::npos || colon > at) return location;
    return location.substr(0, colon) + location.substr(at);
}

// One statement of a SQL text in the server's form: :name became $n.
struct Statement {
    std::string Text;
    std::vector<std::string> ParamNames;  // $1 is ParamNames[0]
    bool NamesRowKey = false;             // the statement itself asks for the hidden row key
};

// Splits a SQL text into statements and rewrites what the server reads differently. Literals, quoted
// names, comments and dollar quotes pass unchanged, so nothing inside them is ever taken for a parameter.
std::vector<Statement> Translate(const std::string& sql) {
    RequireNoNul(sql, "the SQL text");
    std::vector<Statement> out;
    Statement cur;
    bool hasContent = false;
    auto finish = [&] {
        if (hasContent) out.push_back(std::move(cur));
        cur = Statement{};
        hasContent = false;
    };
    const std::size_t n = sql.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = sql[i];
        if (c == '\'') {
            // E'..' strings take backslash escapes; standard strings only a doubled quote.
            const bool escapes =
                i > 0 && (sql[i - 1] == 'e' || sql[i - 1] == 'E') && (i < 2 || !IsWordChar(sql[i - 2]));
            std::size_t j = i + 1;
            while (j < n) {
                if (escapes && sql[j] == '\\' && j + 1 < n) {
                    j += 2;
                } else if (sql[j] == '\'') {
                    if (j + 1 < n && sql[j + 1] == '\'') {
                        j += 2;
                    } else {
                        break;
                    }
                } else {
                    ++j;
                }
            }
            if (j >= n) throw DbError("unterminated string in the SQL text (" + sql + ")");
            cur.Text.append(sql, i, j + 1 - i);
            hasContent = true;
            i = j + 1;
        } else if (c == '"') {
            std::size_t j = i + 1;
            std::string name;
            while (j < n) {
                if (sql[j] == '"') {
                    if (j + 1 < n && sql[j + 1] == '"') {
                        name.push_back('"');
                        j += 2;
                        continue;
                    }
                    break;
                }
                name.push_back(sql[j++]);
            }
            if (j >= n) throw DbError("unterminated quoted name in the SQL text (" + sql + ")");
            if (name == kRowKey) cur.NamesRowKey = true;
            cur.Text.append(sql, i, j + 1 - i);
            hasContent = true;
            i = j + 1;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            auto e = sql.find('\n', i);
            if (e == std::string::npos) e = n;
            cur.Text.append(sql, i, e - i);
            i = e;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            int depth = 0;
            std::size_t j = i;
            do {
                if (j + 1 < n && sql[j] == '/' && sql[j + 1] == '*') {
                    ++depth;
                    j += 2;
                } else if (j + 1 < n && sql[j] == '*' && sql[j + 1] == '/') {
                    --depth;
                    j += 2;
                } else {
                    ++j;
                }
            } while (depth > 0 && j < n);
            if (depth > 0) throw DbError("unterminated comment in the SQL text (" + sql + ")");
            cur.Text.append(sql, i, j - i);
            i = j;
        } else if (c == '$' && (i == 0 || !IsWordChar(sql[i - 1])) && i + 1 < n &&
                   !(sql[i + 1] >= '0' && sql[i + 1] <= '9')) {
            // $tag$ ... $tag$
            std::size_t j = i + 1;
            while (j < n && IsWordChar(sql[j])) ++j;
            if (j < n && sql[j] == '$') {
                const std::string tag = sql.substr(i, j + 1 - i);
                const auto e = sql.find(tag, j + 1);
                if (e == std::string::npos)
                    throw DbError("unterminated dollar quote in the SQL text (" + sql + ")");
                cur.Text.append(sql, i, e + tag.size() - i);
                hasContent = true;
                i = e + tag.size();
            } else {
                cur.Text.push_back(c);
                hasContent = true;
                ++i;
            }
        } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
            cur.Text.append("::");  // a cast
            i += 2;
        } else if (c == ':' && i + 1 < n && IsWordChar(sql[i + 1])) {
            std::size_t j = i + 1;
            while (j < n && IsWordChar(sql[j])) ++j;
            const std::string name = sql.substr(i + 1, j - i - 1);
            std::size_t index = 0;
            while (index < cur.ParamNames.size() && cur.ParamNames[index] != name) ++index;
            if (index == cur.ParamNames.size()) cur.ParamNames.push_back(name);
            cur.Text += "$" + std::to_string(index + 1);
            hasContent = true;
            i = j;
        } else if (IsWordChar(c)) {
            std::size_t j = i;
            while (j < n && (IsWordChar(sql[j]) || sql[j] == '$')) ++j;
            const std::string_view word(sql.data() + i, j - i);
            if (SameWord(word, "like"))
                cur.Text += "ilike";
            else
                cur.Text.append(word);
            if (SameWord(word, kRowKey)) cur.NamesRowKey = true;
            hasContent = true;
            i = j;
        } else if (c == ';') {
            finish();
            ++i;
        } else {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') hasContent = true;
            cur.Text.push_back(c);
            ++i;
        }
    }
    finish();
    return out;
}

struct ResultCloser {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultCloser>;

struct ConnCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using ConnHandle = std::unique_ptr<PGconn, ConnCloser>;

struct OptionsCloser {
    void operator()(PQconninfoOption* o) const { PQconninfoFree(o); }
};

// Parameter values in the form PQexecParams takes; kept alive for the call.
class Binding {
  public:
    void Add(const Value* v) {
        FTexts.emplace_back();
        std::string& text = FTexts.back();
        Oid type = 0;  // text and Null: the server infers the type from where the value is used
        int format = 0;
        bool null = v == nullptr || v->IsNull();
        if (!null) {
            if (v->IsInteger()) {
                type = kInt8;
                text = std::to_string(std::get<std::int64_t>(v->Raw()));
            } else if (v->IsReal()) {
                type = kFloat8;
                text = v->AsText();
            } else if (v->IsText()) {
                text = std::get<std::string>(v->Raw());
                RequireNoNul(
                    text,
                    "a text value for the server (its text type holds no NUL; store such bytes as a BLOB)");
            } else {
                type = kBytea;
                format = 1;
                const auto& b = std::get<Blob>(v->Raw());
                text.assign(b.begin(), b.end());
            }
        }
        FTypes.push_back(type);
        FFormats.push_back(format);
        FLengths.push_back(static_cast<int>(text.size()));
        FNull.push_back(null);
    }

    int Count() const { return static_cast<int>(FTypes.size()); }
    const Oid* Types() const { return FTypes.data(); }
    const int* Formats() const { return FFormats.data(); }
    const int* Lengths() const { return FLengths.data(); }
    const char* const* Values() {
        // Pointers are taken last: FTexts no longer moves.
        FPointers.clear();
        auto it = FTexts.begin();
        for (std::size_t i = 0; i < FNull.size(); ++i, ++it)
            FPointers.push_back(FNull[i] ? nullptr : it->data());
        return FPointers.data();
    }

  private:
    // A list, so the texts stay where they are while more are added.
    std::vector<Oid> FTypes;
    std::vector<int> FFormats;
    std::vector<int> FLengths;
    std::vector<bool> FNull;
    std::vector<const char*> FPointers;
    std::list<std::string> FTexts;
};

std::optional<std::int64_t> ParseInteger(std::string_view text) {
    std::int64_t v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec == std::errc() && res.ptr == text.data() + text.size()) return v;
    return std::nullopt;
}

Value ParseReal(std::string_view text) {
    double d = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), d);
    if (res.ec == std::errc() && res.ptr == text.data() + text.size()) return Value(d);
    return Value(std::string(text));  // NaN and infinity as the server writes them
}

Value ReadValue(const PGresult* r, int row, int col) {
    if (PQgetisnull(r, row, col)) return Value();
    const char* p = PQgetvalue(r, row, col);
    const auto len = static_cast<std::size_t>(PQgetlength(r, row, col));
    const std::string_view text(p, len);
    switch (PQftype(r, col)) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid: {
            if (auto v = ParseInteger(text)) return Value(*v);
            return Value(std::string(text));
        }
        case kNumeric: {
            // sum() and the like give numeric: whole numbers stay integers.
            if (auto v = ParseInteger(text)) return Value(*v);
            return ParseReal(text);
        }
        case kFloat4:
        case kFloat8:
            return ParseReal(text);
        case kBool:
            return Value(std::int64_t{text == "t" ? 1 : 0});
        case kBytea: {
            std::size_t n = 0;
            unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &n);
            if (!raw) throw DbError("a bytea value could not be read (out of memory)");
            Blob b(raw, raw + n);
            PQfreemem(raw);
            return Value(std::move(b));
        }
        default:
            return Value(std::string(text));
    }
}

class PgEngine final : public Engine {
  public:
    ~PgEngine() override = default;

    void Open(const ConnectionParams& params) override {
        FConn = Connect(params, {});
        FParams = params;
        FOpen = true;
        FTx = Tx::None;
    }

    void Create(const ConnectionParams& params) override {
        const std::string dbname = DatabaseName(params.DataSource);
        // The new database is made from the server's maintenance database, by the bank's own account.
        ConnHandle admin = Connect(params, "postgres");
        const std::string sql = "create database " + QuoteExact(dbname) +
                                " template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'";
        Result r(PQexec(admin.get(), sql.c_str()));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            throw DbError("cannot create the database " + dbname + ": " +
                          ResultMessage(admin.get(), r.get()));
    }

    void Close() override {
        FConn.reset();
        FOpen = false;
        FTx = Tx::None;
    }

    bool IsOpen() const override { return FOpen; }

    int NotificationSocket() override { return PQsocket(Live()); }

    std::vector<std::string> TakeNotifications() override {
        std::vector<std::string> out;
        PGconn* conn = Live();
        if (PQconsumeInput(conn) == 0) {
            // The server went away: the next statement connects again.
            FConn.reset();
            if (FTx == Tx::Open) FTx = Tx::Lost;
            return out;
        }
        while (PGnotify* n = PQnotifies(conn)) {
            out.emplace_back(n->relname);
            PQfreemem(n);
        }
        return out;
    }

    std::int64_t Execute(const std::string& sql, const Params& params) override {
        std::int64_t changed = 0;
        for (const auto& st : Translate(sql)) {
            Result r = Run(st, params, sql);
            const std::string_view tag = PQcmdStatus(r.get());
            if (tag.starts_with("INSERT") || tag.starts_with("UPDATE") || tag.starts_with("DELETE") ||
                tag.starts_with("MERGE"))
                changed += std::atoll(PQcmdTuples(r.get()));
        }
        return changed;
    }

    std::vector<Row> Select(const std::string& sql, const Params& params,
                            std::vector<std::string>* columns) override {
        auto statements = Translate(sql);
        if (statements.empty()) throw DbError("the SQL text holds no statement");
        if (statements.size() > 1) throw DbError("a query runs one statement only (" + sql + ")");
        Result r = Run(statements.front(), params, sql);
        return Rows(r.get(), !statements.front().NamesRowKey, columns);
    }

    std::vector<ColumnDef> TableColumns(const std::string& table) override {
        // The width of a text column is the bound of its check constraint (see CreateTable); a varchar
        // made by other tools gives its own.
        static const std::string sql =
            "select a.attname, a.atttypid::int8, a.atttypmod::int8, "
            "  (a.attidentity <> '' or coalesce(pg_get_expr(d.adbin, d.adrelid), '') like 'nextval(%') as "
            "auto, "
            "  (select substring(pg_get_constraintdef(c.oid) from 'char_length\\(.*\\) <= (\\d+)') "
            "     from pg_constraint c where c.conrelid = a.attrelid and c.contype = 'c' "
            "       and c.conkey = array[a.attnum]::int2[] "
            "       and pg_get_constraintdef(c.oid) like '%char_length%' limit 1) "
            "from pg_attribute a left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
            "where a.attrelid = to_regclass(:t) and a.attnum > 0 and not a.attisdropped order by a.attnum";
        auto rows = Select(sql, {{"t", Value(QuoteIdent(table))}}, nullptr);
        if (rows.empty()) throw DbError("no such table: " + table);
        std::vector<ColumnDef> out;
        for (const auto& r : rows) {
            ColumnDef c;
            c.Name = r.Values.at(0).AsText();
            if (c.Name == kRowKey) continue;
            const auto type = static_cast<Oid>(r.Values.at(1).AsInteger());
            const auto mod = r.Values.at(2).AsInteger();
            const bool autoInc = r.Values.at(3).AsInteger() != 0;
            const Value& width = r.Values.at(4);
            switch (type) {
                case kInt2:
                case kInt4:
                case kInt8:
                    c.Type = autoInc ? ColumnType::AutoInc : ColumnType::Integer;
                    break;
                case kBool:
                    c.Type = ColumnType::Integer;
                    break;
                case kBytea:
                    c.Type = ColumnType::Bytes;
                    break;
                case kVarchar:
                case kBpchar:
                    if (mod > 4) {
                        SetTextType(c, static_cast<int>(mod - 4));
                        break;
                    }
                    [[fallthrough]];
                default:
                    SetTextType(c, width.IsNull() ? std::nullopt
                                                  : std::optional(static_cast<int>(width.AsInteger())));
            }
            out.push_back(std::move(c));
        }
        return out;
    }

  protected:
    std::string ColumnSql(const ColumnDef& c, const std::string& q, int width) const override {
        if (SameWord(c.Name, kRowKey)) throw DbError("the column name " + c.Name + " is reserved");
        switch (c.Type) {
            case ColumnType::Text:
                // A named check rather than varchar(n): the engine's refusal then names the column.
                return " text constraint " + q + " check (char_length(" + q +
                       ") <= " + std::to_string(width) + ")";
            case ColumnType::Memo:
                return " text";
            // 64 bits, as the other engine stores; readers check the 32-bit range.
            case ColumnType::Integer:
                return " bigint";
            case ColumnType::AutoInc:
                return " integer generated by default as identity unique";
            case ColumnType::Bytes:
                return " bytea";
        }
        return {};
    }

    // Last, so that the schema's columns keep their positions in "select *" and in values lists.
    std::string OwnColumnSql() const override {
        return std::string(kRowKey) + " bigint generated always as identity primary key";
    }

    void ExecuteAllOrNothing(const std::vector<std::string>& statements) override {
        const bool own = FTx == Tx::None;
        Exec(own ? "begin" : "savepoint create_table");
        try {
            for (const auto& s : statements) Execute(s, {});
        } catch (...) {
            RollbackQuietly(own ? "rollback" : "rollback to savepoint create_table");
            throw;
        }
        Exec(own ? "commit" : "release savepoint create_table");
    }

  public:
    // ASCII letters fold to lower case, as the server folds unquoted names, so a quoted name and the same
    // name written plainly in a statement are one name.
    std::string QuoteIdent(const std::string& name) const override {
        RequireNoNul(name, "the name " + name);
        std::string out = "\"";
        for (char c : name) {
            if (c == '"') out.push_back('"');
            out.push_back(AsciiLower(c));
        }
        out.push_back('"');
        return out;
    }

    std::string RowKey() const override { return kRowKey; }

    std::int64_t Insert(const std::string& table, const std::vector<std::string>& columns,
                        const std::vector<Value>& values) override {
        if (columns.size() != values.size())
            throw DbError("insert into " + table + ": columns and values differ");
        Statement st;
        st.Text = "insert into " + QuoteIdent(table);
        Params p;
        if (columns.empty()) {
            st.Text += " default values";
        } else {
            std::string names, marks;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (i) {
                    names += ", ";
                    marks += ", ";
                }
                names += QuoteIdent(columns[i]);
                marks += "$" + std::to_string(i + 1);
                st.ParamNames.push_back(std::to_string(i));
                p[std::to_string(i)] = values[i];
            }
            st.Text += " (" + names + ") values (" + marks + ")";
        }
        st.Text += std::string(" returning ") + kRowKey;
        Result r = Run(st, p, st.Text);
        if (PQntuples(r.get()) != 1) throw DbError("insert into " + table + " gave no row key");
        return ReadValue(r.get(), 0, 0).AsInteger();
    }

    // The cast lets a number column be found by its text, as Locate does with every column.
    std::string LowerExpr(const std::string& quotedColumn) const override {
        return "lower(" + quotedColumn + "::text)";
    }

    void Begin() override {
        Exec("begin");
        FTx = Tx::Open;
    }

    void Commit() override {
        Result r = Run(Statement{"commit", {}, false}, {}, "commit");
        FTx = Tx::None;
        // The server answers an aborted transaction's commit with a rollback, not an error.
        if (std::string_view(PQcmdStatus(r.get())) == "ROLLBACK")
            throw DbError("the transaction was rolled back: a statement in it had failed");
    }

    void Rollback() override {
        if (!FConn || PQstatus(FConn.get()) == CONNECTION_BAD) {
            // Nothing is open on a connection that is gone: the server has rolled back whatever was.
            FConn.reset();
            FTx = Tx::None;
            return;
        }
        if (FTx == Tx::Lost) {
            // The server rolled it back when the connection went; the next statement connects again.
            FTx = Tx::None;
            return;
        }
        Exec("rollback");
        FTx = Tx::None;
    }

  private:
    enum class Tx { None, Open, Lost };

    static std::string DatabaseName(const std::string& location) {
        char* err = nullptr;
        std::unique_ptr<PQconninfoOption, OptionsCloser> opts(PQconninfoParse(location.c_str(), &err));
        if (!opts) {
            std::string msg = err ? TrimMessage(err) : "out of memory";
            PQfreemem(err);
            throw DbError("malformed server location " + ShownLocation(location) + ": " + msg);
        }
        for (auto* o = opts.get(); o->keyword; ++o)
            if (std::strcmp(o->keyword, "dbname") == 0 && o->val && *o->val) return o->val;
        throw DbError("the server location " + ShownLocation(location) + " names no database");
    }

    // The installation's folder (root's), where a server bank's certificates are looked for.
    static constexpr const char* kInstallationDir = "/etc/quarnel";
    static constexpr const char* kInstallationRootCert = "/etc/quarnel/bank-ca.crt";

    // The keywords this libpq knows.
    static std::set<std::string> KnownKeywords() {
        std::set<std::string> out;
        PQconninfoOption* d = PQconndefaults();
        if (!d) return out;
        for (auto* o = d; o->keyword; ++o) out.insert(o->keyword);
        PQconninfoFree(d);
        return out;
    }

    // Whether every host of the location is a Unix socket's folder (or none is given: libpq's socket).
    static bool BySocket(const std::string& hosts, const std::string& hostaddr) {
        if (!hostaddr.empty()) return false;
        if (hosts.empty()) return true;
        std::size_t b = 0;
        while (b <= hosts.size()) {
            const std::size_t e = std::min(hosts.find(',', b), hosts.size());
            const std::string host = hosts.substr(b, e - b);
            if (host.empty() || (host[0] != '/' && host[0] != '@')) return false;
            b = e + 1;
        }
        return true;
    }

    // Connects with the location's own settings; the user and password of the settings are passed apart
    // from it, so they never become part of a text that is parsed or shown.
    static ConnHandle Connect(const ConnectionParams& params, const std::string& otherDb) {
        const std::string& location = params.DataSource;
        if (location.empty()) throw DbError("no database server given");
        RequireNoNul(location, "the server location");
        RequireNoNul(params.User, "the user name");
        RequireNoNul(params.Password, "the password");
        char* err = nullptr;
        std::unique_ptr<PQconninfoOption, OptionsCloser> opts(PQconninfoParse(location.c_str(), &err));
        if (!opts) {
            std::string msg = err ? TrimMessage(err) : "out of memory";
            PQfreemem(err);
            throw DbError("malformed server location " + ShownLocation(location) + ": " + msg);
        }
        auto given = [&](std::string_view key) -> std::string {
            for (auto* o = opts.get(); o->keyword; ++o)
                if (key == o->keyword && o->val) return o->val;
            return {};
        };
        // A service names its settings in a file of the account's home or of the environment, which the
        // candidate would choose; the location says everything itself.
        if (!given("service").empty())
            throw DbError("the server location " + ShownLocation(location) + " names a service (" +
                          given("service") + "): give its host, port and database instead");
        // The settings' bounds and TLS mode; the location's own keys give way to them.
        std::list<std::string> texts;
        std::vector<std::pair<const char*, const char*>> ours;
        const auto known = KnownKeywords();
        auto own = [&](const char* k, std::string v) {
            if (!known.count(k)) return;  // a keyword of a newer libpq than this one
            texts.push_back(std::move(v));
            ours.emplace_back(k, texts.back().c_str());
        };
        if (params.ConnectTimeout > 0)
            own("connect_timeout", std::to_string(std::max(2, params.ConnectTimeout)));
        own("keepalives", "1");
        own("keepalives_idle", std::to_string(params.KeepaliveIdle));
        own("keepalives_interval", std::to_string(params.KeepaliveInterval));
        own("keepalives_count", std::to_string(params.KeepaliveCount));
        own("tcp_user_timeout", std::to_string(params.UserTimeout * 1000));
        // No startup options: a pooler in transaction mode refuses them. The bank's role carries the
        // server's bounds instead (RoleTimeouts: init sets them, check reports them); the client's own
        // wait, a little longer (Await), covers a server or network that has gone silent.
        // TLS that a machine in the middle cannot talk down: the server's certificate and name checked
        // against the installation's authority, and the password exchange bound to that TLS session.
        // Every file libpq would otherwise look for in the account's home (~/.postgresql, ~/.pgpass) or
        // take from PG* variables is the installation's. A Unix socket is the kernel's and has no TLS.
        const std::string mode = !params.SslMode.empty()     ? params.SslMode
                                 : !given("sslmode").empty() ? given("sslmode")
                                                             : std::string("verify-full");
        own("sslmode", mode);
        own("sslrootcert", !params.SslRootCert.empty()     ? params.SslRootCert
                           : !given("sslrootcert").empty() ? given("sslrootcert")
                                                           : std::string(kInstallationRootCert));
        own("sslcert", std::string(kInstallationDir) + "/bank-client.crt");
        own("sslkey", std::string(kInstallationDir) + "/bank-client.key");
        own("sslcrl", std::string(kInstallationDir) + "/bank.crl");
        own("sslcrldir", std::string(kInstallationDir) + "/bank-crl.d");
        own("passfile", std::string(kInstallationDir) + "/bank.pgpass");
        own("gssencmode", "disable");
        own("ssl_min_protocol_version", "TLSv1.2");
        own("channel_binding", BySocket(given("host"), given("hostaddr")) ? "prefer" : "require");
        auto ourKey = [&](std::string_view k) {
            for (const auto& [name, value] : ours)
                if (k == name) return true;
            return false;
        };
        std::vector<const char*> keys, values;
        for (auto* o = opts.get(); o->keyword; ++o) {
            if (!o->val) continue;
            const std::string_view k = o->keyword;
            if (k == "client_encoding" || ourKey(k)) continue;
            if (k == "dbname" && !otherDb.empty()) continue;
            if ((k == "user" && !params.User.empty()) || (k == "password" && !params.Password.empty()))
                continue;
            keys.push_back(o->keyword);
            values.push_back(o->val);
        }
        auto add = [&](const char* k, const char* v) {
            keys.push_back(k);
            values.push_back(v);
        };
        if (!otherDb.empty()) add("dbname", otherDb.c_str());
        if (!params.User.empty()) add("user", params.User.c_str());
        if (!params.Password.empty()) add("password", params.Password.c_str());
        for (const auto& [k, v] : ours) add(k, v);
        add("client_encoding", "UTF8");
        add("application_name", "quarnel");
        keys.push_back(nullptr);
        values.push_back(nullptr);
        ConnHandle conn(PQconnectdbParams(keys.data(), values.data(), 0));
        if (!conn)
            throw DbError("cannot reach the database server " + ShownLocation(location) + ": out of memory");
        if (PQstatus(conn.get()) != CONNECTION_OK)
            throw DbError("cannot open the database " + ShownLocation(location) + ": " +
                          TrimMessage(PQerrorMessage(conn.get())));
        // Notices (a rollback outside a transaction, a name cut to length) are not errors; the client keeps
        // no log, so they are dropped rather than printed.
        PQsetNoticeProcessor(
            conn.get(), [](void*, const char*) {}, nullptr);
        // Sends never block: every wait on the server goes through Await, which is bounded.
        PQsetnonblocking(conn.get(), 1);
        return conn;
    }

    static std::string ResultMessage(PGconn* conn, const PGresult* r) {
        if (r) {
            const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
            if (primary && *primary) return primary;
            const char* whole = PQresultErrorMessage(r);
            if (whole && *whole) return TrimMessage(whole);
        }
        return TrimMessage(PQerrorMessage(conn));
    }

    PGconn* Live() {
        if (!FOpen) throw DbError("the database is not open");
        if (FTx == Tx::Lost)
            throw DbError(
                "the connection to the database server was lost during a transaction, which the server "
                "rolled "
                "back; roll it back before going on");
        if (FConn && PQstatus(FConn.get()) == CONNECTION_BAD) {
            FConn.reset();
            if (FTx == Tx::Open) {
                FTx = Tx::Lost;
                return Live();
            }
        }
        // Connects again after a lost connection, once per statement: a server still away fails this one.
        if (!FConn) FConn = Connect(FParams, {});
        return FConn.get();
    }

    Result Run(const Statement& st, const Params& params, const std::string& context) {
        PGconn* conn = Live();
        Binding b;
        for (const auto& name : st.ParamNames) {
            auto it = params.find(name);
            if (it == params.end()) it = params.find(":" + name);
            b.Add(it == params.end() ? nullptr : &it->second);
        }
        Result r;
        if (PQsendQueryParams(conn, st.Text.c_str(), b.Count(), b.Types(), b.Values(), b.Lengths(),
                              b.Formats(), 0))
            r = Await(conn, context);
        const auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
        std::string msg = ResultMessage(conn, r.get());
        if (PQstatus(conn) == CONNECTION_BAD) {
            FConn.reset();
            if (FTx == Tx::Open) FTx = Tx::Lost;
            msg = "the connection to the database server was lost: " + msg;
        }
        throw DbError(msg + " (in: " + context + ")");
    }

    // The statement's result (its first error, if any), waiting at most the statement timeout and a
    // little more. A server that does not answer in time is given up: the connection is dropped.
    Result Await(PGconn* conn, const std::string& context) {
        using Clock = std::chrono::steady_clock;
        const int bound = FParams.StatementTimeout;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(bound + 2);
        auto wait = [&](short events) {
            pollfd p{PQsocket(conn), events, 0};
            for (;;) {
                int ms = -1;
                if (bound > 0) {
                    const auto left =
                        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                    if (left.count() <= 0) return false;
                    ms = static_cast<int>(left.count());
                }
                const int n = ::poll(&p, 1, ms);
                if (n > 0) return true;
                if (n == 0) return false;
                if (errno != EINTR) return true;  // the next libpq call reports it
            }
        };
        auto silent = [&]() -> Result {
            FConn.reset();
            if (FTx == Tx::Open) FTx = Tx::Lost;
            throw DbError("the database server did not answer within " + std::to_string(bound) +
                          " s; the connection was given up (in: " + context + ")");
        };
        for (int f; (f = PQflush(conn)) != 0;) {
            if (f < 0) return nullptr;
            if (!wait(POLLIN | POLLOUT)) return silent();
            if (!PQconsumeInput(conn)) return nullptr;
        }
        Result first;
        for (;;) {
            while (PQisBusy(conn)) {
                if (!wait(POLLIN)) return silent();
                if (!PQconsumeInput(conn)) return first ? std::move(first) : nullptr;
            }
            Result r(PQgetResult(conn));
            if (!r) break;
            const auto st = PQresultStatus(r.get());
            const bool failed = st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK;
            if (!first || (failed && PQresultStatus(first.get()) != PGRES_FATAL_ERROR)) first = std::move(r);
        }
        return first;
    }

    void Exec(const std::string& sql) { Run(Statement{sql, {}, false}, {}, sql); }

    void RollbackQuietly(const std::string& sql) {
        try {
            Exec(sql);
        } catch (const DbError&) {
            // The first error is the one to report.
        }
    }

    static std::vector<Row> Rows(const PGresult* r, bool hideRowKey, std::vector<std::string>* columns) {
        const int nCols = PQnfields(r);
        std::vector<int> shown;
        for (int c = 0; c < nCols; ++c)
            if (!hideRowKey || std::string_view(PQfname(r, c)) != kRowKey) shown.push_back(c);
        if (columns) {
            columns->clear();
            for (int c : shown) columns->emplace_back(PQfname(r, c));
        }
        std::vector<Row> rows;
        const int nRows = PQntuples(r);
        rows.reserve(static_cast<std::size_t>(nRows));
        for (int i = 0; i < nRows; ++i) {
            Row row;
            row.Values.reserve(shown.size());
            for (int c : shown) row.Values.push_back(ReadValue(r, i, c));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    ConnHandle FConn;
    ConnectionParams FParams;
    bool FOpen = false;
    Tx FTx = Tx::None;
};

}  // namespace

std::unique_ptr<Engine> MakePgEngine() { return std::make_unique<PgEngine>(); }

}  // namespace quarnel::db::detail
