#include "vcl/TabNotBk.h"

#include <QTabBar>

#include "Controls_p.h"
#include "Graphics_p.h"
#include "vcl/qt/Graphics.h"

using namespace Vcl::detail;
using namespace vcl::qt;

namespace {

// A tab is a line of its font's text with the frame and margins of the Windows look.
constexpr int kTabMargins = 8;

}  // namespace

class TTabbedNotebook::TabRow : public QTabBar {
 public:
  TabRow(QWidget *parent, const TTabbedNotebook *book) : QTabBar(parent), book_(book) {}

 protected:
  // The row's height follows from the font's measures, as on Windows, so that it is known
  // before the widget exists and a form built around it stays put when it is made.
  QSize tabSizeHint(int index) const override {
    return {QTabBar::tabSizeHint(index).width(), book_->TabHeight()};
  }
  QSize minimumTabSizeHint(int index) const override {
    return {QTabBar::minimumTabSizeHint(index).width(), book_->TabHeight()};
  }

 private:
  const TTabbedNotebook *book_;
};

TTabbedNotebook::TTabbedNotebook(TComponent *AOwner) : TNotebook(AOwner) {
  OnWidgetMade(this, [this](QWidget *w) {
    tabs_ = new TabRow(w, this);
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

int TTabbedNotebook::TabHeight() const { return vcl::detail::CellHeight(*Font()) + kTabMargins; }

TRect TTabbedNotebook::PageRect() const {
  int top = TabHeight();
  // The max calls keep right and bottom from falling below left and top when the control is
  // smaller than its margins.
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
