// The toolkit side of the StdCtrls unit: a list box's view, a combo box's box, entry icons.
#pragma once

#include <QComboBox>
#include <QIcon>
#include <QListView>
#include <QStyle>

#include "vcl/StdCtrls.h"
#include "vcl/qt/Controls.h"

namespace vcl::qt {

// The controls' own widgets.
inline QListView *ListViewOf(const TCustomListBox *box) { return static_cast<QListView *>(WidgetOf(box)); }
inline QComboBox *ComboOf(const TCustomComboBox *box) { return static_cast<QComboBox *>(WidgetOf(box)); }

// The picture drawn before an entry (folder and file lists).
void SetItemIcon(TCustomListBox *box, int index, const QIcon &icon);
// One of the style's pictures, looked up when an entry showing it is first drawn.
void SetItemStyleIcon(TCustomListBox *box, int index, QStyle::StandardPixmap pixmap);
// The role under which a list box's model gives an entry's indent level (SetItemIndent), for
// a subclass's own drawing (the folder list's tree).
constexpr int kIndentRole = Qt::UserRole + 7;

}  // namespace vcl::qt
