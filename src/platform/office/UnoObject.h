// The base of every automation object that the LibreOffice backend hands out.
#pragma once

#include "platform/office/UnoBridge.h"

#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>

#include <memory>
#include <string>

namespace quarnel::office::lo {

// Counts the connections made; an object works only on the one it came from.
int Generation();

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
    [[noreturn]] void Unknown(const std::string& key) const;

private:
    void Check() const;
    bool FReleased = false;
    int FGeneration = Generation();
};

// Argument readers: a missing or ill-typed argument raises AutomationError.
std::int64_t ArgInt(const Args& args, std::size_t i, const std::string& what);
std::string ArgText(const Args& args, std::size_t i, const std::string& what);
// Office truth values come as Booleans or as -1/0.
bool ArgBool(const Args& args, std::size_t i, const std::string& what);
bool HasArg(const Args& args, std::size_t i);
// Reading a collection property with arguments reads its Item, as a default member does.
Variant ItemOrSelf(const ObjectRef& collection, const Args& args);

ObjectRef MakeApplication(DocKind kind);
// Counts the holds that keep a started office up across Quit calls.
void HoldOffice(int delta);

// The spreadsheet side (Calc.cpp).
ObjectRef MakeWorksheets(const Reference<css::sheet::XSpreadsheetDocument>& doc);
// The sheet shown by the document's view, else the first one.
ObjectRef MakeActiveSheet(const Reference<css::sheet::XSpreadsheetDocument>& doc);

}  // namespace quarnel::office::lo
