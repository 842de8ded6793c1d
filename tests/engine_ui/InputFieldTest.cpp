/*
 * Feeds text entry through the Stage as a platform would: a tap picks the field, then committed
 * text, composing text and keys go to whichever field has the focus. A Form holds two fields, of
 * which only the first has a length limit and a change handler. It records the stage's requests
 * for text input and the reported changes in order, so tests can check the sequence as well as the
 * final text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/InputField.h"
#include "engine/ui/Stage.h"

using namespace engine::ui;

namespace {

struct Form {
    Stage stage;
    InputField& name = stage.root().Add<InputField>("Name");
    InputField& note = stage.root().Add<InputField>("Note");
    std::vector<bool> textInput;  // what the platform was asked, in order
    std::vector<std::string> changes;

    Form() {
        name.size = note.size = {400, 60};
        // Name takes y 0...60 and Note y 100...160, both 400 wide, so taps at (10, 10), (10, 110)
        // and (600, 600) reach Name, Note and neither.
        note.position = {0, 100};
        name.maxLength = 4;
        name.onChanged = [this](const std::string& text) { changes.push_back(text); };
        stage.onTextInputWanted = [this](bool wanted, Rect) { textInput.push_back(wanted); };
    }
};

}  // namespace

TEST(InputField, TypedTextGoesToTheTappedFieldOnly) {
    Form f;
    f.stage.TextInput("ignored");  // nothing focused
    f.stage.Tap({10, 10});
    EXPECT_TRUE(f.name.focused());
    f.stage.TextInput("陳大");
    f.stage.TextEditing("ㄨㄣˊ");  // an input method composing: shown, not yet text
    EXPECT_EQ(f.name.composition(), "ㄨㄣˊ");
    // Committing text ends the composition, which was not reported as a change: the list below
    // holds the two commits only.
    f.stage.TextInput("文");
    EXPECT_EQ(f.name.text(), "陳大文");
    EXPECT_EQ(f.name.composition(), "");
    f.stage.Tap({10, 110});
    f.stage.TextInput("備註");
    EXPECT_EQ(f.name.text(), "陳大文");
    EXPECT_EQ(f.note.text(), "備註");
    f.stage.Tap({600, 600});  // elsewhere: entry ends
    f.stage.TextInput("x");
    EXPECT_EQ(f.note.text(), "備註");
    // Moving from one field straight to the other asks again without a false in between; only the
    // tap outside both ends entry.
    EXPECT_EQ(f.textInput, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(f.note.text(), "備註");
    EXPECT_EQ(f.changes, (std::vector<std::string>{"陳大", "陳大文"}));
}

TEST(InputField, EntryKeepsToOneLineOfWholeCharactersWithinTheLimit) {
    struct Case {
        std::vector<std::string> typed;
        int backspaces;
        std::string text;
    } cases[] = {
        {{"一二三四五"}, 0, "一二三四"},  // the limit counts characters, not bytes
        {{"一二", "三四", "五"}, 0, "一二三四"},
        {{"a\nb\tc\x7f"}, 0, "abc"},  // no controls in one line
        {{"名字"}, 1, "名"},          // backspace takes a whole character
        {{"名"}, 3, ""},
        {{"\xE4\xB8"}, 0, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // malformed bytes become visible replacements
    };
    for (const auto& c : cases) {
        // A fresh Form per case, so text and focus start empty.
        Form f;
        f.stage.Tap({10, 10});
        for (const auto& t : c.typed) f.stage.TextInput(t);
        // Backspaces come after all the typing; those left over once the text is empty do nothing.
        for (int i = 0; i < c.backspaces; ++i) f.stage.KeyBackspace();
        EXPECT_EQ(f.name.text(), c.text);
    }
}

TEST(InputField, EnterSubmitsAndAHiddenFieldStopsTakingText) {
    Form f;
    std::string submitted;
    f.name.onSubmit = [&](const std::string& text) { submitted = text; };
    f.stage.Tap({10, 10});
    f.stage.TextInput("阿明");
    f.stage.KeySubmit();
    EXPECT_EQ(submitted, "阿明");
    f.name.Hide();
    // Text sent while the field is hidden is dropped, not kept for when it shows again.
    f.stage.TextInput("多");
    f.name.Show();
    EXPECT_EQ(f.name.text(), "阿明");
    EXPECT_EQ(f.stage.focusedField(), &f.name);  // shown again, it is still the focused one
}
