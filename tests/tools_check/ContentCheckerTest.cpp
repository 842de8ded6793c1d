// The content checker: the broken fixture gives exactly its expected lines,
// the shipped content gives none, and each kind of rule or record fault is
// reported at its key path.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json/JsonParser.h"
#include "game/Data/ContentChecker.h"
#include "game/Data/ContentSet.h"
#include "game/Data/RaisedNotices.h"

namespace {

using Tamarind::Data::ContentChecker;
using Tamarind::Data::ContentSet;

const std::string kFixture = std::string(TAMARIND_TEST_DATA) + "/checker";
const std::string kContent = std::string(TAMARIND_TEST_DATA) + "/../../content";

// Blank lines are dropped, so spacing in a list file does not matter. A file that cannot be opened
// gives an empty list rather than an error.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Runs the check and keeps its order, so everything must be added to the checker before this call.
// Tests that compare the whole list depend on that order as well as on the wording.
std::vector<std::string> ProblemLines(ContentChecker& checker) {
    std::vector<std::string> lines;
    for (const auto& problem : checker.Check().all()) lines.push_back(problem.ToString());
    return lines;
}

// The whole lists are compared, so an extra, missing or reordered line fails as well as a changed
// one. A change to the wording of a message or to the fixture therefore needs the same change in
// expected.txt.
TEST(ContentCheckerTest, BrokenFixtureReportsOneLinePerBrokenReference) {
    ContentChecker checker;
    checker.AddPath(kFixture + "/Data");
    checker.SetArtDirectory(kFixture + "/art");
    EXPECT_EQ(ProblemLines(checker), Lines(kFixture + "/expected.txt"));
}

TEST(ContentCheckerTest, ShippedContentHasNoProblemAndListsItsImages) {
    ContentChecker checker;
    checker.AddPath(kContent + "/Data");
    EXPECT_EQ(ProblemLines(checker), std::vector<std::string>{});
    // The number of loaded datasets must match the number of known names, so an empty problem list
    // cannot come from a dataset that was passed over.
    EXPECT_EQ(checker.datasetCount(), ContentSet::DatasetNames().size());
    const std::set<std::string> images = checker.ImageNames();
    // A std::set is sorted by byte value and holds no duplicates, so images.txt must list each
    // name once and in that same order.
    std::vector<std::string> names(images.begin(), images.end());
    EXPECT_EQ(names, Lines(kContent + "/images.txt")) << "regenerate with: tamarind-data images content/Data";
}

TEST(ContentCheckerTest, UnreadableAndUnknownFilesAreReported) {
    const std::string dir = ::testing::TempDir() + "checker_files";
    // The directory may remain from an earlier run. That does no harm, because creating it again
    // is not an error and opening the two files for writing empties them first.
    std::filesystem::create_directories(dir);
    // The comma before the brace and the lack of a closing bracket make this invalid JSON on its
    // first line. The temporary stream closes at the end of the statement, so the text is on disk
    // before AddPath reads it.
    std::ofstream(dir + "/notices.json") << "[ { \"id\": \"quit\", }";
    // This one parses, so it can only be reported for its name: the dataset is called "incidents",
    // with an s.
    std::ofstream(dir + "/incident.json") << "[]";
    ContentChecker checker;
    checker.AddPath(dir);
    auto lines = ProblemLines(checker);
    // Matches only the start of a line, which leaves the parser's own wording after the line
    // number open.
    auto has = [&](const std::string& start) {
        for (const auto& line : lines)
            if (line.rfind(start, 0) == 0) return true;
        return false;
    };
    // The 1 after the file name is the line on which parsing failed.
    EXPECT_TRUE(has("notices: " + dir + "/notices.json:1:")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("incident: is not one of the datasets the game loads"));
    // No books.json was written here, so the dataset must be reported as missing rather than
    // silently taken as empty.
    EXPECT_TRUE(has("books: missing: the game would load it empty"));
}

// One dataset of a single record, with everything else missing; only the
// problems of that record count.
struct Case {
    // Also the first part of each problem line, so it must be spelled as the checker names the
    // dataset.
    const char* dataset;
    // An array of one record in kCases. DatasetWideRules also uses a single object for config and
    // arrays of two records.
    const char* json;
    // DatasetWideRules puts the full line here, dataset included, because it compares without
    // removing a prefix.
    const char* line;  // the expected problem, without "dataset: record: "
};

// Key paths count array elements from 0, so the option whose index is "1" appears as options.0.
// The expected text must match to the letter, including the values taken from the record: setting
// mood to "120" gives "sets mood to 120, outside its bounds 0…100". The spelling "neutraility" is
// the key the checker reports under, while "strenght" is the unknown key its case is about, so
// correcting either one breaks a case.
const Case kCases[] = {
    {"incidents",
     R"([{"id":"i1","pool":"office","neutraility":"1","rate":"1","name":"n","conditions":[
        {"leftVariable":{"source":"self","value":"mood","modifier":"multiply"},"comparison":">",
         "rightVariable":{"source":"constant","value":"1"}}],"options":[{"index":"1","description":"d"}]}])",
     "conditions.0.leftVariable.modifier: multiply without a nested variable gives 0"},
    {"incidents",
     R"([{"id":"i1","pool":"office","neutraility":"1","rate":"1","name":"n","conditions":[
        {"leftVariable":{"source":"self","value":"mood","variable":{"source":"constant","value":"1"}},"comparison":">",
         "rightVariable":{"source":"constant","value":"1"}}],"options":[{"index":"1","description":"d"}]}])",
     "conditions.0.leftVariable.variable: ignored without a modifier"},
    {"incidents",
     R"([{"id":"i1","pool":"office","neutraility":"1","rate":"1","name":"n","conditions":[
        {"leftVariable":{"source":"opponent","value":"health"},"comparison":">",
         "rightVariable":{"source":"constant","value":"1","modifier":"times"}}],"options":[{"index":"1","description":"d"}]}])",
     "conditions.0.leftVariable.source: \"opponent\" reads 0 outside a battle"},
    {"incidents",
     R"([{"id":"i1","pool":"office","neutraility":"1","rate":"1","name":"n","options":[{"index":"1","description":"d",
        "operations":[{"type":"add","propertyKey":"mood","value":"2","useVariable":"True"}]}]}])",
     "options.0.operations.0.value: variable position 2 is outside the record's 0 variables"},
    {"incidents",
     R"([{"id":"i1","pool":"office","neutraility":"1","rate":"1","name":"n","options":[{"index":"1","description":"d",
        "operations":[{"type":"set","propertyKey":"mood","value":"120"}]}]}])",
     "options.0.operations.0.value: sets mood to 120, outside its bounds 0…100"},
    {"incidents",
     R"([{"id":"i1","pool":"office","neutraility":"1","rate":"1","name":"n","options":[{"index":"1","description":"d",
        "operations":[{"type":"add","propertyKey":"styles","value":"1"}]}]}])",
     "options.0.operations.0.propertyKey: \"styles\" is a group of values, not a number: the operation is "
     "skipped"},
    {"incidents",
     R"([{"id":"i1","pool":"office","neutraility":"1","rate":"1","name":"n","options":[{"index":"1","description":"d",
        "npc":"","defeatOperations":[{"type":"set","propertyKey":"flags.7","value":"1"}]}]}])",
     "options.0.defeatOperations: run only after a lost battle, and this option has no npc"},
    {"incidents",
     R"([{"id":"i1","pool":"office","neutraility":"1","rate":"1","name":"n","options":[{"index":"1","description":"d",
        "operations":[{"type":"set","propertyKey":"flags.7","value":"1"}]}]}])",
     "options.0.operations.0.propertyKey: a flag is written \"flags.<name>\" with a name that is not a "
     "number"},
    {"incidents",
     R"([{"id":"i1","pool":"office","neutraility":"1","rate":"1","name":"n","options":[{"index":"1","description":"d",
        "operations":[{"type":"obtain","propertyKey":"style","value":"s1"}]}]}])",
     "options.0.operations.0.propertyKey: obtain takes \"styles\" or \"spells\", not \"style\""},
    {"incidents",
     R"([{"id":"i1","pool":"office","neutraility":"4","rate":"1","name":"n","options":[{"index":"1","description":"d"}]}])",
     "neutraility: 4 is outside 1…3"},
    {"incidents",
     R"([{"id":"i.1","pool":"office","neutraility":"1","rate":"1","name":"n","options":[{"index":"1","description":"d"}]}])",
     "id: contains \".\", which splits the save's key paths"},
    {"endings",
     R"([{"id":"e1","name":"n","spriteName":"e","conditions":[{"leftVariable":{"source":"growth","value":"x"},
        "comparison":">","rightVariable":{"source":"model","value":"limit"}}]}])",
     "conditions.0.leftVariable.source: growth needs a technique's playerLevelKey, which this record lacks"},
    {"endings",
     R"([{"id":"e1","name":"n","spriteName":"e","conditions":[{"leftVariable":{"source":"constant","value":"1"},
        "comparison":">","rightVariable":{"source":"model","value":"limit"}}]}])",
     "conditions.0.rightVariable.value: the record has no number at \"limit\""},
    {"spells",
     R"([{"id":"sp1","name":"n","maxLevel":"1","experienceBase":"1","function":"f","playerLevelKey":"spells.sp1.level",
        "variables":[{"source":"constant","value":"1"}],
        "routines":[{"target":"self","type":"add","propertyKey":"mana","variableIndex":"0","duration":"3"}]}])",
     "routines.0.duration: a spell's routine repeats only with duration 0 or less"},
    {"styles",
     R"([{"id":"s1","name":"n","maxLevel":"1","experienceBase":"1","function":"f","playerLevelKey":"styles.s1.level",
        "variables":[{"source":"constant","value":"1"}],
        "operations":[{"target":"enemy","type":"minus","propertyKey":"health","variableIndex":"0"}]}])",
     "operations.0.target: \"enemy\" is neither \"self\" nor \"opponent\" (it acts on the opponent)"},
    {"styles",
     R"([{"id":"s1","name":"n","maxLevel":"1","experienceBase":"1","function":"f","playerLevelKey":"styles.s1.level",
        "variables":[{"source":"constant","value":"1"}],
        "operations":[{"target":"self","type":"add","propertyKey":"defense","variableIndex":"0","limitType":"below"}]}])",
     "operations.0.propertyKey: \"defense\" is read-only: the operation is skipped"},
    {"styles",
     R"([{"id":"s1","name":"n","maxLevel":"1","experienceBase":"1","function":"造成$y點傷害","playerLevelKey":"styles.s1.level"}])",
     "function: shows \"$y\" as it is: yBase is not above 0"},
    {"books", R"([{"id":"b1","name":"n","levels":[{"name":"l","price":"10"}],"operations":[]}])",
     "operations: never add to books.b1.level: every step would buy the first level again"},
    {"npcs", R"([{"id":"n1","isNPC":"True","ai":"4","name":"n"}])", "ai: 4 is outside 0…3"},
    {"npcs", R"([{"id":"n1","isNPC":"True","ai":"1","name":"n","attack":"50"}])",
     "attack: \"attack\" is computed on every read; the stored value is never used"},
    {"characters", R"([{"id":"character01","name":"n","strenght":"5"}])",
     "strenght: \"strenght\" is no key of a player record"},
};

