/*
 * Checks that reading a file gives back its exact bytes, or an empty optional when there is
 * nothing to read. The fixture keeps a scratch folder per process, which the cases fill through
 * Write before they read. The last case goes through Resources, which confines reads to a root
 * folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/resources/Resources.h"

namespace {

namespace fs = std::filesystem;

class FileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tamarind-file-read-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The temporary stream closes at the end of its statement, so the bytes are in the file before
    // the path is returned. A subfolder in name must already exist.
    fs::path Write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path dir_;
};

// Every byte comes back as written, whatever the size against the read's step.
TEST_F(FileReadTest, ReturnsTheWholeFile) {
    std::string binary;
    for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"small", "{\"a\":[1,2]}"},
        {"binary", binary},
        {"one step", std::string(4096, 'x')},
        {"large", std::string(3 * 1024 * 1024 + 7, 'y')},
    };
    // The large case is 3145735 bytes: 768 blocks of 4096 and a tail of 7.
    for (const auto& c : cases) {
        auto text = engine::ReadFile(Write(c.name, c.bytes));
        ASSERT_TRUE(text) << c.name;
        EXPECT_EQ(*text, c.bytes) << c.name;
    }
}

// A file whose size stat does not tell is read to its end all the same.
TEST_F(FileReadTest, ReadsAFileOfUnknownSize) {
    auto text = engine::ReadFile("/proc/self/status");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Name:"), std::string::npos);
    EXPECT_NE(text->find("VmRSS"), std::string::npos);
}

TEST_F(FileReadTest, MissingFileOrFolderIsNothing) {
    EXPECT_FALSE(engine::ReadFile(dir_ / "absent.json"));
    EXPECT_FALSE(engine::ReadFile(dir_));
}

TEST_F(FileReadTest, ReadTextStaysInsideItsRoot) {
    fs::create_directories(dir_ / "root" / "Data");
    // ReadText adds the extension itself: "Data/config" finds this config.json.
    Write("root/Data/config.json", "{}");
    Write("outside.json", "[]");
    engine::Resources resources(dir_ / "root");
    EXPECT_EQ(resources.ReadText("Data/config").value_or("?"), "{}");
    // The file outside.json does exist, so the refusal comes from the path leaving the root.
    EXPECT_FALSE(resources.ReadText("../outside"));
    EXPECT_FALSE(resources.ReadText("Data/absent"));
}

}  // namespace
