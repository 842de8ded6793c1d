#include "engine/prefs/PreferenceStore.h"

#include <sqlite3.h>
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <utility>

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
    // What a key holds: its type and text.
    struct Value {
        int type = kText;
        std::string text;
    };
    // Values above this size (cached datasets) are read from the file each time.
    static constexpr size_t kMaxCachedSize = 256 * 1024;

    // A statement prepared on its first use and kept: a start reads a few keys and writes none,
    // so preparing every statement at open only lengthens the start.
    class Statement {
    public:
        explicit Statement(const char* sql) : sql_(sql) {}
        // Null (logged) when it cannot be prepared; SQLite treats a null statement as a misuse,
        // so a step on it fails like any other failed statement.
        sqlite3_stmt* operator()(sqlite3* db) {
            if (!statement_ && db &&
                sqlite3_prepare_v3(db, sql_, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) !=
                    SQLITE_OK) {
                Log::Error("Preferences: cannot prepare \"{}\": {}", sql_, sqlite3_errmsg(db));
                sqlite3_finalize(statement_);
                statement_ = nullptr;
            }
            return statement_;
        }
        void Finalize() {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
        }

    private:
        const char* sql_;
        sqlite3_stmt* statement_ = nullptr;
    };

    sqlite3* db = nullptr;
    mutable Statement get{"SELECT type, value FROM prefs WHERE key = ?1"};
    // A key that exists is updated in place: an upsert would first draw a new row id.
    Statement update{"UPDATE prefs SET type = ?2, value = ?3 WHERE key = ?1"};
    Statement insert{"INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"};
    Statement del{"DELETE FROM prefs WHERE key = ?1"};
    mutable Statement has{"SELECT 1 FROM prefs WHERE key = ?1"};
    mutable Statement row{"SELECT rowid, type FROM prefs WHERE key = ?1"};
    mutable Statement version{"PRAGMA data_version"};
    // The transaction statements, kept: a day runs several.
    Statement begin{"BEGIN"};
    Statement commit{"COMMIT"};
    Statement savepoint{"SAVEPOINT together"};
    Statement release{"RELEASE together"};
    bool inTransaction = false;
    // Set by the first write of a transaction: until the commit no other
    // connection can change the file, so the cache needs no check.
    bool holdsWriteLock = false;
    // Set by a failed write; read by WriteTogether.
    bool writeFailed = false;
    // A file that other connections may change; an in-memory store has none.
    bool shared = false;
    mutable int64_t dataVersion = 0;
    // What this connection knows each key holds (nullopt: no such key). It is
    // what the file holds, plus this connection's uncommitted writes.
    mutable std::unordered_map<std::string, std::optional<Value>> cache;
    mutable std::optional<Value> uncached;

    ~Impl() { Close(); }

    void Close() {
        for (auto* s :
             {&get, &update, &insert, &del, &has, &row, &version, &begin, &commit, &savepoint, &release})
            s->Finalize();
        if (db) {
            if (inTransaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        db = nullptr;
        inTransaction = holdsWriteLock = false;
        cache.clear();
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
        // Every statement allocates: SQLite's memory statistics would take a global lock for each
        // allocation, and nothing reads them. Set once, before SQLite starts (later it is refused).
        static const bool noMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
        (void)noMemoryStatistics;
        // A store is used from one thread at a time (its cache is not locked either), so the
        // connection goes without its own lock.
        int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            Close();
            return error;
        }
        std::string error;
        sqlite3_busy_timeout(db, 2000);
        // quick_check reads every page, so a damaged file is found here, not mid-game.
        // Reads through a memory map: the page check at open and a cached dataset's read copy pages
        // instead of reading them one call at a time (about 4 times faster for a few megabytes).
        // The WAL and its index stay between runs, emptied at close (the size limit), so that each
        // start and exit does not create and delete both files. The settings run as one batch.
        int persistWal = 1;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
        bool ok = Exec(
            "PRAGMA synchronous=FULL; PRAGMA mmap_size=268435456; PRAGMA journal_size_limit=1048576; "
            "PRAGMA journal_mode=WAL; "
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value BLOB)",
            &error);
        if (ok) {
            sqlite3_stmt* check = nullptr;
            ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
                 sqlite3_step(check) == SQLITE_ROW &&
                 std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
            if (!ok) error = "integrity check failed";
            sqlite3_finalize(check);
        }
        // The read statement, needed at once, also proves the table has the columns every other
        // statement names: a file with another table of this name is refused here, as a damaged one.
        if (ok) {
            dataVersion = ReadDataVersion();
            ok = dataVersion >= 0 && get(db) != nullptr;
        }
        if (!ok) {
            if (error.empty()) error = sqlite3_errmsg(db);
            Close();
            return error;
        }
        shared = path != ":memory:";
        return std::nullopt;
    }

    int64_t ReadDataVersion() const {
        sqlite3_stmt* statement = version(db);
        const int64_t v = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_reset(statement);
        return v;
    }

    // Forgets the cache when another connection has committed since the last look.
    void Revalidate() const {
        if (!shared || holdsWriteLock) return;
        const int64_t now = ReadDataVersion();
        if (now == dataVersion && now >= 0) return;
        cache.clear();
        dataVersion = now;
    }

    // A statement of this connection wrote: the first one of a transaction
    // took the write lock, so the cache is checked once more and then holds.
    void Wrote() {
        if (!inTransaction || holdsWriteLock) return;
        Revalidate();
        holdsWriteLock = true;
    }

    void Remember(const std::string& key, std::optional<Value> value) const {
        if (value && value->text.size() > kMaxCachedSize)
            cache.erase(key);
        else
            cache.insert_or_assign(key, std::move(value));
    }

    // Runs a prepared statement that answers no rows.
    bool Run(sqlite3_stmt* statement) {
        const bool ok = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_reset(statement);
        return ok;
    }

    void Begin() {
        if (!inTransaction && db) inTransaction = Run(begin(db));
    }

    // The stored type and text of a key; valid until the next call.
    const std::optional<Value>& Read(const std::string& key) const {
        uncached.reset();
        if (!db) return uncached;
        Revalidate();
        if (auto it = cache.find(key); it != cache.end()) return it->second;
        sqlite3_stmt* statement = get(db);
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const void* blob = sqlite3_column_blob(statement, 1);
            int size = sqlite3_column_bytes(statement, 1);
            uncached.emplace(
                Value{sqlite3_column_int(statement, 0),
                      blob ? std::string(static_cast<const char*>(blob), static_cast<size_t>(size)) : ""});
        }
        sqlite3_reset(statement);
        if (uncached && uncached->text.size() > kMaxCachedSize) return uncached;
        return cache.insert_or_assign(key, std::move(uncached)).first->second;
    }

    // A text value copied once, straight from the file into a string with `spare` bytes of
    // capacity after it (Read copies a large value three times: SQLite's buffer, the cache entry,
    // the caller's string).
    std::optional<std::string> ReadLarge(const std::string& key, size_t spare) const {
        if (!db) return std::nullopt;
        Revalidate();
        if (!cache.contains(key))
            if (auto text = ReadBlob(key, spare)) return text;
        // Known here, or not a plain stored text (a NULL value): as GetString reads it.
        const auto& v = Read(key);
        if (!v || v->type != kText) return std::nullopt;
        std::string out;
        out.reserve(v->text.size() + spare);
        out.append(v->text);
        return out;
    }

    // A fresh buffer of megabytes takes a page fault per page as it is first written (most of a
    // cached dataset's read); the kernel maps them all at once for less. Where it cannot, the
    // pages fault in as before.
    static void PrefaultLarge(char* data, size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
        constexpr size_t kFrom = 1024 * 1024;
        if (size < kFrom) return;
        const long page = sysconf(_SC_PAGESIZE);
        if (page <= 0) return;
        const auto mask = static_cast<uintptr_t>(page) - 1;
        const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + mask) & ~mask;
        const uintptr_t last = (reinterpret_cast<uintptr_t>(data) + size) & ~mask;
        if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
        (void)data;
        (void)size;
