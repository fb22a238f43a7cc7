/*
 * Implements the standard controls over Qt widgets that are made late. A windowed control's
 * constructor registers a maker; until it runs, setters store their values in the control, and
 * afterwards they pass them on to the widget as well. The list box keeps its entries in one model
 * for its whole life, while the combo box moves them from a store into the QComboBox. The counter
 * fromCode_ marks changes made by code, so that the handlers for user actions stay quiet. Labels
 * have no widget: they paint themselves and put off measuring their text until a size is needed.
 */
#include "vcl/StdCtrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QAbstractListModel>
#include <QApplication>
#include <QIcon>
#include <QItemSelectionModel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QSignalBlocker>
#include <algorithm>
#include <cctype>

#include "Controls_p.h"
#include "vcl/Forms.h"
#include "vcl/qt/StdCtrls.h"

using namespace Vcl::detail;
using namespace vcl::qt;

namespace {

// Compares byte by byte after lowering the case and returns -1, 0 or 1. When one text begins with
// the other the shorter comes first, so "ab" sorts before "ABC". The cast to unsigned char is
// needed because tolower is undefined for negative values.
int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

[[noreturn]] void IndexError(int index) { throw EListError(vcl::texts::SListIndexError, {index}); }

// The item data role under which a combo box entry carries its object beside its text.
constexpr int kObjectRole = Qt::UserRole + 1;

// An entry whose data were not set yields an invalid variant and so a null object. MakeBox relies
// on this when it skips null objects.
TObject *ObjectOf(const QVariant &v) { return v.isValid() ? reinterpret_cast<TObject *>(v.value<quintptr>()) : nullptr; }
QVariant VariantOf(TObject *o) { return QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(o)); }

}  // namespace

// ---------------------------------------------------------------- labels

// What an auto-sized label is measured from, and how the measure is applied.
struct TCustomLabel::Measure {
  // Caption and font are held by value because the label's own may change before the measure is
  // applied.
  String caption;
  TFont font;
  bool wordWrap = false;
  bool showAccelChar = true;
  TAlignment alignment = taLeftJustify;
};

namespace {
TPoint MeasureText(const TFont *font, const String &caption, bool wordWrap, bool showAccelChar, int width) {
  QFontMetrics fm(ToQFont(*font));
  QString text = showAccelChar ? StripAccelerators(caption) : ToQ(caption);
  // An empty caption has no width but keeps the height of one line, so the label does not collapse
  // to nothing.
  if (text.isEmpty()) return TPoint{0, fm.height()};
  int flags = wordWrap ? Qt::TextWordWrap : 0;
  // With wrapping the given width limits the lines, at least 1 so that the rectangle is not empty.
  // Without it the limit is so wide that the text is not broken for lack of room.
  QRect r = fm.boundingRect(QRect(0, 0, wordWrap ? std::max(1, width) : 100000, 100000), flags, text);
  return TPoint{r.width(), r.height()};
}
}  // namespace

TCustomLabel::TCustomLabel(TComponent *AOwner) : TGraphicControl(AOwner) {
  SetParentColor(true);
  SetBounds(0, 0, 65, 13);
}

TCustomLabel::~TCustomLabel() = default;

