// The lobby form on the game's own start-up (headless): the hover hints of its boxes, fields and
// tabs, and its one-line chat entry.
#include "engine/multiplayer/MLobbyForm.h"
#include "engine/multiplayer/MLobbyScreens.h"
#include "engine/ui/UHint.h"
#include "engine/ui/UPlainControls.h"
#include "tests/common/InProcessGame.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(LobbyHints, EachControlHasItsTextAndAHintStaysWhileThePointerStays) {
  if (!*test::kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
  EXPECT_TRUE(test::RunInProcessGame("lobby_hints", [] {
    mp::TCreateJoinRetunForm* entry = mp::CreateMultiplayerScreens();
    ASSERT_TRUE(entry && entry->Lobby);
    mp::TOPMultiForm& lobby = *entry->Lobby;
    // Each control on a square of its own.
    int32_t at = 0;
    auto place = [&](TDXControl* c) {
      ASSERT_TRUE(c);
      c->Left = 40 * at++;
      c->Top = 100;
      c->Width = c->Height = 30;
      c->Visible = true;
    };
    struct TCase {
      TDXControl* control;
      int32_t text;
    };
    std::vector<TCase> cases = {{lobby.ChatList, 862},       {lobby.RandomPositionsBox, 832}, {lobby.MultiSideBox, 834},
                                {lobby.RandomColoursBox, 836}, {lobby.LockBox, 863},           {lobby.ChatEdit, 861}};
    const int32_t tabTexts[5] = {852, 853, 854, 856, 855};
    for (size_t t = 0; t < 5; ++t) cases.push_back({lobby.Tabs[t], tabTexts[t]});
    for (const TCase& c : cases) place(c.control);
    for (const TCase& c : cases)
      EXPECT_EQ(lobby.HintTextAt(c.control->Left + 15, c.control->Top + 15), c.text) << c.text;
    EXPECT_EQ(lobby.HintTextAt(5, 5), 0) << "nothing there";
    // A hidden control has no hint.
    lobby.ChatEdit->Visible = false;
    EXPECT_EQ(lobby.HintTextAt(lobby.ChatEdit->Left + 15, lobby.ChatEdit->Top + 15), 0);
    // The chat list's hint is shown once and kept while the pointer stays; elsewhere it goes.
    TDXEvent move{};
    move.Kind = evMouseMove;
    move.X = lobby.ChatList->Left + 10;
    move.Y = lobby.ChatList->Top + 10;
    lobby.HandleEvent(move);
    TDXHint* shown = CurrentHint;
    ASSERT_TRUE(shown);
    move.X += 5;
    lobby.HandleEvent(move);
    EXPECT_EQ(CurrentHint, shown);
    move.X = move.Y = 5;
    lobby.HandleEvent(move);
    EXPECT_EQ(CurrentHint, nullptr);

    // The chat entry: a one-line edit along its bottom; Return sends, hides and empties it.
    mp::TOPChatForm* chat = lobby.ChatEntry;
    ASSERT_TRUE(chat && chat->Edit);
    EXPECT_EQ(chat->Name, u"ChatForm");
    EXPECT_EQ(chat->Edit->Top, chat->Height - 20);
    EXPECT_EQ(chat->Edit->Width, chat->Width);
    chat->Show();
    chat->Edit->SetText(u"hello");
    chat->Edit->OnEnter(chat->Edit);
    EXPECT_FALSE(chat->Visible);
    EXPECT_EQ(chat->Edit->Text, u"");
  }));
}

}  // namespace
}  // namespace zk
