/*
 * Builds the list of notice ids from fixed tables and answers which of them carry a replacement
 * text. Ids joins the attribute ids, the icon ids by level, the daily guide ids and the flow ids,
 * in that order. ShowsValue searches the tables directly and does not need the list.
 */
#include "game/Data/RaisedNotices.h"

#include <algorithm>
#include <cstdio>

namespace Tamarind::Data {

namespace {
// Attribute writers announce a change with these ids and a replacement text.
const char* const kAttributeNotices[] = {
    "mood",           "fitness",    "workRelation", "workExistence", "workPerformance",
    "workExperience", "experience", "exposure",     "cash",          "strength",
    "body",           "speed",      "mind",         "luck",          "workPositionUp",
    "healthBase",     "manaBase",   "attackBase",   "tackleBase"};
// Status icons: key + level 1…5 describes the icon at that level.
const char* const kIconKeys[] = {"workPerformance", "workExperience", "workRelation", "mood",
                                 "fitness",         "workExistence"};
// An id added here that is raised with a replacement text must also go into kWithValue, or
// ShowsValue answers false for it.
const char* const kFlowNotices[] = {
    // day cycle, popups
    "officeHea", "officePractice", "officeEntertain", "officeSocial", "officeTask", "officeLeave",
    "officeLeave1", "officeLeaveFail", "officeLeaveNoMore", "forceHome", "forceWork", "insufficientEnergy",
    "insufficientExposure", "insufficientCash", "insufficientExperience", "insufficientEquipmentCapacity",
    "maxLevel", "homeEntertainmentSameWeek", "levelUp", "obtainStyle", "obtainSpell", "expenseTransportation",
    "expenseRent", "expenseHousehold", "expenseUtilities", "monthlySalary", "default", "quit", "comingSoon",
    // battle and PvP
    "quitBattle", "battleEnd1", "battleEnd2", "battleEnd3", "battleEnd4", "pvpTrialFinish",
    "pvpAutoCellDelay", "socketDisconnect",
    // menu, login, cloud saves, ads, settings
    "noNetwork", "facebookLoginFail", "profileNameAlreadyExist", "profileNameInvalid", "confirmConvertLocal",
    "convertLocal", "noPlayerSaveFound", "confirmDeletePlayerSave", "deletedPlayerSave"};
// Flow ids that carry a replacement text. Attribute ids need no entry, because ShowsValue accepts
// that whole table.
const char* const kWithValue[] = {
    "levelUp",     "obtainStyle",      "obtainSpell",      "expenseTransportation",
    "expenseRent", "expenseHousehold", "expenseUtilities", "pvpAutoCellDelay",
    "default"};

std::vector<std::string> BuildIds() {
    std::vector<std::string> ids(std::begin(kAttributeNotices), std::end(kAttributeNotices));
    // Six keys with five levels give thirty ids, from "workPerformance1" to "workExistence5".
    for (const char* key : kIconKeys)
        for (int level = 1; level <= 5; ++level) ids.push_back(std::string(key) + std::to_string(level));
    for (int day = 1; day <= 30; ++day) {
        // The longest id takes 15 bytes: 12 letters, two digits and the terminator. The day is
        // padded to two digits, so day 3 gives "playingGuide03".
        char id[20];
        std::snprintf(id, sizeof id, "playingGuide%02d", day);
        ids.push_back(id);
    }
    ids.insert(ids.end(), std::begin(kFlowNotices), std::end(kFlowNotices));
    return ids;
}
}  // namespace

// The list is built on the first call and kept until the program ends, so callers may hold on to
// the reference.
const std::vector<std::string>& RaisedNotices::Ids() {
    static const std::vector<std::string> ids = BuildIds();
    return ids;
}

// Matches whole ids only: "mood" is true, while the icon id "mood3" is false.
bool RaisedNotices::ShowsValue(const std::string& id) {
    auto is = [&](const char* candidate) { return id == candidate; };
    return std::any_of(std::begin(kAttributeNotices), std::end(kAttributeNotices), is) ||
           std::any_of(std::begin(kWithValue), std::end(kWithValue), is);
}

}  // namespace Tamarind::Data
