#include "vcl/TabNotBk.h"

#include <QTabBar>

#include "Controls_p.h"
#include "vcl/qt/Graphics.h"

using namespace Vcl::detail;
using namespace vcl::qt;

class TTabbedNotebook::TabRow : public QTabBar {
 public:
  using QTabBar::QTabBar;
};

TTabbedNotebook::TTabbedNotebook(TComponent *AOwner) : TNotebook(AOwner) {
  // The tab row is made with the notebook's widget: its height needs the font's measures,
  // and the pages are placed below it from then on.
  OnWidgetMade(this, [this](QWidget *w) {
    tabs_ = new TabRow(w);
    tabs_->setDrawBase(true);
    QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this](int i) {
      if (syncing_ || i < 0) return;
      SetPageIndex(i);
      Vcl::Guard([&] {
        if (OnChange) OnChange(this);
      });
    });
    PagesChanged();
    LayoutPages();
  });
}

int TTabbedNotebook::TabHeight() const {
  if (tabs_) return tabs_->sizeHint().height();
  // Before the widget exists (a form placing the notebook as it is built) the row is measured
  // as it will be: the same style, font and tab.
  TabRow probe;
  probe.setDrawBase(true);
  probe.setFont(ToQFont(*Font()));
  probe.addTab(PageCount() > 0 ? ToQ(Page(0)->Caption()) : QStringLiteral("X"));
  return probe.sizeHint().height();
}

TRect TTabbedNotebook::PageRect() const {
  int top = TabHeight();
  return Rect(4, top + 4, std::max(4, Width() - 4), std::max(top + 4, Height() - 4));
}

void TTabbedNotebook::PagesChanged() {
  if (!tabs_) return;
  ++syncing_;
  while (tabs_->count() > PageCount()) tabs_->removeTab(tabs_->count() - 1);
  for (int i = 0; i < PageCount(); ++i) {
    if (i >= tabs_->count()) tabs_->addTab(QString());
    tabs_->setTabText(i, ToQ(Page(i)->Caption()));
  }
  tabs_->setCurrentIndex(PageIndex());
  tabs_->setGeometry(0, 0, Width(), TabHeight());
  --syncing_;
}
