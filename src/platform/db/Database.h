// Database access: connections, table objects and query objects over a pluggable engine.
// Nothing here names an engine type; the backend is chosen from the connection text.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quarnel::db {

// Every engine failure surfaces as this error, carrying the engine's own message.
class DbError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

using Blob = std::vector<std::uint8_t>;

// A column value. Text is UTF-8.
class Value {
  public:
    Value() = default;  // Null
    Value(std::nullptr_t) {}
    Value(int v) : FData(std::int64_t{v}) {}
    Value(std::int64_t v) : FData(v) {}
    Value(double v) : FData(v) {}
    Value(const char* v) : FData(std::string(v)) {}
    Value(std::string v) : FData(std::move(v)) {}
    Value(Blob v) : FData(std::move(v)) {}

    static Value Null() { return {}; }

    bool IsNull() const { return std::holds_alternative<std::monostate>(FData); }
    bool IsInteger() const { return std::holds_alternative<std::int64_t>(FData); }
    bool IsReal() const { return std::holds_alternative<double>(FData); }
    bool IsText() const { return std::holds_alternative<std::string>(FData); }
    bool IsBlob() const { return std::holds_alternative<Blob>(FData); }

    // Null gives the empty text; numbers their decimal form; a BLOB its bytes.
    std::string AsText() const;
    // Null gives 0; text is converted strictly (an error when it is not a decimal integer).
    std::int64_t AsInteger() const;
    double AsReal() const;
    Blob AsBlob() const;

    const auto& Raw() const { return FData; }
    bool operator==(const Value&) const = default;

  private:
    std::variant<std::monostate, std::int64_t, double, std::string, Blob> FData;
};

enum class ColumnType {
    Text,     // text with a width in characters; wider values are refused
    Memo,     // long text
    Integer,  // 32-bit integer
    AutoInc,  // auto-increment integer key, read-only
    Bytes,    // BLOB
};

struct ColumnDef {
    std::string Name;
    ColumnType Type = ColumnType::Text;
    int Width = 0;  // Text only
};

struct IndexDef {
    std::string Name;
    std::string Column;
    bool CaseInsensitive = false;  // index on lower(column), what Locate uses
    bool Unique = false;           // one row at most for each value
};

struct TableDef {
    std::string Name;
    std::vector<ColumnDef> Columns;
    std::vector<IndexDef> Indexes;
};

// Named parameters, bound by name; never pasted into SQL text.
using Params = std::map<std::string, Value, std::less<>>;

struct Row {
    std::vector<Value> Values;
};

class Dataset;

namespace detail {
class Engine;
}

// Connection parameters parsed from a connection text of `Key=Value;` pairs, for example
//   Provider=sqlcipher;Data Source=/srv/bank.db;Password=secret
//   Provider=postgresql;Data Source=postgresql://host:5432/bank;User ID=quarnel;Password=secret
// Values may be double-quoted (a doubled quote inside stands for one quote).
struct ConnectionParams {
    std::string Provider;
    std::string DataSource;
    std::string User;
    std::string Password;
    // How long a silent bank may hold the caller, in seconds (0: no bound). A statement that gets no
    // answer in time fails, and its connection is dropped; the next statement connects again. A file
    // bank waits as long for a lock held by another process.
    int ConnectTimeout = 5;
    int StatementTimeout = 5;
    // A server bank's TCP: keepalive probes on an idle connection, and how long sent data may go
    // unacknowledged before the connection is given up (seconds).
    int KeepaliveIdle = 10;
    int KeepaliveInterval = 5;
    int KeepaliveCount = 3;
    int UserTimeout = 10;
    // A server bank's TLS (libpq's sslmode and root certificate); empty: the server location's own.
    std::string SslMode = {};
    std::string SslRootCert = {};

    static ConnectionParams Parse(const std::string& connectionText);
    // The text form; the password is quoted as needed. Never log this text.
    std::string ToText() const;
};

// The server's own bounds for a bank on a server, in milliseconds, set on the bank's role (a pooler in
// transaction mode passes no startup options): a statement and a lock wait end after the statement
// timeout, and a session that sits in a transaction (a client stopped in the middle of one) after half
// that, so that its locks go and the room goes on. 0: no bound.
std::vector<std::pair<std::string, int>> RoleTimeouts(int statementTimeoutSeconds);

class Connection {
  public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void SetConnectionText(const std::string& text);
    void SetParams(ConnectionParams params);
    const ConnectionParams& Params() const { return FParams; }

    // Makes a new, empty database (encrypted with the password when there is one) for tools and tests.
    // An existing database is an error, so nothing stored is ever replaced.
    static void CreateDatabase(const ConnectionParams& params);