void TCustomLabel::SetAutoSize(bool a) {
  // Has to precede the assignment: Settle applies a due measure only while autoSize_ is on, but a
  // queued one regardless.
  if (!a) QueueDueMeasure();  // the size measured for the caption so far stays
  autoSize_ = a;
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment a) {
  // The queued copy records alignment_, so it must be made while the old value is still in place.
  QueueDueMeasure();  // the side it grows from applies from now on
  alignment_ = a;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool t) {
  transparent_ = t;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool w) {
  QueueDueMeasure();  // wrapping changes which side the next measure sets
  wordWrap_ = w;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout l) {
  layout_ = l;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool s) {
  // Nothing is queued here, nor for a new caption or font: the same side stays fixed, so the last
  // measure replaces the earlier ones with the same result.
  showAccelChar_ = s;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::TextChanged() {
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::FontChanged() {
  TGraphicControl::FontChanged();
  AdjustBounds();
}

void TCustomLabel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Bounds given in full replace the measures still to be made.
  if (!settling_) {
    // settling_ is set while ApplyMeasure sets the bounds. Without that test, the first queued
    // measure would clear measureDue_ here and Settle would then leave out the current one.
    queued_.clear();
    measureDue_ = false;
  }
  TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

TPoint TCustomLabel::TextSize() const { return MeasureText(Font(), Caption(), wordWrap_, showAccelChar_, Width()); }

void TCustomLabel::AdjustBounds() {
  if (!autoSize_) return;
  // Measuring needs the font: a label that is not drawn yet is measured when its size is
  // first asked for or it is first drawn.
  if (MeasureLater()) {
    // Only a flag is set, so ten captions in a row cost one measure, made with the last of them.
    measureDue_ = true;
    return;
  }
  Settled();
  ApplyMeasure(Font(), Caption(), wordWrap_, showAccelChar_, alignment_);
}

// Turns the due measure into a snapshot of the present caption, font and options. Callers use it
// just before they change something that decides which side of the label stays fixed.
void TCustomLabel::QueueDueMeasure() {
  if (!measureDue_) return;
  auto m = std::make_unique<Measure>();
  m->caption = Caption();
  m->font.Assign(Font());
  m->wordWrap = wordWrap_;
  m->showAccelChar = showAccelChar_;
  m->alignment = alignment_;
  queued_.push_back(std::move(m));
  measureDue_ = false;
}

void TCustomLabel::ApplyMeasure(const TFont *font, const String &caption, bool wordWrap, bool showAccelChar,
                                TAlignment alignment) {
  // Width() is read now, after the earlier measures have been applied, so the order of the queue
  // affects the result.
  TPoint s = MeasureText(font, caption, wordWrap, showAccelChar, Width());
  settling_ = true;
  // Wrapped text keeps the width and sets the height. Otherwise the width follows the text, and a
  // right-aligned label keeps its right edge: left 100, width 65 and a text of 40 give left 125,
  // and the edge stays at 165.
  if (wordWrap)
    SetBounds(Left(), Top(), Width(), s.Y);
  else
    SetBounds(alignment == taRightJustify ? Left() + Width() - s.X : Left(), Top(), s.X, s.Y);
  settling_ = false;
}

void TCustomLabel::Settle() {
  // The measures made in their order, as they would have been at each change.
  std::vector<std::unique_ptr<Measure>> queued = std::move(queued_);
  // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly.
  queued_.clear();
  for (const auto &m : queued) ApplyMeasure(&m->font, m->caption, m->wordWrap, m->showAccelChar, m->alignment);
  // The current state comes last, after the snapshots taken before it.
  if (measureDue_ && autoSize_) ApplyMeasure(Font(), Caption(), wordWrap_, showAccelChar_, alignment_);
  measureDue_ = false;
}

void TCustomLabel::Paint() {
  QPainter *p = PainterOf(Canvas());
  if (!p) return;
  if (!transparent_) p->fillRect(0, 0, Width(), Height(), ToQColor(Color()));
  p->setFont(ToQFont(*Font()));
  QColor fc = ToQColor(Font()->Color());
  // Disabled text is gray whatever colour the font has.
  if (!Enabled()) fc = ToQColor(clGrayText);
  p->setPen(fc);
  int flags = 0;
  flags |= alignment_ == taCenter ? Qt::AlignHCenter : alignment_ == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
  flags |= layout_ == tlCenter ? Qt::AlignVCenter : layout_ == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
  if (wordWrap_) flags |= Qt::TextWordWrap;
  QString text = ToQ(Caption());
  // Hides the '&' marks and underlines the letter after them, which is why MeasureText strips them
  // under the same option.
  if (showAccelChar_) flags |= Qt::TextShowMnemonic;
  p->drawText(QRect(0, 0, Width(), Height()), flags, text);
}

// ---------------------------------------------------------------- TButton

namespace {
QString ButtonText(const String &caption) { return ToQ(caption); }
}  // namespace

TButton::TButton(TComponent *AOwner) : TButtonControl(AOwner) {
  // The lambda runs when the widget is needed and reads the caption and default_ at that moment,
  // so what was set before is not lost.
  SetWidgetMaker(this, [this] {
    auto *b = new QPushButton(ButtonText(Caption()));
    // Qt turns this on for buttons inside a dialog, where a button with the focus would then
    // become the default one in place of the one set through SetDefault.
    b->setAutoDefault(false);
    b->setDefault(default_);
    QObject::connect(b, &QPushButton::clicked, b, [this] { Click(); });
    return b;
  });
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
}

void TButton::TextChanged() {
  // Without a widget there is nothing to do, as the maker reads the caption later.
  if (auto *b = static_cast<QPushButton *>(MadeWidgetOf(this))) b->setText(ButtonText(Caption()));
}

void TButton::SetDefault(bool d) {
  default_ = d;
  if (auto *b = static_cast<QPushButton *>(MadeWidgetOf(this))) b->setDefault(d);
}

void TButton::Click() {
  // The form's result is set before the click is passed on, so code run by the click finds it
  // there and can still change it.
  if (modalResult_ != mrNone)
    if (TCustomForm *f = GetParentForm()) f->SetModalResult(modalResult_);
  TButtonControl::Click();
}

// ---------------------------------------------------------------- TCheckBox

TCheckBox::TCheckBox(TComponent *AOwner) : TButtonControl(AOwner) {
  SetWidgetMaker(this, [this] {
    auto *c = new QCheckBox(ToQ(Caption()));
    c->setLayoutDirection(alignment_ == taLeftSide ? Qt::RightToLeft : Qt::LeftToRight);
    QObject::connect(c, &QCheckBox::clicked, c, [this] {
      // For an unchecked box Qt already shows a check mark when this runs. Sync takes it back to
      // state_, then Toggle moves on to checked and syncs again, so the two cannot drift apart.
      Sync();  // Qt has already flipped its own state; ours decides
      Toggle();
    });
    return c;
  });
  // Shows in the new widget the state that was set before it existed.
  OnWidgetMade(this, [this](QWidget *) { Sync(); });
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
}

void TCheckBox::TextChanged() {
  if (auto *c = static_cast<QCheckBox *>(MadeWidgetOf(this))) c->setText(ToQ(Caption()));
}

void TCheckBox::Sync() {
  auto *c = static_cast<QCheckBox *>(MadeWidgetOf(this));
  if (!c) return;
  // Setting the state from here must not come back as a signal.
  QSignalBlocker block(c);
  // Three states stay on while the box is grayed, even with allowGrayed_ off, because code may set
  // that state directly.
  c->setTristate(allowGrayed_ || state_ == cbGrayed);
  c->setCheckState(state_ == cbChecked ? Qt::Checked : state_ == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

// A change from code clicks just as one by the user does. An equal state does nothing, so a
// handler that sets the same state again does not loop.
void TCheckBox::SetState(TCheckBoxState s) {
  if (s == state_) return;
  state_ = s;
  Sync();
  Click();
}

// Goes from unchecked over grayed, when allowed, to checked and back. A grayed box becomes checked
// even when graying is not allowed.
void TCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCheckBox::SetAlignment(TLeftRight a) {
  alignment_ = a;
  // Right-to-left layout is what puts the caption to the left of the box.
  if (QWidget *w = MadeWidgetOf(this)) w->setLayoutDirection(a == taLeftSide ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---------------------------------------------------------------- TRadioButton

TRadioButton::TRadioButton(TComponent *AOwner) : TButtonControl(AOwner) {
  SetWidgetMaker(this, [this] {
    auto *r = new QRadioButton(ToQ(Caption()));
    // The group is ours to keep: the siblings with the same parent.
    r->setAutoExclusive(false);
    QObject::connect(r, &QRadioButton::clicked, r, [this] {
      // With Qt's exclusive mode off, a click on a checked button would uncheck it. Sync restores
      // checked_, and SetChecked(true) then finds nothing to change, so the button stays checked
      // and no second click is reported.
      Sync();
      SetChecked(true);
    });
    return r;
  });
  OnWidgetMade(this, [this](QWidget *) { Sync(); });
  SetBounds(0, 0, 113, 17);
}

void TRadioButton::TextChanged() {
  if (auto *r = static_cast<QRadioButton *>(MadeWidgetOf(this))) r->setText(ToQ(Caption()));
}

void TRadioButton::Sync() {
  auto *r = static_cast<QRadioButton *>(MadeWidgetOf(this));
  if (!r) return;
  QSignalBlocker block(r);
  r->setChecked(checked_);
}

// Checking a button unchecks its siblings under the same parent. A sibling's call returns at !c,
// before the loop and the click, so the recursion is one level deep and the newly checked button
// alone clicks.
void TRadioButton::SetChecked(bool c) {
  if (c == checked_) return;
  checked_ = c;
  // The Tab key thus stops at the checked button of a group and passes by those that were
  // unchecked.
  SetTabStop(c);
  Sync();
  if (!c) return;
  if (TWinControl *p = Parent())
    for (int i = 0; i < p->ControlCount(); ++i)
      if (auto *r = dynamic_cast<TRadioButton *>(p->Controls(i)); r && r != this) r->SetChecked(false);
  Click();
}

// ---------------------------------------------------------------- TCustomEdit

class TCustomEdit::Field : public QLineEdit {};

TCustomEdit::TCustomEdit(TComponent *AOwner) : TWinControl(AOwner) {
  SetWidgetMaker(this, [this] {
    // A non-null edit_ is also the sign, throughout this class, that the field and no longer
    // shown_ holds the text.
    edit_ = new Field();
    // Filled before the signals are connected, so that making the widget does not count as a
    // change of the text.
    edit_->setText(ToQ(shown_));
    edit_->setReadOnly(readOnly_);
    // A maximum of 0 means no limit of its own; 32767 is the line edit's default.
    edit_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
    edit_->setFrame(borderStyle_ != bsNone);
    edit_->setEchoMode(passwordChar_ ? QLineEdit::Password : QLineEdit::Normal);
    QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this] { Change(); });
    // textEdited is sent for the user's edits only, textChanged for those made by code too. Hence
    // OnChange follows both and modified_ does not.
    QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this] { modified_ = true; });
    return edit_;
  });
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 121, 21);
}

String TCustomEdit::GetText() const { return edit_ ? FromQ(edit_->text()) : shown_; }

void TCustomEdit::TextChanged() {
  String t = TControl::GetText();
  // Cut here so that the text is compared and stored at its final length, with or without a
  // widget.
  if (maxLength_ > 0 && static_cast<int>(t.size()) > maxLength_) t.resize(static_cast<size_t>(maxLength_));
  if (edit_) {
    // The field's textChanged signal calls Change if the text differs, so it must not be called
    // here as well.
    edit_->setText(ToQ(t));
  } else if (t != shown_) {
    // What the edit field says when its text changes.
    shown_ = t;
    Change();
  }
}

TCustomEdit::Field *TCustomEdit::Edit() const {
  // For the operations that need a real cursor or selection: makes the widget if it is missing.
  // Const queries use edit_ directly where they can answer without one.
  ControlBridge::Make(const_cast<TCustomEdit *>(this));
  return edit_;
}

void TCustomEdit::Change() {
  Vcl::Guard([&] {
    if (OnChange) OnChange(this);
  });
}

void TCustomEdit::SetReadOnly(bool r) {
  readOnly_ = r;
  if (edit_) edit_->setReadOnly(r);
}

void TCustomEdit::SetMaxLength(int m) {
  // Negative lengths become 0, which is no limit.
  maxLength_ = std::max(0, m);
  if (edit_) {
    edit_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
  } else if (maxLength_ > 0 && static_cast<int>(shown_.size()) > maxLength_) {
    // The edit field cuts what it holds to the new length.
    shown_.resize(static_cast<size_t>(maxLength_));
    Change();
  }
}

void TCustomEdit::SetBorderStyle(TBorderStyle b) {
  borderStyle_ = b;
  if (edit_) edit_->setFrame(b != bsNone);
}

void TCustomEdit::SetPasswordChar(char c) {
  passwordChar_ = c;
  // Whether c is zero is all that matters here: the character itself is not handed to the field.
  if (edit_) edit_->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

void TCustomEdit::SelectAll() { Edit()->selectAll(); }

int TCustomEdit::SelStart() const {
  // Text set from code leaves the cursor at its end.
  if (!edit_) return static_cast<int>(ToQ(shown_).size());
  // Both branches count in QChars, as does the one above, which converts shown_ first instead of
  // taking its size in bytes.
  return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}

void TCustomEdit::SetSelStart(int s) { Edit()->setCursorPosition(s); }

int TCustomEdit::SelLength() const { return edit_ ? static_cast<int>(edit_->selectedText().size()) : 0; }

// Starts at the selection if there is one, otherwise at the cursor, so SetSelStart followed by
// this call selects a range.
void TCustomEdit::SetSelLength(int l) { Edit()->setSelection(SelStart(), l); }

String TCustomEdit::SelText() const { return edit_ ? FromQ(edit_->selectedText()) : String(); }

void TCustomEdit::UserTypeChar(char c) {
  // The field's read-only mode holds back the user's keys, not calls from code, so it is checked
  // here.
  if (readOnly_) return;
  if (c == '\b') {
    Edit()->backspace();
  } else {
    Edit()->insert(QString(QChar::fromLatin1(c)));
  }
  modified_ = true;
}

// ---------------------------------------------------------------- list boxes

namespace Vcl::detail {

// The entries of a list box, held once. The view asks for the rows it draws, so a list
// of 100,000 entries costs neither a widget nor an item object per entry; their texts lie
// one after another in one string, not in a string each.
class ListBoxModel : public QAbstractListModel {
 public:
  // Entries stand in row order, while their texts lie in the order they were added. An offset
  // instead of a pointer stays right when the string grows and moves.
  struct Entry {
    size_t at = 0;  // the text in `texts`
    // 32 bits keep the entry small; Insert refuses longer texts.
    uint32_t size = 0;
    uint16_t icon = 0;  // into icons; 0: none
    uint16_t indent = 0;
    // Not owned: removing the entry does not delete the object.
    TObject *object = nullptr;
  };
  std::vector<Entry> entries;
  // The selection and the current entry, kept here so that they need no view; made when
  // something is first selected (a list that never had one has neither).
  QItemSelectionModel *Selection() {
    // The model is its parent, so both are freed together.
    if (!selection_) selection_ = new QItemSelectionModel(this, this);
    return selection_;
  }
  // Lets a query find out that nothing was ever selected without creating the selection model.
  const QItemSelectionModel *SelectionIfAny() const { return selection_; }
  void ClearSelection() {
    if (selection_) selection_->clearSelection();
  }
  // The pictures entries point to (slot 0: none). A style's picture is looked up when an
  // entry that shows it is first drawn: looking it up decodes the style's image files.
  struct Icon {
    QIcon icon;
    int stylePixmap = -1;
  };
  // Slots are added but not taken away, so the number stored in an entry stays valid. Mutable
  // because IconAt fills in a style's picture from a const call.
  mutable std::vector<Icon> icons{Icon()};
  int itemHeight = 0;  // 0: the style's

  int Count() const { return static_cast<int>(entries.size()); }
  // The view points into texts_ and holds only until the next insertion or removal.
  std::string_view Text(const Entry &e) const { return std::string_view(texts_).substr(e.at, e.size); }
  std::string_view Text(int row) const { return Text(entries[size_t(row)]); }
  int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : Count(); }
  QVariant data(const QModelIndex &index, int role) const override {
    if (!index.isValid() || index.row() >= Count()) return {};
    const Entry &e = entries[size_t(index.row())];
    switch (role) {
      case Qt::DisplayRole:
        return QString::fromUtf8(texts_.data() + e.at, qsizetype(e.size));
      case Qt::DecorationRole:
        return e.icon ? QVariant(IconAt(e.icon)) : QVariant();
      case Qt::SizeHintRole:
        // The -1 leaves the width open; just the height is prescribed.
        return itemHeight > 0 ? QVariant(QSize(-1, itemHeight)) : QVariant();
      case vcl::qt::kIndentRole:
        return int(e.indent);
      default:
        return {};
    }
  }
  Qt::ItemFlags flags(const QModelIndex &index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }
  void Insert(int at, std::string_view text, TObject *object) {
    // As a Windows list box refuses a line it has no room for.
    if (text.size() > UINT32_MAX) throw EStringListError(vcl::texts::SInsertLineError);
    // The text goes to the end of the string whatever the row. With "abc" held, "xy" inserted at
    // row 0 gets offset 3 and size 2, and only its entry is placed in front.
    Entry e{texts_.size(), uint32_t(text.size()), 0, 0, object};
    texts_.append(text);
    // Qt requires entries to change between the begin and end calls, or views and selections would
    // keep stale rows.
    beginInsertRows({}, at, at);
    entries.insert(entries.begin() + at, e);
    endInsertRows();
  }
  void Remove(int at) {
    beginRemoveRows({}, at, at);
    // The bytes stay in the string and are only counted. With 10,000 bytes held, compacting starts
    // once more than 5,000 are unused; small lists wait until more than 4,096 are.
    unused_ += entries[size_t(at)].size;
    entries.erase(entries.begin() + at);
    endRemoveRows();
    // The texts of removed entries are let go once they are most of the string.
    if (unused_ > 4096 && unused_ * 2 > texts_.size()) Compact();
  }
  void RemoveAll() {
    // The reset also makes the selection model forget its selection and current entry, so callers
    // need not clear them. Shrinking gives the memory of a long list back.
    beginResetModel();
    entries.clear();
    entries.shrink_to_fit();
    texts_.clear();
    texts_.shrink_to_fit();
    unused_ = 0;
    endResetModel();
  }
  void Changed(int row) { emit dataChanged(index(row), index(row)); }
  void ChangedAll() {
    if (Count()) emit dataChanged(index(0), index(Count() - 1));
  }
  uint16_t IconSlot(const QIcon &icon) {
    // Equal cache keys mean the same picture, so a thousand entries with one icon share a slot.
    if (icon.isNull()) return 0;
    for (size_t i = 1; i < icons.size(); ++i)
      if (icons[i].stylePixmap < 0 && icons[i].icon.cacheKey() == icon.cacheKey()) return uint16_t(i);
    return NewSlot({icon, -1});
  }
  uint16_t StyleIconSlot(int pixmap) {
    for (size_t i = 1; i < icons.size(); ++i)
      if (icons[i].stylePixmap == pixmap) return uint16_t(i);
    return NewSlot({QIcon(), pixmap});
  }
  const QIcon &IconAt(uint16_t slot) const {
    Icon &i = icons[slot];
    // Looked up once and kept in the slot for later draws.
    if (i.stylePixmap >= 0 && i.icon.isNull())
      i.icon = QApplication::style()->standardIcon(static_cast<QStyle::StandardPixmap>(i.stylePixmap));
    return i.icon;
  }

 private:
  uint16_t NewSlot(Icon icon) {
    // The table is full: the entry gets slot 0 and shows no picture, instead of a number that
    // would no longer fit in 16 bits.
    if (icons.size() >= 0xFFFF) return 0;
    icons.push_back(std::move(icon));
    return uint16_t(icons.size() - 1);
  }

 private:
  void Compact() {
    std::string kept;
    kept.reserve(texts_.size() - unused_);
    for (Entry &e : entries) {
      // The new offset is noted first and stored last, because Text(e) still reads the old string
      // through the old e.at. Afterwards the texts lie in row order.
      size_t at = kept.size();
      kept.append(Text(e));
      e.at = at;
    }
    texts_ = std::move(kept);
    unused_ = 0;
  }
  std::string texts_;
  size_t unused_ = 0;  // bytes of texts_ that no entry holds
  QItemSelectionModel *selection_ = nullptr;
};

}  // namespace Vcl::detail

// The list view tells its control what the user did with mouse and keys.
class TCustomListBox::View : public QListView {
 public:
  std::function<void()> userChanged;

 protected:
  void mouseReleaseEvent(QMouseEvent *e) override {
    // Qt handles the release first, so the handler sees the new selection. A click on the entry
    // already selected is reported too, one below the last entry is not.
    QListView::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && indexAt(e->position().toPoint()).isValid() && userChanged) userChanged();
  }
  void keyPressEvent(QKeyEvent *e) override {
    int before = currentIndex().row();
    // A copy, since the selection itself changes in the call below. Keys that move nothing are not
    // reported.
    QItemSelection selBefore = selectionModel()->selection();
    QListView::keyPressEvent(e);
    if ((currentIndex().row() != before || selectionModel()->selection() != selBefore) && userChanged) userChanged();
  }
};

