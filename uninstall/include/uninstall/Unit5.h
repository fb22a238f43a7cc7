// The uninstaller's window: one click removes the installation, then a short countdown.
#pragma once

#include <memory>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Gauges.h"
#include "vcl/Registry.h"
#include "vcl/StdCtrls.h"

class TForm5 : public TForm {
 public:
  explicit TForm5(TComponent *Owner);
  ~TForm5() override;

  TImage *Image1;
  TButton *Button1;
  TButton *Button2;
  TListBox *ListBox1;
  TPanel *Panel1;
  TGauge *Gauge1;
  TTimer *Timer1;
  TTimer *Timer2;

  std::unique_ptr<TRegistry> Reg;
  String SystemRoot;

  void FormCreate(TObject *Sender);
  void FormClose(TObject *Sender, TCloseAction &Action);
  void Button1Click(TObject *Sender);
  void Button2Click(TObject *Sender);
  void Timer1Timer(TObject *Sender);

  // What the final message says: the fixed text, and which steps were left out because the
  // registry did not name their folder.
  String FinalMessage() const;

 private:
  void ScheduleSelfDelete(const String &shortPath);
  void Skipped(const String &what);

  String skipped_;
};

extern TForm5 *Form5;

// The program block: the one window and the message loop.
int UninstallMain();
