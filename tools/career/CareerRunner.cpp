/*
 * Plays a career from its first day to an ending, a day limit, a stall or an error. Run() installs
 * the process-wide services, builds the collections, creates the game and hooks battles into it.
 * Its loop then fast-forwards until the game waits for something and answers that one wait: a
 * trigger, an option, a result or the day's action. Day changes are noticed inside the
 * fast-forward condition, which also records the months. The policy acts through one CareerTurn
 * that shares the counters and the field flag with the loop.
 */
#include "tools/career/CareerRunner.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/http/HttpClient.h"
#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/LayoutLibrary.h"
#include "engine/ui/Stage.h"
#include "game/Controller/BattleController.h"
#include "game/Controller/GameBattleHost.h"
#include "game/Controller/GameController.h"
#include "game/Data/BattleOperation.h"
#include "game/Helper/DayScreen.h"
#include "game/Helper/FieldHelper.h"
#include "game/Helper/LayoutComponents.h"
#include "game/Helper/PopupIncidentHelper.h"
#include "game/Helper/PopupTaskHelper.h"
#include "game/Helper/PopupTriggerIncidentHelper.h"
#include "tools/career/CareerPolicy.h"
#include "tools/career/RoutinePolicy.h"

namespace Tamarind::Tools {

namespace {
using Controller::GameController;
using Waiting = GameController::Waiting;

// The longest a single fast-forward may run without the game waiting for anything; beyond it the
// career is reported as stalled.
constexpr double kStallSeconds = 3600;
// This many turns in a row may leave the day still waiting for its action; the next one ends the
// run with an error.
constexpr int kIdleTurns = 100;

// Text made only of digits is a position counted from 1, so "1" gives the first character, while
// "0" or a number past the end gives null. Other text is looked up as an id, which means an id
// made only of digits cannot be reached.
const Data::Character* FindCharacter(const std::string& which) {
    if (!GameController::characters) return nullptr;
    const auto& all = GameController::characters->collection;
    // all_of is true for an empty string, so the explicit test keeps std::stoul from throwing on
    // one.
    if (!which.empty() &&
        std::all_of(which.begin(), which.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const size_t index = std::stoul(which);
        return index >= 1 && index <= all.size() ? &all[index - 1] : nullptr;
    }
    return GameController::characters->GetById(which);
}

// The empty string stands for a level without a position, or for positions that were not loaded.
std::string PositionName(int level) {
    const auto* position = GameController::positions ? GameController::positions->GetByLevel(level) : nullptr;
    return position ? position->name() : "";
}
}  // namespace

std::string CareerRunner::Describe(const Month& m) {
    // The last two characters of this text are cut off below. On a text shorter than two the
    // unsigned subtraction wraps, and substr then keeps the whole text.
    const std::string cash = GameController::ExpenseText(m.cash);
    return fmt::format(
        "Y{} M{:<2} day {:>4}  cash {:>9}  mood {:>3}  fitness {:>3}  health {:>5}  position {} "
        "{} (performance {:>3}, experience {:>3}%)  tasks {:>4} ({:>3} done)  assessments {:>2} passed "
        "{:>2} failed  exposure {:>3}  {}",
        m.year, m.month, m.day, cash.substr(0, cash.size() - 2), m.mood, m.fitness, m.health, m.workPosition,
        m.positionName, m.workPerformance, m.workExperiencePercent, m.counts.tasksWorked,
        m.counts.tasksCompleted, m.counts.assessmentsPassed, m.counts.assessmentsFailed, m.exposure, m.title);
}

CareerRunner::Result CareerRunner::Run(const std::function<void(const Month&)>& onMonth) {
    Result result;
    const std::shared_ptr<CareerPolicy> policy =
        options_.policy ? options_.policy : std::make_shared<RoutinePolicy>();
    result.policy = policy->name();
    // Building the diagnostic lines of every turn is a tenth of a career; the
    // switch is process-wide, so it is put back for whoever runs next.
    struct DiagnosticsSwitch {
        // The member initializer runs before the constructor's body, so it holds the old value by
        // the time the switch is changed. The destructor restores it on every return path.
        bool before = Data::BattleOperation::diagnostics;
        explicit DiagnosticsSwitch(bool on) { Data::BattleOperation::diagnostics = on; }
        ~DiagnosticsSwitch() { Data::BattleOperation::diagnostics = before; }
    } diagnostics(options_.battleDiagnostics);
    auto runtime = std::make_shared<engine::Runtime>();
    runtime->fastForward = true;
    // A fixed start time keeps a run independent of the machine's clock.
    runtime->SetUnixTime(1'700'000'000);
    engine::Runtime::SetCurrent(runtime);
    engine::HttpClient::SetCurrent(std::make_shared<engine::HttpClient>(runtime));
    if (options_.saveDir.empty()) {
        engine::PreferenceStore::SetCurrent(std::make_shared<engine::PreferenceStore>());
    } else {
        std::error_code error;
        // The error_code overload reports a failure through its argument instead of throwing; a
        // directory that already exists is no failure.
        std::filesystem::create_directories(options_.saveDir, error);
        engine::PreferenceStore::SetCurrent(
            std::make_shared<engine::PreferenceStore>(options_.saveDir / engine::PreferenceStore::kFileName));
    }
    if (!options_.content.empty())
        engine::Resources::SetCurrent(std::make_shared<engine::Resources>(options_.content));
    // Together with the fixed start time, the seed is what lets a career be played again with the
    // same draws.
    engine::Random::SetCurrent(std::make_shared<engine::Random>(options_.seed));
    engine::Audio::SetCurrent(std::make_shared<engine::SilentAudio>());
    // Comes after the resources are set, since the collections are read from them.
    GameController::BuildCollections();
    // No network: the server time is unknown and time away is credited by the policy.
    GameController::config = std::make_shared<Data::Config>(engine::json::Parse(R"({"host":""})"));

    const Data::Character* character = FindCharacter(options_.character);
    if (!character) {
        result.error =
            fmt::format("no character '{}' in the content ({} characters)", options_.character,
                        GameController::characters ? GameController::characters->collection.size() : 0);
        return result;
    }
    // The stage outlives the controller: its nodes are the controller's views.
    std::unique_ptr<engine::ui::Stage> stage;
    engine::ui::LayoutLibrary layouts;
    auto game = std::make_unique<GameController>();
    if (options_.screen) {
        Helper::LayoutComponents::Register(layouts.components());
        layouts.LoadDirectory(engine::Resources::AssetsRoot() / "layouts");
        auto root = layouts.Instantiate("game");
        if (!root) {
            result.error = "no layout 'game' in assets/layouts";
            return result;
        }
        stage = std::make_unique<engine::ui::Stage>();
        stage->root().AddChild(root);
        stage->AttachTo(*runtime);
        game->AttachScreen(*root);
    }
    // Every image is reported as absent, whatever its name.
    game->screen().imageExists = [](const std::string&) { return false; };
    // Real battles, the player's moves chosen by the battle's own AI.
    Controller::GameBattleHost battleHost(*game);
    Controller::BattleController battle(&battleHost);
    battle.fastForward = true;
    battle.autoPlaySelf = true;
    // The lambda holds references to the game, the battle and its host, so these must outlive
    // every battle the game starts.
    game->startBattle = [&](const Data::Player& opponent, bool isPVP, bool isGuest,
                            std::shared_ptr<Data::Player> self) {
        ++result.battles;
        // The exchange moves the callback already set into the new one and leaves the field empty
        // for a moment. A win is therefore counted first, and then the earlier callback runs if
        // there was one.
        game->victoryCallback = [&result, won = std::exchange(game->victoryCallback, nullptr)] {
            ++result.battlesWon;
            if (won) won();
        };
        Controller::GameBattleHost::StartBattle(*game, battle, opponent, isPVP, isGuest, std::move(self));
    };
    game->noticeHelper.onShown = [&](const Data::Notice&, int) {};
    // The task popup without a view: its rows' choice is the game's own, and
    // the day cycle alone has no popup layouts to show it in.
    auto taskPopup = std::make_unique<Helper::PopupTaskHelper>(*game, nullptr);
    // One set of counters for the whole career: the turn and the loop add to it, and each snapshot
    // copies the totals so far.
    CareerCounts counts;

    // Slot 0, the one a new data directory lists, so the game can continue the career.
    auto player = std::make_shared<Data::Player>(Data::Player::FromCharacter(*character, 0));
    game->Init(player, false);

    int lastDay = player->day();
    Month month;
    // Overwrites the whole month record. The values are matched to Month's fields by position, and
    // most are ints, so a swapped pair would still compile; keep this order equal to the
    // declaration's.
    auto snapshot = [&] {
        const Data::Player& p = *player;
        month = {p.day(),
                 p.year(),
                 p.month(),
                 p.cash(),
                 p.mood(),
                 p.fitness(),
                 p.health(),
                 p.workPosition(),
                 p.workPerformance(),
                 p.workExperiencePercent(),
                 p.exposure(),
                 p.title(),
                 PositionName(p.workPosition()),
                 counts};
    };
    snapshot();
    int actionsAtCap = 0;
    bool fieldToday = false;
    // A single turn object serves every day, because it refers to the counters and the field flag
    // instead of copying them.
    CareerTurn turn(*game, *taskPopup, counts, fieldToday);
    int idleTurns = 0;  // turns after which the day still waited for its action
    for (;;) {
        // The condition does more than test: it records day changes as time runs, so days that
        // pass without waiting for anything are still seen.
        const bool ready = runtime->FastForwardUntil(
            [&] {
                if (player->day() != lastDay) {
                    // A month closes with its 30th's settlement, seen from the next day's start.
                    snapshot();
                    // The snapshot was taken on the new day, so its day is set back: when day 31
                    // follows day 30, the record says 30, and 30 % 30 == 0 closes the month.
                    month.day = lastDay;
                    if (lastDay % 30 == 0) {
                        result.months.push_back(month);
                        if (onMonth) onMonth(month);
                    }
                    lastDay = player->day();
                    // A new day may visit the field again.
                    fieldToday = false;
                    ++result.daysPlayed;
                }
                return game->waiting() != Waiting::Nothing;
            },
            kStallSeconds);
        if (!ready) {
            result.stalled = true;
            break;
        }
        // Tested before the wait is answered, so with a limit of 30 the run stops once 30 day
        // changes are counted, leaving the current wait open.
        if (options_.maxDays > 0 && result.daysPlayed >= options_.maxDays) break;
        const Waiting state = game->waiting();
        if (state == Waiting::Ending || state == Waiting::Finale) break;
        if (state == Waiting::Trigger) {
            ++result.incidents;
            game->trigger().OnClick();
            continue;
        }
        if (state == Waiting::Option) {
            auto& popup = game->incidentPopup();
            const std::string id = popup.incident ? popup.incident->id() : "";
            // This guard also keeps options.size() - 1 below from wrapping around on an empty
            // list.
            if (!popup.incident || popup.options.empty()) {
                result.error = fmt::format("incident '{}' has no options: the popup cannot be left", id);
                break;
            }
            // Assessments are recognised by incident id and counted when their options appear,
            // before one is chosen; renaming these ids in the content would leave the counts at
            // zero.
            if (id == "workAssessmentSuccess") ++counts.assessmentsPassed;
            if (id == "workAssessmentFailure") ++counts.assessmentsFailed;
            // Clamps the policy's answer to the last row: with three options, an answer of 7 takes
            // row 2.
            const size_t row = std::min(policy->ChooseOption(*popup.incident, popup.options.size()),
                                        popup.options.size() - 1);
            popup.OnOptionSelected(popup.options[row], static_cast<int>(row));
            continue;
        }
        if (state == Waiting::Result) {
            game->incidentPopup().OnResultConfirmed();
            continue;
        }
        // The day waits for its action.
        Data::Player& p = *player;
        // The counter rises only on or after the last day. The first turn there still acts, which
        // gives an ending the chance to come; a second turn stops the career.
        if (p.day() >= p.maxDay && ++actionsAtCap > 1) break;  // the cap, and no ending holds there
        // energyAction() is a negative change, so with -10 an energy of 9 is too little and 10 is
        // enough.
        if (const int energy = p.energy(); energy < -p.energyAction()) {
            // The player stays away until energy is full again.
            const int64_t needed = p.energyMax() - energy;
            // Rounds up to whole recovery periods: 45 needed at 10 a period gives (45 + 10 - 1) /
            // 10 = 5. The max keeps a zero rate from dividing by zero, and the check after the
            // update reports a rate that restores nothing.
            const int64_t periods =
                (needed + std::max(1, p.energyRecoverRate()) - 1) / std::max(1, p.energyRecoverRate());
            game->UpdateEnergyOnTimeChanged(0, periods * p.energyRecoverDurationInSecond());
            if (p.energy() < -p.energyAction()) {
                result.error = "energy does not recover (energyRecoverRate 0)";
                break;
            }
        }
        policy->Act(turn);
        // A refused action leaves the day open for another; a policy that
        // never takes one would hold the career forever.
        idleTurns = game->waiting() == Waiting::Action ? idleTurns + 1 : 0;
        if (idleTurns > kIdleTurns) {
            result.error = fmt::format("the policy '{}' took no action on day {} ({} turns)", policy->name(),
                                       player->day(), idleTurns);
            break;
        }
    }
    // Everything the result needs from the game and the runtime is copied out before they are
    // released below.
    result.ending = game->reachedEnding;
    if (!result.ending.empty() && GameController::endings)
        if (const auto* ending = GameController::endings->GetById(result.ending))
            result.endingName = ending->name();
    // The closing record keeps the player's current day, unlike a month's record, which carries
    // the day just ended.
    snapshot();
    result.last = month;
    result.day = player->day();
    result.gameSeconds = runtime->Now();
    result.frames = runtime->Frame();
    // Released in order of dependence: the popup refers to the game, and the game's views are
    // nodes of the stage. The shared services go last.
    taskPopup.reset();
    game.reset();
    stage.reset();
    engine::Audio::SetCurrent(nullptr);
    engine::HttpClient::SetCurrent(nullptr);
    engine::Runtime::SetCurrent(nullptr);
    return result;
}

}  // namespace Tamarind::Tools
