#pragma once

// Where the JSON conformance suite's parsing cases are: the shared test data
// (TAMARIND_SHARED_TESTDATA overrides the built-in folder). Include as
// "engine_json/ConformanceSuite.h".

#include <cstdlib>
#include <filesystem>

inline std::filesystem::path ConformanceSuiteDir() {
    const char* override = std::getenv("TAMARIND_SHARED_TESTDATA");
    const std::filesystem::path root = override && *override
                                           ? std::filesystem::path(override)
                                           : std::filesystem::path(TAMARIND_SHARED_TESTDATA);
    return root / "JSONTestSuite" / "test_parsing";
}