String TListBoxStrings::Get(int index) const {
  if (index < 0 || index >= GetCount()) IndexError(index);
  return String(owner_->model_->Text(index));
}

int TListBoxStrings::GetCount() const { return owner_->model_->Count(); }

TObject *TListBoxStrings::GetObject(int index) const {
  if (index < 0 || index >= GetCount()) IndexError(index);
  return owner_->model_->entries[size_t(index)].object;
}

void TListBoxStrings::Put(int index, const String &s) {
  if (index < 0 || index >= GetCount()) IndexError(index);
  TObject *o = GetObject(index);
  // Asked before the deletion, which takes the selection away. The new text stays at the given
  // index even in a sorted list.
  int sel = owner_->ItemIndex();
  Delete(index);
  InsertObject(index, s, o);
  if (sel == index) owner_->SetItemIndex(index);
}

void TListBoxStrings::PutObject(int index, TObject *object) {
  if (index < 0 || index >= GetCount()) IndexError(index);
  owner_->model_->entries[size_t(index)].object = object;
}

int TListBoxStrings::Add(const String &s) { return AddObject(s, nullptr); }

int TListBoxStrings::AddObject(const String &s, TObject *object) {
  int index = GetCount();
  if (owner_->sorted_) {
    // After the last entry that sorts before or with it.
    const auto *model = owner_->model_;
    auto &all = model->entries;
    // Needs the entries in the order SetSorted makes. "bob" added to "Al", "Bob", "Cy" lands at
    // index 2, behind its equal.
    auto at = std::upper_bound(all.begin(), all.end(), s, [model](const String &v, const auto &e) {
      return CompareNoCase(v, model->Text(e)) < 0;
    });
    index = static_cast<int>(at - all.begin());
  }
  InsertObject(index, s, object);
  return index;
}

