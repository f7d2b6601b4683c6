// What a database engine must offer the connection, table and query objects.
// Backends live beside this file; the generic objects build their SQL with QuoteIdent.
#pragma once

#include "platform/db/Database.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel::db::detail {

class Engine {
  public:
    virtual ~Engine();

    virtual void Open(const ConnectionParams& params) = 0;
    // Makes a new, empty database; an error when it exists already.
    virtual void Create(const ConnectionParams& params) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // SQL with :name parameters, bound by name.
    virtual std::int64_t Execute(const std::string& sql, const Params& params) = 0;
    virtual std::vector<Row> Select(const std::string& sql, const Params& params,
                                    std::vector<std::string>* columns) = 0;

    virtual std::vector<ColumnDef> TableColumns(const std::string& table) = 0;
    // Makes the table and its indexes, all or nothing, also inside a caller's transaction.
    void CreateTable(const TableDef& def);

    virtual std::string QuoteIdent(const std::string& name) const = 0;
    // The hidden, stable, ascending row key that table objects walk by.
    virtual std::string RowKey() const = 0;
    // Inserts one row and gives its row key.
    virtual std::int64_t Insert(const std::string& table, const std::vector<std::string>& columns,
                                const std::vector<Value>& values) = 0;
    // Expression for a case-insensitive comparison of a column (an index on lower(col) serves it).
    virtual std::string LowerExpr(const std::string& quotedColumn) const = 0;
    // Whether texts compare by their bytes, so that [head, head with its last byte raised) holds exactly the
    // texts that start with head. A server's database collation may order otherwise.
    virtual bool BytewiseTextOrder() const { return false; }

    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;

    // LISTEN/NOTIFY of a server: the socket that becomes readable when a notification may have come
    // (-1: the engine has none), and the channels of those that came since the last call.
    virtual int NotificationSocket() { return -1; }
    virtual std::vector<std::string> TakeNotifications() { return {}; }

  protected:
    // What CreateTable asks of a backend. A column's type and constraints in this engine's SQL, after
    // its quoted name; a Text column comes with its width (255 where the schema gives none). A name
    // that the engine reserves is refused here.
    virtual std::string ColumnSql(const ColumnDef& column, const std::string& quoted, int width) const = 0;
    // A column of the engine's own after the schema's; empty: none.
    virtual std::string OwnColumnSql() const { return {}; }
    // Runs the statements all or nothing, also inside a caller's transaction.
    virtual void ExecuteAllOrNothing(const std::vector<std::string>& statements) = 0;
};

// A NUL in a text that goes to the engine would cut it short: an error naming what.
void RequireNoNul(std::string_view text, std::string_view what);
// The name as an SQL identifier in double quotes, a quote in it doubled, its letters as they are.
std::string QuoteExact(const std::string& name);

// A text column as a table's columns read back: with a width Text, without one Memo.
void SetTextType(ColumnDef& column, std::optional<int> width);

using EngineFactory = std::function<std::unique_ptr<Engine>()>;
// Backends register under their provider name ("sqlcipher", "postgresql"); names ignore letter case.
void RegisterEngine(const std::string& provider, EngineFactory factory);
// An unknown provider is a DbError naming it.
std::unique_ptr<Engine> MakeEngine(const std::string& provider);

// The built-in SQLCipher backend ("sqlcipher", also "sqlite").
std::unique_ptr<Engine> MakeSqlCipherEngine();

}  // namespace quarnel::db::detail
