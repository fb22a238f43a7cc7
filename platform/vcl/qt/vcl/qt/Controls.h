// The toolkit side of the control classes: each control's widget. For the class library's
// own units, the component packs, the tests and the benchmarks (target vcl_qt); the
// programs never see it.
#pragma once

#include <QWidget>
#include <functional>

#include "vcl/Controls.h"

namespace vcl::qt {

// The control's widget. A control's widget is made when first needed (its window shown, or
// asked for here): this makes it now, with its parents' and those of the controls inside it.
// nullptr for a control without a widget, and once the toolkit freed it with its parent widget.
QWidget *WidgetOf(const TControl *c);
// The widget when it has been made, else nullptr; makes nothing. Mirroring a property onto
// the widget needs none: a widget made later takes the properties as they are then.
QWidget *MadeWidgetOf(const TControl *c);
// A control's constructor says how its widget is made; the control owns it, mirrors its
// properties onto it and takes its input from then on.
void SetWidgetMaker(TControl *c, std::function<QWidget *()> make);
// Sets up the control's widget once it is made (at once when it already is).
void OnWidgetMade(TControl *c, std::function<void(QWidget *)> setup);
// The widget made now (windows have theirs from the start).
void SetWidget(TControl *c, QWidget *w);
// An inner widget whose input counts as the control's (a list's viewport, an edit field).
void WatchInput(TControl *c, QWidget *w);

}  // namespace vcl::qt
