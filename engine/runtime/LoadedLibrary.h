#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "engine/log/Log.h"

namespace engine {

// A shared library opened when first wanted instead of linked, so that a start
// which never needs it neither loads nor relocates it and its dependencies.
// Opened local: its symbols stay out of the lookups of libraries loaded later.
// It stays loaded until the process ends, as a linked one would.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const char* name) : name_(name), handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_) return;
        const char* reason = dlerror();
        error_ = std::string("cannot load ") + name + ": " + (reason ? reason : "not found");
    }

    // Looks `symbol` up into `function`; the first one missing becomes the error.
    template <typename Function>
    void Bind(const char* symbol, Function& function) {
        function = handle_ ? reinterpret_cast<Function>(dlsym(handle_, symbol)) : nullptr;
        if (!function && error_.empty()) error_ = std::string(name_) + " has no " + symbol;
    }

    // Empty when the library opened and every function bound so far was found.
    const std::string& error() const { return error_; }

private:
    const char* name_;
    void* handle_;
    std::string error_;
};

// The one table of `Functions`, filled by `load` (which answers an error text, empty
// on success) the first time any thread asks; nullptr with `error` set when it failed.
template <typename Functions>
const Functions* OpenLibraryOnce(std::string (*load)(Functions&), std::string& error) {
    static Functions functions{};
    static std::string loadError;
    static std::once_flag once;
    std::call_once(once, [load] { loadError = load(functions); });
    if (!loadError.empty()) {
        error = loadError;
        return nullptr;
    }
    return &functions;
}

// The table `open` answers, for code that may only run once it has opened (`what` names the
// library in the log). Reached otherwise, it is a fault of the caller: logged with the loader's
// reason, and the process stops.
template <typename Functions>
const Functions& OpenedOrStop(const Functions* (*open)(std::string&), const char* what) {
    std::string error;
    if (const Functions* functions = open(error)) return *functions;
    Log::Error("{} used where it could not be opened: {}", what, error);
    std::abort();
}

}  // namespace engine
