/*
 * Runs the demonstration screen from two small in-memory records, a player and a set of vitals.
 * Show builds the component completely before attaching it to the layout's root, and Start later
 * wires the buttons, binds the labels and bars to their records and fills the list. From then on a
 * click changes a record or plays tweens and reports the result in the status line. Popup waits
 * and stage signals call back into this object, so the destructor cancels both.
 */
#include "app/DemoScreen.h"

#include <algorithm>

#include "engine/json/JsonParser.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutLibrary.h"
#include "engine/ui/Stage.h"
#include "engine/ui/TweenGroup.h"
#include "game/Helper/Helper.h"
#include "game/Helper/LabelHelper.h"
#include "game/Helper/SliderHelper.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::App {

using engine::ui::Button;
using engine::ui::Label;
using engine::ui::Node;

namespace {
constexpr const char* kPlayerJson = R"({"name":"陳大文","cash":"1200"})";
// The numbers are stored as strings and read as integers by ChangeHealth.
constexpr const char* kVitalsJson = R"({"health":"70","healthMax":"100","energy":"45","energyMax":"100"})";
}  // namespace

// One record is marked hidden and one has no id, so the list also meets these two cases. FillList
// handles the hidden one.
const char* DemoScreen::ItemsJson() {
    return R"([
        {"id":"artOfWar","name":"《孫子兵法》","level":"3","text":"兵者，詭道也。讀後攻擊力上升。"},
        {"id":"wingChun","name":"詠春拳入門","level":"1","text":"小念頭、尋橋、標指，由淺入深。"},
        {"id":"secret","name":"不應顯示的紀錄","level":"9","hidden":"True","text":""},
        {"name":"沒有編號的筆記","level":"2","text":"沒有 id 的紀錄以位置命名。"},
        {"id":"cantonese","name":"粵語會話","level":"5","text":"「唔該」同「多謝」點樣分？"},
        {"id":"accounting","name":"會計基礎","level":"4","text":"月結之前記得核對帳目。"}
    ])";
}

// The stage is kept as a raw pointer and must outlive the screen.
std::shared_ptr<DemoScreen> DemoScreen::Show(engine::ui::Stage& stage, std::string& error) {
    auto root = engine::ui::LayoutLibrary::Current().Instantiate("demo");
    if (!root) {
        error = "the layout \"demo\" is not loaded (assets/layouts/demo.json)";
        return nullptr;
    }
    root->tag = Helper::Helper::kGameControllerTag;
    auto screen = std::make_shared<DemoScreen>();
    screen->stage_ = &stage;
    // Kept as a weak reference, so the screen does not hold the runtime alive; each use locks it
    // first.
    screen->runtime_ = engine::Runtime::CurrentShared();
    screen->player_ = std::make_shared<Data::Player>(engine::json::Parse(kPlayerJson));
    screen->vitals_ = std::make_shared<Data::Model>(engine::json::Parse(kVitalsJson));
    // The fields are filled before this point because Start relies on them. The root now shares
    // ownership of the screen with the caller.
    root->AttachComponent(screen);
    stage.root().AddChild(std::move(root));
    return screen;
}

DemoScreen::~DemoScreen() {
    // Drops the waits OpenPopup and ClosePopup scheduled under this key; their callbacks would
    // otherwise run on a destroyed object.
    if (auto runtime = runtime_.lock()) runtime->StopAll(this);
    if (stage_) {
        stage_->onBack.Disconnect(backConnection_);
        stage_->onAppFocus.Disconnect(focusConnection_);
    }
}

void DemoScreen::Start() {
    Wire();
    // Bind every label and bar of the screen, as the day cycle does when a game starts.
    std::vector<Node*> pending{node()};
    // Walks the tree with an explicit stack, starting at this component's own node, so helpers at
    // any depth are bound.
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        for (const auto& c : n->components()) {
            if (auto* label = dynamic_cast<Helper::LabelHelper*>(c.get())) {
                // Only labels that ask for a model get the vitals; the others find their source
                // themselves. The model has to be set before Init.
                if (label->jsonSource == Helper::LabelHelper::JsonSource::Model)
                    label->propertyModel = vitals_;
                label->Init();
            } else if (auto* slider = dynamic_cast<Helper::SliderHelper*>(c.get())) {
                // Value and limit come from the same record, so both properties point to it.
                slider->propertyModel = slider->propertyBaseModel = vitals_;
                slider->Init();
            }
        }
        for (const auto& child : n->children()) pending.push_back(child.get());
    }
    // Comes after the walk, so nothing the table adds is visited by it.
    FillList();
}

void DemoScreen::Wire() {
    Node& root = *node();
    // A path without a button is skipped, so a layout may leave some out. The lambda holds root by
    // reference and is used only inside Wire.
    auto click = [&root](const char* path, std::function<void()> action) {
        if (auto* button = root.FindAs<Button>(path)) button->onClick = std::move(action);
    };
    click("Buttons/Raise", [this] { AddCash(100); });
    click("Buttons/Hurt", [this] { ChangeHealth(-15); });
    click("Buttons/Rest", [this] { ChangeHealth(20); });
    // The text says it should not appear: seeing it in the status line means this button accepted
    // a click.
    click("Buttons/Locked", [this] { Say("這句不應出現"); });
    auto* field = root.FindAs<engine::ui::InputField>("NameField");
    click("Rename", [this, field] {
        if (field) Rename(field->text());
    });
    if (field) field->onSubmit = [this](const std::string& text) { Rename(text); };
    click("Animate", [this] { ToggleAnimation(); });
    click("Popup/Window/Close", [this] { ClosePopup(); });
    // Back closes an open popup first and is only reported when there is none. The connection id
    // is kept for the destructor.
    backConnection_ = stage_->onBack.Connect([this] {
        if (Node* popup = node()->Find("Popup"); popup && popup->shown())
            ClosePopup();
        else
            Say("狀態：返回鍵");
    });
    focusConnection_ = stage_->onAppFocus.Connect(
        [this](bool focused) { Say(focused ? "狀態：視窗重獲焦點" : "狀態：視窗失去焦點"); });
}