#endif
    }

    std::optional<std::string> ReadBlob(const std::string& key, size_t spare) const {
        sqlite3_stmt* statement = row(db);
        std::optional<std::string> out;
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_blob* blob = nullptr;
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 1) == kText &&
            sqlite3_blob_open(db, "main", "prefs", "value", sqlite3_column_int64(statement, 0), 0, &blob) ==
                SQLITE_OK) {
            const int size = sqlite3_blob_bytes(blob);
            std::string text;
            text.reserve(static_cast<size_t>(size) + spare);
            PrefaultLarge(text.data(), static_cast<size_t>(size));
            text.resize(static_cast<size_t>(size));
            if (sqlite3_blob_read(blob, text.data(), size, 0) == SQLITE_OK) out = std::move(text);
        }
        sqlite3_blob_close(blob);
        sqlite3_reset(statement);
        return out;
    }

    // Like Read, without fetching the value (a cached dataset is megabytes).
    bool Exists(const std::string& key) const {
        if (!db) return false;
        Revalidate();
        if (auto it = cache.find(key); it != cache.end()) return it->second.has_value();
        sqlite3_stmt* statement = has(db);
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const bool found = sqlite3_step(statement) == SQLITE_ROW;
        sqlite3_reset(statement);
        if (!found) cache.emplace(key, std::nullopt);
        return found;
    }

    // Runs a write statement of (key, type, value); the value is bound without a copy.
    bool Store(sqlite3_stmt* statement, const std::string& key, int type, const std::string& value) {
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(statement, 2, type);
        sqlite3_bind_blob(statement, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        const bool ok = sqlite3_step(statement) == SQLITE_DONE;
        if (!ok) Log::Error("Preferences: cannot store {}: {}", key, sqlite3_errmsg(db));
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return ok;
    }

    // Answers false when the store could not take the value.
    bool Write(const std::string& key, int type, const std::string& value) {
        if (!db) return false;
        Revalidate();
        auto it = cache.find(key);
        // A value the key already holds is not written again.
        if (it != cache.end() && it->second && it->second->type == type && it->second->text == value)
            return true;
        Begin();
        // A key known to be absent goes straight to the insert.
        const bool absent = it != cache.end() && !it->second;
        bool ok;
        if (absent) {
            ok = Store(insert(db), key, type, value);
        } else {
            ok = Store(update(db), key, type, value);
            if (ok && sqlite3_changes(db) == 0) ok = Store(insert(db), key, type, value);
        }
        if (!ok) {
            writeFailed = true;
            cache.erase(key);
            return false;
        }
        const bool checked = holdsWriteLock;
        Wrote();
        if (!checked) it = cache.find(key);  // the first write's check may have cleared the cache
        if (value.size() > kMaxCachedSize) {
            cache.erase(key);
        } else if (it != cache.end() && it->second) {
            it->second->type = type;
            it->second->text.assign(value);  // the cached string keeps its room
        } else {
            cache.insert_or_assign(key, Value{type, value});
        }
        return true;
    }

    void Delete(const std::string& key) {
        if (!db) return;
        Revalidate();
        if (auto it = cache.find(key); it != cache.end() && !it->second) return;  // nothing to delete
        Begin();
        sqlite3_stmt* statement = del(db);
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const bool ok = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_reset(statement);
        if (!ok) {
            Log::Error("Preferences: cannot delete {}: {}", key, sqlite3_errmsg(db));
            writeFailed = true;
            cache.erase(key);
            return;
        }
        Wrote();
        Remember(key, std::nullopt);
    }

    // A failed commit: SQLite may have rolled the transaction back itself;
    // either way the file keeps what it held before it.
    void Abandon() {
        if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
        inTransaction = holdsWriteLock = false;
        cache.clear();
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
    const auto& v = impl_->Read(key);
    return v && v->type == kText ? v->text : defaultValue;
}

std::optional<std::string> PreferenceStore::GetLargeString(const std::string& key,
                                                           size_t spareCapacity) const {
    return impl_->ReadLarge(key, spareCapacity);
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    const auto& v = impl_->Read(key);
    if (!v || v->type != kInt) return defaultValue;
    return static_cast<int>(std::strtol(v->text.c_str(), nullptr, 10));
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    const auto& v = impl_->Read(key);
    if (!v || v->type != kFloat) return defaultValue;
    return std::strtof(v->text.c_str(), nullptr);
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
    return impl_->Write(key, kText, value);
}
bool PreferenceStore::SetInt(const std::string& key, int value) {
    return impl_->Write(key, kInt, std::to_string(value));
}
bool PreferenceStore::SetFloat(const std::string& key, float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return impl_->Write(key, kFloat, buffer);
}

void PreferenceStore::DeleteKey(const std::string& key) {
    impl_->Delete(key);
}

void PreferenceStore::DeleteAll() {
    if (!impl_->db) return;
    impl_->Begin();
    if (impl_->Exec("DELETE FROM prefs")) impl_->Wrote();
    impl_->cache.clear();
}

bool PreferenceStore::WriteTogether(const std::function<void()>& writes) {
    auto& impl = *impl_;
    if (!impl.db) return false;
    // A group that opens the transaction (a day's save, right after the last flush) has no
    // earlier writes to keep: undoing it is undoing the transaction, and it needs no savepoint.
    const bool first = !impl.inTransaction;
    impl.Begin();
    if (!impl.inTransaction || (!first && !impl.Run(impl.savepoint(impl.db)))) {
        Log::Error("Preferences: cannot group writes: {}", sqlite3_errmsg(impl.db));
        return false;
    }
    // A group inside a group fails the outer one too.
    const bool outerFailed = std::exchange(impl.writeFailed, false);
    writes();
    const bool failed = std::exchange(impl.writeFailed, outerFailed || impl.writeFailed);
    if (!failed) {
        if (!first) impl.Run(impl.release(impl.db));
        return true;
    }
    // Undo the group's writes; what was written before it stays.
    if (first) {
        impl.Abandon();
        return false;
    }
    impl.Exec("ROLLBACK TO together");
    impl.Run(impl.release(impl.db));
    impl.cache.clear();
    return false;
}

bool PreferenceStore::Flush() {
    auto& impl = *impl_;
    if (!impl.db || !impl.inTransaction) return true;
    if (!impl.Run(impl.commit(impl.db))) {
        Log::Error("Preferences: flush failed: {}; the writes since the last flush are dropped",
                   sqlite3_errmsg(impl.db));
        impl.Abandon();
        return false;
    }
    impl.inTransaction = impl.holdsWriteLock = false;
    return true;
}

}  // namespace engine