    // Opens the database; a file that cannot be opened or a wrong password raises DbError.
    // Never creates a database: a missing file is an error (see CreateDatabase).
    void Connect();
    void Disconnect();
    bool Connected() const;

    // Statements without rows (DDL, updates). Returns the number of rows changed.
    std::int64_t Execute(const std::string& sql, const db::Params& params = {});
    // Runs a statement and gives all rows with the column names.
    std::vector<Row> Select(const std::string& sql, const db::Params& params,
                            std::vector<std::string>* columns);

    void BeginTransaction();
    void Commit();
    void Rollback();

    // A server's notifications (after `listen CHANNEL`): the socket to watch, -1 for a file bank; and the
    // channels notified since the last call. The socket changes when the connection was made again, and
    // a new connection listens to nothing.
    int NotificationSocket();
    std::vector<std::string> TakeNotifications();

    // Creates a table (and its indexes) in the engine's own dialect.
    void CreateTable(const TableDef& def);
    // Column names of a table in table order; an error when the table does not exist.
    std::vector<ColumnDef> TableColumns(const std::string& table);

    // For the table and query objects; connects first when needed, as the first dataset opened
    // on a connection does.
    detail::Engine& Engine();
    // Grows with every connect, so datasets can tell that their cached rows are stale.
    std::uint64_t Generation() const { return FGeneration; }

  private:
    friend class Table;
    friend class Query;
    // The columns of a table as a table open read them last. The schema does not change under a running
    // exam; a connect and every create, alter or drop through this connection read it afresh.
    const std::vector<ColumnDef>& CachedColumns(const std::string& table);
    // Open datasets close with their connection, so nobody reads rows of a database no longer open.
    void Attach(Dataset* ds);
    void Detach(Dataset* ds);
    void CloseDatasets();
    detail::Engine& OpenEngine();

    ConnectionParams FParams;
    std::unique_ptr<detail::Engine> FEngine;
    std::uint64_t FGeneration = 0;
    std::vector<Dataset*> FDatasets;
    std::map<std::string, std::vector<ColumnDef>> FColumnCache;
};

// A transaction for a scope: Commit ends it; a scope left otherwise (an error) rolls it back, and a
// failure of that rollback is dropped, so that the first error is the one reported.
class Transaction {
  public:
    explicit Transaction(Connection& connection) : FConnection(connection) { connection.BeginTransaction(); }
    ~Transaction() {
        if (!FOpen) return;
        try {
            FConnection.Rollback();
        } catch (...) {
            // the first error is the one to report
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        FConnection.Commit();
        FOpen = false;
    }
    void Rollback() {
        FOpen = false;
        FConnection.Rollback();
    }

  private:
    Connection& FConnection;
    bool FOpen = true;
};

// A field of the current row of a dataset.
class Field {
  public:
    Field(class Dataset& owner, int index) : FOwner(&owner), FIndex(index) {}

    const std::string& Name() const;
    bool IsNull() const;
    Value AsValue() const;           // tells Null apart
    std::string AsString() const;    // Null gives the empty text
    std::int32_t AsInteger() const;  // Null gives 0; a non-numeric text is an error
    std::u16string AsWideString() const;
    Blob AsBlob() const;

    // Writing needs a table in edit mode (after Edit).
    void SetValue(Value v);
    void SetString(const std::string& v) { SetValue(Value(v)); }
    void SetInteger(std::int64_t v) { SetValue(Value(v)); }

    // A BLOB (or a text's bytes) written to a file, replacing the file.
    void SaveToFile(const std::string& path) const;
    // A memo read from or written to a stream, byte for byte.
    void LoadFromStream(std::istream& in);
    void SaveToStream(std::ostream& out) const;

  private:
    class Dataset* FOwner;
    int FIndex;
};

// What table and query objects share: the current row and its fields by name.
class Dataset {
  public:
    Dataset() = default;
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;
    virtual ~Dataset();

    bool Active() const { return FActive; }
    virtual void Open() = 0;
    virtual void Close();

    bool Eof() const {
        Settle();
        return FEof;
    }
    bool IsEmpty() const;

    // Fields by name (ignoring letter case, as the engines do).
    Field FieldByName(const std::string& name);
    std::optional<int> FindField(const std::string& name) const;
    const std::vector<std::string>& FieldNames() const { return FFieldNames; }
    // Every field that must exist; an open fails when one is missing.
    void SetPersistentFields(std::vector<std::string> names) { FPersistent = std::move(names); }

    virtual void First() = 0;
    virtual void Next() = 0;
    // Moves n rows on, stopping at the last row.
    virtual void MoveBy(int n) = 0;

