// An in-memory object model behind the automation interface, for contract tests of the graders:
// objects with properties, items and methods set up by the test, and a log of what was asked.
#pragma once

#include "platform/office/Variant.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quarnel::office {

class TMemoryObject : public AutomationObject {
  public:
    using Getter = std::function<Variant(const Args&)>;
    using Setter = std::function<void(const Args&, const Variant&)>;
    using Method = std::function<Variant(const Args&)>;

    explicit TMemoryObject(std::string name = {}) : FName(std::move(name)) {}
    static std::shared_ptr<TMemoryObject> Create(std::string name = {}) {
        return std::make_shared<TMemoryObject>(std::move(name));
    }

    // A property read without arguments and written by Set. Reading it with arguments reads the
    // held object's Item, the way a collection's default member works.
    TMemoryObject& Prop(const std::string& name, Variant value);
    TMemoryObject& OnGet(const std::string& name, Getter get);
    TMemoryObject& OnSet(const std::string& name, Setter set);
    TMemoryObject& OnCall(const std::string& name, Method call);
    // A collection: Count, Item(i) counted from 1; an index outside gives AutomationError.
    TMemoryObject& Items(std::vector<ObjectRef> items);
    // The value a conversion to text reads.
    TMemoryObject& Default(Variant value);

    Variant DefaultValue() override;
    Variant Get(const std::string& name, const Args& args = {}) override;
    void Set(const std::string& name, const Args& args, const Variant& value) override;
    using AutomationObject::Set;
    Variant Call(const std::string& name, const Args& args = {}) override;
    void Release() override { ++FReleases; }

    // "Get Name", "Set Visible", "Call Quit", in order.
    const std::vector<std::string>& Log() const { return FLog; }
    int Releases() const { return FReleases; }
    const std::string& Name() const { return FName; }
    // The plain property's current value (after Set); Empty when there is none.
    Variant Value(const std::string& name) const;

  private:
    std::string FName;
    std::map<std::string, Variant> FProps;
    std::map<std::string, Getter> FGetters;
    std::map<std::string, Setter> FSetters;
    std::map<std::string, Method> FMethods;
    std::vector<ObjectRef> FItems;
    bool FIsCollection = false;
    Variant FDefault;
    std::vector<std::string> FLog;
    int FReleases = 0;
};

using MemoryRef = std::shared_ptr<TMemoryObject>;

}  // namespace quarnel::office
