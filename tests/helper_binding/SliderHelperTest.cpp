/*
 * Checks that a progress bar shows one record value divided by another, either at once or through
 * a fill tween. Each test builds a bar from JSON, sets the records, calls Init and reads the bar's
 * value. The tween test also steps the runtime by hand, since an animated bar reaches its new
 * ratio only as game time passes.
 */
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "engine/ui/ProgressBar.h"
#include "game/Helper/SliderHelper.h"

using Tamarind::Helper::SliderHelper;

namespace {

// "Plain" names no tween, so its value is set directly. "Animated" starts at 0.2, and the "to" of
// 1 in its tween is only a placeholder that the slider replaces with the ratio: left alone, the
// bar would stand at 0.6 halfway, not at the 0.5 expected below.
const char* kBars = R"({"name": "Screen", "children": [
    {"name": "Plain", "type": "progress", "size": [200, 20],
     "components": [{"type": "SliderHelper", "propertySource": "Model", "propertyKey": "health",
                     "propertyBaseSource": "Model", "propertyBaseKey": "healthMax"}]},
    {"name": "Animated", "type": "progress", "size": [200, 20], "value": 0.2,
     "tweens": [{"name": "fill", "kind": "fill", "to": 1, "duration": 1}],
     "components": [{"type": "SliderHelper", "propertySource": "Model", "propertyKey": "health",
                     "propertyBaseSource": "Model", "propertyBaseKey": "healthMax", "tween": "fill"}]}
]})";

// One record serves as both value and full-bar source, and both must be set before Init. The
// slider is returned so that a test can refresh it later.
SliderHelper& Bound(engine::ui::Node& screen, const char* path,
                    const std::shared_ptr<Tamarind::Data::Model>& record) {
    auto* slider = screen.Find(path)->GetComponent<SliderHelper>();
    slider->propertyModel = slider->propertyBaseModel = record;
    slider->Init();
    return *slider;
}

}  // namespace

TEST(SliderHelper, FillIsValueOverFullBarValue) {
    struct Case {
        const char* health;
        const char* healthMax;
        // The quotient is held between 0 and 1: 150 / 100 gives 1 and -5 / 100 gives 0.
        float fill;
    } cases[] = {
        {"50", "100", 0.5f}, {"100", "100", 1.f}, {"150", "100", 1.f},
        {"-5", "100", 0.f},  {"0", "0", 0.f},  // 0 ÷ 0 shows an empty bar, not NaN
        {"10", "0", 0.f},                      // nor an infinitely full one
        {"x", "100", 0.f},                     // a value that does not read as a number reads 0
    };
    for (const auto& c : cases) {
        // A new scene for each case, so that no fill is left over from the case before.
        BindingScene scene;
        auto& screen = scene.Show(kBars);
        auto record = Record(R"({})");
        record->Set("health", c.health);
        record->Set("healthMax", c.healthMax);
        Bound(screen, "Plain", record);
        EXPECT_FLOAT_EQ(screen.FindAs<engine::ui::ProgressBar>("Plain")->value(), c.fill)
            << c.health << "/" << c.healthMax;
    }
}

TEST(SliderHelper, TheTweenRunsFromTheCurrentFillToTheNewRatio) {
    BindingScene scene;
    auto& screen = scene.Show(kBars);
    auto* bar = screen.FindAs<engine::ui::ProgressBar>("Animated");
    auto record = Record(R"({"health":"80","healthMax":"100"})");
    auto& slider = Bound(screen, "Animated", record);
    EXPECT_FLOAT_EQ(bar->value(), 0.2f);  // restarted from its beginning: the current fill
    scene.runtime->Advance(0.5);
    EXPECT_NEAR(bar->value(), 0.5f, 1e-4);  // halfway from 0.2 to 0.8
    record->Set("health", 30);
    slider.Refresh();  // from where it stands now towards 0.3
    // The refresh starts a full second again from 0.5 towards 0.3, so half a second later the bar
    // stands at 0.5 - 0.1 = 0.4.
    scene.runtime->Advance(0.5);
    EXPECT_NEAR(bar->value(), 0.4f, 1e-4);
    scene.runtime->Advance(1);
    EXPECT_NEAR(bar->value(), 0.3f, 1e-4);
}

TEST(SliderHelper, PlayerSourcesBindTheCurrentPlayer) {
    BindingScene scene;
    // The layout leaves out "propertySource", and the slider falls back to the current player. The
    // full-bar value still comes from a record set by hand.
    auto& screen = scene.Show(R"({"name": "Screen", "children": [{"name": "Bar", "type": "progress",
        "components": [{"type": "SliderHelper", "propertyKey": "cash", "propertyBaseSource": "Model",
                        "propertyBaseKey": "goal"}]}]})");
    auto* slider = screen.Find("Bar")->GetComponent<SliderHelper>();
    slider->propertyBaseModel = Record(R"({"goal":"400"})");
    slider->Init();
    EXPECT_EQ(slider->propertyModel, scene.controller.player);
    // The scene's player has 100 cash, and 100 / 400 = 0.25.
    EXPECT_FLOAT_EQ(screen.FindAs<engine::ui::ProgressBar>("Bar")->value(), 0.25f);
}
