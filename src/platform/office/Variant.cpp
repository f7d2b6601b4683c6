/*
 * Unwraps or releases the object in a variant; an object variant with a null pointer counts as
 * holding none.
 */
#include "platform/office/Variant.h"

namespace quarnel::office {

void ReleaseRef(Variant& ref) {
    if (ref.IsObject() && ref.AsObject()) ref.AsObject()->Release();
    ref = Variant::Null();
}

ObjectRef ToObject(const Variant& value, const std::string& member) {
    if (!value.IsObject() || !value.AsObject()) throw AutomationError(member + ": not an object");
    return value.AsObject();
}

}  // namespace quarnel::office
