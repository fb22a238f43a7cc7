// The toolkit side of the control classes: each control's widget. For the class library's
// own units, the component packs, the tests and the benchmarks (target vcl_qt); the
// programs never see it.
#pragma once

#include <QWidget>

#include "vcl/Controls.h"

namespace vcl::qt {

// The control's widget; nullptr before it has one, and once the toolkit freed it with its
// parent widget.
QWidget *WidgetOf(const TControl *c);
// A control's constructor makes its widget and hands it over here: the control owns it,
// mirrors its properties onto it and takes its input from then on.
void SetWidget(TControl *c, QWidget *w);
// An inner widget whose input counts as the control's (a list's viewport, an edit field).
void WatchInput(TControl *c, QWidget *w);

}  // namespace vcl::qt