TEST(ContentCheckerTest, EachRuleAndRecordFaultIsReportedAtItsKeyPath) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        ContentChecker checker;
        engine::json::ParseError error;
        // The parse error is kept so that a slip in a case's JSON shows its own message instead of
        // looking like a rule that did not report. The ASSERT ends the whole test there, so later
        // cases do not run.
        auto root = engine::json::Parse(c.json, &error);
        ASSERT_TRUE(root) << error.ToString();
        checker.AddDataset(c.dataset, root);
        // For the npcs cases this gives "npcs: n1: ". The id comes from the record itself, so a
        // case can change its id without a second place to update.
        std::string prefix = std::string(c.dataset) + ": " + ContentSet::Text(root->At(0), "id") + ": ";
        std::vector<std::string> lines;
        // Only one dataset was added, so the check also reports on the absent ones. Those lines
        // start with other dataset names and fall away here, and the prefix is cut from the rest
        // to leave the form used in kCases.
        for (const auto& problem : checker.Check().all())
            if (problem.ToString().rfind(prefix, 0) == 0)
                lines.push_back(problem.ToString().substr(prefix.size()));
        // The expected line only has to be among the record's problems. A small record may break
        // other rules too, and those do not fail the case.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end())
            << ::testing::PrintToString(lines);
    }
}

