#include <gtest/gtest.h>

#include <string>

#include "engine/render/FontconfigLibrary.h"
#include "engine/render/SdlLibrary.h"
#include "engine/render/TtfLibrary.h"
#include "engine/runtime/LoadedLibrary.h"

namespace {

using engine::LoadedLibrary;
using engine::render::SdlLibrary;

// A library that cannot be opened, or lacks a function, is an error naming it and why;
// the first failure is the one kept.
TEST(SdlLibraryTest, MissingLibrariesAndFunctionsAreNamed) {
    struct Case {
        const char* soname;
        const char* symbol;
        std::string expected;  // the error starts with this
    };
    const Case cases[] = {
        {"libtamarind-absent.so.0", "SDL_Init",
         "cannot load libtamarind-absent.so.0: libtamarind-absent.so.0: cannot open shared object file"},
        {"libSDL2-2.0.so.0", "SDL_NoSuchEntryPoint", "libSDL2-2.0.so.0 has no SDL_NoSuchEntryPoint"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soname);
        LoadedLibrary library(c.soname);
        int (*function)() = nullptr;
        library.Bind(c.symbol, function);
        EXPECT_EQ(function, nullptr);
        EXPECT_EQ(library.error().rfind(c.expected, 0), 0u) << library.error();
        decltype(&::SDL_GetTicks) later = nullptr;
        library.Bind("SDL_GetTicks", later);
        EXPECT_EQ(library.error().rfind(c.expected, 0), 0u) << "a later bind replaced the first error";
    }
}

// The whole table bound from a library that has none of SDL's functions fails on the first of them.
TEST(SdlLibraryTest, TableFromTheWrongLibraryFails) {
    SdlLibrary table{};
    EXPECT_EQ(SdlLibrary::Load("libz.so.1", table), "libz.so.1 has no SDL_AddEventWatch");
}

// The installed libraries open with every function the game calls, and calls go to them.
TEST(SdlLibraryTest, InstalledLibrariesOpen) {
    std::string error;
    const SdlLibrary* sdl = SdlLibrary::Open(error);
    ASSERT_NE(sdl, nullptr) << error;
    EXPECT_EQ(sdl, &engine::render::Sdl());
    EXPECT_GT(sdl->GetPerformanceFrequency(), 0u);
    sdl->SetHint("TAMARIND_TEST_HINT", "1");  // hints live in the library: the one linked here too
    EXPECT_STREQ(SDL_GetHint("TAMARIND_TEST_HINT"), "1");
    EXPECT_NE(engine::render::TtfLibrary::Open(error), nullptr) << error;
    EXPECT_NE(engine::render::FontconfigLibrary::Open(error), nullptr) << error;
}

}  // namespace
