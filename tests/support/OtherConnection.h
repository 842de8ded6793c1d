#pragma once

// SQL run on a store's file through a connection of its own, as another program would.
// Header-only: shared by the test areas.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace tamarind_test {

inline void RunSqlOn(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

}  // namespace tamarind_test
