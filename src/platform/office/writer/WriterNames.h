// The UNO names that the Writer files write without their namespaces.
#pragma once

#include "platform/office/uno/UnoBridge.h"

#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/Sequence.hxx>

namespace quarnel::office::lo {

using namespace css;
using css::uno::Any;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

}  // namespace quarnel::office::lo
