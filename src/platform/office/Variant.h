// The value of a late-bound automation call: what the graders read from the office programs.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace quarnel::office {

class AutomationObject;
using ObjectRef = std::shared_ptr<AutomationObject>;

class Variant {
  public:
    struct EmptyTag {
        bool operator==(const EmptyTag&) const = default;
    };
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };

    Variant() = default;  // empty
    Variant(bool v) : FData(v) {}
    Variant(int v) : FData(std::int64_t{v}) {}
    Variant(std::int64_t v) : FData(v) {}
    Variant(double v) : FData(v) {}
    Variant(const char* v) : FData(std::string(v)) {}
    Variant(std::string v) : FData(std::move(v)) {}
    Variant(ObjectRef v) : FData(std::move(v)) {}

    static Variant Empty() { return {}; }
    static Variant Null() {
        Variant v;
        v.FData = NullTag{};
        return v;
    }

    bool IsEmpty() const { return std::holds_alternative<EmptyTag>(FData); }
    bool IsNull() const { return std::holds_alternative<NullTag>(FData); }
    bool IsBool() const { return std::holds_alternative<bool>(FData); }
    bool IsInteger() const { return std::holds_alternative<std::int64_t>(FData); }
    bool IsReal() const { return std::holds_alternative<double>(FData); }
    bool IsText() const { return std::holds_alternative<std::string>(FData); }
    bool IsObject() const { return std::holds_alternative<ObjectRef>(FData); }

    bool AsBool() const { return std::get<bool>(FData); }
    std::int64_t AsInteger() const { return std::get<std::int64_t>(FData); }
    double AsReal() const { return std::get<double>(FData); }
    const std::string& AsText() const { return std::get<std::string>(FData); }
    const ObjectRef& AsObject() const { return std::get<ObjectRef>(FData); }

    const auto& Raw() const { return FData; }

  private:
    std::variant<EmptyTag, NullTag, bool, std::int64_t, double, std::string, ObjectRef> FData;
};

using Args = std::vector<Variant>;

// A refused call, a missing member or object, an index out of range, an office that cannot be reached.
class AutomationError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An object of the office's object model, reached by member name at the time of the call.
// The default value is what a conversion of an object reference to text reads.
class AutomationObject {
  public:
    virtual ~AutomationObject() = default;
    virtual Variant DefaultValue() = 0;

    // Reads a property; args are the property's arguments where the object model has them
    // (Range(a, a), Item(i), Axes(n)).
    virtual Variant Get(const std::string& name, const Args& args = {}) = 0;
    virtual void Set(const std::string& name, const Args& args, const Variant& value) = 0;
    void Set(const std::string& name, const Variant& value) { Set(name, {}, value); }
    virtual Variant Call(const std::string& name, const Args& args = {}) = 0;
    // Ends this reference's hold on the office object; later calls through it raise AutomationError.
    virtual void Release() = 0;
};

// Releases a reference and sets it to Null, as the graders' references are released.
void ReleaseRef(Variant& ref);
// The object held by a variant; anything else raises AutomationError naming the member read.
ObjectRef ToObject(const Variant& value, const std::string& member);

}  // namespace quarnel::office
