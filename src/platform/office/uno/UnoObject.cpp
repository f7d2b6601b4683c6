#include "platform/office/uno/UnoObject.h"

#include <algorithm>
#include <cctype>

namespace quarnel::office::lo {

Variant TUnoObject::DefaultValue() {
    return Guard(TypeName(), [&] {
        Check();
        return DoDefault();
    });
}

namespace {
std::string Lower(const std::string& s) {
    std::string k = s;
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return k;
}
}  // namespace

namespace {

struct TRuns {
    int Depth = 0;
    int Current = 0;
    int Counter = 0;
};
TRuns& Runs() {
    static TRuns r;
    return r;
}

// The interfaces a run asked for, by object and type name; of one connection.
struct TKept {
    Reference<css::uno::XInterface> Object;  // held, so that its address names no other object
    css::uno::Any Answer;
};
struct TKeptStore {
    std::map<std::pair<const void*, OUString>, TKept> Entries;
    int Generation = -1;
};
// Never destroyed: its references must not be released after the UNO runtime has shut down.
TKeptStore& Kept() {
    static TKeptStore* k = new TKeptStore;
    return *k;
}
// A run that reads a whole document keeps a few hundred; past this the office is asked each time.
constexpr std::size_t kMaxKept = 4096;

// The member and its arguments as a key; false for arguments that are no plain values.
bool MemoKey(const std::string& key, const Args& args, std::string& out) {
    out = key;
    for (const auto& a : args) {
        out += '\x1f';
        if (a.IsEmpty())
            out += 'e';
        else if (a.IsNull())
            out += 'n';
        else if (a.IsBool())
            out += a.AsBool() ? "b1" : "b0";
        else if (a.IsInteger())
            out += 'i' + std::to_string(a.AsInteger());
        else if (a.IsReal())
            out += 'r' + std::to_string(a.AsReal());
        else if (a.IsText())
            out += 't' + a.AsText();
        else
            return false;
    }
    return true;
}

// Renews the run after a Set or a Call, whether it succeeded or not.
struct TRenewAfter {
    ~TRenewAfter() { RenewReadRun(); }
};

}  // namespace

int ReadRun() { return Runs().Depth > 0 ? Runs().Current : 0; }
void RenewReadRun() {
    if (Runs().Depth > 0) Runs().Current = ++Runs().Counter;
}
void BeginReadRun() {
    if (Runs().Depth++ == 0) Runs().Current = ++Runs().Counter;
}
void EndReadRun() {
    if (Runs().Depth > 0 && --Runs().Depth == 0) DropKeptQueries();
}

css::uno::Any KeptQuery(const Reference<css::uno::XInterface>& x, const css::uno::Type& type) {
    if (!x.is()) return {};
    TKeptStore& k = Kept();
    if (k.Generation != Generation()) DropKeptQueries(), k.Generation = Generation();
    if (ReadRun() == 0 || k.Entries.size() >= kMaxKept) return x->queryInterface(type);
    const auto key = std::make_pair(static_cast<const void*>(x.get()), type.getTypeName());
    auto it = k.Entries.find(key);
    if (it == k.Entries.end()) it = k.Entries.emplace(key, TKept{x, x->queryInterface(type)}).first;
    return it->second.Answer;
}
std::size_t KeptQueries() { return Kept().Entries.size(); }
void DropKeptQueries() {
    // Moved out first: a release may reach the office, and a failing one must leave the store empty.
    auto entries = std::move(Kept().Entries);
    Kept().Entries.clear();
}

Variant TUnoObject::Get(const std::string& name, const Args& args) {
    return Guard(TypeName() + "." + name, [&] {
        Check();
        const std::string key = Lower(name);
        std::string memo;
        const int run = ReadRun();
        if (run == 0 || !MemoKey(key, args, memo)) return DoGet(key, args);
        if (FMemoRun != run) FMemo.clear(), FMemoRun = run;
        if (auto it = FMemo.find(memo); it != FMemo.end()) {
            // A kept object that a holder released is made again.
            const auto* held = it->second.IsObject()
                                   ? dynamic_cast<const TUnoObject*>(it->second.AsObject().get())
                                   : nullptr;
            if (!held || (!held->FReleased && !held->FHandedBack && !held->FMoved)) return it->second;
        }
        Variant v = DoGet(key, args);
        if (FMemoRun != ReadRun()) return v;
        if (v.IsObject())
            if (auto* held = dynamic_cast<TUnoObject*>(v.AsObject().get())) held->FShared = true;
        FMemo[memo] = v;
        return v;
    });
}
void TUnoObject::Set(const std::string& name, const Args& args, const Variant& value) {
    Guard(TypeName() + "." + name, [&] {
        Check();
        TRenewAfter renew;
        DoSet(Lower(name), args, value);
        return Variant();
    });
}
Variant TUnoObject::Call(const std::string& name, const Args& args) {
    return Guard(TypeName() + "." + name, [&] {
        Check();
        const std::string key = Lower(name);
        if (ReadOnlyCall(key)) {
            FMemo.clear();
            return DoCall(key, args);
        }
        TRenewAfter renew;
        return DoCall(key, args);
    });
}
void TUnoObject::Moved() {
    FMemo.clear();
    FMoved = true;
}
void TUnoObject::Check() const {
    if (FReleased) throw AutomationError(TypeName() + ": reference released");
    if (FGeneration == EndedGeneration()) throw AutomationError(TypeName() + ": the office has been closed");
    if (FGeneration != Generation() || !CurrentDesktop().is())
        throw AutomationError(TypeName() + ": " + OfficeEndedMessage());
}

void TUnoObject::Release() {
    // An object that a run's member read handed out may serve other holders of that member: it stays
    // usable for them, and the run's next read of the member makes a new one.
    if (FShared && ReadRun() != 0) {
        FHandedBack = true;
        return;
    }
    FReleased = true;
    DropRefs();
}
void TUnoObject::DoSet(const std::string& key, const Args&, const Variant&) { Unknown(key); }
Variant TUnoObject::DoCall(const std::string& key, const Args&) { Unknown(key); }
void TUnoObject::Unknown(const std::string& key) const {
    throw AutomationError(TypeName() + ": no member " + key);
}

bool HasArg(const Args& args, std::size_t i) { return i < args.size() && !args[i].IsEmpty(); }
std::int64_t ArgInt(const Args& args, std::size_t i, const std::string& what) {
    if (i < args.size()) {
        if (args[i].IsInteger()) return args[i].AsInteger();
        if (args[i].IsReal()) return static_cast<std::int64_t>(args[i].AsReal());
    }
    throw AutomationError(what + ": an integer argument is needed");
}
std::string ArgText(const Args& args, std::size_t i, const std::string& what) {
    if (i < args.size() && args[i].IsText()) return args[i].AsText();
    throw AutomationError(what + ": a text argument is needed");
}
bool ArgBool(const Args& args, std::size_t i, const std::string& what) {
    if (i < args.size()) {
        if (args[i].IsBool()) return args[i].AsBool();
        if (args[i].IsInteger()) return args[i].AsInteger() != 0;
    }
    throw AutomationError(what + ": a truth value is needed");
}
Variant ItemOrSelf(const ObjectRef& collection, const Args& args) {
    if (args.empty()) return Variant(collection);
    return collection->Get("Item", args);
}

ObjectRef TUnoCollection::ItemNamed(const std::string&) {
    throw AutomationError(TypeName() + ".Item: an integer argument is needed");
}
Variant TUnoCollection::More(const std::string& key, const Args&) { Unknown(key); }

Variant TUnoCollection::DoGet(const std::string& key, const Args& args) {
    if (key == "count") return Variant(Count());
    if (key != "item") return More(key, args);
    if (HasArg(args, 0) && args[0].IsText()) return Variant(ItemNamed(args[0].AsText()));
    ObjectRef item = Item(ArgInt(args, 0, TypeName() + ".Item"));
    if (!item) throw AutomationError(TypeName() + ".Item: index out of range");
    return Variant(item);
}

}  // namespace quarnel::office::lo
