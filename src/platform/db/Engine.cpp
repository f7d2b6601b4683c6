/*
 * Turns table definitions into SQL and provider names into engines. CreateTable assembles one
 * create table statement and one statement per index, asking the backend through virtual calls for
 * quoting, column types and any extra column, then hands the whole list back to the backend to
 * run. Separately, a mutex-guarded map links lower-case provider names to factories, which
 * MakeEngine looks up and calls.
 */
#include "platform/db/Engine.h"

#include <mutex>

namespace quarnel::db::detail {

Engine::~Engine() = default;

void Engine::CreateTable(const TableDef& def) {
    std::string sql = "create table " + QuoteIdent(def.Name) + " (";
    std::vector<std::string> columns;
    for (const auto& c : def.Columns) {
        const std::string q = QuoteIdent(c.Name);
        columns.push_back(q + ColumnSql(c, q, c.Width > 0 ? c.Width : 255));
    }
    if (std::string own = OwnColumnSql(); !own.empty()) columns.push_back(std::move(own));
    for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
    sql += ")";
    std::vector<std::string> statements{sql};
    for (const auto& ix : def.Indexes) {
        // An unnamed index on column b of table a becomes a_b, so two unnamed indexes on one
        // column would ask for the same name.
        const std::string name = ix.Name.empty() ? def.Name + "_" + ix.Column : ix.Name;
        const std::string col = QuoteIdent(ix.Column);
        statements.push_back(std::string(ix.Unique ? "create unique index " : "create index ") +
                             QuoteIdent(name) + " on " + QuoteIdent(def.Name) + " (" +
                             (ix.CaseInsensitive ? LowerExpr(col) : col) + ")");
    }
    // The order matters: the table's statement comes first because the index statements refer to
    // it.
    ExecuteAllOrNothing(statements);
}

void RequireNoNul(std::string_view text, std::string_view what) {
    if (text.find('\0') != std::string_view::npos)
        throw DbError(std::string(what) + " contains a NUL character");
}

std::string QuoteExact(const std::string& name) {
    RequireNoNul(name, "the name " + name);
    std::string out = "\"";
    for (char c : name) {
        // The name a"b comes out as "a""b".
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

void SetTextType(ColumnDef& column, std::optional<int> width) {
    if (width) {
        column.Type = ColumnType::Text;
        column.Width = *width;
    } else {
        column.Type = ColumnType::Memo;
    }
}

// The libpq backend (PgEngine.cpp).
std::unique_ptr<Engine> MakePgEngine();

namespace {

// Used on both registration and lookup, so "SQLite" finds "sqlite"; keys the Registry constructor
// writes directly must already be lower case.
std::string Lower(const std::string& s) {
    std::string out = s;
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct Registry {
    std::mutex Lock;
    std::map<std::string, EngineFactory> Factories;

    Registry() {
        // Registered here rather than by static initialisers, which a static library may drop.
        Factories["sqlcipher"] = &MakeSqlCipherEngine;
        Factories["sqlite"] = &MakeSqlCipherEngine;
        Factories["postgresql"] = &MakePgEngine;
    }
};

Registry& TheRegistry() {
    // Built on first use, so registering from another file's static initialiser works too.
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterEngine(const std::string& provider, EngineFactory factory) {
    auto& r = TheRegistry();
    std::lock_guard guard(r.Lock);
    // A later registration under the same name replaces the earlier one, built-in backends
    // included.
    r.Factories[Lower(provider)] = std::move(factory);
}

std::unique_ptr<Engine> MakeEngine(const std::string& provider) {
    auto& r = TheRegistry();
    EngineFactory factory;
    {
        std::lock_guard guard(r.Lock);
        auto it = r.Factories.find(Lower(provider));
        if (it == r.Factories.end()) throw DbError("unknown database provider \"" + provider + "\"");
        factory = it->second;
    }
    // Runs on a copy after the lock is released, so a factory may itself use the registry without
    // deadlocking on the non-recursive mutex.
    return factory();
}

}  // namespace quarnel::db::detail
