#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// The device's persistent key-value store: text, integer and float values,
// kept in one SQLite file (WAL) in the user's data directory. Writes are
// buffered in a transaction until `Flush`; a flushed write survives the
// process being killed at any moment. A typed read of a key stored with
// another type answers the default.
//
// Values are kept in memory once read or written, so a read costs no query
// and a write of the value a key already holds costs nothing. Another
// connection's commits (another store on the same file, another process) are
// seen by the next read: each read outside this store's own write
// transaction checks the file's data version first. A store is used from one
// thread at a time.
class PreferenceStore {
public:
    // Opens (or creates) the store file. A file that cannot be opened or is
    // corrupt is moved aside (logged with both names) and a fresh store starts.
    explicit PreferenceStore(const std::filesystem::path& file);
    // An in-memory store (tests, tools).
    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The process-wide store. Until one is set, an in-memory store.
    static PreferenceStore& Current();
    static void SetCurrent(std::shared_ptr<PreferenceStore> store);
    // $XDG_DATA_HOME/tamarind (or ~/.local/share/tamarind), or the --data-dir.
    static std::filesystem::path DefaultDataDir();
    static constexpr const char* kFileName = "preferences.sqlite";

    bool HasKey(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    // A text value read with one copy, for megabytes (a cached dataset), in a string with
    // `spareCapacity` bytes of room after it; nullopt when the key holds no text.
    std::optional<std::string> GetLargeString(const std::string& key, size_t spareCapacity = 0) const;
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;

    // False (logged) when the store could not take the value; the key keeps what it held.
    bool SetString(const std::string& key, const std::string& value);
    bool SetInt(const std::string& key, int value);
    bool SetFloat(const std::string& key, float value);

    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Runs `writes` as one group: when any of its writes fails, all of them
    // are undone (the earlier unflushed writes stay) and the answer is false.
    bool WriteTogether(const std::function<void()>& writes);
    // Commits every write so far. False (logged) when the commit failed: the
    // file keeps what the last good flush left, and so do later reads.
    bool Flush();

    const std::filesystem::path& file() const { return file_; }
    // Set when the store file had to be moved aside at open; names the new place.
    const std::string& recoveredFrom() const { return recoveredFrom_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::filesystem::path file_;
    std::string recoveredFrom_;
};

}  // namespace engine
