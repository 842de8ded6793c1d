/*
 * Runs the menu's game-server steps as coroutines over HTTP form posts. Register trades the social
 * identity for a profile id and a session token; the other requests go through SendWithSession,
 * which fills in that token and registers once more when it is refused. SetProfile follows a
 * login: it uploads this device's saves for a profile without a name, and otherwise brings in the
 * server's saves, through ReplaceLocalSaves until that has completed once and through DownloadList
 * afterwards. The preference store carries the state between calls: saves, their backups, the
 * token and the kClearSaveKey flag.
 */
#include "game/Controller/OnlineMenuServer.h"

#include "engine/http/Fetch.h"
#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/Controller/MainController.h"
#include "game/Data/Player.h"
#include "game/Data/ServerRequests.h"

namespace Tamarind::Controller {

using Data::Player;
using Data::ServerRequests;
using engine::Log;
using engine::json::NodePtr;

namespace {

// Prefix of both progress labels; a counter such as "0/3" is appended to it.
constexpr const char* kSyncing = "資料同步中⋯⋯";

// The reason the server gave, or the transport's error.
std::string FailureText(const engine::HttpResponse& response) {
    // Only an answer with an HTTP error status is searched for a reason in its body; a body that
    // is not a JSON object leaves the transport's text alone.
    if (response.status >= 400) {
        auto answer = engine::json::Parse(response.body);
        if (answer && answer->IsObject() && answer->Get("error")->IsLeaf())
            return response.error + " (" + answer->Get("error")->Value() + ")";
    }
    return response.error;
}

// An answer body as a JSON document, or null with the reason logged.
NodePtr ParseAnswer(const engine::HttpResponse& response, const char* request) {
    engine::json::ParseError error;
    auto answer = engine::json::Parse(response.body, &error);
    if (!answer) Log::Error("[Server] the answer to \"{}\" is not JSON: {}", request, error.ToString());
    return answer;
}

// A text member of an object, "" for anything else.
std::string Text(const NodePtr& node, const char* key) {
    // Accepting null lets callers pass the result of a Get straight in, as SetProfileName does
    // with "profile".
    if (!node || !node->IsObject()) return "";
    const auto value = node->Get(key);
    return value && value->IsLeaf() ? value->Value() : "";
}

// Reads a member whose whole text is an integer. "12" is accepted, while "12a" is refused because
// stoll stops after 2 of its 3 characters. Text without a number, or one beyond long long, throws
// and also gives false. On failure `out` keeps its value. `node` must not be null.
bool ReadInt(const NodePtr& node, const char* key, int& out) {
    const auto value = node->Get(key);
    if (!value || !value->IsLeaf()) return false;
    try {
        size_t used = 0;
        const long long number = std::stoll(value->Value(), &used);
        if (used != value->Value().size()) return false;
        out = static_cast<int>(number);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// The profile is held by reference and must outlive this object. The identity token is a function,
// called again for each registration, so a renewed login is picked up.
OnlineMenuServer::OnlineMenuServer(Data::Profile& profile, IdentityToken identityToken, Screen screen)
    : profile_(profile), identityToken_(std::move(identityToken)), screen_(std::move(screen)) {}

OnlineMenuServer::~OnlineMenuServer() {
    // Background uploads are started with this object as their owner and use its members when they
    // resume, so they have to stop before it goes.
    engine::Runtime::Current().StopAll(this);
}

// Puts a prefix before the slot's normal key, so a backup sits beside its save in the same store
// without being read as one.
std::string OnlineMenuServer::BackupKey(int saveIndex, bool endless) {
    return "backup_" + Player::SlotKey(saveIndex, endless);
}

void OnlineMenuServer::StoreSessionToken(const std::string& token) {
    auto& prefs = engine::PreferenceStore::Current();
    prefs.SetString(kSessionTokenKey, token);
    prefs.Flush();
}

// Requests are built into a local before they are awaited: the compiler
// mishandles temporaries of an initializer list inside a co_await expression.

engine::Task<OnlineMenuServer::Registration> OnlineMenuServer::Register(Data::Profile& profile) {
    auto request = ServerRequests::Post(
        ServerRequests::profiles,
        {MainController::deviceUniqueIdentifier, profile.facebookId(), profile.email(), identityToken_()});
    const auto response = co_await engine::Fetch(std::move(request));
    if (!response.Succeeded()) {
        Log::Error("[Profile] registering the profile failed: {}", FailureText(response));
        // SetProfile treats Refused and Failed alike, as a network error, and SendWithSession
        // retries on neither.
        co_return response.status == 401 || response.status == 403 ? Registration::Refused
                                                                   : Registration::Failed;
    }
    auto answer = ParseAnswer(response, "profiles");
    if (!answer || !answer->IsObject()) co_return Registration::Unreadable;
    // The profile is changed only from here on, so a failed or unreadable answer leaves the
    // earlier id and name in place.
    profile.SetId(Text(answer, "_id"));
    profile.SetName(Text(answer, "name"));
    profile.deviceIds = answer->Get("deviceIds");
    StoreSessionToken(Text(answer, std::string(ServerRequests::sessionTokenKey).c_str()));
    co_return Registration::Registered;
}

// Precondition: the last form field is the session token. Callers pass "" as the final value of
// Post to reserve that place, and it is overwritten here; a field added after it would receive the
// token instead.
engine::Task<engine::HttpResponse> OnlineMenuServer::SendWithSession(engine::HttpRequest request) {
    auto& prefs = engine::PreferenceStore::Current();
    request.form.back().second = prefs.GetString(kSessionTokenKey);
    // Passed without a move, because the same request may be sent a second time below.
    auto response = co_await engine::Fetch(request);
    if (response.status != 401 || profile_.facebookId().empty() || identityToken_().empty())
        co_return response;
    // The session ended (expired, or replaced by a login elsewhere): register again, once.
    Log::Info("[Server] the session was refused; logging in again");
    // Register calls Fetch directly, not this method, so a refusal there cannot recurse. If it
    // does not succeed, the caller gets the first 401 answer.
    if (co_await Register(profile_) != Registration::Registered) co_return response;
    // Register has just stored a new token, so it must be read again before the second attempt.
    request.form.back().second = prefs.GetString(kSessionTokenKey);
    co_return co_await engine::Fetch(request);
}

engine::Task<MenuServer::ProfileOutcome> OnlineMenuServer::SetProfile(Data::Profile& profile) {
    const auto registration = co_await Register(profile);
    if (registration == Registration::Failed || registration == Registration::Refused)
        co_return ProfileOutcome::NetworkError;
    // An unreadable answer does not end the login by itself: with an id from earlier the
    // synchronisation goes on, and without one the next line reports NoProfile.
    if (registration == Registration::Unreadable && screen_.notice) screen_.notice("noNetwork", " #101");
    if (profile.id().empty()) co_return ProfileOutcome::NoProfile;
    Log::Info("Profile set successfully.");

    auto& prefs = engine::PreferenceStore::Current();
    // An empty name marks the profile as new. Setting kClearSaveKey records that the local saves
    // now belong to it, so a later login on this device merges through DownloadList and does not
    // set them aside.
    if (profile.name().empty()) {
        // A new profile: this device's saves become the profile's.
        prefs.SetInt(kClearSaveKey, 1);
        prefs.Flush();
        const int last = profile.currentSaveIndex();
        // Uploads run from the highest slot down, one at a time. With last = 3 the label goes from
        // 0/3 at slot 3 to 3/3 at slot 0.
        for (int i = last; i >= 0; --i) {
            if (screen_.uploadCount)
                screen_.uploadCount(kSyncing + std::to_string(last - i) + "/" + std::to_string(last));
            const Player save = Player::FromSlot(i);
            if (!save.HasNode()) continue;
            // The result is not checked: a failed upload is logged and the loop moves on to the
            // next save.
            co_await UploadAndWait(save.ToString());
            const Player endlessSave = Player::FromSlot(i, true);
            if (endlessSave.HasNode()) co_await UploadAndWait(endlessSave.ToString());
        }
        if (screen_.uploadCount) screen_.uploadCount("");
        co_return ProfileOutcome::NewProfile;
    }

    // Without the flag, the saves on this device have not been tied to a profile yet, so the
    // server's saves take their place.
    if (!prefs.HasKey(kClearSaveKey))
        co_await ReplaceLocalSaves(profile);
    else
        co_await DownloadList(profile);
    co_return ProfileOutcome::Named;
}

// Swaps the local saves for the server's in three steps: move each save to its backup key,
// download, then restore or drop each backup. Emptying the slots first makes DownloadList fetch
// every readable entry, since an empty slot never counts as up to date.
engine::Task<bool> OnlineMenuServer::ReplaceLocalSaves(Data::Profile& profile) {
    auto& prefs = engine::PreferenceStore::Current();
    const int last = profile.currentSaveIndex();
    for (int i = last; i >= 0; --i)
        for (bool endless : {false, true}) {
            const std::string key = Player::SlotKey(i, endless);
            if (!prefs.HasKey(key)) continue;
            prefs.SetString(BackupKey(i, endless), prefs.GetString(key));
            prefs.DeleteKey(key);
        }
    // Flushed before the wait on the network. The flag is still unset at this point, so if the app
    // stops during the download, the next login comes through here again with the backups still
    // stored.
    prefs.Flush();

    const bool complete = co_await DownloadList(profile);
    // DownloadList may have raised currentSaveIndex; taking the larger value covers each slot
    // backed up above.
    for (int i = std::max(last, profile.currentSaveIndex()); i >= 0; --i)
        for (bool endless : {false, true}) {
            const std::string backup = BackupKey(i, endless);
            if (!prefs.HasKey(backup)) continue;
            const std::string key = Player::SlotKey(i, endless);
            // A backup returns only when the download was incomplete and its slot is still empty.
            // Say slot 1 arrived and slot 0 failed: slot 1 keeps the server's save, slot 0 gets
            // its old one back. After a complete download the backups are simply dropped.
            if (!complete && !prefs.HasKey(key)) {
                prefs.SetString(key, prefs.GetString(backup));
                Log::Info("[Profile] kept the local save {}: the server's copies did not all arrive", key);
            }
            prefs.DeleteKey(backup);
        }
    // Set only after a complete download, so an incomplete one is tried as a full replacement
    // again at the next login.
    if (complete) prefs.SetInt(kClearSaveKey, 1);
    prefs.Flush();
    co_return complete;
}

// Fetches the server's list of slots and downloads those that differ from the local ones. Gives
// false when the list is missing or unreadable, or when a Download failed; an empty list gives
// true.
engine::Task<bool> OnlineMenuServer::DownloadList(Data::Profile& profile) {
    auto request = ServerRequests::Post(ServerRequests::playerList, {profile.id(), ""});
    const auto response = co_await SendWithSession(std::move(request));
    if (!response.Succeeded()) {
        Log::Error("[Profile] the list of saves did not arrive: {}", FailureText(response));
        if (screen_.notice) screen_.notice("noNetwork", "");
        co_return false;
    }
    const auto list = ParseAnswer(response, "playerList");
    if (!list || !list->IsArray()) {
        if (list) Log::Error("[Profile] the list of saves is not a list");
        co_return false;
    }
    bool complete = true;
    const auto entries = list->Children();
    const size_t total = entries.size();
    size_t count = 0;
    for (const auto& entry : entries) {
        // Shows how many entries came before this one: three entries read 0/3, 1/3 and 2/3, after
        // which the label is cleared.
        if (screen_.downloadCount)
            screen_.downloadCount(kSyncing + std::to_string(count) + "/" + std::to_string(total));
        ++count;
        int saveIndex = 0, time = 0, timeEndless = 0;
        // The order matters: IsObject has to pass before ReadInt looks up members.
        if (!entry->IsObject() || !ReadInt(entry, "saveIndex", saveIndex) || !ReadInt(entry, "time", time) ||
            !ReadInt(entry, "timeEndless", timeEndless) || saveIndex < 0) {
            Log::Error("[Profile] skipped an unreadable entry of the list of saves: {}", entry->ToString());
            continue;
        }
        const bool push = Text(entry, "push") == "true";
        const Player local = Player::FromSlot(saveIndex);
        const Player localEndless = Player::FromSlot(saveIndex, true);
        const int localTime = local.HasNode() ? local.time() : 0;
        const int localEndlessTime = localEndless.HasNode() ? localEndless.time() : 0;
        // Only ever raises the index: with 1 current, an entry for slot 4 makes it 4, and one for
        // slot 0 changes nothing. This happens even if the slot needs no download.
        profile.SetCurrentSaveIndex(std::max(profile.currentSaveIndex(), saveIndex));
        // A career younger than one energy grant has time 0, as an absent save reads: a slot
        // missing here is never up to date, else a new device (or one whose saves were set
        // aside for the server's) would never receive it.
        const bool upToDate = local.HasNode() && time == localTime && timeEndless == localEndlessTime;
        // A difference in either direction leads to a download, so a local time of 50 against 40
        // on the server is replaced as well. The push mark forces one even when the times agree.
        if (!push && upToDate) continue;
        // One failed slot does not stop the others; it only makes the final result false.
        if (!co_await Download(profile, saveIndex)) complete = false;
    }
    Log::Info("[Profile] All Player downloaded successfully.");
    if (screen_.downloadCount) screen_.downloadCount("");
    co_return complete;
}

engine::Task<bool> OnlineMenuServer::Download(Data::Profile& profile, int saveIndex) {
    auto request =
        ServerRequests::Post(ServerRequests::player, {profile.id(), std::to_string(saveIndex), ""});
    const auto response = co_await SendWithSession(std::move(request));
    if (!response.Succeeded()) {
        Log::Error("[Profile] the save of slot {} did not arrive: {}", saveIndex, FailureText(response));
        if (screen_.notice) screen_.notice("noNetwork", "");
        co_return false;
    }
    const auto answer = ParseAnswer(response, "player");
    if (!answer || !answer->IsObject()) co_return false;
    // A slot's normal and endless careers come as two nested objects. Either may be absent, which
    // is skipped and still counts as success. Save gets no slot number, so the record itself has
    // to identify its place.
    for (const char* key : {"json", "jsonEndless"}) {
        const auto record = answer->Get(key);
        if (!record || !record->IsObject()) continue;
        Player save(record);
        save.Save();
    }
    co_return true;
}

bool OnlineMenuServer::HasSession() {
    return !engine::PreferenceStore::Current().GetString(kSessionTokenKey).empty();
}

engine::Task<> OnlineMenuServer::DownloadPush() {
    // Stays false through each early return below and becomes true only after a pushed save has
    // been stored.
    MainController::isConnected = false;
    // A device that never logged in has no session: the server would refuse it.
    if (!HasSession()) co_return;
    auto request = ServerRequests::Post(ServerRequests::pushes, {MainController::deviceUniqueIdentifier, ""});
    const auto response = co_await SendWithSession(std::move(request));
    if (!response.Succeeded()) {
        Log::Error("Failed to download Player Data. " + FailureText(response));
        co_return;
    }
    if (response.body.empty()) co_return;
    const auto answer = ParseAnswer(response, "pushes");
    if (!answer || !answer->IsObject()) co_return;
    engine::json::ParseError error;
    // Unlike in Download, the save arrives here as JSON text inside a string member, so it needs a
    // second parse of its own.
    auto record = engine::json::Parse(Text(answer, "json"), &error);
    if (!record || !record->IsObject()) {
        Log::Error("[Profile] the pushed save is not a JSON object: {}",
                   record ? "wrong shape" : error.ToString());
        co_return;
    }
    Player pushed(record);
    pushed.Save();
    Log::Info("Pushed Player downloaded successfully.");
    MainController::isConnected = true;
}

void OnlineMenuServer::Upload(const std::string& playerpref) {
    if (playerpref.empty()) return;
    // The coroutine takes its text by value: the caller's string may be gone by the time the
    // upload resumes.
    engine::Runtime::Current().Start(this, UploadInBackground(playerpref));
}

engine::Task<> OnlineMenuServer::UploadInBackground(std::string playerpref) {
    co_await UploadAndWait(std::move(playerpref));
}

engine::Task<bool> OnlineMenuServer::UploadAndWait(std::string playerpref) {
    // Without a session nothing is sent, so playing under a local login on a fresh device causes
    // no failing requests.
    if (playerpref.empty() || !HasSession()) co_return false;
    auto request = ServerRequests::Post(ServerRequests::players, {MainController::deviceUniqueIdentifier,
                                                                  profile_.id(), std::move(playerpref), ""});
    const auto response = co_await SendWithSession(std::move(request));
    if (!response.Succeeded()) {
        Log::Error("[Profile] uploading a save failed: {}", FailureText(response));
        co_return false;
    }
    const auto answer = ParseAnswer(response, "players");
    // The echoed device id only decides whether success is logged; the result is true for any
    // successful HTTP status.
    if (answer && answer->IsObject() && Text(answer, "device_id") == MainController::deviceUniqueIdentifier)
        Log::Info("Player uploaded successfully.");
    co_return true;
}

engine::Task<MenuServer::NameOutcome> OnlineMenuServer::SetProfileName(Data::Profile& profile,
                                                                       std::string name) {
    auto request = ServerRequests::Post(ServerRequests::setProfileName, {profile.id(), std::move(name), ""});
    const auto response = co_await SendWithSession(std::move(request));
    if (!response.Succeeded()) {
        Log::Error("[Profile] naming the profile failed: {}", FailureText(response));
        co_return NameOutcome::NetworkError;
    }
    const auto answer = ParseAnswer(response, "setProfileName");
    if (!answer || !answer->IsObject()) co_return NameOutcome::Other;
    // The server reports a taken or unacceptable name in a successful HTTP answer, so the verdict
    // is in this member and not in the status code. Any unknown word becomes Other.
    const std::string status = Text(answer, "status");
    if (status == "exist") co_return NameOutcome::Exists;
    if (status == "invalid") co_return NameOutcome::Invalid;
    if (status != "ok") co_return NameOutcome::Other;
    // Takes the name from the server's answer, not the one typed, so the profile shows what the
    // server holds.
    profile.SetName(Text(answer->Get("profile"), "name"));
    Log::Info("[Profile] Name set successfully.");
    co_return NameOutcome::Accepted;
}

}  // namespace Tamarind::Controller
