// TabNotBk unit: a notebook whose named pages are chosen with a row of tabs.
#pragma once

#include "vcl/ExtCtrls.h"

using TTabPage = TPage;

class TTabbedNotebook : public TNotebook {
 public:
  explicit TTabbedNotebook(TComponent *AOwner);
  int TabsPerRow() const { return tabsPerRow_; }
  void SetTabsPerRow(int n) { tabsPerRow_ = n; }
  // Height of the tab row above the pages.
  int TabHeight() const;
  TNotifyEvent OnChange;

 protected:
  TRect PageRect() const override;
  void PagesChanged() override;

 private:
  class TabRow;  // the row of tabs (TabNotBk.cpp)
  TabRow *tabs_ = nullptr;
  int tabsPerRow_ = 3;
  int syncing_ = 0;
};
