// The UNO side of the office layer: the bridge to the exam office and the helpers the object model
// shares. Only platform/office and its tests include this.
#pragma once

#include "platform/office/Applications.h"
#include "platform/office/Automation.h"
#include "platform/office/ExamOffice.h"
#include "platform/office/Variant.h"

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

#include <sys/types.h>
#include <functional>
#include <string>
#include <vector>

namespace quarnel::office::lo {

namespace css = com::sun::star;
using css::uno::Reference;
using rtl::OString;
using rtl::OUString;

using quarnel::office::DocKind;

std::string ToUtf8(const OUString& s);
OUString FromUtf8(const std::string& s);
// An absolute file system path as the office's file URL, and back ("" when the URL is no file).
OUString ToUrl(const std::string& path);
std::string FromUrl(const OUString& url);

// The bridge's own side, made once.
Reference<css::uno::XComponentContext> LocalContext();
// Tells the handler of SetOfficeStartedHandler of an office just started.
void NotifyOfficeStarted(const TOfficeRecord& record);
// Removes a profile folder that MakeRunProfile made; nothing for any other.
void RemoveRunProfile(const std::string& url);

// The desktop of the exam office. start false gives null when no office answers on the pipe.
Reference<css::frame::XDesktop2> Desktop(bool start = true);
Reference<css::uno::XComponentContext> RemoteContext();
// Whether the office was started by this process (and so may be ended by it).
bool StartedHere();
// The started office's launcher process, 0 when none.
pid_t StartedPid();
// The desktop of the connection now held, without a check or a new attach; null when none.
Reference<css::frame::XDesktop2> CurrentDesktop();
// Drops the bridge; the next call attaches afresh.
void Disconnect();
// Ends the office this process started: terminate, then wait for the process. No-op otherwise.
void EndStartedOffice();
// Ends the started office when nothing holds it alive and no document of any kind is open.
void EndStartedOfficeIfIdle();

// The documents of a kind, in the desktop's order: within a read run listed once, and again after
// a load, a close or an activation through the backend.
std::vector<Reference<css::lang::XComponent>> Documents(DocKind kind);
bool IsKind(const Reference<css::uno::XInterface>& doc, DocKind kind);
// Loads a document (hidden in a headless office or when the kind is hidden); an already open
// document with the same URL is returned as it is. A file of another kind is refused.
// loadedHidden: set when this call loaded the document without a window.
Reference<css::lang::XComponent> Load(const std::string& path, DocKind kind, bool* loadedHidden = nullptr);
// Shows or hides a document's frame; a headless office only remembers it.
void ShowDocument(const Reference<css::lang::XComponent>& doc, bool visible);
// Raises a shown document's window above the others; nothing in a headless office or for a hidden one.
void BringToFront(const Reference<css::lang::XComponent>& doc);
bool KindVisible(DocKind kind);
void SetKindVisible(DocKind kind, bool visible);
// The document made active through the automation interface, else the desktop's current one of the
// kind, else the first of the kind; null when none.
Reference<css::lang::XComponent> ActiveDocument(DocKind kind);
void SetActiveDocument(const Reference<css::lang::XComponent>& doc);
// Forgets the active documents (the connection they came from is gone, or a document closed).
void ForgetActiveDocument(const Reference<css::lang::XComponent>& doc = {});

// Runs an office call, turning UNO exceptions into AutomationError; a disposed bridge also drops the
// connection so that the next attach starts afresh.
// The office went away under a request: how, when known ("by signal 9").
std::string OfficeEndedMessage(const std::string& how = {});

// Bounded by the watchdog (CallWatchdog.h).
Variant Guard(const std::string& what, const std::function<Variant()>& call);
// Guard without the bound: the UNO exceptions of call as AutomationError.
Variant Translated(const std::string& what, const std::function<Variant()>& call);

}  // namespace quarnel::office::lo