void DemoScreen::Say(const std::string& text) {
    if (auto* status = node()->FindAs<Label>("Status")) status->SetText(text);
}

void DemoScreen::AddCash(int amount) {
    // The write refreshes the cash label by itself: it listens to exactly this key.
    player_->SetItem("cash", player_->cash() + amount);
    if (auto* coin = node()->Find("Card/Coin"))
        if (auto* pulse = coin->FindTween("pulse")) {
            // Plays the pulse out and back once. When the forward run ends, onFinished starts the
            // reverse; when that ends, forward() is false and nothing more is started.
            pulse->Restart();
            pulse->onFinished = [pulse] {
                if (pulse->forward()) pulse->PlayReverse();
            };
        }
    Say("狀態：加薪 +" + std::to_string(amount));
}

void DemoScreen::ChangeHealth(int amount) {
    // Keeps health between 0 and healthMax. From 70, a rest of +20 gives 90, and a second gives
    // 110, cut to 100.
    vitals_->Set("health", std::clamp(vitals_->Get("health") + amount, 0, vitals_->Get("healthMax")));
    // Only a rest restores energy, by a fixed 10 whatever the amount: 45 becomes 55, up to
    // energyMax.
    if (amount > 0) vitals_->Set("energy", std::min(vitals_->Get("energy") + 10, vitals_->Get("energyMax")));
    // The bars are refreshed by hand after both writes, so they show the final values.
    RefreshBars();
    Say(amount < 0 ? "狀態：受傷了" : "狀態：休息過後精神好多了");
}

void DemoScreen::RefreshBars() {
    for (const char* path : {"Card/HealthBar", "Card/EnergyBar"})
        if (Node* bar = node()->Find(path))
            if (auto* slider = bar->GetComponent<Helper::SliderHelper>()) slider->Refresh();
}

void DemoScreen::Rename(const std::string& name) {
    // An empty name is refused before the record is touched, so the old one stays.
    if (name.empty()) return Say("狀態：名字不可以是空白");
    player_->SetItem("name", name);
    Say("狀態：已改名為「" + name + "」");
}

void DemoScreen::FillList() {
    Node* list = node()->Find("ListFrame/Scroll/List");
    auto* table = list ? list->GetComponent<Helper::TableHelper>() : nullptr;
    if (!table) return;
    Data::Model items(engine::json::Parse(ItemsJson()));
    table->Init(items.GetCollection(), [this](Data::Model& record, const std::vector<Label*>&,
                                              const std::vector<Button*>& buttons, const std::vector<Node*>&,
                                              Node& entry) {
        // The row is still made for a hidden record and then hidden.
        if (record.HasKey("hidden") && record.Get<bool>("hidden")) entry.Hide();
        const std::string title = record.Get<std::string>("name"), text = record.Get<std::string>("text");
        // Title and text are captured by value, so a later click does not depend on the record,
        // whose model is local to FillList.
        if (!buttons.empty() && buttons[0])
            buttons[0]->onClick = [this, title, text] { OpenPopup(title, text); };
    });
}

void DemoScreen::OpenPopup(const std::string& title, const std::string& text) {
    Node* popup = node()->Find("Popup");
    // An open popup keeps its content; another row's click is ignored until it is hidden.
    if (!popup || popup->shown()) return;
    if (auto* label = popup->FindAs<Label>("Window/Title")) label->SetText(title);
    if (auto* label = popup->FindAs<Label>("Window/Text")) label->SetText(text);
    popup->Show();
    engine::ui::TweenGroup tweens(popup->TweensInTree());
    tweens.PlayForward();
    // Waits for the longest tween, so the message comes when the whole opening animation is over.
    if (auto runtime = runtime_.lock())
        runtime->After(this, tweens.Longest(), [this] { Say("狀態：視窗已開啟"); });
}

void DemoScreen::ClosePopup() {
    Node* popup = node()->Find("Popup");
    if (!popup || !popup->shown()) return;
    engine::ui::TweenGroup tweens(popup->TweensInTree());
    tweens.PlayReverse();
    // Hiding at once would cut the closing animation off, so Hide waits for the longest tween.
    // Until then the popup counts as shown and OpenPopup refuses to start.
    if (auto runtime = runtime_.lock())
        runtime->After(this, tweens.Longest(), [this, popup] {
            popup->Hide();
            Say("狀態：視窗已關閉");
        });
}

void DemoScreen::ToggleAnimation() {
    Node* mover = node()->Find("Arrows/Mover");
    if (!mover) return;
    // Flipped only once the mover is found, so the flag always matches the direction last asked of
    // its tweens.
    animated_ = !animated_;
    engine::ui::TweenGroup tweens(mover->Tweens());
    animated_ ? tweens.PlayForward() : tweens.PlayReverse();
    Say(animated_ ? "狀態：動畫向前播放" : "狀態：動畫倒轉播放");
}

}  // namespace Tamarind::App
