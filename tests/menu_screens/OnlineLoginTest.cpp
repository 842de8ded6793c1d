/*
 * Runs the online login against a scripted provider and a scripted server, both of which answer at
 * once. A tap on the Facebook button leads through Init, the permission request and the graph
 * query to SetProfile, whose outcome picks the next screen. Tests adjust loginScript and
 * serverScript before Start, which copies them into the controller; after that, only the login and
 * server pointers reach the objects in use.
 */
#include "engine/ui/InputField.h"
#include "menu_screens/MenuFixture.h"

using Tamarind::Controller::MainController;
using Tamarind::Controller::MenuServer;
using Tamarind::Controller::SocialLogin;

namespace {

// A provider that answers at once as told.
class ScriptedLogin : public SocialLogin {
public:
    bool initialises = true, logsIn = true;
    std::string userId = "fb-9";
    std::string graphError;
    std::string graphResult = R"({"id":"fb-9","email":"a@b.hk"})";
    int inits = 0, activations = 0;
    std::vector<std::string> permissions;

    bool IsInitialized() const override { return initialised_; }
    void Init(std::function<void()> initCallback, std::function<void(bool)>) override {
        ++inits;
        // The state is set before the callback runs, because the callback may ask IsInitialized
        // while this call is still on the stack. The second callback is never called.
        initialised_ = initialises;
        initCallback();
    }
    void ActivateApp() override { ++activations; }
    void LogInWithReadPermissions(const std::vector<std::string>& asked,
                                  std::function<void()> done) override {
        permissions = asked;
        // Set before done(), so that IsLoggedIn already gives the scripted answer inside it.
        loggedIn_ = logsIn;
        done();
    }
    bool IsLoggedIn() const override { return loggedIn_; }
    std::string AccessTokenUserId() const override { return userId; }
    void GraphGet(const std::string&,
                  std::function<void(const std::string&, engine::json::NodePtr)> callback) override {
        // The error and the parsed result are passed on together, so it is up to the receiver to
        // look at the error first.
        callback(graphError, engine::json::Parse(graphResult));
    }

private:
    bool initialised_ = false, loggedIn_ = false;
};

// A server that answers the profile steps as told.
class ScriptedServer : public MenuServer {
public:
    ProfileOutcome profileOutcome = ProfileOutcome::Named;
    std::string serverName = "大文";
    NameOutcome nameOutcome = NameOutcome::Accepted;
    std::string sentName;

    engine::Task<ProfileOutcome> SetProfile(Tamarind::Data::Profile& profile) override {
        // Only Named fills in the server's name; the other outcomes leave the profile as it was.
        if (profileOutcome == ProfileOutcome::Named) profile.SetName(serverName);
        co_return profileOutcome;
    }
    // The name is taken by value, so the coroutine holds its own copy. It is recorded before the
    // outcome is looked at, so rejected names can be checked too.
    engine::Task<NameOutcome> SetProfileName(Tamarind::Data::Profile& profile, std::string name) override {
        sentName = name;
        if (nameOutcome == NameOutcome::Accepted) profile.SetName(name);
        co_return nameOutcome;
    }
    // Completes without waiting, so the download does not hold up a route.
    engine::Task<> DownloadPush() override { co_return; }
    void Upload(const std::string&) override {}
};

}  // namespace

class OnlineLoginTest : public MenuFixture {
protected:
    // Starts the menu with the provider and server; the splash is out of the way.
    void Start() {
        // Enabling can log in at once, so the menu stays disabled until the provider and the
        // server are in place.
        StartMenu(false);
        login = new ScriptedLogin(*loginScript);
        server = new ScriptedServer(*serverScript);
        // The controller owns both objects from here on. The raw pointers are only for looking in,
        // and are valid until main is reset or the next Start replaces it.
        main->socialLogin.reset(login);
        main->server.reset(server);
        main->OnEnable();
        Find("Sponsor")->Hide();
        Frames(0.05);
    }
    std::unique_ptr<ScriptedLogin> loginScript = std::make_unique<ScriptedLogin>();
    std::unique_ptr<ScriptedServer> serverScript = std::make_unique<ScriptedServer>();
    ScriptedLogin* login = nullptr;
    ScriptedServer* server = nullptr;
};

