/*
 * Implements a scripted automation object: a test fills its tables of properties, handlers and
 * items, and the code under test then reads, writes and calls members by name. Each access is
 * logged first and looked up second, so refused accesses show in the log too. A name that no table
 * answers ends in AutomationError.
 */
#include "support/MemoryObject.h"

#include <algorithm>
#include <cctype>

namespace quarnel::office {

namespace {
// Member names are matched without regard to letter case, as late binding does.
std::string Key(const std::string& name) {
    std::string k = name;
    // The parameter is unsigned char because tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return k;
}
}  // namespace

// Setting the same name again replaces the value, and returning the object lets calls be chained.
TMemoryObject& TMemoryObject::Prop(const std::string& name, Variant value) {
    FProps[Key(name)] = std::move(value);
    return *this;
}
TMemoryObject& TMemoryObject::OnGet(const std::string& name, Getter get) {
    FGetters[Key(name)] = std::move(get);
    return *this;
}
TMemoryObject& TMemoryObject::OnSet(const std::string& name, Setter set) {
    FSetters[Key(name)] = std::move(set);
    return *this;
}
TMemoryObject& TMemoryObject::OnCall(const std::string& name, Method call) {
    FMethods[Key(name)] = std::move(call);
    return *this;
}
TMemoryObject& TMemoryObject::Items(std::vector<ObjectRef> items) {
    FItems = std::move(items);
    FIsCollection = true;
    return *this;
}
TMemoryObject& TMemoryObject::Default(Variant value) {
    FDefault = std::move(value);
    return *this;
}

Variant TMemoryObject::DefaultValue() { return FDefault; }

// Reads the table directly, so a test can check a value without adding to the log.
Variant TMemoryObject::Value(const std::string& name) const {
    auto it = FProps.find(Key(name));
    return it == FProps.end() ? Variant() : it->second;
}

// A getter wins over a plain property, and both win over the built-in Count and Item of a
// collection.
Variant TMemoryObject::Get(const std::string& name, const Args& args) {
    FLog.push_back("Get " + name);
    const std::string k = Key(name);
    if (auto g = FGetters.find(k); g != FGetters.end()) return g->second(args);
    if (auto p = FProps.find(k); p != FProps.end()) {
        if (args.empty()) return p->second;
        return ToObject(p->second, FName + "." + name)->Get("Item", args);
    }
    if (FIsCollection && k == "count") return Variant(static_cast<std::int64_t>(FItems.size()));
    if (FIsCollection && k == "item") {
        if (args.size() != 1 || !args[0].IsInteger()) throw AutomationError(FName + ".Item: bad index");
        const auto i = args[0].AsInteger();
        if (i < 1 || i > static_cast<std::int64_t>(FItems.size()))
            throw AutomationError(FName + ".Item: index out of range");
        // Indexes count from 1: with three items 1 to 3 are valid, and Item(1) is element 0.
        return Variant(FItems[static_cast<std::size_t>(i - 1)]);
    }
    throw AutomationError(FName + ": unknown member " + name);
}

void TMemoryObject::Set(const std::string& name, const Args& args, const Variant& value) {
    FLog.push_back("Set " + name);
    const std::string k = Key(name);
    if (auto s = FSetters.find(k); s != FSetters.end()) return s->second(args, value);
    // Only a property that already exists can be written, and only without arguments; a misspelt
    // name therefore fails instead of creating a new entry.
    if (auto p = FProps.find(k); p != FProps.end() && args.empty()) {
        p->second = value;
        return;
    }
    throw AutomationError(FName + ": cannot write " + name);
}

Variant TMemoryObject::Call(const std::string& name, const Args& args) {
    FLog.push_back("Call " + name);
    if (auto m = FMethods.find(Key(name)); m != FMethods.end()) return m->second(args);
    throw AutomationError(FName + ": unknown method " + name);
}

}  // namespace quarnel::office
