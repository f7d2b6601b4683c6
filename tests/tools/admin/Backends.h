// An installation with its system bank in a file or on the test server: the admin suites run on both.
#pragma once

#include "support/Installation.h"
#include "support/PgServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace quarnel::test {

// The admin suites take the bank's backend as their parameter.
using AnyInstallation = Installation;

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Server ? "Server" : "File";
}

// A failure names the backend, not its bytes.
inline void PrintTo(Backend b, std::ostream* os) { *os << (b == Backend::Server ? "Server" : "File"); }

#define QUARNEL_ON_BOTH_BACKENDS(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Banks, Suite, ::testing::Values(test::Backend::File, test::Backend::Server), \
                             test::BackendName)

}  // namespace quarnel::test
