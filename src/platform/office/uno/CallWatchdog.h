// Every request to the exam office is bounded: a watchdog thread ends the office this process started
// when a request has gone unanswered for its bound, which makes the pending bridge call fail at once.
#pragma once

#include "platform/office/uno/UnoBridge.h"

#include <functional>
#include <string>

namespace quarnel::office::lo {

enum class TCallBound {
    Call,  // a property read or change: TOfficeConfig::CallTimeoutMs
    Load,  // opening, storing, closing a document, quitting, attaching: TOfficeConfig::LoadTimeoutMs
};
// The bound of a request named "Type.Member" or "attach ...".
TCallBound BoundOf(const std::string& what);

// Runs call within its bound. Past the bound, the office is killed and the request raises
// AutomationError naming it and the bound (the next request starts a fresh office). Called on the thread
// that installed the wait pump, the request runs on the office thread while this one pumps; requests
// nested in one run where it runs.
Variant RunBounded(const std::string& what, TCallBound bound, const std::function<Variant()>& call);

// The message of a request that the watchdog ended.
std::string UnansweredMessage(const std::string& what, int boundMs);

}  // namespace quarnel::office::lo
