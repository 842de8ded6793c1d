#pragma once

#include <functional>
#include <string>

#include "engine/http/HttpRequest.h"
#include "engine/runtime/Task.h"
#include "game/Controller/MenuServer.h"
#include "game/Data/Profile.h"

namespace Tamarind::Controller {

// The menu's game-server steps against the real server: registering the
// profile, naming it, and mirroring the saves both ways. Every request is
// sent, waited for and read on the game thread, one at a time.
//
// The server answers "profiles" with a session token that every later
// request carries. It is kept in the preference store beside the profile
// (never logged) and renewed by registering again when a request is refused
// with 401.
class OnlineMenuServer : public MenuServer {
public:
    // What the synchronisation shows on the menu.
    struct Screen {
        std::function<void(const std::string& text)> uploadCount;
        std::function<void(const std::string& text)> downloadCount;
        std::function<void(const std::string& noticeId, const std::string& replaceText)> notice;
    };
    // The login provider's identity token for "profiles" ("" when logged out).
    using IdentityToken = std::function<std::string()>;

    OnlineMenuServer(Data::Profile& profile, IdentityToken identityToken, Screen screen);
    ~OnlineMenuServer() override;

    engine::Task<ProfileOutcome> SetProfile(Data::Profile& profile) override;
    engine::Task<NameOutcome> SetProfileName(Data::Profile& profile, std::string name) override;
    engine::Task<> DownloadPush() override;
    // Sent in a task of its own; a failure is only logged.
    void Upload(const std::string& playerpref) override;

    // The server's saves of the profile onto the device; true when the list
    // and every download it needed arrived.
    engine::Task<bool> DownloadList(Data::Profile& profile);
    engine::Task<bool> Download(Data::Profile& profile, int saveIndex);
    engine::Task<bool> UploadAndWait(std::string playerpref);

    // A known profile's first login on this device: the server's saves take
    // the place of the local ones. The local saves stay aside until every
    // server copy is stored, and come back when the list or a download fails,
    // so a network failure never loses a career; "clearSave" is set only after
    // a complete download.
    engine::Task<bool> ReplaceLocalSaves(Data::Profile& profile);

    static constexpr const char* kSessionTokenKey = "gamedata_session";
    // Whether this device holds a session (it has logged in with the server).
    static bool HasSession();
    static constexpr const char* kClearSaveKey = "clearSave";
    // Where a local save waits while the server's copies come down.
    static std::string BackupKey(int saveIndex, bool endless);

private:
    // Sends a request that needs the session token (appended last); on 401
    // registers again once and repeats it with the new token.
    engine::Task<engine::HttpResponse> SendWithSession(engine::HttpRequest request);
    // "profiles": registers the device's login; fills the profile and the session token.
    enum class Registration { Registered, Unreadable, Failed, Refused };
    engine::Task<Registration> Register(Data::Profile& profile);
    engine::Task<> UploadInBackground(std::string playerpref);
    void StoreSessionToken(const std::string& token);

    Data::Profile& profile_;
    IdentityToken identityToken_;
    Screen screen_;
};

}  // namespace Tamarind::Controller