void TListBoxStrings::Insert(int index, const String &s) {
  if (index < 0 || index > GetCount()) throw EStringListError(vcl::texts::SInsertLineError);
  // A counter and not a flag, since marked sections may nest and the outer one must still count
  // when the inner one ends.
  ++owner_->fromCode_;
  owner_->model_->Insert(index, s, nullptr);
  --owner_->fromCode_;
}

void TListBoxStrings::Delete(int index) {
  if (index < 0 || index >= GetCount()) IndexError(index);
  ++owner_->fromCode_;
  // Has to be asked before the removal, after which the same index means the following entry.
  bool selectedGoes = !owner_->multiSelect_ && owner_->IsRowSelected(index);
  owner_->model_->Remove(index);
  // A single-selection list whose selected entry is deleted has no selection (Qt would pick a neighbour).
  if (selectedGoes) {
    owner_->model_->ClearSelection();
    owner_->SetCurrentRow(-1, false);
  }
  --owner_->fromCode_;
}

void TListBoxStrings::Clear() {
  ++owner_->fromCode_;
  owner_->model_->RemoveAll();
  --owner_->fromCode_;
}

// Finds the first match from the top and ignores case, so "ABC" finds "abc".
int TListBoxStrings::IndexOf(const String &s) const {
  const auto *model = owner_->model_;
  for (int i = 0; i < model->Count(); ++i)
    if (CompareNoCase(model->Text(i), s) == 0) return i;
  return -1;
}

