// The SQLite backend, through SQLCipher so that a database password encrypts the file.
#include "platform/db/Engine.h"

#include <sqlcipher/sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace quarnel::db::detail {

namespace {

// Every file the library opens (the database, its journal, its folder for syncing), opened without
// following a link at the last name, as later versions of the library do by themselves: a candidate
// who plants "考生题库.dat-journal" pointing at the bank must not have the bank opened as a journal. A
// regular file with a second name is refused too, so that a hard link made to another file in a folder
// the candidate owns cannot be taken for the candidate's own.
using OpenCall = int (*)(const char*, int, int);
OpenCall gSystemOpen = nullptr;

int OpenWithoutLinks(const char* path, int flags, int mode) {
    const int fd = gSystemOpen(path, flags | O_NOFOLLOW, mode);
    if (fd < 0) return fd;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1) {
        ::close(fd);
        errno = EMLINK;
        return -1;
    }
    return fd;
}

void OpenFilesWithoutLinks() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            throw quarnel::db::DbError("the database library's file calls cannot be set");
        gSystemOpen = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
        if (!gSystemOpen ||
            vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenWithoutLinks)) !=
                SQLITE_OK)
            throw quarnel::db::DbError("the database library's file calls cannot be set");
    });
}

// The handle frees the statement on every way out, including an exception thrown while binding or
// stepping, so an unfinished statement does not go on holding its lock on the file.
struct StmtCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtCloser>;

// sqlite3_close_v2 puts the real close off until the last statement is finalized; sqlite3_close
// would refuse with SQLITE_BUSY and leave the connection open.
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

// Changes ASCII letters only and ignores the locale; the bytes of UTF-8 characters pass through
// unchanged.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

class SqlCipherEngine final : public Engine {
  public:
    ~SqlCipherEngine() override = default;

    // FDb is replaced only after OpenFile has succeeded, so a failed Open leaves an earlier
    // connection as it was, and a successful one closes it.
    void Open(const ConnectionParams& params) override {
        // Never create: a missing bank must be reported, not replaced by an empty one.
        FDb = OpenFile(params, SQLITE_OPEN_READWRITE);
    }

    // Makes the file and closes it again. FDb is not touched, so Open must follow before the new
    // database can be used.
    void Create(const ConnectionParams& params) override {
        std::error_code ec;
        // This overload returns false instead of throwing when the path cannot be examined; the
        // open below then decides.
        if (std::filesystem::exists(params.DataSource, ec))
            throw DbError("cannot create the database " + params.DataSource + ": the file exists already");
        DbHandle db = OpenFile(params, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // Writes the first page now, so the file exists with its key and a wrong password is told apart
        // later.
        Exec(db.get(), "pragma user_version = 1");
    }

    void Close() override { FDb.reset(); }
    bool IsOpen() const override { return FDb != nullptr; }

    // Runs the statements of the text in order with the same parameters and returns the sum of
    // rows changed: an insert of one row, a create table and an update of three rows give 1 + 0 +
    // 3 = 4. Without a surrounding transaction, the statements before a failing one stay applied.
    std::int64_t Execute(const std::string& sql, const Params& params) override {
        RequireNoNul(sql, "the SQL text");
        sqlite3* db = Db();
        const char* tail = sql.c_str();
        const char* end = tail + sql.size();
        std::int64_t changed = 0;
        while (tail < end) {
            Stmt st = Prepare(sql, tail, end);
            // Blanks or a comment after the last semicolon end the loop here, with tail still
            // before end.
            if (!st) break;
            Bind(st.get(), params, sql);
            // The total also counts rows changed by triggers, so it only tells whether the
            // statement changed something; the number added comes from sqlite3_changes.
            const int before = sqlite3_total_changes(db);
            int rc;
            while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) Fail(db, sql);
            // sqlite3_changes keeps the count of an earlier statement after DDL.
            if (sqlite3_total_changes(db) != before) changed += sqlite3_changes(db);
        }
        return changed;
    }

