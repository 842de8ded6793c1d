#include "engine/prefs/PreferenceStore.h"

#include <sqlite3.h>

#include <cstdlib>
#include <optional>

#include "engine/log/Log.h"
#include "engine/runtime/RealClock.h"

namespace engine {

namespace {
enum Type { kText = 0, kInt = 1, kFloat = 2 };

std::shared_ptr<PreferenceStore>& Slot() {
    static std::shared_ptr<PreferenceStore> current;
    return current;
}
}  // namespace

struct PreferenceStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* has = nullptr;
    bool inTransaction = false;

    ~Impl() { Close(); }

    void Close() {
        for (auto* s : {get, put, del, has}) sqlite3_finalize(s);
        get = put = del = has = nullptr;
        if (db) {
            if (inTransaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        db = nullptr;
        inTransaction = false;
    }

    bool Exec(const char* sql, std::string* error = nullptr) {
        char* message = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK && error) *error = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return rc == SQLITE_OK;
    }

    // Opens and verifies the file; answers the error text on failure.
    std::optional<std::string> Open(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            std::string error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            Close();
            return error;
        }
        std::string error;
        sqlite3_busy_timeout(db, 2000);
        // quick_check reads every page, so a damaged file is found here, not mid-game.
        bool ok = Exec("PRAGMA journal_mode=WAL", &error) && Exec("PRAGMA synchronous=FULL", &error) &&
                  Exec(
                      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, type INTEGER NOT NULL, "
                      "value BLOB)",
                      &error);
        if (ok) {
            sqlite3_stmt* check = nullptr;
            ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
                 sqlite3_step(check) == SQLITE_ROW &&
                 std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
            if (!ok) error = "integrity check failed";
            sqlite3_finalize(check);
        }
        ok = ok &&
             sqlite3_prepare_v2(db, "SELECT type, value FROM prefs WHERE key = ?1", -1, &get, nullptr) ==
                 SQLITE_OK &&
             sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1,
                                &put, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &del, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v2(db, "SELECT 1 FROM prefs WHERE key = ?1", -1, &has, nullptr) == SQLITE_OK;
        if (!ok) {
            if (error.empty()) error = sqlite3_errmsg(db);
            Close();
            return error;
        }
        return std::nullopt;
    }

    void Begin() {
        if (!inTransaction && db) inTransaction = Exec("BEGIN");
    }

    // Answers the stored type and text of a key.
    std::optional<std::pair<int, std::string>> Read(const std::string& key) const {
        if (!db) return std::nullopt;
        sqlite3_reset(get);
        sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        std::optional<std::pair<int, std::string>> result;
        if (sqlite3_step(get) == SQLITE_ROW) {
            const void* blob = sqlite3_column_blob(get, 1);
            int size = sqlite3_column_bytes(get, 1);
            result.emplace(
                sqlite3_column_int(get, 0),
                blob ? std::string(static_cast<const char*>(blob), static_cast<size_t>(size)) : "");
        }
        sqlite3_reset(get);
        return result;
    }

    // Like Read, without fetching the value (a cached dataset is megabytes).
    bool Exists(const std::string& key) const {
        if (!db) return false;
        sqlite3_reset(has);
        sqlite3_bind_text(has, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const bool found = sqlite3_step(has) == SQLITE_ROW;
        sqlite3_reset(has);
        return found;
    }

    void Write(const std::string& key, int type, const std::string& value) {
        if (!db) return;
        Begin();
        sqlite3_reset(put);
        sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(put, 2, type);
        sqlite3_bind_blob(put, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(put) != SQLITE_DONE)
            Log::Error("Preferences: cannot store {}: {}", key, sqlite3_errmsg(db));
        sqlite3_reset(put);
    }
};

PreferenceStore::PreferenceStore() : impl_(std::make_unique<Impl>()) {
    if (auto error = impl_->Open(":memory:"))
        Log::Error("Preferences: cannot open an in-memory store: {}", *error);
}

PreferenceStore::PreferenceStore(const std::filesystem::path& file)
    : impl_(std::make_unique<Impl>()), file_(file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    auto error = impl_->Open(file.string());
    if (!error) return;

    // Never delete a store the player may still need: move it (and its WAL) aside.
    // The file's name carries the wall-clock time: it is for the player to find, not for the game.
    const auto stamp = std::to_string(static_cast<long long>(RealClock::UnixNow()));
    const std::filesystem::path aside = file.string() + ".broken-" + stamp;
    std::filesystem::rename(file, aside, ec);
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        std::filesystem::rename(file.string() + suffix, aside.string() + suffix, ignored);
    }
    recoveredFrom_ = aside.string();
    Log::Error("Preferences: {} could not be opened ({}); moved it to {} and started a fresh store",
               file.string(), *error, aside.string());
    if (auto again = impl_->Open(file.string())) {
        Log::Error("Preferences: cannot create {} ({}); using an in-memory store", file.string(), *again);
        impl_->Open(":memory:");
    }
}

PreferenceStore::~PreferenceStore() = default;

PreferenceStore& PreferenceStore::Current() {
    auto& slot = Slot();
    if (!slot) slot = std::make_shared<PreferenceStore>();
    return *slot;
}

void PreferenceStore::SetCurrent(std::shared_ptr<PreferenceStore> store) {
    Slot() = std::move(store);
}

std::filesystem::path PreferenceStore::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tamarind";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tamarind";
    return std::filesystem::current_path() / "tamarind-data";
}

bool PreferenceStore::HasKey(const std::string& key) const {
    return impl_->Exists(key);
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto v = impl_->Read(key);
    return v && v->first == kText ? v->second : defaultValue;
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    auto v = impl_->Read(key);
    if (!v || v->first != kInt) return defaultValue;
    return static_cast<int>(std::strtol(v->second.c_str(), nullptr, 10));
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    auto v = impl_->Read(key);
    if (!v || v->first != kFloat) return defaultValue;
    return std::strtof(v->second.c_str(), nullptr);
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    impl_->Write(key, kText, value);
}
void PreferenceStore::SetInt(const std::string& key, int value) {
    impl_->Write(key, kInt, std::to_string(value));
}
void PreferenceStore::SetFloat(const std::string& key, float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    impl_->Write(key, kFloat, buffer);
}

void PreferenceStore::DeleteKey(const std::string& key) {
    if (!impl_->db) return;
    impl_->Begin();
    sqlite3_reset(impl_->del);
    sqlite3_bind_text(impl_->del, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_step(impl_->del);
    sqlite3_reset(impl_->del);
}

void PreferenceStore::DeleteAll() {
    if (!impl_->db) return;
    impl_->Begin();
    impl_->Exec("DELETE FROM prefs");
}

void PreferenceStore::Flush() {
    if (!impl_->db || !impl_->inTransaction) return;
    std::string error;
    if (!impl_->Exec("COMMIT", &error)) Log::Error("Preferences: flush failed: {}", error);
    impl_->inTransaction = false;
}

}  // namespace engine