void TListBoxStrings::SetUpdateState(bool updating) {
  // Remembered as well, for a view that is made while an update is still going on.
  owner_->updating_ = updating;
  if (owner_->list_) owner_->list_->setUpdatesEnabled(!updating);
}

TCustomListBox::TCustomListBox(TComponent *AOwner) : TWinControl(AOwner) {
  // Made at once and without a parent, so entries and selection work before there is a view.
  model_ = new Vcl::detail::ListBoxModel;
  items_ = std::make_unique<TListBoxStrings>(this);
  SetWidgetMaker(this, [this] {
    auto *l = new View;
    // Set here already because ApplySelectionMode below works on list_.
    list_ = l;
    model_->setParent(l);  // the view frees it from now on
    l->setModel(model_);
    // setModel gave the view a selection model of its own. It is replaced by the list's, which may
    // already hold a selection, and deleted by hand because the view does not do that.
    QItemSelectionModel *own = l->selectionModel();
    l->setSelectionModel(model_->Selection());
    delete own;
    l->userChanged = [this] { SelectionChangedByUser(); };
    l->setUniformItemSizes(true);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setUpdatesEnabled(!updating_);
    ApplySelectionMode();
    return l;
  });
  // A scrolling view receives its mouse input in the viewport.
  OnWidgetMade(this, [this](QWidget *) { WatchInput(this, list_->viewport()); });
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 121, 97);
}

TCustomListBox::~TCustomListBox() {
  // With a parent the model belongs to the view, and deleting it here would free it twice.
  if (!model_->parent()) delete model_;
}

TCustomListBox::View *TCustomListBox::List() const {
  ControlBridge::Make(const_cast<TCustomListBox *>(this));
  return list_;
}

int TCustomListBox::CurrentRow() const {
  const QItemSelectionModel *sel = model_->SelectionIfAny();
  // An invalid index has row -1, so a list without a current entry gives -1 in either case.
  return sel ? sel->currentIndex().row() : -1;
}