TEST_F(OnlineLoginTest, TheOutcomeOfTheProfileStepDecidesTheScreen) {
    const struct {
        MenuServer::ProfileOutcome outcome;
        bool menu, nameEntry, loginButtons;
        const char* notice;
    } cases[] = {{MenuServer::ProfileOutcome::Named, true, false, false, ""},
                 {MenuServer::ProfileOutcome::NewProfile, false, true, false, ""},
                 {MenuServer::ProfileOutcome::NoProfile, false, false, true, "facebookLoginFail"},
                 {MenuServer::ProfileOutcome::NetworkError, false, false, true, "noNetwork"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        // Each turn needs an unlinked device. The ids stored by the turn before would otherwise be
        // found by the new controller, which could then log in without the tap.
        engine::PreferenceStore::SetCurrent(std::make_shared<engine::PreferenceStore>());
        MainController::isLoggedIn = false;
        serverScript->profileOutcome = c.outcome;
        Start();
        Tap("Menu/Login/Facebook");
        EXPECT_EQ(login->permissions, (std::vector<std::string>{"public_profile", "email"}));
        EXPECT_EQ(main->profile.facebookId(), "fb-9");
        EXPECT_EQ(main->profile.email(), "a@b.hk");
        // Checked before time moves on, while a notice is still up; the cases that succeed expect
        // none.
        EXPECT_EQ(main->notice->current(), c.notice);
        // After a failure the login buttons come back only when the notice has run out.
        Frames(Tamarind::Controller::MenuNotice::kSeconds + 0.1);
        EXPECT_EQ(Visible("Menu/Routes"), c.menu);
        EXPECT_EQ(Visible("Menu/Profile"), c.nameEntry);
        EXPECT_EQ(Visible("Menu/Login"), c.loginButtons);
        EXPECT_FALSE(Visible("Menu/LoadingSplash"));
        EXPECT_EQ(MainController::isLoggedIn, c.menu);
        if (c.menu) {
            EXPECT_EQ(Text("Menu/ProfileName"), "ID: 大文");
        }
        // The controller goes while the stage and the store it was made with are still there; the
        // next turn replaces both.
        main.reset();
    }
}

TEST_F(OnlineLoginTest, ALinkedDeviceLogsInByItselfAndTheMenuDoesNotLogInAgainAfterAGame) {
    Tamarind::Data::Profile known;
    // The stored server id is what makes the device count as linked, so it is set before Start.
    // Nothing is tapped in this test.
    known.SetId("server-7");
    int adInits = 0;
    Start();
    // Set after the first entry, so that entry is not counted and the later one gives exactly 1.
    main->initMobileAds = [&](const std::string&) { ++adInits; };
    // The first entry logged in by itself: the profile has a server id.
    EXPECT_TRUE(Visible("Menu/Routes"));
    EXPECT_TRUE(MainController::isLoggedIn);
    EXPECT_EQ(login->inits, 1);

    main->EnterMainMenu();
    // Still 1: coming back from a game does not start the provider again.
    EXPECT_EQ(login->inits, 1);
    EXPECT_EQ(adInits, 1);
    EXPECT_TRUE(Visible("Menu/Routes"));
}

TEST_F(OnlineLoginTest, TheGraphAnswerSetsOrClearsTheEmail) {
    const struct {
        const char* result;
        const char* error;
        const char* email;
    } cases[] = {{R"({"id":"1"})", "", "old@b.hk"},
                 {R"({"email":{"x":1}})", "", ""},
                 {"not json", "graph failed", "old@b.hk"},
                 {R"({"email":"new@b.hk"})", "", "new@b.hk"}};
    // An answer without an email keeps the old one, while an email that is not text clears it.
    // With an error the answer is ignored and the old address stays; a proper string replaces it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        engine::PreferenceStore::SetCurrent(std::make_shared<engine::PreferenceStore>());
        Tamarind::Data::Profile before;
        // Goes into the store created just above, where the new controller's profile picks it up.
        before.SetEmail("old@b.hk");
        MainController::isLoggedIn = false;
        loginScript->graphResult = c.result;
        loginScript->graphError = c.error;
        Start();
        Tap("Menu/Login/Facebook");
        EXPECT_EQ(main->profile.email(), c.email);
        main.reset();
    }
}

TEST_F(OnlineLoginTest, TheNameEntryShowsAgainForATakenOrInvalidName) {
    serverScript->profileOutcome = MenuServer::ProfileOutcome::NewProfile;
    const struct {
        MenuServer::NameOutcome outcome;
        const char* notice;
        bool menu;
    } cases[] = {{MenuServer::NameOutcome::Exists, "profileNameAlreadyExist", false},
                 {MenuServer::NameOutcome::Invalid, "profileNameInvalid", false},
                 {MenuServer::NameOutcome::Accepted, "", true}};
    Start();
    Tap("Menu/Login/Facebook");
    ASSERT_TRUE(Visible("Menu/Profile"));
    // The order matters: a rejected name leaves the entry open for the next turn, while the
    // accepted one closes it and so has to come last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        // Set on the live server, because changes to serverScript no longer have an effect after
        // Start.
        server->nameOutcome = c.outcome;
        auto* input = dynamic_cast<engine::ui::InputField*>(Find("Menu/Profile/NameInput"));
        input->SetText(" 陳 大文 ");
        Tap("Menu/Profile/Submit");
        EXPECT_EQ(server->sentName, " 陳 大文 ");  // the server judges the name as typed
        EXPECT_EQ(main->notice->current(), c.notice);
        EXPECT_EQ(Visible("Menu/Profile"), !c.menu);
        EXPECT_EQ(Visible("Menu/Routes"), c.menu);
        // Clears the notice, so that the next turn does not see the one from this turn.
        main->notice->Close();
    }
    // Two spaces follow the colon: one belongs to the label's prefix, the other to the name, which
    // is kept untrimmed.
    EXPECT_EQ(Text("Menu/ProfileName"), "ID:  陳 大文 ");
}