    // Reads the whole result into memory. The column names are set before the first step, so they
    // are there for an empty result too.
    std::vector<Row> Select(const std::string& sql, const Params& params,
                            std::vector<std::string>* columns) override {
        RequireNoNul(sql, "the SQL text");
        sqlite3* db = Db();
        const char* tail = sql.c_str();
        const char* end = tail + sql.size();
        Stmt st = Prepare(sql, tail, end);
        if (!st) throw DbError("the SQL text holds no statement");
        // The temporary statement only tests what is left of the text. "select 1; -- note" passes,
        // since a comment compiles to nothing, while "select 1; select 2" raises.
        if (Prepare(sql, tail, end)) throw DbError("a query runs one statement only (" + sql + ")");
        Bind(st.get(), params, sql);
        const int n = sqlite3_column_count(st.get());
        if (columns) {
            columns->clear();
            for (int i = 0; i < n; ++i) columns->emplace_back(sqlite3_column_name(st.get(), i));
        }
        std::vector<Row> rows;
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            Row r;
            r.Values.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) r.Values.push_back(ColumnValue(st.get(), i));
            rows.push_back(std::move(r));
        }
        if (rc != SQLITE_DONE) Fail(db, sql);
        return rows;
    }

    std::vector<ColumnDef> TableColumns(const std::string& table) override {
        // PRAGMA takes no parameters; the name goes in quoted as an identifier.
        std::vector<std::string> names;
        auto rows = Select("pragma table_info(" + QuoteIdent(table) + ")", {}, &names);
        if (rows.empty()) throw DbError("no such table: " + table);
        int keys = 0;
        for (const auto& r : rows)
            if (r.Values.at(5).AsInteger() > 0) ++keys;
        std::vector<ColumnDef> out;
        for (const auto& r : rows) {
            ColumnDef c;
            c.Name = r.Values.at(1).AsText();
            const std::string type = Upper(r.Values.at(2).AsText());
            const bool key = r.Values.at(5).AsInteger() > 0;
            if (type == "INTEGER" && key && keys == 1) {
                c.Type = ColumnType::AutoInc;  // the row key itself: filled by the engine
            } else if (type.find("INT") != std::string::npos) {
                c.Type = ColumnType::Integer;
            } else if (type.find("BLOB") != std::string::npos || type.empty()) {
                c.Type = ColumnType::Bytes;
            } else {
                const auto open = type.find('(');
                SetTextType(c, open == std::string::npos ? std::nullopt
                                                         : std::optional(std::atoi(type.c_str() + open + 1)));
            }
            out.push_back(std::move(c));
        }
        return out;
    }

  protected:
    std::string ColumnSql(const ColumnDef& c, const std::string& q, int width) const override {
        switch (c.Type) {
            case ColumnType::Text: {
                const std::string w = std::to_string(width);
                // The width is enforced, as the engine refuses a value that does not fit.
                return " text(" + w + ") constraint " + q + " check (length(" + q + ") <= " + w + ")";
            }
            case ColumnType::Memo:
                return " text";
            case ColumnType::Integer:
                return " integer";
            case ColumnType::AutoInc:
                return " integer primary key autoincrement";
            case ColumnType::Bytes:
                return " blob";
        }
        return {};
    }

    void ExecuteAllOrNothing(const std::vector<std::string>& statements) override {
        Exec(Db(), "savepoint create_table");
        try {
            for (const auto& s : statements) Execute(s, {});
        } catch (...) {
            sqlite3_exec(Db(), "rollback to create_table; release create_table", nullptr, nullptr, nullptr);
            throw;
        }
        Exec(Db(), "release create_table");
    }

  public:
    std::string QuoteIdent(const std::string& name) const override { return QuoteExact(name); }

    // An ordinary SQLite table has this key even without declaring one, and an AutoInc column is
    // another name for it, so the number returned by Insert can be looked up by it.
    std::string RowKey() const override { return "rowid"; }

    // Returns the row key of the new row. The values pair with the columns by position.
    std::int64_t Insert(const std::string& table, const std::vector<std::string>& columns,
                        const std::vector<Value>& values) override {
        if (columns.size() != values.size())
            throw DbError("insert into " + table + ": columns and values differ");
        std::string sql = "insert into " + QuoteIdent(table);
        if (columns.empty()) {
            // SQL has no form with an empty column list, so a row made only of defaults needs this
            // wording.
            sql += " default values";
        } else {
            std::string names, marks;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (i) {
                    names += ", ";
                    marks += ", ";
                }
                names += QuoteIdent(columns[i]);
                // The marks are numbered from 1 like the bind indexes below: columns A and B give
                // values (?1, ?2).
                marks += "?" + std::to_string(i + 1);
            }
            sql += " (" + names + ") values (" + marks + ")";
        }
        sqlite3* db = Db();
        const char* tail = sql.c_str();
        Stmt st = Prepare(sql, tail, tail + sql.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            BindValue(st.get(), static_cast<int>(i) + 1, values[i], sql);
        // An insert without a returning clause gives no rows, so a single step completes it.
        if (sqlite3_step(st.get()) != SQLITE_DONE) Fail(db, sql);
        return sqlite3_last_insert_rowid(db);
    }

    std::string LowerExpr(const std::string& quotedColumn) const override {
        return "lower(" + quotedColumn + ")";
    }

    bool BytewiseTextOrder() const override { return true; }  // the default collation, BINARY

    // Immediate, so two writers wait for each other instead of failing on a lock upgrade.
    void Begin() override { Exec(Db(), "begin immediate"); }
    // Commit and Rollback raise when no transaction is open, which can also be the case after
    // SQLite has rolled back by itself, for example on a full disk.
    void Commit() override { Exec(Db(), "commit"); }
    void Rollback() override { Exec(Db(), "rollback"); }

  private:
    // Statements get the connection from here, so use before Open or after Close raises instead of
    // passing a null handle to SQLite.
    sqlite3* Db() const {
        if (!FDb) throw DbError("the database is not open");
        return FDb.get();
    }

    // sqlite3_errmsg describes the latest call on the connection, so this must run before any
    // other call on it. The context is the SQL text, in which bound values do not appear.
    [[noreturn]] static void Fail(sqlite3* db, const std::string& context) {
        throw DbError(std::string(sqlite3_errmsg(db)) + " (in: " + context + ")");
    }

    // For SQL without parameters whose rows do not matter. It takes the handle as an argument
    // because Create uses it on a connection that never becomes FDb.
    static void Exec(sqlite3* db, const std::string& sql) {
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, sql);
    }

    static DbHandle OpenFile(const ConnectionParams& params, int flags) {
        const std::string& path = params.DataSource;
        if (path.empty()) throw DbError("no database file given");
        RequireNoNul(path, "the database file name");
        OpenFilesWithoutLinks();
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
        DbHandle db(raw);
        if (rc != SQLITE_OK)
            throw DbError("cannot open the database " + path + ": " +
                          (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
        // The bank may be shared by processes on several machines: a lock is waited for, but only as long
        // as a server bank's statement may take.
        sqlite3_busy_timeout(db.get(),
                             params.StatementTimeout > 0 ? params.StatementTimeout * 1000 : INT_MAX);
        if (!params.Password.empty() && sqlite3_key(db.get(), params.Password.data(),
                                                    static_cast<int>(params.Password.size())) != SQLITE_OK)
            throw DbError("cannot open the database " + path + ": " + sqlite3_errmsg(db.get()));
        // The key is only checked when a page is read: read one now, so a wrong password fails here.
        const int check =
            sqlite3_exec(db.get(), "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        if (check != SQLITE_OK) {
            std::string msg = "cannot open the database " + path + ": " + sqlite3_errmsg(db.get());
            if (check == SQLITE_NOTADB) msg += " (wrong password, or not a database)";
            throw DbError(msg);
        }
        return db;
    }

    // Prepares the next statement from tail, moving tail past it; null when only blanks and comments are
    // left.
    Stmt Prepare(const std::string& sql, const char*& tail, const char* end) const {
        // On a compile error Fail throws before tail is moved. The remaining length is passed
        // along, so SQLite does not read beyond end.
        sqlite3_stmt* raw = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(Db(), tail, static_cast<int>(end - tail), &raw, &next) != SQLITE_OK)
            Fail(Db(), sql);
        tail = next;
        return Stmt(raw);
    }

    void Bind(sqlite3_stmt* st, const Params& params, const std::string& sql) const {
        // Parameters the statement does not use are ignored; the ones nobody set stay Null.
        for (const auto& [name, value] : params) {
            // Names work with or without the colon: "id" and ":id" both bind the mark :id.
            const std::string key = (!name.empty() && name.front() == ':') ? name : ":" + name;
            const int index = sqlite3_bind_parameter_index(st, key.c_str());
            if (index > 0) BindValue(st, index, value, sql);
        }
    }

    // The index counts from 1. A failed bind raises with the statement's text.
    void BindValue(sqlite3_stmt* st, int index, const Value& v, const std::string& sql) const {
        int rc = SQLITE_OK;
        if (v.IsNull()) {
            rc = sqlite3_bind_null(st, index);
        } else if (v.IsInteger()) {
            rc = sqlite3_bind_int64(st, index, std::get<std::int64_t>(v.Raw()));
        } else if (v.IsReal()) {
            rc = sqlite3_bind_double(st, index, std::get<double>(v.Raw()));
        } else if (v.IsText()) {
            const auto& s = std::get<std::string>(v.Raw());
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the value need not outlive the
            // call. The explicit length keeps a NUL inside a text value.
            rc = sqlite3_bind_text64(st, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            const auto& b = std::get<Blob>(v.Raw());
            // A null pointer would bind Null; an empty BLOB stays a BLOB.
            rc = b.empty() ? sqlite3_bind_zeroblob(st, index, 0)
                           : sqlite3_bind_blob64(st, index, b.data(), b.size(), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) Fail(Db(), sql);
    }

    // The value is copied out at once, because SQLite's pointers hold only until the next step.
    // The type is asked first, since reading a column in another form may convert it.
    static Value ColumnValue(sqlite3_stmt* st, int i) {
        switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                return Value(static_cast<std::int64_t>(sqlite3_column_int64(st, i)));
            case SQLITE_FLOAT:
                return Value(sqlite3_column_double(st, i));
            case SQLITE_TEXT: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                return Value(std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
            }
            case SQLITE_BLOB: {
                const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, i));
                const auto n = static_cast<std::size_t>(sqlite3_column_bytes(st, i));
                // SQLite gives a null pointer for a BLOB of length zero; it is returned as an
                // empty Blob, not as Null.
                return Value(p ? Blob(p, p + n) : Blob{});
            }
            default:
                return Value();
        }
    }

    // Null while the database is closed; IsOpen and Db rely on that.
    DbHandle FDb;
};

}  // namespace

// The engine comes back closed, so Open must be called before any statement.
std::unique_ptr<Engine> MakeSqlCipherEngine() { return std::make_unique<SqlCipherEngine>(); }

}  // namespace quarnel::db::detail
