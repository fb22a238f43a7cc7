// The About box: shown over a disabled main window, scrolling credits, the key sequence, the link.
#include <fstream>
#include <iterator>

#include "w9x/testing.h"
#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "frontend/Unit4.h"
#include "support/tessivar_fixture.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Testing.h"
#include "testing/setup_machine.h"
#include "win/shellapi.h"

namespace {

std::vector<std::string> LinesOf(TLMDScrollText *text) {
  std::vector<std::string> out;
  for (int i = 0; i < text->Lines()->Count(); ++i)
    out.push_back(text->Lines()->Strings(i));
  return out;
}

class AboutTest : public TessivarFixture {
protected:
  void OpenAbout() {
    Main->About->Click();
    VclTest::ActivateForm(Form4);
  }
  void Type(const std::string &keys) {
    for (char c : keys)
      VclTest::UserKey(Form4, static_cast<Word>(c));
  }
};

TEST_F(AboutTest, AboutButtonDisablesTheMainWindowUntilTheBoxGoes) {
  StartUp();
  EXPECT_EQ(Main->About->Hint(), "Click Here To View The About Windows");
  OpenAbout();
  EXPECT_TRUE(Form4->Visible());
  EXPECT_FALSE(Main->Enabled());
  VclTest::UserClick(Form4->OK);
  EXPECT_FALSE(Form4->Visible());
  EXPECT_TRUE(Main->Enabled());
  // The close box gives the main window back just as "&Ok" does.
  OpenAbout();
  EXPECT_FALSE(Main->Enabled());
  Form4->Close();
  EXPECT_FALSE(Form4->Visible());
  EXPECT_TRUE(Main->Enabled());
}

TEST_F(AboutTest, ActivationStartsTheCreditsAndTheyKeepScrolling) {
  StartUp();
  EXPECT_FALSE(Form4->LMDScrollText1->Active());
  OpenAbout();
  EXPECT_TRUE(Form4->LMDScrollText1->Active());
  EXPECT_EQ(Form4->LMDScrollText1->Interval(), 50);
  EXPECT_EQ(Form4->LMDScrollText1->Steps(), 600);
  int before = Form4->LMDScrollText1->Position();
  for (int i = 0; i < 5; ++i)
    Form4->LMDScrollText1->Timer()->Fire();
  EXPECT_EQ(Form4->LMDScrollText1->Position(), before + 5);
  // A later showing goes on from where the text is.
  VclTest::UserClick(Form4->OK);
  OpenAbout();
  EXPECT_TRUE(Form4->LMDScrollText1->Active());
  EXPECT_EQ(Form4->LMDScrollText1->Position(), before + 5);
  // The start-up gave the box the product logo.
  EXPECT_EQ(Form4->Image3->Picture()->Width(), Form1->Image1->Picture()->Width());
}

TEST_F(AboutTest, TheKeySequenceReplacesTheCreditsOnlyWhenItsLettersComeFirst) {
  struct Case {
    const char *typed;
    bool replaced;
  };
  // Only the three letters count; other keys add nothing.
  for (const Case &c : {Case{"KVZ", true}, Case{"AKBVCZ", true}, Case{"KVZKVZ", true}, Case{"VKVZ", false},
                        Case{"KKVZ", false}, Case{"ZVK", false}, Case{"KV", false}}) {
    SCOPED_TRACE(c.typed);
    DestroyForms();
    StartUp();  // a new run
    OpenAbout();
    std::vector<std::string> credits = LinesOf(Form4->LMDScrollText1);
    ASSERT_FALSE(credits.empty());
    Type(c.typed);
    // Typing the sequence afterwards does not help either: the letters are never forgotten.
    if (!c.replaced)
      Type("KVZ");
    std::vector<std::string> shown = LinesOf(Form4->LMDScrollText1);
    EXPECT_EQ(shown != credits, c.replaced);
    EXPECT_TRUE(Form4->LMDScrollText1->Active());
  }
}

TEST_F(AboutTest, TheMessageAppearsOncePerRunAndStays) {
  StartUp();
  OpenAbout();
  Type("KVZ");
  std::vector<std::string> message = LinesOf(Form4->LMDScrollText1);
  EXPECT_EQ(Form4->KeySequence, "KVZ");
  // Shown again later: still the message, and more letters change nothing.
  VclTest::UserClick(Form4->OK);
  OpenAbout();
  Form4->LMDScrollText1->Lines()->Add("a line after the message");
  Type("KVZ");
  EXPECT_EQ(Form4->KeySequence, "KVZKVZ");
  message.push_back("a line after the message");
  EXPECT_EQ(LinesOf(Form4->LMDScrollText1), message);
}

TEST_F(AboutTest, LettersTypedInAnotherWindowDoNotCount) {
  StartUp();
  OpenAbout();
  std::vector<std::string> credits = LinesOf(Form4->LMDScrollText1);
  for (char c : std::string("KVZ"))
    VclTest::UserKey(Main->MainList, static_cast<Word>(c));
  EXPECT_EQ(Form4->KeySequence, "");
  EXPECT_EQ(LinesOf(Form4->LMDScrollText1), credits);
}

TEST_F(AboutTest, TheLinkOpensTheHomePageInTheDesktopsBrowser) {
  // A stand-in browser that writes down what it was asked to open.
  std::filesystem::path opener = machine_->Root() / "opener";
  std::filesystem::path opened = machine_->Root() / "opened";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << opened.string() << ".tmp\"\nmv \""
                        << opened.string() << ".tmp\" \"" << opened.string() << "\"\n";
  std::filesystem::permissions(opener, std::filesystem::perms(0755));
  w9x::testing::SetDesktopOpener(opener.c_str());
  StartUp();
  OpenAbout();
  EXPECT_EQ(Form4->LMDSimpleLabel1->Caption(), "Kestrove Home Page");
  EXPECT_TRUE(Form4->LMDSimpleLabel1->UseAsJump());
  VclTest::UserClick(Form4->LMDSimpleLabel1);
  ASSERT_TRUE(w9x::TestMachine::WaitUntil([&] { return std::filesystem::exists(opened); }));
  std::ifstream in(opened);
  std::string url((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  w9x::testing::SetDesktopOpener("");
  EXPECT_EQ(url, AboutHomePage);
  EXPECT_EQ(url.rfind("https://www.example.com/", 0), 0u);
}

}  // namespace
