// Building a window's controls in its constructor, as its form data would.
#pragma once

#include "vcl/Controls.h"

// A control owned by owner, placed on parent at (l, t) with size (w, h).
template <class T> T *Make(TComponent *owner, TWinControl *parent, const char *name, int l, int t, int w, int h) {
  T *c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(l, t, w, h);
  return c;
}