  protected:
    friend class Field;
    // Reads what the dataset deferred at its open (a table's first row) before its position is used.
    virtual void Settle() const {}
    void RequireActive() const;
    void RequireRow() const;
    void SetFieldNames(std::vector<std::string> names);
    // Raises DbError naming the first persistent field that FFieldNames lacks.
    void CheckPersistentFields(const std::string& source) const;
    virtual const Value& CurrentValue(int index) const;
    virtual void SetCurrentValue(int index, Value v);

    bool FActive = false;
    bool FEof = true;
    bool FEditing = false;
    std::optional<Row> FCurrent;
    std::vector<std::string> FFieldNames;
    std::vector<std::string> FPersistent;
};

// One named table. It never reads the whole table: rows are fetched one at a time by key,
// so finding one candidate among many costs one indexed lookup.
class Table : public Dataset {
  public:
    Table() = default;
    Table(Connection& conn, std::string tableName) : FConnection(&conn), FTableName(std::move(tableName)) {}
    ~Table() override;

    void SetConnection(Connection& conn);  // the table must be closed
    Connection* GetConnection() const { return FConnection; }
    void SetTableName(std::string name);
    const std::string& TableName() const { return FTableName; }

    void Open() override;
    void Close() override;

    // Finds the first row (in table order) whose column equals the value, ignoring letter case.
    // Not found: false, and the position stays.
    bool Locate(const std::string& column, const std::string& value);
    // Appends a row; values in column order, missing trailing values are Null, AutoInc columns are
    // filled by the engine (a value given for one is ignored). The new row is current.
    void AppendRecord(const std::vector<Value>& values);
    void Edit();
    void Post();
    void Cancel();
    // Reads the current row again from the database.
    void Refresh();

    void First() override;
    void Next() override;
    void MoveBy(int n) override;

    std::int64_t RecordCount();

  private:
    bool FetchAfter(std::optional<std::int64_t> key, int offset);
    bool FetchBefore(std::int64_t key, int offset);
    bool FetchWhere(const std::string& where, const db::Params& params);
    void FetchLast();
    void CheckBrowseMode();
    void Settle() const override;
    int ColumnIndex(const std::string& name) const;
    const Value& CurrentValue(int index) const override;
    void SetCurrentValue(int index, Value v) override;
    std::string FSelectList;
    Connection* FConnection = nullptr;
    std::string FTableName;
    std::vector<ColumnDef> FColumns;
    std::optional<std::int64_t> FKey;
    std::map<int, Value> FPending;
    // Opened, and the first row not read yet: a Locate that follows the open makes it needless.
    bool FFirstPending = false;
};

// The rows of a table whose text column (not Null) lies in [Low, High) (a bound not given: open) and, when
// given, matches a LIKE pattern (letter case ignored, as the engines' LIKE does), walked in the order of the
// column and then the row key, which an index on the column serves without sorting.
struct IndexRange {
    std::string Table;
    std::string Column;
    std::optional<std::string> Low;
    std::optional<std::string> High;
    std::optional<std::string> Like;
};

// How many rows the range holds, counted inside the engine.
std::int64_t CountRows(Connection& conn, const IndexRange& range);
// Every row key of the range, ascending: the table's order.
std::vector<std::int64_t> RowKeys(Connection& conn, const IndexRange& range);
// The row keys at the given positions of the range's walk (0-based, strictly ascending): the engine skips
// the rows between them, so the rows are read only up to the last position and none is handed over but
// these. A position the range does not reach raises DbError.
std::vector<std::int64_t> RowKeysAt(Connection& conn, const IndexRange& range,
                                    const std::vector<std::int64_t>& positions);

// A query with fixed SQL text and :name parameters.
class Query : public Dataset {
  public:
    Query() = default;
    explicit Query(Connection& conn, std::string sql = {}) : FConnection(&conn), FSql(std::move(sql)) {}
    ~Query() override;

    void SetConnection(Connection& conn);
    Connection* GetConnection() const { return FConnection; }
    void SetSql(std::string sql);  // the query must be closed
    void ClearSql() { SetSql({}); }
    const std::string& Sql() const { return FSql; }

    void SetParam(const std::string& name, Value v);
    const db::Params& ParamValues() const { return FParams; }

    // Runs the statement and keeps its rows (a static cursor).
    void Open() override;
    void Close() override;
    // Runs a statement without rows; returns the number of rows changed. Parameters the text does not
    // use are ignored; those it uses but nobody set are Null.
    std::int64_t ExecSQL();

    void First() override;
    void Next() override;
    void MoveBy(int n) override;

    std::int64_t RecordCount() const;

  private:
    void Position(std::size_t i);
    Connection* FConnection = nullptr;
    std::string FSql;
    db::Params FParams;
    std::vector<Row> FRows;
    std::size_t FPos = 0;
};

}  // namespace quarnel::db
