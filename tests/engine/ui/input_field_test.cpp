#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

#include "UiFixture.h"

using namespace engine;
using ui_test::UiFixture;

namespace {

TEST_F(UiFixture, InputFieldValidatesEveryCharacterAndLimitsCharacters) {
  InputField* field = canvas.Add<InputField>("code");
  field->rect.AnchorAt({0, 0}, {100, 100}, {300, 80});
  field->textComponent = field->Add<Text>("text");
  field->characterLimit = 5;
  std::vector<int> carets;
  // Letters become upper case, digits are refused, the rest pass; the validator sees the caret.
  field->onValidateInput = [&](const std::string&, int caret, char32_t ch) -> char32_t {
    carets.push_back(caret);
    if (ch >= U'0' && ch <= U'9') return 0;
    if (ch >= U'a' && ch <= U'z') return ch - 32;
    return ch;
  };
  std::vector<std::string> changes, ends;
  field->onValueChanged.Add([&](const std::string& t) { changes.push_back(t); });
  field->onEndEdit.Add([&](const std::string& t) { ends.push_back(t); });

  field->ProcessTextInput("ab");
  EXPECT_EQ(field->text(), "") << "typing needs focus";
  Tap({500, 280}, {500, 280});
  ASSERT_TRUE(field->isFocused());
  EXPECT_EQ(events.focusedInputField(), field);
  field->ProcessTextInput("a1b\n");
  EXPECT_EQ(field->text(), "AB");
  EXPECT_EQ(carets, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(changes, (std::vector<std::string>{"A", "AB"}));
  field->MoveCaret(-1);
  field->ProcessTextInput("é");
  EXPECT_EQ(field->text(), "AéB");
  field->ProcessTextInput("xyzw");  // room for two more characters only
  EXPECT_EQ(field->text(), "AéXYB");
  EXPECT_EQ(InputField::CharacterCount(field->text()), 5);
  field->Backspace();
  EXPECT_EQ(field->text(), "AéXB");
  EXPECT_TRUE(ends.empty());
  Tap({1300, 2400}, {1300, 2400});  // a press elsewhere ends the edit
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"AéXB"}));

  field->SetText("abcdefgh");  // set by code: limited, not validated
  EXPECT_EQ(field->text(), "abcde");

  // A validator may change the field itself: typing behind an untouched hint starts afresh.
  field->characterLimit = 6;
  field->SetText("CODE");
  field->onValidateInput = [field](const std::string& text, int caret, char32_t ch) -> char32_t {
    if (caret == 4 && text == "CODE") field->SetTextWithoutNotify("");
    return ch >= U'a' && ch <= U'z' ? ch - 32 : ch;
  };
  field->ActivateInputField();
  field->ProcessTextInput("x");
  EXPECT_EQ(field->text(), "X");
  EXPECT_EQ(field->caretPosition(), 1);
  field->ProcessTextInput("y7");
  EXPECT_EQ(field->text(), "XY7");
}

}  // namespace