void TCustomListBox::SetCurrentRow(int i, bool select) {
  if (i < 0 && !model_->SelectionIfAny()) return;  // nothing is current
  // Without select only the current entry moves and the selection stays, as lists with multiple
  // selection need. With it, the row becomes the one selected entry.
  model_->Selection()->setCurrentIndex(i < 0 ? QModelIndex() : model_->index(i),
                                     select ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
}

bool TCustomListBox::IsRowSelected(int i) const {
  const QItemSelectionModel *sel = model_->SelectionIfAny();
  return sel && sel->isSelected(model_->index(i));
}

void TCustomListBox::SelectRow(int i, bool s) {
  // Deselecting in a list where nothing was ever selected would only create the selection model.
  if (!s && !model_->SelectionIfAny()) return;
  model_->Selection()->select(model_->index(i), s ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void vcl::qt::SetItemIcon(TCustomListBox *box, int index, const QIcon &icon) {
  auto *model = box->Model();
  if (index < 0 || index >= model->Count()) return;
  model->entries[size_t(index)].icon = model->IconSlot(icon);
  model->Changed(index);
}

void vcl::qt::SetItemStyleIcon(TCustomListBox *box, int index, QStyle::StandardPixmap pixmap) {
  auto *model = box->Model();
  if (index < 0 || index >= model->Count()) return;
  model->entries[size_t(index)].icon = model->StyleIconSlot(pixmap);
  model->Changed(index);
}

void TCustomListBox::SetItemIndent(int index, int level) {
  if (index < 0 || index >= model_->Count()) return;
  // The entry stores 16 bits, so a negative level becomes 0 and one too large 65535.
  model_->entries[size_t(index)].indent = uint16_t(std::clamp(level, 0, 0xFFFF));
  model_->Changed(index);
}

int TCustomListBox::ItemIndent(int index) const {
  if (index < 0 || index >= model_->Count()) return 0;
  return model_->entries[size_t(index)].indent;
}

void TCustomListBox::ApplySelectionMode() {
  if (!list_) return;
  list_->setSelectionMode(!multiSelect_ ? QAbstractItemView::SingleSelection
                          : extendedSelect_ ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::MultiSelection);
}

// With multiple selection this is the current entry, selected or not, and 0 when a filled list has
// none. With single selection it is the selected entry, or -1.
int TCustomListBox::ItemIndex() const {
  if (multiSelect_) {
    int r = CurrentRow();
    return r < 0 && model_->Count() > 0 ? 0 : r;
  }
  const QItemSelectionModel *selection = model_->SelectionIfAny();
  if (!selection) return -1;
  auto sel = selection->selectedRows();
  return sel.isEmpty() ? -1 : sel.first().row();
}

void TCustomListBox::SetItemIndex(int i) {
  ++fromCode_;
  // An index out of range clears a single selection and is ignored by a list with multiple
  // selection.
  if (i < 0 || i >= model_->Count()) {
    if (!multiSelect_) {
      model_->ClearSelection();
      SetCurrentRow(-1, false);
    }
  } else if (multiSelect_) {
    SetCurrentRow(i, false);
  } else {
    SetCurrentRow(i, true);
  }
  --fromCode_;
}

void TCustomListBox::SetMultiSelect(bool m) {
  if (m == multiSelect_) return;
  // The class library remakes the window: the entries stay, the selection goes, the
  // current entry stays.
  int index = ItemIndex();
  // The index above was read under the old mode, which decides what ItemIndex means. Setting it
  // again at the end makes the row current in a multiple-selection list and selects it in a
  // single-selection one.
  ++fromCode_;
  model_->ClearSelection();
  multiSelect_ = m;
  ApplySelectionMode();
  --fromCode_;
  SetItemIndex(index);
}

void TCustomListBox::SetExtendedSelect(bool e) {
  extendedSelect_ = e;
  ApplySelectionMode();
}

bool TCustomListBox::Selected(int i) const {
  if (i < 0 || i >= model_->Count()) IndexError(i);
  return IsRowSelected(i);
}

void TCustomListBox::SetSelected(int i, bool s) {
  if (i < 0 || i >= model_->Count()) IndexError(i);
  ++fromCode_;
  if (multiSelect_) {
    SelectRow(i, s);
  } else if (s) {
    SetCurrentRow(i, true);
  } else if (IsRowSelected(i)) {
    // Unselecting a row that is not the selected one must leave the selection alone, hence the
    // test.
    model_->ClearSelection();
  }
  --fromCode_;
}

int TCustomListBox::SelCount() const {
  // A single-selection list answers -1 even when an entry is selected.
  if (!multiSelect_) return -1;
  int n = 0;
  // The selection is kept as ranges of rows: rows 2 to 4 and row 7 count 3 + 1 = 4.
  if (const QItemSelectionModel *sel = model_->SelectionIfAny())
    for (const QItemSelectionRange &r : sel->selection()) n += r.height();
  return n;
}

void TCustomListBox::SetSorted(bool s) {
  if (s == sorted_) return;
  sorted_ = s;
  // Turning sorting off leaves the entries in the order they have.
  if (!s) return;
  // Sorting the existing entries, objects kept with them.
  ++fromCode_;
  // Cleared first, because the selection is held by row and would end up on other entries after
  // the sort.
  model_->ClearSelection();
  model_->layoutAboutToBeChanged();
  // Only the entries move, with icon, indent and object; their texts stay where they are. A stable
  // sort keeps texts that differ only in case in their old order.
  std::stable_sort(model_->entries.begin(), model_->entries.end(), [this](const auto &a, const auto &b) {
    return CompareNoCase(model_->Text(a), model_->Text(b)) < 0;
  });
  model_->layoutChanged();
  SetCurrentRow(-1, false);
  --fromCode_;
}

int TCustomListBox::TopIndex() const {
  View *list = List();
  QModelIndex it = list->indexAt(QPoint(1, 1));
  return it.isValid() ? it.row() : (model_->Count() ? list->verticalScrollBar()->value() : 0);
}

void TCustomListBox::SetTopIndex(int i) {
  if (i < 0 || i >= model_->Count()) return;
  List()->scrollTo(model_->index(i), QAbstractItemView::PositionAtTop);
}

void TCustomListBox::SetItemHeight(int h) {
  if (h <= 0) return;
  itemHeight_ = h;
  // Kept in the model too, since the view asks there for the size of a row.
  model_->itemHeight = h;
  model_->ChangedAll();
  // The view keeps the row positions it has worked out, so a new layout is requested.
  if (list_) list_->doItemsLayout();
}

int TCustomListBox::ItemAtPos(const TPoint &p, bool Existing) const {
  View *list = List();
  // The point is relative to the control, but indexAt counts from the viewport, which lies inside
  // the frame. With a frame of 1 pixel, (5, 1) becomes (4, 0).
  QModelIndex it = list->indexAt(list->viewport()->mapFrom(list, QPoint(p.X, p.Y)));
  if (it.isValid()) return it.row();
  // Below the last entry the answer is -1, or the index a new entry would get.
  return Existing ? -1 : model_->Count();
}

TRect TCustomListBox::ItemRect(int index) const {
  if (index < 0 || index >= model_->Count()) return TRect{};
  View *list = List();
  QRect r = list->visualRect(model_->index(index));
  // The way back from viewport to control coordinates, the reverse of ItemAtPos.
  r.translate(list->viewport()->pos());
  return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void TCustomListBox::SelectionChangedByUser() {
  // Selections made by code pass through the same signals and must not click.
  if (fromCode_) return;
  Click();
}

// Acts out a mouse click: the rows change with fromCode_ raised, then one report is made at the
// end, even if the same entry was chosen again.
void TCustomListBox::UserSelect(int index, TShiftState shift) {
  if (index < 0 || index >= model_->Count()) return;
  ++fromCode_;
  if (!multiSelect_) {
    SetCurrentRow(index, true);
  } else if (!extendedSelect_) {
    // Without extended selection a click flips its own row and leaves the others.
    SelectRow(index, !IsRowSelected(index));
    SetCurrentRow(index, false);
  } else if (shift.Contains(ssShift)) {
    // The range starts at the current entry, or at the first when there is none: current 2 and a
    // Shift click on 5 select 2 to 5. Row 5 is then current and starts the next range.
    int anchor = std::max(0, CurrentRow());
    if (!shift.Contains(ssCtrl)) model_->ClearSelection();
    // The range must run from the upper to the lower row, also when the click is above the anchor.
    QItemSelection range(model_->index(std::min(anchor, index)), model_->index(std::max(anchor, index)));
    model_->Selection()->select(range, QItemSelectionModel::Select);
    SetCurrentRow(index, false);
  } else if (shift.Contains(ssCtrl)) {
    SelectRow(index, !IsRowSelected(index));
    SetCurrentRow(index, false);
  } else {
    SetCurrentRow(index, true);
  }
  --fromCode_;
  SelectionChangedByUser();
}

void TCustomListBox::UserKeySelect(int index) {
  if (index < 0 || index >= model_->Count()) return;
  int before = CurrentRow();
  bool wasSelected = IsRowSelected(index);
  ++fromCode_;
  SetCurrentRow(index, true);
  --fromCode_;
  // As in keyPressEvent, a key that leaves the same entry current and selected is not reported.
  if (before != index || !wasSelected) SelectionChangedByUser();
}

// ---------------------------------------------------------------- combo boxes

class TCustomComboBox::Box : public QComboBox {};

// The entries, the chosen one and the edit text while the box has no widget, changed as the
// box would change them.
struct TCustomComboBox::Store {
  // The store exists until MakeBox has filled the QComboBox from it and is then dropped. The
  // methods below test it, or combo_, to learn where the entries are.
  struct Entry {
    String text;
    TObject *object = nullptr;
  };
  std::vector<Entry> entries;
  // -1 when none is chosen; otherwise a valid position in entries, which insertion and deletion
  // must keep up to date.
  int index = -1;
  String text;  // of the edit field
};

String TComboBoxStrings::Get(int index) const {
  if (index < 0 || index >= GetCount()) IndexError(index);
  if (!owner_->combo_) return owner_->store_->entries[size_t(index)].text;
  return FromQ(owner_->combo_->itemText(index));
}

int TComboBoxStrings::GetCount() const {
  return owner_->combo_ ? owner_->combo_->count() : static_cast<int>(owner_->store_->entries.size());
}

TObject *TComboBoxStrings::GetObject(int index) const {
  if (index < 0 || index >= GetCount()) IndexError(index);
  if (!owner_->combo_) return owner_->store_->entries[size_t(index)].object;
  return ObjectOf(owner_->combo_->itemData(index, kObjectRole));
}

void TComboBoxStrings::Put(int index, const String &s) {
  if (index < 0 || index >= GetCount()) IndexError(index);
  if (auto *store = owner_->store_.get()) {
    store->entries[size_t(index)].text = s;
    // The chosen entry's new text shows in the edit field.
    if (owner_->Editable() && index == store->index) store->text = s;
    return;
  }
  ++owner_->fromCode_;
  owner_->combo_->setItemText(index, ToQ(s));
  --owner_->fromCode_;
}

void TComboBoxStrings::PutObject(int index, TObject *object) {
  if (index < 0 || index >= GetCount()) IndexError(index);
  if (auto *store = owner_->store_.get()) {
    store->entries[size_t(index)].object = object;
    return;
  }
  owner_->combo_->setItemData(index, VariantOf(object), kObjectRole);
}

int TComboBoxStrings::Add(const String &s) { return AddObject(s, nullptr); }

int TComboBoxStrings::AddObject(const String &s, TObject *object) {
  int index = GetCount();
  if (owner_->sorted_) {
    // Steps over entries that sort before or equal the new text, which gives the same place as in
    // the list box.
    index = 0;
    while (index < GetCount() && CompareNoCase(Get(index), s) <= 0) ++index;
  }
  Insert(index, s);
  PutObject(index, object);
  return index;
}

void TComboBoxStrings::Insert(int index, const String &s) {
  if (index < 0 || index > GetCount()) throw EStringListError(vcl::texts::SInsertLineError);
  if (auto *store = owner_->store_.get()) {
    store->entries.insert(store->entries.begin() + index, {s, nullptr});
    // The same entry stays chosen: with index 2, an insertion at 1 makes it 3.
    if (store->index >= index) ++store->index;
    return;
  }
  ++owner_->fromCode_;
  // The edit field keeps its text while the list changes.
  QString keep = owner_->combo_->isEditable() ? owner_->combo_->currentText() : QString();
  int cur = owner_->combo_->currentIndex();
  owner_->combo_->insertItem(index, ToQ(s));
  // Qt chooses the first entry put into an empty box by itself; this takes the choice back.
  if (cur < 0) owner_->combo_->setCurrentIndex(-1);
  if (owner_->combo_->isEditable()) owner_->combo_->setEditText(keep);
  --owner_->fromCode_;
}

void TComboBoxStrings::Delete(int index) {
  if (index < 0 || index >= GetCount()) IndexError(index);
  if (auto *store = owner_->store_.get()) {
    store->entries.erase(store->entries.begin() + index);
    int count = static_cast<int>(store->entries.size());
    if (index < store->index) {
      --store->index;
    } else if (index == store->index) {
      // The box chooses the entry now at that place (or the last one); none when it is empty.
      store->index = count ? std::min(count - 1, index) : -1;
      if (owner_->Editable()) store->text = count ? store->entries[size_t(store->index)].text : String();
    }
    return;
  }
  ++owner_->fromCode_;
  owner_->combo_->removeItem(index);
  --owner_->fromCode_;
}

void TComboBoxStrings::Clear() {
  if (auto *store = owner_->store_.get()) {
    store->entries.clear();
    // The edit text is left as it is, matching the branch below, where it is saved and put back.
    store->index = -1;
    return;
  }
  ++owner_->fromCode_;
  QString keep = owner_->combo_->isEditable() ? owner_->combo_->currentText() : QString();
  owner_->combo_->clear();
  if (owner_->combo_->isEditable()) owner_->combo_->setEditText(keep);
  --owner_->fromCode_;
}

int TComboBoxStrings::IndexOf(const String &s) const {
  for (int i = 0; i < GetCount(); ++i)
    if (CompareNoCase(Get(i), s) == 0) return i;
  return -1;
}

TCustomComboBox::TCustomComboBox(TComponent *AOwner)
    : TWinControl(AOwner), items_(std::make_unique<TComboBoxStrings>(this)), store_(std::make_unique<Store>()) {
  SetWidgetMaker(this, [this] { return MakeBox(); });
  OnWidgetMade(this, [this](QWidget *) { HookEdit(); });
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 145, 21);
}

TCustomComboBox::~TCustomComboBox() = default;

bool TCustomComboBox::Editable() const { return style_ == csDropDown || style_ == csSimple; }

TCustomComboBox::Box *TCustomComboBox::MakeBox() {
  auto *box = new Box();
  box->setEditable(Editable());
  // Otherwise Qt would add typed text to the list when Enter is pressed.
  if (Editable()) box->setInsertPolicy(QComboBox::NoInsert);
  for (const Store::Entry &e : store_->entries) {
    box->addItem(ToQ(e.text));
    if (e.object) box->setItemData(box->count() - 1, VariantOf(e.object), kObjectRole);
  }
  // Comes before the edit text, because choosing an entry writes that entry's text into the edit
  // field and would overwrite what the store held.
  box->setCurrentIndex(store_->index);
  if (Editable()) box->setEditText(ToQ(store_->text));
  box->setMaxVisibleItems(std::max(1, dropDownCount_));
  if (QLineEdit *e = box->lineEdit()) e->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
  // activated is sent for choices by the user, including the entry already chosen, and not for
  // setCurrentIndex.
  QObject::connect(box, &QComboBox::activated, box, [this](int) {
    if (fromCode_) return;
    Click();
    Change();
  });
  combo_ = box;
  // From here on the store tests fail and calls go to the box.
  store_.reset();
  return box;
}

// Runs when the box is made and again when SetStyle makes it editable, since Qt then creates a new
// line edit without connections. A box that cannot be edited has none to hook.
void TCustomComboBox::HookEdit() {
  if (QLineEdit *e = combo_->lineEdit()) {
    QObject::connect(e, &QLineEdit::textEdited, e, [this] {
      if (!fromCode_) Change();
    });
    WatchInput(this, e);
  }
}

TCustomComboBox::Box *TCustomComboBox::Combo() const {
  ControlBridge::Make(const_cast<TCustomComboBox *>(this));
  return combo_;
}

void TCustomComboBox::SetStyle(TComboBoxStyle s) {
  if (s == style_) return;
  // Read before style_ changes, because where GetText looks depends on the style.
  String text = GetText();
  style_ = s;
  if (store_) {
    if (Editable()) store_->text = text;
    return;
  }
  ++fromCode_;
  combo_->setEditable(Editable());
  if (Editable()) {
    combo_->setInsertPolicy(QComboBox::NoInsert);
    HookEdit();
    combo_->setEditText(ToQ(text));
  }
  --fromCode_;
}

String TCustomComboBox::GetText() const {
  if (store_) {
    if (Editable()) return store_->text;
    // In a list-only style the text is that of the chosen entry, and empty when there is none.
    return store_->index < 0 ? String() : store_->entries[size_t(store_->index)].text;
  }
  if (combo_->isEditable()) return FromQ(combo_->currentText());
  int i = combo_->currentIndex();
  return i < 0 ? String() : FromQ(combo_->itemText(i));
}

void TCustomComboBox::TextChanged() {
  String t = TControl::GetText();
  if (store_) {
    if (Editable())
      store_->text = t;
    else
      store_->index = items_->IndexOf(t);
    return;
  }
  ++fromCode_;
  if (combo_->isEditable()) {
    combo_->setEditText(ToQ(t));
  } else {
    combo_->setCurrentIndex(items_->IndexOf(t));
  }
  --fromCode_;
}

int TCustomComboBox::ItemIndex() const { return store_ ? store_->index : combo_->currentIndex(); }

void TCustomComboBox::SetItemIndex(int i) {
  // Whatever is out of range counts as -1, no choice.
  if (i < -1 || i >= items_->Count()) i = -1;
  if (store_) {
    // Choosing an entry shows its text in the edit field.
    store_->index = i;
    if (Editable()) store_->text = i < 0 ? String() : store_->entries[size_t(i)].text;
    return;
  }
  ++fromCode_;
  combo_->setCurrentIndex(i);
  // If no entry was chosen before, setCurrentIndex(-1) changes nothing and typed text would
  // remain.
  if (i < 0 && combo_->isEditable()) combo_->setEditText(QString());
  --fromCode_;
}

void TCustomComboBox::SetDropDownCount(int n) {
  dropDownCount_ = n;
  // Qt gets at least 1, while the property keeps the number it was given.
  if (combo_) combo_->setMaxVisibleItems(std::max(1, n));
}

void TCustomComboBox::SetMaxLength(int m) {
  maxLength_ = std::max(0, m);
  if (QLineEdit *e = combo_ ? combo_->lineEdit() : nullptr) e->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

bool TCustomComboBox::DroppedDown() const { return false; }

void TCustomComboBox::SelectAll() {
  // In a list-only style there is no line edit and nothing to select.
  if (QLineEdit *e = Combo()->lineEdit()) e->selectAll();
}

void TCustomComboBox::Change() {
  Vcl::Guard([&] {
    if (OnChange) OnChange(this);
  });
}

void TCustomComboBox::UserChoose(int index) {
  if (index < 0 || index >= items_->Count()) return;
  ++fromCode_;
  // Does not send activated, so Click and Change follow by hand, in the order the signal's handler
  // has them.
  Combo()->setCurrentIndex(index);
  --fromCode_;
  Click();
  Change();
}

void TCustomComboBox::UserTypeChar(char c) {
  QLineEdit *e = Combo()->lineEdit();
  if (!e) return;
  // The edit made below may send textEdited; with the counter raised HookEdit's handler stays
  // quiet, and Change runs once at the end.
  ++fromCode_;
  if (c == '\b')
    e->backspace();
  else
    e->insert(QString(QChar::fromLatin1(c)));
  --fromCode_;
  Change();
}

// ---------------------------------------------------------------- group box

TGroupBox::TGroupBox(TComponent *AOwner) : TWinControl(AOwner) {
  SetWidgetMaker(this, [this] { return new QGroupBox(ToQ(Caption())); });
  SetBounds(0, 0, 185, 105);
}

void TGroupBox::TextChanged() {
  if (auto *g = static_cast<QGroupBox *>(MadeWidgetOf(this))) g->setTitle(ToQ(Caption()));
}

TRect TGroupBox::AlignRect() const {
  // The title takes one line of text at the top. At 185 by 105 with a font height of 13 the area
  // is 2, 13, 183, 103; the maxima keep a very small box from turning the rectangle inside out.
  QFontMetrics fm(ToQFont(*Font()));
  return Rect(2, fm.height(), std::max(2, Width() - 2), std::max(fm.height(), Height() - 2));
}
