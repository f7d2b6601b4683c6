// The base of every automation object that the LibreOffice backend hands out, a base holding one
// office reference, and a collection base: an object class is its members and little else.
#pragma once

#include "platform/office/uno/UnoBridge.h"
#include "platform/office/uno/UnoValues.h"

#include <cppu/unotype.hxx>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace quarnel::office::lo {

// Counts the connections made; an object works only on the one it came from.
int Generation();

// The read run open now (TOfficeReadRun), 0 when none. What an object keeps is good for its run only.
int ReadRun();
// A change made through the backend: what the open run kept is read afresh.
void RenewReadRun();
void BeginReadRun();
void EndReadRun();

// A value read once per run; outside a run it is read every time.
template <class T>
class TRunCached {
  public:
    template <class F>
    const T& Get(F&& read) {
        const int run = ReadRun();
        if (!FValue || run == 0 || FRun != run) {
            FValue.emplace(read());
            FRun = run;
        }
        return *FValue;
    }

  private:
    std::optional<T> FValue;
    int FRun = 0;
};

// Values read once per run by key.
template <class K, class V>
class TRunMap {
  public:
    template <class F>
    const V& Get(const K& key, F&& read) {
        const int run = ReadRun();
        if (run == 0) {
            FLast = read();
            return FLast;
        }
        if (FRun != run) FValues.clear(), FRun = run;
        auto it = FValues.find(key);
        if (it == FValues.end()) it = FValues.emplace(key, read()).first;
        return it->second;
    }

    // What the run has read for the key already; null otherwise.
    const V* Find(const K& key) const {
        if (ReadRun() == 0 || FRun != ReadRun()) return nullptr;
        auto it = FValues.find(key);
        return it == FValues.end() ? nullptr : &it->second;
    }

  private:
    std::map<K, V> FValues;
    V FLast{};
    int FRun = 0;
};
// The connection whose office this process ended on purpose, -1 when none.
int EndedGeneration();

// An interface of an office object, as UNO_QUERY gives it. Within a read run the office is asked once
// per object and interface: the answer and the object are kept until the outermost run ends (or the
// connection goes), so that asking again costs no request and the proxies' release messages wait
// for the run's end. The object kept is its key: x must be the reference the caller holds.
css::uno::Any KeptQuery(const Reference<css::uno::XInterface>& x, const css::uno::Type& type);
template <class I>
Reference<I> Query(const Reference<css::uno::XInterface>& x) {
    Reference<I> r;
    if (x.is()) KeptQuery(x, cppu::UnoType<I>::get()) >>= r;
    return r;
}
// As UNO_QUERY_THROW: an object without the interface raises the same exception.
template <class I>
Reference<I> QueryThrow(const Reference<css::uno::XInterface>& x) {
    Reference<I> r = Query<I>(x);
    return r.is() ? r : Reference<I>(x, css::uno::UNO_QUERY_THROW);
}
// How many interfaces the run keeps now (what a test can see of the store).
std::size_t KeptQueries();
// Drops what the run keeps: the run ended, or its connection did.
void DropKeptQueries();

class TUnoObject : public AutomationObject {
  public:
    Variant DefaultValue() final;
    Variant Get(const std::string& name, const Args& args = {}) final;
    void Set(const std::string& name, const Args& args, const Variant& value) final;
    using AutomationObject::Set;
    Variant Call(const std::string& name, const Args& args = {}) final;
    void Release() final;

  protected:
    virtual std::string TypeName() const = 0;
    // Member names arrive in lower case.
    virtual Variant DoGet(const std::string& key, const Args& args) = 0;
    virtual void DoSet(const std::string& key, const Args& args, const Variant& value);
    virtual Variant DoCall(const std::string& key, const Args& args);
    virtual Variant DoDefault() { return {}; }
    virtual void DropRefs() = 0;
    // A member call that changes no document (a search): the run's reads stay good; only this
    // object's own are read again.
    virtual bool ReadOnlyCall(const std::string&) const { return false; }
    // This object now stands for something else (a range a search moved): what it read is read again,
    // and a member read that handed it out makes a new one.
    void Moved();
    [[noreturn]] void Unknown(const std::string& key) const;

  private:
    void Check() const;
    // Within a read run a member read again with the same arguments gives what it gave.
    std::map<std::string, Variant> FMemo;
    int FMemoRun = 0;
    bool FReleased = false;
    bool FShared = false;      // kept by a member read of a run: other holders may have it too
    bool FHandedBack = false;  // released by one holder during a run
    bool FMoved = false;
    int FGeneration = Generation();
};

// An object over one office reference, dropped on Release. Base may be TUnoCollection.
template <class I, class Base = TUnoObject>
class TUnoRef : public Base {
  public:
    explicit TUnoRef(Reference<I> ref) : FRef(std::move(ref)) {}

  protected:
    void DropRefs() override { FRef.clear(); }
    Reference<I> FRef;
};

// A collection: Count, and Item by index counted from 1 or, where the collection has them, by name.
// Reading the collection with arguments (Worksheets(2)) reads Item through ItemOrSelf.
class TUnoCollection : public TUnoObject {
  protected:
    virtual std::int64_t Count() = 0;
    // The item at an index from 1; null when out of range (the base raises the error).
    virtual ObjectRef Item(std::int64_t index) = 0;
    // An item by name; by default names are refused as a wrong argument.
    virtual ObjectRef ItemNamed(const std::string& name);
    // Members besides Count and Item.
    virtual Variant More(const std::string& key, const Args& args);
    Variant DoGet(const std::string& key, const Args& args) final;
};

// An object as the variant a member gives.
template <class T, class... A>
Variant NewObject(A&&... args) {
    return Variant(ObjectRef(std::make_shared<T>(std::forward<A>(args)...)));
}

// Argument readers: a missing or ill-typed argument raises AutomationError.
std::int64_t ArgInt(const Args& args, std::size_t i, const std::string& what);
std::string ArgText(const Args& args, std::size_t i, const std::string& what);
// Office truth values come as Booleans or as -1/0.
bool ArgBool(const Args& args, std::size_t i, const std::string& what);
bool HasArg(const Args& args, std::size_t i);
// Reading a collection property with arguments reads its Item, as a default member does.
Variant ItemOrSelf(const ObjectRef& collection, const Args& args);

// Counts the holds that keep a started office up across Quit calls.
void HoldOffice(int delta);

}  // namespace quarnel::office::lo
