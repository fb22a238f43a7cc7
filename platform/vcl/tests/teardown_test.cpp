// A window that comes apart reports nothing to its owner's handlers: hiding its children moves
// the focus from one to the next, and an edited combo box losing the focus would otherwise
// call a handler of a form whose own part is already destroyed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "support/forms_fixture.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/qt/Controls.h"

namespace {

using TeardownTest = FormsTest;

struct Log {
  int calls = 0;
  int callsAfterDestruction = 0;
};

class Window : public TForm {
public:
  Window(TComponent *Owner, Log &L) : TForm(Owner), log(L) {
    Edit = new TEdit(this);
    Edit->SetParent(this);
    Edit->SetBounds(8, 8, 100, 21);
    Combo = new TComboBox(this);
    Combo->SetParent(this);
    Combo->SetBounds(8, 40, 100, 21);
    Combo->Items()->Add("one");
    Combo->Items()->Add("two");
    Combo->OnChange = [this](TObject *) { Record(); };
    Edit->OnExit = [this](TObject *) { Record(); };
    Edit->OnChange = [this](TObject *) { Record(); };
  }
  ~Window() override { alive = false; }
  void Record() {
    ++log.calls;
    if (!alive) ++log.callsAfterDestruction;
  }
  TEdit *Edit;
  TComboBox *Combo;
  Log &log;
  bool alive = true;
};

TEST_F(TeardownTest, NoHandlerRunsWhileTheWindowIsDestroyed) {
  Log log;
  auto *w = new Window(Application, log);
  w->Show();
  QApplication::setActiveWindow(vcl::qt::WidgetOf(w));
  w->Combo->SetText("typed");
  // The focus in the first child: hiding it hands the focus to the combo box, whose editor then
  // loses it again when the combo box hides.
  w->Edit->SetFocus();
  Application->ProcessMessages();
  ASSERT_TRUE(w->Edit->Focused());
  delete w;
  EXPECT_EQ(log.callsAfterDestruction, 0);
}

}  // namespace
