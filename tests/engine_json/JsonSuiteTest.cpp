// Walks the public JSON conformance suite: y_ files parse, n_ files are
// rejected with a located error, i_ files may go either way but never crash.
// TAMARIND_SHARED_TESTDATA in the environment points at another copy of the
// shared test data (a work tree beside the checkout).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/json/JsonParser.h"
#include "engine/resources/Resources.h"
#include "engine_json/ConformanceSuite.h"

namespace fs = std::filesystem;
using engine::json::Parse;
using engine::json::ParseError;

TEST(JsonSuite, EveryFileBehaves) {
    if (!fs::is_directory(ConformanceSuiteDir())) {
        // CI must run it: there a missing suite is a broken checkout, not an optional extra.
        const char* ci = std::getenv("CI");
        if (ci && std::string_view(ci) == "true")
            FAIL() << "no conformance suite at " << ConformanceSuiteDir();
        GTEST_SKIP() << "no conformance suite at " << ConformanceSuiteDir();
    }
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(ConformanceSuiteDir())) {
        const std::string name = entry.path().filename().string();
        auto text = engine::ReadFile(entry.path());
        ASSERT_TRUE(text) << name;
        ParseError error;
        auto node = Parse(*text, &error);
        ++seen;
        // Parsing the text where it stands comes to the same verdict and the same tree.
        auto owned = engine::json::ParseOwned(*text);
        EXPECT_EQ(bool(owned), bool(node)) << name;
        if (owned && node) {
            EXPECT_EQ(owned->ToString(), node->ToString()) << name;
        }
        if (name.starts_with("y_")) {
            EXPECT_TRUE(node) << name << " rejected: " << error.ToString();
        } else if (name.starts_with("n_")) {
            EXPECT_FALSE(node) << name << " accepted";
            if (!node) {
                EXPECT_GE(error.line, 1u) << name;
                EXPECT_FALSE(error.message.empty()) << name;
            }
        }
    }
    EXPECT_GT(seen, 300);
}