TEST(ContentCheckerTest, DatasetWideRules) {
    // These rules look at a dataset as a whole or compare its records. Levels 1 and 3 leave a gap
    // at 2, and the second "s1" is reported against record #0, counted from 0. The two config
    // cases differ in the host: without the final slash the host is reported, and with it the case
    // turns on the timeout of "0".
    const Case cases[] = {
        {"config", R"({"host":"http://h","wsUrl":"w","connectionTimeout":"5","inactiveSocketTimeout":"0",
                       "disconnectedSocketTimeout":"1","pvpPendingCountdown":"1","pvpAutoCellDelay":"1"})",
         "config: host: must end with \"/\": request paths are appended to it"},
        {"config", R"({"host":"http://h/","wsUrl":"w","connectionTimeout":"5","inactiveSocketTimeout":"0",
                       "disconnectedSocketTimeout":"1","pvpPendingCountdown":"1","pvpAutoCellDelay":"1"})",
         "config: inactiveSocketTimeout: \"0\" is not a whole number of seconds above 0"},
        {"workPositions", R"([{"id":"a","name":"a","level":"1","workExperience":"1","dailySalary":"1"},
                              {"id":"b","name":"b","level":"3","workExperience":"1","dailySalary":"1"}])",
         "workPositions: no position at level 2"},
        {"notices", R"([{"id":"cash","text":"現金"}])",
         "notices: cash: text: should show the value it is given with \"&value1&\""},
        {"styles", R"([{"id":"s1"},{"id":"s1"}])",
         "styles: s1: id: also the id of record #0: only the first is ever found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ContentChecker checker;
        checker.AddDataset(c.dataset, engine::json::Parse(c.json));
        // The full lines are kept, since some of these problems, such as the gap in the levels,
        // belong to no single record and have no id to strip.
        auto lines = ProblemLines(checker);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end())
            << ::testing::PrintToString(lines);
    }
}

TEST(ContentCheckerTest, RaisedNoticeIdsCoverEveryIconLevelAndGuideDay) {
    const auto& ids = Tamarind::Data::RaisedNotices::Ids();
    // A set drops repeats, so equal sizes prove that no id occurs twice. The set also serves the
    // lookups below.
    std::set<std::string> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size()) << "an id is listed twice";
    // A sample of the ids, not the full list. For the guide it takes both ends, day 01 and day 30,
    // which also fixes the two-digit form of the number.
    for (const char* id : {"mood1", "workExistence5", "playingGuide01", "playingGuide30", "quit", "default",
                           "comingSoon", "workPositionUp", "deletedPlayerSave"})
        EXPECT_TRUE(unique.count(id)) << id;
    // One past the last guide day, so a loop that runs a step too far is caught.
    EXPECT_FALSE(unique.count("playingGuide31"));
}

}  // namespace
