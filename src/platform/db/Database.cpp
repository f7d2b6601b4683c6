/*
 * Gives the program one way to read and change tables in different database engines. Values
 * convert between integer, real, text and blob on reading, and connection text is parsed into
 * settings that decide which engine is made. A connection owns its engine and keeps a list of the
 * open datasets, so that closing the connection closes them first. A table holds only its current
 * row and finds its neighbours through the engine's row key, while a query loads its whole result
 * and walks it in memory. Fields hold no data: they ask their dataset for the value at the current
 * position, so a dataset must be open and on a row before a field is read.
 */
#include "platform/db/Database.h"

#include "platform/db/Engine.h"
#include "platform/text/Utf.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <iterator>
#include <limits>
#include <ostream>
#include <system_error>

namespace quarnel::db {

namespace {

// Works on ASCII letters only and ignores the locale, so the bytes of UTF-8 characters pass
// through unchanged.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The sizes are compared first because std::equal reads as many characters from b as a has; a
// shorter b would be read past its end.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::string Trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace

// ---------------------------------------------------------------- Value

std::string Value::AsText() const {
    // NULL becomes the empty text, so a caller that must tell the two apart has to ask IsNull
    // first. A blob's bytes are taken over as they are, without any conversion.
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                // The shortest text that reads back as the same number.
                char buf[64];
                // The buffer cannot run out: the longest shortest form of a double has 24
                // characters, as in -2.2250738585072014e-308.
                auto r = std::to_chars(std::begin(buf), std::end(buf), v);
                return std::string(buf, r.ptr);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else {
                return std::string(v.begin(), v.end());
            }
        },
        FData);
}

