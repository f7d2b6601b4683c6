/*
 * Sends each late-bound read, write and call on an office object down one path: Guard under a
 * "Type.Member" label, Check that the reference is still usable, then the subclass's Do method
 * with the member name in lower case. The collection base answers Count and Item on that path and
 * hands other reads to More. The argument readers turn variants into plain values or raise
 * AutomationError.
 */
#include "platform/office/UnoObject.h"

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

Variant TUnoObject::Get(const std::string& name, const Args& args) {
    return Guard(TypeName() + "." + name, [&] {
        Check();
        return DoGet(Lower(name), args);
    });
}
void TUnoObject::Set(const std::string& name, const Args& args, const Variant& value) {
    Guard(TypeName() + "." + name, [&] {
        Check();
        DoSet(Lower(name), args, value);
        return Variant();
    });
}
Variant TUnoObject::Call(const std::string& name, const Args& args) {
    return Guard(TypeName() + "." + name, [&] {
        Check();
        return DoCall(Lower(name), args);
    });
}
// The ended office is tested before the general mismatch, so that a closed office is reported as
// closed even when its desktop is gone too.
void TUnoObject::Check() const {
    if (FReleased) throw AutomationError(TypeName() + ": reference released");
    if (FGeneration == EndedGeneration())
        throw AutomationError(TypeName() + ": the office has been closed");
    if (FGeneration != Generation() || !CurrentDesktop().is())
        throw AutomationError(TypeName() + ": the office connection was lost");
}

// No Check here: a reference can be released again, or after its connection is lost, without this
// method raising an error.
void TUnoObject::Release() {
    FReleased = true;
    DropRefs();
}
void TUnoObject::DoSet(const std::string& key, const Args&, const Variant&) { Unknown(key); }
Variant TUnoObject::DoCall(const std::string& key, const Args&) { Unknown(key); }
void TUnoObject::Unknown(const std::string& key) const {
    throw AutomationError(TypeName() + ": no member " + key);
}

// An empty variant in the list counts as left out; a Null one counts as given.
bool HasArg(const Args& args, std::size_t i) { return i < args.size() && !args[i].IsEmpty(); }
std::int64_t ArgInt(const Args& args, std::size_t i, const std::string& what) {
    if (i < args.size()) {
        if (args[i].IsInteger()) return args[i].AsInteger();
        // A real is cut toward zero, so 2.9 reads as 2.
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


// The default for collections without names: a text index is refused.
ObjectRef TUnoCollection::ItemNamed(const std::string&) {
    throw AutomationError(TypeName() + ".Item: an integer argument is needed");
}
Variant TUnoCollection::More(const std::string& key, const Args&) { Unknown(key); }

Variant TUnoCollection::DoGet(const std::string& key, const Args& args) {
    if (key == "count") return Variant(Count());
    if (key != "item") return More(key, args);
    if (HasArg(args, 0) && args[0].IsText()) return Variant(ItemNamed(args[0].AsText()));
    // A missing index raises in ArgInt, a null item just below; both end as AutomationError.
    ObjectRef item = Item(ArgInt(args, 0, TypeName() + ".Item"));
    if (!item) throw AutomationError(TypeName() + ".Item: index out of range");
    return Variant(item);
}

}  // namespace quarnel::office::lo