// NULL reads as 0, but an empty text throws. Reals are rounded to the nearest integer, with halves
// going away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int64_t Value::AsInteger() const {
    if (IsNull()) return 0;
    if (IsInteger()) return std::get<std::int64_t>(FData);
    if (IsReal()) {
        double d = std::get<double>(FData);
        // The limits are -2^63, which still fits and is let through, and 2^63, which is one too
        // many and is refused. Infinities and NaN are refused too, because llround has no defined
        // result for them.
        if (!std::isfinite(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
            throw DbError("the number " + AsText() + " does not fit an integer");
        return static_cast<std::int64_t>(std::llround(d));
    }
    if (IsText()) {
        const auto& s = std::get<std::string>(FData);
        const char* b = s.data();
        const char* e = b + s.size();
        // from_chars does not accept a leading plus sign, so it is skipped here.
        if (b != e && *b == '+') ++b;
        std::int64_t out = 0;
        auto r = std::from_chars(b, e, out);
        // The number must fill the whole text: "12" passes, while "12a", "12 " and a lone "+"
        // throw. A number too large for 64 bits is reported through r.ec.
        if (b == e || r.ec != std::errc() || r.ptr != e)
            throw DbError("the text \"" + s + "\" is not a decimal integer");
        return out;
    }
    throw DbError("a BLOB is not an integer");
}

// Follows the rules of AsInteger: NULL is 0, text must be a number from end to end, and a blob
// throws. Integers beyond 2^53 may lose their last digits, as a double cannot hold them all.
double Value::AsReal() const {
    if (IsNull()) return 0.0;
    if (IsInteger()) return static_cast<double>(std::get<std::int64_t>(FData));
    if (IsReal()) return std::get<double>(FData);
    if (IsText()) {
        const auto& s = std::get<std::string>(FData);
        const char* b = s.data();
        const char* e = b + s.size();
        if (b != e && *b == '+') ++b;
        double out = 0;
        // from_chars expects a point as the decimal sign whatever the locale, so stored text reads
        // the same on every machine.
        auto r = std::from_chars(b, e, out);
        if (b == e || r.ec != std::errc() || r.ptr != e)
            throw DbError("the text \"" + s + "\" is not a number");
        return out;
    }
    throw DbError("a BLOB is not a number");
}

// Values of other types give the bytes of their text, so the integer 12 becomes the two characters
// "1" and "2", and NULL becomes an empty blob.
Blob Value::AsBlob() const {
    if (IsBlob()) return std::get<Blob>(FData);
    std::string t = AsText();
    return Blob(t.begin(), t.end());
}

// ---------------------------------------------------------------- ConnectionParams

ConnectionParams ConnectionParams::Parse(const std::string& connectionText) {
    // Messages name keys only: the text may hold a password.
    ConnectionParams out;
    std::size_t i = 0;
    const std::size_t n = connectionText.size();
    while (i < n) {
        // Whichever of the two signs comes first decides: a ';' or the end of the text before any
        // '=' means that this part has no value. Blank parts are skipped, so a trailing ';' or
        // ";;" does no harm.
        auto eq = connectionText.find_first_of("=;", i);
        if (eq == std::string::npos || connectionText[eq] == ';') {
            std::string rest =
                Trim(std::string_view(connectionText).substr(i, eq == std::string::npos ? n - i : eq - i));
            if (!rest.empty())
                throw DbError("malformed connection text: a part without '=' (key \"" + rest + "\")");
            i = eq == std::string::npos ? n : eq + 1;
            continue;
        }
        std::string key = Trim(std::string_view(connectionText).substr(i, eq - i));
        i = eq + 1;
        while (i < n && (connectionText[i] == ' ' || connectionText[i] == '\t')) ++i;
        std::string value;
        // Quotes count only at the start of a value. Inside them a ';' is an ordinary character,
        // blanks are kept and a doubled quote stands for one: "a;""b" in quotes yields a;"b. A
        // quote further on in an unquoted value is kept as it stands.
        if (i < n && connectionText[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (connectionText[i] == '"') {
                    if (i + 1 < n && connectionText[i + 1] == '"') {
                        value.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value.push_back(connectionText[i++]);
            }
            if (!closed)
                throw DbError("malformed connection text: unterminated quote in the value of " + key);
            while (i < n && (connectionText[i] == ' ' || connectionText[i] == '\t')) ++i;
            // Only blanks may stand between the closing quote and the ';'. Anything else would
            // otherwise be taken as the start of the next key.
            if (i < n && connectionText[i] != ';')
                throw DbError("malformed connection text: text after the quoted value of " + key);
        } else {
            auto semi = connectionText.find(';', i);
            value = Trim(
                std::string_view(connectionText).substr(i, semi == std::string::npos ? n - i : semi - i));
            i = semi == std::string::npos ? n : semi;
        }
        if (i < n) ++i;  // the ';'

        // Keys are compared without regard to case, and when a key is repeated the last one wins.
        if (SameName(key, "provider"))
            out.Provider = value;
        else if (SameName(key, "data source"))
            out.DataSource = value;
        else if (SameName(key, "user id") || SameName(key, "user"))
            out.User = value;
        else if (SameName(key, "password"))
            out.Password = value;
        else if (SameName(key, "ssl mode"))
            out.SslMode = value;
        else if (SameName(key, "ssl root cert"))
            out.SslRootCert = value;
        else if (int* seconds = SameName(key, "connect timeout")      ? &out.ConnectTimeout
                                : SameName(key, "statement timeout")  ? &out.StatementTimeout
                                : SameName(key, "keepalive idle")     ? &out.KeepaliveIdle
                                : SameName(key, "keepalive interval") ? &out.KeepaliveInterval
                                : SameName(key, "keepalive count")    ? &out.KeepaliveCount
                                : SameName(key, "user timeout")       ? &out.UserTimeout
                                                                      : nullptr) {
            char* end = nullptr;
            const long v = std::strtol(value.c_str(), &end, 10);
            // An empty value, trailing characters and anything outside 0 to 86400 (one day) are
            // refused. A number too large for long is caught as well, since strtol then returns
            // the largest long. The upper limit also keeps the later conversion to milliseconds
            // within an int: 86400 * 1000 is 86,400,000.
            if (value.empty() || *end != '\0' || v < 0 || v > 86400)
                throw DbError("malformed connection text: " + key + " must be a number of seconds");
            *seconds = static_cast<int>(v);
        }
        // Other keys (provider options of other engines) do not concern these backends.
    }
    return out;
}

// Writes text that Parse reads back to the same settings. The password is included in plain form,
// so the result does not belong in messages or logs.
std::string ConnectionParams::ToText() const {
    auto quoted = [](const std::string& v) {
        // A value needs quotes if it holds a ';' or a quote, or if it begins or ends with blanks,
        // which Parse would trim away from an unquoted value.
        bool plain = v.find_first_of(";\"") == std::string::npos && Trim(v) == v;
        if (plain) return v;
        std::string out = "\"";
        for (char c : v) {
            if (c == '"') out.push_back('"');
            out.push_back(c);
        }
        out.push_back('"');
        return out;
    };
    std::string out = "Provider=" + quoted(Provider) + ";Data Source=" + quoted(DataSource) + ";";
    if (!User.empty()) out += "User ID=" + quoted(User) + ";";
    if (!Password.empty()) out += "Password=" + quoted(Password) + ";";
    // The bounds only when they differ from their defaults.
    const ConnectionParams d;
    const std::pair<const char*, int> bounds[] = {
        {"Connect Timeout", ConnectTimeout}, {"Statement Timeout", StatementTimeout},
        {"Keepalive Idle", KeepaliveIdle},   {"Keepalive Interval", KeepaliveInterval},
        {"Keepalive Count", KeepaliveCount}, {"User Timeout", UserTimeout}};
    // The order must match that of bounds above, because the two arrays are compared index by
    // index.
    const int defaults[] = {d.ConnectTimeout,    d.StatementTimeout, d.KeepaliveIdle,
                            d.KeepaliveInterval, d.KeepaliveCount,   d.UserTimeout};
    for (std::size_t i = 0; i < std::size(bounds); ++i)
        if (bounds[i].second != defaults[i])
            out += std::string(bounds[i].first) + "=" + std::to_string(bounds[i].second) + ";";
    if (!SslMode.empty()) out += "SSL Mode=" + quoted(SslMode) + ";";
    if (!SslRootCert.empty()) out += "SSL Root Cert=" + quoted(SslRootCert) + ";";
    return out;
}

// ---------------------------------------------------------------- Connection

std::vector<std::pair<std::string, int>> RoleTimeouts(int statementTimeoutSeconds) {
    // Seconds become milliseconds. A bound of 60 gives 60000 for statements and locks and 30000
    // for an idle transaction; a bound of 1 gives 1000 for all three, because the idle limit does
    // not go below one second. Zero stays zero everywhere, which in PostgreSQL switches these
    // limits off.
    const int bound = statementTimeoutSeconds * 1000;
    return {{"statement_timeout", bound},
            {"lock_timeout", bound},
            {"idle_in_transaction_session_timeout", bound > 0 ? std::max(1000, bound / 2) : 0}};
}

Connection::Connection() = default;

Connection::~Connection() {
    // The datasets are closed while this object is still whole, because closing them calls back
    // into Detach. Afterwards they are inactive and no longer touch the connection, so they may
    // outlive it.
    CloseDatasets();
    if (FEngine) {
        try {
            FEngine->Close();
        } catch (...) {
            // Nothing can be reported from a destructor; the engine frees its handle regardless.
        }
    }
}

void Connection::SetConnectionText(const std::string& text) { SetParams(ConnectionParams::Parse(text)); }

// Settings are fixed while the connection is open, so FParams describes the database that the
// engine is really connected to.
void Connection::SetParams(ConnectionParams params) {
    if (Connected()) throw DbError("the connection is open; disconnect before changing its settings");
    FParams = std::move(params);
}

void Connection::CreateDatabase(const ConnectionParams& params) {
    if (params.Provider.empty()) throw DbError("no database provider given");
    detail::MakeEngine(params.Provider)->Create(params);
}

// Does nothing on an open connection. An engine that exists but no longer reports itself open is
// replaced by a new one.
void Connection::Connect() {
    if (Connected()) return;
    if (FParams.Provider.empty()) throw DbError("no database provider given");
    auto engine = detail::MakeEngine(FParams.Provider);
    // The engine is opened before it is stored: if Open throws, FEngine, the column cache and the
    // generation count stay as they were.
    engine->Open(FParams);
    FEngine = std::move(engine);
    // The new connection may lead to another database, where a table of the same name can have
    // other columns.
    FColumnCache.clear();
    ++FGeneration;
}

void Connection::Disconnect() {
    CloseDatasets();
    if (!FEngine) return;
    // The engine is taken out of the member first, so that the connection counts as closed even if
    // Close throws.
    auto engine = std::move(FEngine);
    engine->Close();
}

bool Connection::Connected() const { return FEngine && FEngine->IsOpen(); }

// For calls that need a connection made earlier: it throws instead of connecting. Engine below
// opens the connection on demand, which is why opening a table or a query works without a prior
// Connect.
detail::Engine& Connection::OpenEngine() {
    if (!Connected()) throw DbError("the connection is not open");
    return *FEngine;
}

detail::Engine& Connection::Engine() {
    Connect();
    return *FEngine;
}

namespace {
// Whether a statement may change a table's columns; a false alarm only costs a catalog read.
bool MayChangeSchema(const std::string& sql) {
    // A plain substring search, so a statement that merely mentions a column such as "created_at"
    // also counts. That costs one fresh read of the columns, while a missed change would leave the
    // cache outdated.
    std::string lower(sql);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const char* word : {"create", "alter", "drop"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}
}  // namespace

std::int64_t Connection::Execute(const std::string& sql, const db::Params& params) {
    // The cache is emptied before the statement runs, so it holds no old columns even when the
    // statement fails halfway.
    if (MayChangeSchema(sql)) FColumnCache.clear();
    return OpenEngine().Execute(sql, params);
}

std::vector<Row> Connection::Select(const std::string& sql, const db::Params& params,
                                    std::vector<std::string>* columns) {
    return OpenEngine().Select(sql, params, columns);
}

void Connection::BeginTransaction() { OpenEngine().Begin(); }
void Connection::Commit() { OpenEngine().Commit(); }
void Connection::Rollback() { OpenEngine().Rollback(); }
int Connection::NotificationSocket() { return OpenEngine().NotificationSocket(); }
std::vector<std::string> Connection::TakeNotifications() { return OpenEngine().TakeNotifications(); }

void Connection::CreateTable(const TableDef& def) {
    FColumnCache.clear();
    OpenEngine().CreateTable(def);
}

// Reads a table's columns from the database once and then answers from memory. The reference
// points into the cache, so a caller must copy the columns if it keeps them past the next change
// of schema or the next connect.
const std::vector<ColumnDef>& Connection::CachedColumns(const std::string& table) {
    auto found = FColumnCache.find(table);
    if (found == FColumnCache.end()) found = FColumnCache.emplace(table, Engine().TableColumns(table)).first;
    return found->second;
}

std::vector<ColumnDef> Connection::TableColumns(const std::string& table) {
    return OpenEngine().TableColumns(table);
}

void Connection::Attach(Dataset* ds) {
    // A dataset is listed at most once, however often it is attached.
    if (std::find(FDatasets.begin(), FDatasets.end(), ds) == FDatasets.end()) FDatasets.push_back(ds);
}

void Connection::Detach(Dataset* ds) { std::erase(FDatasets, ds); }

void Connection::CloseDatasets() {
    // A copy is walked because each Close erases its dataset from FDatasets, which would
    // invalidate the iteration over the list itself.
    auto open = FDatasets;  // Close detaches
    for (auto* ds : open) ds->Close();
    FDatasets.clear();
}

// ---------------------------------------------------------------- Field

const std::string& Field::Name() const { return FOwner->FFieldNames.at(static_cast<std::size_t>(FIndex)); }

bool Field::IsNull() const { return FOwner->CurrentValue(FIndex).IsNull(); }

Value Field::AsValue() const { return FOwner->CurrentValue(FIndex); }

std::string Field::AsString() const { return FOwner->CurrentValue(FIndex).AsText(); }

std::int32_t Field::AsInteger() const {
    std::int64_t v = 0;
    // Reading the value is inside the try block as well, so a missing row is also reported with
    // the name of the field.
    try {
        v = FOwner->CurrentValue(FIndex).AsInteger();
    } catch (const DbError& e) {
        throw DbError("field " + Name() + ": " + e.what());
    }
    // Values are stored with 64 bits but handed out with 32. A larger number throws rather than
    // losing its upper bits.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw DbError("field " + Name() + ": " + std::to_string(v) + " does not fit a 32-bit integer");
    return static_cast<std::int32_t>(v);
}

std::u16string Field::AsWideString() const { return text::Utf8ToUtf16(AsString()); }

Blob Field::AsBlob() const { return FOwner->CurrentValue(FIndex).AsBlob(); }

void Field::SetValue(Value v) { FOwner->SetCurrentValue(FIndex, std::move(v)); }

void Field::SaveToFile(const std::string& path) const {
    // The value is fetched before the file is opened, so a failed read does not truncate an
    // existing file.
    Blob bytes = AsBlob();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw DbError("cannot write the file " + path + ": " + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered. Checking the stream only afterwards catches
    // errors such as a full disk.
    out.close();
    if (!out) throw DbError("cannot write the file " + path);
}

void Field::LoadFromStream(std::istream& in) {
    std::string bytes;
    char buf[65536];
    // The last read usually comes up short and reports failure, yet its bytes count. A stream of
    // 70000 bytes gives one full read of 65536 and then a failed one with 4464, and only the read
    // after that ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        bytes.append(buf, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) throw DbError("field " + Name() + ": the stream cannot be read");
    // The bytes are stored as a text value, not as a blob. In a table this needs edit mode and
    // reaches the database with the next Post.
    SetValue(Value(std::move(bytes)));
}

void Field::SaveToStream(std::ostream& out) const {
    Blob bytes = AsBlob();
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw DbError("field " + Name() + ": the stream cannot be written");
}

// ---------------------------------------------------------------- Dataset

Dataset::~Dataset() = default;

void Dataset::Close() {
    FActive = false;
    FEof = true;
    FEditing = false;
    FCurrent.reset();
    FFieldNames.clear();
}

bool Dataset::IsEmpty() const {
    // A table may not have read its first row yet, so it is settled before the current row is
    // examined. A closed dataset counts as empty.
    if (FActive) Settle();
    return !FActive || !FCurrent.has_value();
}

Field Dataset::FieldByName(const std::string& name) {
    RequireActive();
    auto i = FindField(name);
    if (!i) throw DbError("no field named " + name);
    // The field keeps the column's index and not a value, so one Field can be used while the
    // dataset moves from row to row.
    return Field(*this, *i);
}

std::optional<int> Dataset::FindField(const std::string& name) const {
    for (std::size_t i = 0; i < FFieldNames.size(); ++i)
        if (SameName(FFieldNames[i], name)) return static_cast<int>(i);
    return std::nullopt;
}

void Dataset::RequireActive() const {
    if (!FActive) throw DbError("the dataset is not open");
}

void Dataset::RequireRow() const {
    RequireActive();
    Settle();
    if (!FCurrent) throw DbError("the dataset has no current row");
}

void Dataset::SetFieldNames(std::vector<std::string> names) { FFieldNames = std::move(names); }

void Dataset::CheckPersistentFields(const std::string& source) const {
    for (const auto& name : FPersistent)
        if (!FindField(name)) throw DbError("the column " + name + " is missing from " + source);
}

// The reference points into the current row and is valid only until the dataset moves or closes.
// It throws if the dataset is closed or has no row.
const Value& Dataset::CurrentValue(int index) const {
    RequireRow();
    return FCurrent->Values.at(static_cast<std::size_t>(index));
}

// By default a dataset's fields are read-only. Table overrides this to collect changes in edit
// mode.
void Dataset::SetCurrentValue(int index, Value) {
    throw DbError("field " + FFieldNames.at(static_cast<std::size_t>(index)) + " cannot be changed here");
}

// ---------------------------------------------------------------- Table

Table::~Table() { Table::Close(); }

void Table::SetConnection(Connection& conn) {
    if (FActive)
        throw DbError("the table " + FTableName + " is open; close it before switching its connection");
    FConnection = &conn;
}

void Table::SetTableName(std::string name) {
    if (FActive) throw DbError("the table " + FTableName + " is open; close it before renaming it");
    FTableName = std::move(name);
}

void Table::Open() {
    if (FActive) return;
    if (!FConnection) throw DbError("the table " + FTableName + " has no connection");
    auto& engine = FConnection->Engine();
    // A copy, because the cache may be emptied while this table is still open.
    auto columns = FConnection->CachedColumns(FTableName);
    std::vector<std::string> names;
    // The row key comes first in the select list, followed by the columns in their table order.
    // FetchWhere relies on this when it takes the key off the front, and field indexes rely on it
    // to match both the names and the values.
    std::string select = engine.RowKey();
    for (const auto& c : columns) {
        names.push_back(c.Name);
        select += ", " + engine.QuoteIdent(c.Name);
    }
    SetFieldNames(std::move(names));
    CheckPersistentFields(FTableName);
    FColumns = std::move(columns);
    FSelectList = "select " + select + " from " + engine.QuoteIdent(FTableName);
    // The table becomes active only after all checks have passed, so an Open that throws leaves it
    // closed and unattached.
    FActive = true;
    FConnection->Attach(this);
    // The first row is read when the position is first used, unless a Locate or an append sets it first.
    FFirstPending = true;
    FEof = false;
}

void Table::Settle() const {
    if (!FFirstPending) return;
    // Reading the deferred first row does not change what the table shows, only when it is read.
    const_cast<Table*>(this)->First();
}

void Table::Close() {
    // Only an open table is attached; a closed one may outlive its connection.
    if (FActive && FConnection) FConnection->Detach(this);
    // A pending edit is dropped here without being stored, unlike a move to another row, which
    // posts it. This also holds when the connection closes its datasets.
    Dataset::Close();
    FFirstPending = false;
    FColumns.clear();
    FKey.reset();
    FPending.clear();
    FSelectList.clear();
}

int Table::ColumnIndex(const std::string& name) const {
    auto i = FindField(name);
    if (!i) throw DbError("the table " + FTableName + " has no column " + name);
    return *i;
}

// Every read of a row goes through here. The tail holds the conditions and the order, and the
// first row found becomes the current one. If nothing matches, position, key and current row stay
// untouched, and the caller decides what that means.
bool Table::FetchWhere(const std::string& tail, const db::Params& params) {
    auto rows = FConnection->Engine().Select(FSelectList + tail, params, nullptr);
    if (rows.empty()) return false;
    Row& r = rows.front();
    FKey = r.Values.front().AsInteger();
    // With the key removed, value 0 belongs to column 0 again, as the field indexes expect.
    r.Values.erase(r.Values.begin());
    FCurrent = std::move(r);
    FFirstPending = false;
    return true;
}

// Reads the row that lies offset rows beyond the next one in key order, or counts from the first
// row when no key is given. Offset 0 is the direct neighbour.
bool Table::FetchAfter(std::optional<std::int64_t> key, int offset) {
    auto& engine = FConnection->Engine();
    const std::string k = engine.RowKey();
    db::Params p{{"n", Value(offset)}};
    std::string tail;
    if (key) {
        tail = " where " + k + " > :k";
        p["k"] = Value(*key);
    }
    tail += " order by " + k + " limit 1 offset :n";
    return FetchWhere(tail, p);
}

// The mirror image of FetchAfter: descending order puts the nearest smaller key first.
bool Table::FetchBefore(std::int64_t key, int offset) {
    const std::string k = FConnection->Engine().RowKey();
    return FetchWhere(" where " + k + " < :k order by " + k + " desc limit 1 offset :n",
                      {{"k", Value(key)}, {"n", Value(offset)}});
}

void Table::FetchLast() {
    const std::string k = FConnection->Engine().RowKey();
    if (!FetchWhere(" order by " + k + " desc limit 1", {})) {
        FCurrent.reset();
        FKey.reset();
    }
}

void Table::CheckBrowseMode() {
    // Moving away from an edited row stores it, so no change is dropped silently.
    if (FEditing) Post();
}

void Table::First() {
    RequireActive();
    CheckBrowseMode();
    // Cleared before reading, because FetchWhere leaves the flag alone when it finds no row. An
    // empty table would otherwise be queried again at each use.
    FFirstPending = false;
    if (FetchAfter(std::nullopt, 0)) {
        FEof = false;
    } else {
        FCurrent.reset();
        FKey.reset();
        FEof = true;
    }
}

void Table::Next() {
    RequireActive();
    Settle();
    CheckBrowseMode();
    if (FEof || !FKey) return;
    // Past the last row the last row stays current.
    if (!FetchAfter(FKey, 0)) FEof = true;
}

void Table::MoveBy(int n) {
    RequireActive();
    Settle();
    CheckBrowseMode();
    if (!FKey || n == 0) return;
    if (n > 0) {
        // The offset starts at the next row, hence n - 1. With the keys 1, 2, 4, 7, 9 and the
        // current row 2, MoveBy(2) skips one of 4, 7, 9 and lands on 7. MoveBy(9) finds nothing,
        // so it goes to 9 and sets the end mark.
        if (FetchAfter(FKey, n - 1)) {
            FEof = false;
        } else {
            FetchLast();
            FEof = true;
        }
    } else {
        // Going back works the same way: from key 7, MoveBy(-2) has offset 1 among 4, 2, 1 and
        // lands on 2. A step beyond the start stops at the first row.
        if (!FetchBefore(*FKey, -n - 1)) FetchAfter(std::nullopt, 0);
        FEof = false;
    }
}

// Finds the row with the lowest key whose column equals the value regardless of case, as the
// database's own lower function sees it. The search covers the whole table and does not start at
// the current row.
bool Table::Locate(const std::string& column, const std::string& value) {
    RequireActive();
    CheckBrowseMode();
    auto& engine = FConnection->Engine();
    const std::string& name = FFieldNames[static_cast<std::size_t>(ColumnIndex(column))];
    const std::string lower = engine.LowerExpr(engine.QuoteIdent(name));
    // FetchWhere leaves the position alone when nothing matches.
    if (!FetchWhere(" where " + lower + " = lower(:v) order by " + engine.RowKey() + " limit 1",
                    {{"v", Value(value)}})) {
        Settle();  // the position stays: on the first row when none was read yet
        return false;
    }
    FEof = false;
    return true;
}

// Values are matched to columns by position. A self-numbering column takes up a place in the list,
// but its value is ignored. The list may be shorter than the table: with columns ID
// (self-numbering), A and B, two values store only A, and B is left to the database.
void Table::AppendRecord(const std::vector<Value>& values) {
    RequireActive();
    CheckBrowseMode();
    if (values.size() > FColumns.size())
        throw DbError("the table " + FTableName + " has " + std::to_string(FColumns.size()) + " columns, " +
                      std::to_string(values.size()) + " values were given");
    std::vector<std::string> names;
    std::vector<Value> given;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (FColumns[i].Type == ColumnType::AutoInc) continue;
        names.push_back(FColumns[i].Name);
        given.push_back(values[i]);
    }
    auto key = FConnection->Engine().Insert(FTableName, names, given);
    // The row is read back by its key, so the current row shows what the database really stored,
    // including the generated number and any defaults. This also makes the new row the current
    // one.
    if (!FetchWhere(" where " + FConnection->Engine().RowKey() + " = :k", {{"k", Value(key)}}))
        throw DbError("the row appended to " + FTableName + " cannot be read back");
    FEof = false;
}

void Table::Edit() {
    RequireRow();
    // A second Edit keeps the changes collected so far.
    if (FEditing) return;
    FPending.clear();
    FEditing = true;
}

void Table::Post() {
    RequireActive();
    if (!FEditing) throw DbError("the table " + FTableName + " is not in edit mode");
    if (!FPending.empty()) {
        auto& engine = FConnection->Engine();
        // Only changed columns are written. Parameters are named after the column index, so
        // changes to columns 1 and 3 give "set A = :p1, C = :p3"; the row key's "k" cannot collide
        // with them.
        std::string sql = "update " + engine.QuoteIdent(FTableName) + " set ";
        db::Params p{{"k", Value(*FKey)}};
        bool first = true;
        for (const auto& [index, v] : FPending) {
            const std::string param = "p" + std::to_string(index);
            if (!first) sql += ", ";
            first = false;
            sql += engine.QuoteIdent(FFieldNames[static_cast<std::size_t>(index)]) + " = :" + param;
            p[param] = v;
        }
        sql += " where " + engine.RowKey() + " = :k";
        // A failed update keeps edit mode and the pending values, so the caller may retry or cancel.
        if (engine.Execute(sql, p) == 0)
            throw DbError("the current row of " + FTableName +
                          " no longer exists; the change was not stored");
    }
    // Edit mode has to end before Refresh, which would otherwise post the same changes again.
    FEditing = false;
    FPending.clear();
    Refresh();
}

// The current row was never altered, since changes are kept apart in FPending, so dropping them is
// enough to show the old values again.
void Table::Cancel() {
    FEditing = false;
    FPending.clear();
}

void Table::Refresh() {
    RequireActive();
    Settle();
    CheckBrowseMode();
    // No key means that the table was empty at the last read; rows may have been added since.
    if (!FKey) {
        First();
        return;
    }
    if (FetchWhere(" where " + FConnection->Engine().RowKey() + " = :k", {{"k", Value(*FKey)}})) return;
    // The row was deleted meanwhile: go on with the one after it.
    if (!FetchAfter(FKey, 0)) {
        FetchLast();
        FEof = true;
    }
}

std::int64_t Table::RecordCount() {
    RequireActive();
    auto& engine = FConnection->Engine();
    auto rows = engine.Select("select count(*) from " + engine.QuoteIdent(FTableName), {}, nullptr);
    return rows.at(0).Values.at(0).AsInteger();
}

const Value& Table::CurrentValue(int index) const {
    RequireRow();
    // In edit mode a changed field shows its new value, while the others still come from the row
    // as it was read.
    if (FEditing) {
        auto it = FPending.find(index);
        if (it != FPending.end()) return it->second;
    }
    return FCurrent->Values.at(static_cast<std::size_t>(index));
}

void Table::SetCurrentValue(int index, Value v) {
    RequireRow();
    const auto& name = FFieldNames.at(static_cast<std::size_t>(index));
    if (!FEditing) throw DbError("the table " + FTableName + " is not in edit mode; field " + name);
    if (FColumns.at(static_cast<std::size_t>(index)).Type == ColumnType::AutoInc)
        throw DbError("field " + name + " is read-only");
    // The change stays in memory until Post. Setting a field twice keeps the last value.
    FPending[index] = std::move(v);
}

// ---------------------------------------------------------------- IndexRange

namespace {

// The range's conditions; from: the walk goes on at the value :v_from instead of the lower bound.
std::string RangeWhere(detail::Engine& engine, const IndexRange& r, bool from, db::Params& p) {
    // Builds the where clause and puts the bounds it uses into p. The lower bound is inclusive and
    // the upper one exclusive. When from is set, the caller must supply v_from itself; the upper
    // bound and the pattern still apply.
    const std::string column = engine.QuoteIdent(r.Column);
    std::vector<std::string> terms;
    if (from) {
        terms.push_back(column + " >= :v_from");
    } else if (r.Low) {
        terms.push_back(column + " >= :v_lo");
        p["v_lo"] = Value(*r.Low);
    }
    if (r.High) {
        terms.push_back(column + " < :v_hi");
        p["v_hi"] = Value(*r.High);
    }
    if (r.Like) {
        terms.push_back(column + " like :v_like");
        p["v_like"] = Value(*r.Like);
    }
    // Comparisons with NULL never hold, so a range with bounds leaves NULL rows out by itself. The
    // explicit condition does the same for an unbounded range, so that counts and positions refer
    // to the same rows.
    if (terms.empty()) terms.push_back(column + " is not null");  // a walk goes on from a value
    std::string out;
    for (const auto& t : terms) out += (out.empty() ? " where " : " and ") + t;
    return out;
}

}  // namespace

std::int64_t CountRows(Connection& conn, const IndexRange& range) {
    // Engine connects if necessary; Select on the connection below would throw without an open
    // one.
    auto& engine = conn.Engine();
    db::Params p;
    const std::string sql =
        "select count(*) from " + engine.QuoteIdent(range.Table) + RangeWhere(engine, range, false, p);
    return conn.Select(sql, p, nullptr).at(0).Values.at(0).AsInteger();
}

std::vector<std::int64_t> RowKeys(Connection& conn, const IndexRange& range) {
    auto& engine = conn.Engine();
    db::Params p;
    const std::string sql = "select " + engine.RowKey() + " from " + engine.QuoteIdent(range.Table) +
                            RangeWhere(engine, range, false, p);
    std::vector<std::int64_t> keys;
    for (const Row& r : conn.Select(sql, p, nullptr)) keys.push_back(r.Values.at(0).AsInteger());
    // The statement asks for no order, so the keys are sorted here. The result follows the row
    // keys, not the values of the range's column.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Returns the keys of the rows at the given positions, counted from 0 in the order of column value
// and then key. Positions must be strictly ascending, so a duplicate throws, as does a position
// beyond the last row.
std::vector<std::int64_t> RowKeysAt(Connection& conn, const IndexRange& range,
                                    const std::vector<std::int64_t>& positions) {
    auto& engine = conn.Engine();
    const std::string key = engine.RowKey();
    const std::string column = engine.QuoteIdent(range.Column);
    const std::string table = engine.QuoteIdent(range.Table);
    // The key breaks ties between equal values. Without it their order could differ from one
    // statement to the next, and the positions with it.
    const std::string order = " order by " + column + ", " + key + " limit 1 offset :v_skip";
    std::vector<std::int64_t> out;
    // The row found last: the next walk starts at its value, past the rows of that value up to it.
    std::optional<std::pair<Value, std::int64_t>> last;
    std::int64_t lastPosition = -1;
    for (const std::int64_t position : positions) {
        if (position <= lastPosition)
            throw DbError("the positions in " + range.Table + " must ascend, and " +
                          std::to_string(position) + " does not");
        db::Params p;
        // The number of rows between the last hit and this one. Starting from -1, position 5 skips
        // 5 rows; position 8 after it skips 2.
        std::int64_t skip = position - lastPosition - 1;
        if (last) {
            p["v_from"] = last->first;
            p["v_key"] = Value(last->second);
            // The next walk starts at the first row with the last value, so the rows up to and
            // including the last hit are skipped too. If that value has the keys 3, 7 and 9 and
            // the hit was 7, two rows are added: going from position 5 to 8 then skips 4, namely
            // 3, 7, 9 and one row more.
            skip += conn.Select("select count(*) from " + table + " where " + column + " = :v_from and " +
                                    key + " <= :v_key",
                                p, nullptr)
                        .at(0)
                        .Values.at(0)
                        .AsInteger();
        }
        p["v_skip"] = Value(skip);
        const auto rows = conn.Select("select " + key + ", " + column + " from " + table +
                                          RangeWhere(engine, range, last.has_value(), p) + order,
                                      p, nullptr);
        if (rows.empty())
            throw DbError("the rows of " + range.Table + " end before position " + std::to_string(position));
        last.emplace(rows.front().Values.at(1), rows.front().Values.at(0).AsInteger());
        lastPosition = position;
        out.push_back(last->second);
    }
    return out;
}

// ---------------------------------------------------------------- Query

Query::~Query() { Query::Close(); }

void Query::SetConnection(Connection& conn) {
    if (FActive) throw DbError("the query is open; close it before switching its connection");
    FConnection = &conn;
}

void Query::SetSql(std::string sql) {
    if (FActive) throw DbError("the query is open; close it before changing its text");
    FSql = std::move(sql);
}

void Query::SetParam(const std::string& name, Value v) {
    // The name may be given with or without its colon: ":id" and "id" set the same parameter.
    // Parameters outlast Close, and a change made while the query is open takes effect at the next
    // Open.
    std::string key = (!name.empty() && name.front() == ':') ? name.substr(1) : name;
    FParams[key] = std::move(v);
}

void Query::Open() {
    if (FActive) return;
    if (!FConnection) throw DbError("the query has no connection");
    if (Trim(FSql).empty()) throw DbError("the query has no SQL text");
    std::vector<std::string> columns;
    auto rows = FConnection->Engine().Select(FSql, FParams, &columns);
    SetFieldNames(std::move(columns));
    CheckPersistentFields("the result of the query");
    // The rows are taken over only after the names have been checked, so a query with a missing
    // column does not become active.
    FRows = std::move(rows);
    FActive = true;
    FConnection->Attach(this);
    Position(0);
}

void Query::Close() {
    if (FActive && FConnection) FConnection->Detach(this);
    Dataset::Close();
    // The SQL text and the parameters are kept, so the query can be opened again as it is.
    FRows.clear();
    FPos = 0;
}

std::int64_t Query::ExecSQL() {
    if (!FConnection) throw DbError("the query has no connection");
    if (Trim(FSql).empty()) throw DbError("the query has no SQL text");
    return FConnection->Engine().Execute(FSql, FParams);
}

// Makes row i current, limited to the last row, and clears the end mark. Callers that ran past the
// end must therefore set FEof after this call.
void Query::Position(std::size_t i) {
    if (FRows.empty()) {
        FPos = 0;
        FCurrent.reset();
        FEof = true;
        return;
    }
    FPos = std::min(i, FRows.size() - 1);
    FCurrent = FRows[FPos];
    FEof = false;
}

void Query::First() {
    RequireActive();
    Position(0);
}

void Query::Next() {
    RequireActive();
    if (FEof) return;
    if (FPos + 1 < FRows.size())
        Position(FPos + 1);
    else
        FEof = true;
}

void Query::MoveBy(int n) {
    RequireActive();
    if (FRows.empty() || n == 0) return;
    if (n > 0) {
        const auto step = static_cast<std::size_t>(n);
        // With 5 rows and the current index 3, MoveBy(1) reaches index 4 without the end mark.
        // MoveBy(2) would reach 5, so it stays on 4 and sets the mark.
        bool past = FPos + step >= FRows.size();
        Position(past ? FRows.size() - 1 : FPos + step);
        FEof = past;
    } else {
        // The number is widened before its sign is changed, because the smallest int has no
        // positive counterpart in 32 bits.
        const auto step = static_cast<std::size_t>(-static_cast<std::int64_t>(n));
        Position(step > FPos ? 0 : FPos - step);
    }
}

std::int64_t Query::RecordCount() const {
    RequireActive();
    // Counts the rows loaded by Open, whereas Table::RecordCount asks the database each time.
    return static_cast<std::int64_t>(FRows.size());
}

}  // namespace quarnel::db
