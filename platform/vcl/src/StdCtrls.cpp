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

constexpr int kObjectRole = Qt::UserRole + 1;

TObject *ObjectOf(const QVariant &v) { return v.isValid() ? reinterpret_cast<TObject *>(v.value<quintptr>()) : nullptr; }
QVariant VariantOf(TObject *o) { return QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(o)); }

}  // namespace

// ---------------------------------------------------------------- labels

TCustomLabel::TCustomLabel(TComponent *AOwner) : TGraphicControl(AOwner) {
  SetParentColor(true);
  SetBounds(0, 0, 65, 13);
}

void TCustomLabel::SetAutoSize(bool a) {
  autoSize_ = a;
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment a) {
  alignment_ = a;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool t) {
  transparent_ = t;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool w) {
  wordWrap_ = w;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout l) {
  layout_ = l;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool s) {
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

TPoint TCustomLabel::TextSize() const {
  QFontMetrics fm(ToQFont(*Font()));
  QString text = showAccelChar_ ? StripAccelerators(Caption()) : ToQ(Caption());
  if (text.isEmpty()) return TPoint{0, fm.height()};
  int flags = wordWrap_ ? Qt::TextWordWrap : 0;
  QRect r = fm.boundingRect(QRect(0, 0, wordWrap_ ? std::max(1, Width()) : 100000, 100000), flags, text);
  return TPoint{r.width(), r.height()};
}

void TCustomLabel::AdjustBounds() {
  if (!autoSize_) return;
  TPoint s = TextSize();
  if (wordWrap_)
    SetBounds(Left(), Top(), Width(), s.Y);
  else
    SetBounds(alignment_ == taRightJustify ? Left() + Width() - s.X : Left(), Top(), s.X, s.Y);
}

void TCustomLabel::Paint() {
  QPainter *p = PainterOf(Canvas());
  if (!p) return;
  if (!transparent_) p->fillRect(0, 0, Width(), Height(), ToQColor(Color()));
  p->setFont(ToQFont(*Font()));
  QColor fc = ToQColor(Font()->Color());
  if (!Enabled()) fc = ToQColor(clGrayText);
  p->setPen(fc);
  int flags = 0;
  flags |= alignment_ == taCenter ? Qt::AlignHCenter : alignment_ == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
  flags |= layout_ == tlCenter ? Qt::AlignVCenter : layout_ == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
  if (wordWrap_) flags |= Qt::TextWordWrap;
  QString text = ToQ(Caption());
  if (showAccelChar_) flags |= Qt::TextShowMnemonic;
  p->drawText(QRect(0, 0, Width(), Height()), flags, text);
}

// ---------------------------------------------------------------- TButton

namespace {
QString ButtonText(const String &caption) { return ToQ(caption); }
}  // namespace

TButton::TButton(TComponent *AOwner) : TButtonControl(AOwner) {
  auto *b = new QPushButton();
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, b, [this] { Click(); });
  SetWidget(this, b);
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
}

void TButton::TextChanged() { static_cast<QPushButton *>(WidgetOf(this))->setText(ButtonText(Caption())); }

void TButton::SetDefault(bool d) {
  default_ = d;
  static_cast<QPushButton *>(WidgetOf(this))->setDefault(d);
}

void TButton::Click() {
  if (modalResult_ != mrNone)
    if (TCustomForm *f = GetParentForm()) f->SetModalResult(modalResult_);
  TButtonControl::Click();
}

// ---------------------------------------------------------------- TCheckBox

TCheckBox::TCheckBox(TComponent *AOwner) : TButtonControl(AOwner) {
  auto *c = new QCheckBox();
  QObject::connect(c, &QCheckBox::clicked, c, [this] {
    Sync();  // Qt has already flipped its own state; ours decides
    Toggle();
  });
  SetWidget(this, c);
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
}

void TCheckBox::TextChanged() { static_cast<QCheckBox *>(WidgetOf(this))->setText(ToQ(Caption())); }

void TCheckBox::Sync() {
  auto *c = static_cast<QCheckBox *>(WidgetOf(this));
  QSignalBlocker block(c);
  c->setTristate(allowGrayed_ || state_ == cbGrayed);
  c->setCheckState(state_ == cbChecked ? Qt::Checked : state_ == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

void TCheckBox::SetState(TCheckBoxState s) {
  if (s == state_) return;
  state_ = s;
  Sync();
  Click();
}

void TCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCheckBox::SetAlignment(TLeftRight a) {
  alignment_ = a;
  WidgetOf(this)->setLayoutDirection(a == taLeftSide ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---------------------------------------------------------------- TRadioButton

TRadioButton::TRadioButton(TComponent *AOwner) : TButtonControl(AOwner) {
  auto *r = new QRadioButton();
  // The group is ours to keep: the siblings with the same parent.
  r->setAutoExclusive(false);
  QObject::connect(r, &QRadioButton::clicked, r, [this] {
    Sync();
    SetChecked(true);
  });
  SetWidget(this, r);
  SetBounds(0, 0, 113, 17);
}

void TRadioButton::TextChanged() { static_cast<QRadioButton *>(WidgetOf(this))->setText(ToQ(Caption())); }

void TRadioButton::Sync() {
  auto *r = static_cast<QRadioButton *>(WidgetOf(this));
  QSignalBlocker block(r);
  r->setChecked(checked_);
}

void TRadioButton::SetChecked(bool c) {
  if (c == checked_) return;
  checked_ = c;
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
  edit_ = new Field();
  QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this] { Change(); });
  QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this] { modified_ = true; });
  SetWidget(this, edit_);
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 121, 21);
}

String TCustomEdit::GetText() const { return FromQ(edit_->text()); }

void TCustomEdit::TextChanged() {
  String t = TControl::GetText();
  if (maxLength_ > 0 && static_cast<int>(t.size()) > maxLength_) t.resize(static_cast<size_t>(maxLength_));
  edit_->setText(ToQ(t));
}

void TCustomEdit::Change() {
  Vcl::Guard([&] {
    if (OnChange) OnChange(this);
  });
}

void TCustomEdit::SetReadOnly(bool r) {
  readOnly_ = r;
  edit_->setReadOnly(r);
}

void TCustomEdit::SetMaxLength(int m) {
  maxLength_ = std::max(0, m);
  edit_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TCustomEdit::SetBorderStyle(TBorderStyle b) {
  borderStyle_ = b;
  edit_->setFrame(b != bsNone);
}

void TCustomEdit::SetPasswordChar(char c) {
  passwordChar_ = c;
  edit_->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

void TCustomEdit::SelectAll() { edit_->selectAll(); }

int TCustomEdit::SelStart() const { return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition(); }

void TCustomEdit::SetSelStart(int s) { edit_->setCursorPosition(s); }

int TCustomEdit::SelLength() const { return static_cast<int>(edit_->selectedText().size()); }

void TCustomEdit::SetSelLength(int l) { edit_->setSelection(SelStart(), l); }

String TCustomEdit::SelText() const { return FromQ(edit_->selectedText()); }

void TCustomEdit::UserTypeChar(char c) {
  if (readOnly_) return;
  if (c == '\b') {
    edit_->backspace();
  } else {
    edit_->insert(QString(QChar::fromLatin1(c)));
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
  struct Entry {
    size_t at = 0;  // the text in `texts`
    uint32_t size = 0;
    uint16_t icon = 0;  // into icons; 0: none
    uint16_t indent = 0;
    TObject *object = nullptr;
  };
  std::vector<Entry> entries;
  // The pictures entries point to (slot 0: none). A style's picture is looked up when an
  // entry that shows it is first drawn: looking it up decodes the style's image files.
  struct Icon {
    QIcon icon;
    int stylePixmap = -1;
  };
  mutable std::vector<Icon> icons{Icon()};
  int itemHeight = 0;  // 0: the style's

  int Count() const { return static_cast<int>(entries.size()); }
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
    Entry e{texts_.size(), uint32_t(text.size()), 0, 0, object};
    texts_.append(text);
    beginInsertRows({}, at, at);
    entries.insert(entries.begin() + at, e);
    endInsertRows();
  }
  void Remove(int at) {
    beginRemoveRows({}, at, at);
    unused_ += entries[size_t(at)].size;
    entries.erase(entries.begin() + at);
    endRemoveRows();
    // The texts of removed entries are let go once they are most of the string.
    if (unused_ > 4096 && unused_ * 2 > texts_.size()) Compact();
  }
  void RemoveAll() {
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
    if (i.stylePixmap >= 0 && i.icon.isNull())
      i.icon = QApplication::style()->standardIcon(static_cast<QStyle::StandardPixmap>(i.stylePixmap));
    return i.icon;
  }

 private:
  uint16_t NewSlot(Icon icon) {
    if (icons.size() >= 0xFFFF) return 0;
    icons.push_back(std::move(icon));
    return uint16_t(icons.size() - 1);
  }

 private:
  void Compact() {
    std::string kept;
    kept.reserve(texts_.size() - unused_);
    for (Entry &e : entries) {
      size_t at = kept.size();
      kept.append(Text(e));
      e.at = at;
    }
    texts_ = std::move(kept);
    unused_ = 0;
  }
  std::string texts_;
  size_t unused_ = 0;  // bytes of texts_ that no entry holds
};

}  // namespace Vcl::detail

// The list view tells its control what the user did with mouse and keys.
class TCustomListBox::View : public QListView {
 public:
  std::function<void()> userChanged;

 protected:
  void mouseReleaseEvent(QMouseEvent *e) override {
    QListView::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && indexAt(e->position().toPoint()).isValid() && userChanged) userChanged();
  }
  void keyPressEvent(QKeyEvent *e) override {
    int before = currentIndex().row();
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
  ++owner_->fromCode_;
  owner_->model_->Insert(index, s, nullptr);
  --owner_->fromCode_;
}

void TListBoxStrings::Delete(int index) {
  if (index < 0 || index >= GetCount()) IndexError(index);
  ++owner_->fromCode_;
  bool selectedGoes = !owner_->multiSelect_ && owner_->IsRowSelected(index);
  owner_->model_->Remove(index);
  // A single-selection list whose selected entry is deleted has no selection (Qt would pick a neighbour).
  if (selectedGoes) {
    owner_->list_->clearSelection();
    owner_->SetCurrentRow(-1, false);
  }
  --owner_->fromCode_;
}

void TListBoxStrings::Clear() {
  ++owner_->fromCode_;
  owner_->model_->RemoveAll();
  --owner_->fromCode_;
}

int TListBoxStrings::IndexOf(const String &s) const {
  const auto *model = owner_->model_;
  for (int i = 0; i < model->Count(); ++i)
    if (CompareNoCase(model->Text(i), s) == 0) return i;
  return -1;
}

void TListBoxStrings::SetUpdateState(bool updating) { owner_->list_->setUpdatesEnabled(!updating); }

TCustomListBox::TCustomListBox(TComponent *AOwner) : TWinControl(AOwner) {
  auto *l = new View;
  list_ = l;
  model_ = new Vcl::detail::ListBoxModel;
  model_->setParent(l);
  l->setModel(model_);
  l->userChanged = [this] { SelectionChangedByUser(); };
  l->setUniformItemSizes(true);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  items_ = std::make_unique<TListBoxStrings>(this);
  SetWidget(this, l);
  WatchInput(this, l->viewport());
  ApplySelectionMode();
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 121, 97);
}

TCustomListBox::~TCustomListBox() = default;

int TCustomListBox::CurrentRow() const { return list_->currentIndex().row(); }

void TCustomListBox::SetCurrentRow(int i, bool select) {
  list_->selectionModel()->setCurrentIndex(i < 0 ? QModelIndex() : model_->index(i),
                                           select ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
}

bool TCustomListBox::IsRowSelected(int i) const { return list_->selectionModel()->isSelected(model_->index(i)); }

void TCustomListBox::SelectRow(int i, bool s) {
  list_->selectionModel()->select(model_->index(i), s ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void vcl::qt::SetItemIcon(TCustomListBox *box, int index, const QIcon &icon) {
  auto *model = static_cast<ListBoxModel *>(ListViewOf(box)->model());
  if (index < 0 || index >= model->Count()) return;
  model->entries[size_t(index)].icon = model->IconSlot(icon);
  model->Changed(index);
}

void vcl::qt::SetItemStyleIcon(TCustomListBox *box, int index, QStyle::StandardPixmap pixmap) {
  auto *model = static_cast<ListBoxModel *>(ListViewOf(box)->model());
  if (index < 0 || index >= model->Count()) return;
  model->entries[size_t(index)].icon = model->StyleIconSlot(pixmap);
  model->Changed(index);
}

void TCustomListBox::SetItemIndent(int index, int level) {
  if (index < 0 || index >= model_->Count()) return;
  model_->entries[size_t(index)].indent = uint16_t(std::clamp(level, 0, 0xFFFF));
  model_->Changed(index);
}

int TCustomListBox::ItemIndent(int index) const {
  if (index < 0 || index >= model_->Count()) return 0;
  return model_->entries[size_t(index)].indent;
}

void TCustomListBox::ApplySelectionMode() {
  list_->setSelectionMode(!multiSelect_ ? QAbstractItemView::SingleSelection
                          : extendedSelect_ ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::MultiSelection);
}

int TCustomListBox::ItemIndex() const {
  if (multiSelect_) {
    int r = CurrentRow();
    return r < 0 && model_->Count() > 0 ? 0 : r;
  }
  auto sel = list_->selectionModel()->selectedRows();
  return sel.isEmpty() ? -1 : sel.first().row();
}

void TCustomListBox::SetItemIndex(int i) {
  ++fromCode_;
  if (i < 0 || i >= model_->Count()) {
    if (!multiSelect_) {
      list_->clearSelection();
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
  ++fromCode_;
  list_->clearSelection();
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
    list_->clearSelection();
  }
  --fromCode_;
}

int TCustomListBox::SelCount() const {
  if (!multiSelect_) return -1;
  int n = 0;
  for (const QItemSelectionRange &r : list_->selectionModel()->selection()) n += r.height();
  return n;
}

void TCustomListBox::SetSorted(bool s) {
  if (s == sorted_) return;
  sorted_ = s;
  if (!s) return;
  // Sorting the existing entries, objects kept with them.
  ++fromCode_;
  list_->clearSelection();
  model_->layoutAboutToBeChanged();
  std::stable_sort(model_->entries.begin(), model_->entries.end(), [this](const auto &a, const auto &b) {
    return CompareNoCase(model_->Text(a), model_->Text(b)) < 0;
  });
  model_->layoutChanged();
  SetCurrentRow(-1, false);
  --fromCode_;
}

int TCustomListBox::TopIndex() const {
  QModelIndex it = list_->indexAt(QPoint(1, 1));
  return it.isValid() ? it.row() : (model_->Count() ? list_->verticalScrollBar()->value() : 0);
}

void TCustomListBox::SetTopIndex(int i) {
  if (i < 0 || i >= model_->Count()) return;
  list_->scrollTo(model_->index(i), QAbstractItemView::PositionAtTop);
}

void TCustomListBox::SetItemHeight(int h) {
  if (h <= 0) return;
  itemHeight_ = h;
  model_->itemHeight = h;
  model_->ChangedAll();
  list_->doItemsLayout();
}

int TCustomListBox::ItemAtPos(const TPoint &p, bool Existing) const {
  QModelIndex it = list_->indexAt(list_->viewport()->mapFrom(list_, QPoint(p.X, p.Y)));
  if (it.isValid()) return it.row();
  return Existing ? -1 : model_->Count();
}

TRect TCustomListBox::ItemRect(int index) const {
  if (index < 0 || index >= model_->Count()) return TRect{};
  QRect r = list_->visualRect(model_->index(index));
  r.translate(list_->viewport()->pos());
  return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void TCustomListBox::SelectionChangedByUser() {
  if (fromCode_) return;
  Click();
}

void TCustomListBox::UserSelect(int index, TShiftState shift) {
  if (index < 0 || index >= model_->Count()) return;
  ++fromCode_;
  if (!multiSelect_) {
    SetCurrentRow(index, true);
  } else if (!extendedSelect_) {
    SelectRow(index, !IsRowSelected(index));
    SetCurrentRow(index, false);
  } else if (shift.Contains(ssShift)) {
    int anchor = std::max(0, CurrentRow());
    if (!shift.Contains(ssCtrl)) list_->clearSelection();
    QItemSelection range(model_->index(std::min(anchor, index)), model_->index(std::max(anchor, index)));
    list_->selectionModel()->select(range, QItemSelectionModel::Select);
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
  if (before != index || !wasSelected) SelectionChangedByUser();
}

// ---------------------------------------------------------------- combo boxes

class TCustomComboBox::Box : public QComboBox {};

String TComboBoxStrings::Get(int index) const {
  if (index < 0 || index >= GetCount()) IndexError(index);
  return FromQ(owner_->combo_->itemText(index));
}

int TComboBoxStrings::GetCount() const { return owner_->combo_->count(); }

TObject *TComboBoxStrings::GetObject(int index) const {
  if (index < 0 || index >= GetCount()) IndexError(index);
  return ObjectOf(owner_->combo_->itemData(index, kObjectRole));
}

void TComboBoxStrings::Put(int index, const String &s) {
  if (index < 0 || index >= GetCount()) IndexError(index);
  ++owner_->fromCode_;
  owner_->combo_->setItemText(index, ToQ(s));
  --owner_->fromCode_;
}

void TComboBoxStrings::PutObject(int index, TObject *object) {
  if (index < 0 || index >= GetCount()) IndexError(index);
  owner_->combo_->setItemData(index, VariantOf(object), kObjectRole);
}

int TComboBoxStrings::Add(const String &s) { return AddObject(s, nullptr); }

int TComboBoxStrings::AddObject(const String &s, TObject *object) {
  int index = GetCount();
  if (owner_->sorted_) {
    index = 0;
    while (index < GetCount() && CompareNoCase(Get(index), s) <= 0) ++index;
  }
  Insert(index, s);
  PutObject(index, object);
  return index;
}

void TComboBoxStrings::Insert(int index, const String &s) {
  if (index < 0 || index > GetCount()) throw EStringListError(vcl::texts::SInsertLineError);
  ++owner_->fromCode_;
  // The edit field keeps its text while the list changes.
  QString keep = owner_->combo_->isEditable() ? owner_->combo_->currentText() : QString();
  int cur = owner_->combo_->currentIndex();
  owner_->combo_->insertItem(index, ToQ(s));
  if (cur < 0) owner_->combo_->setCurrentIndex(-1);
  if (owner_->combo_->isEditable()) owner_->combo_->setEditText(keep);
  --owner_->fromCode_;
}

void TComboBoxStrings::Delete(int index) {
  if (index < 0 || index >= GetCount()) IndexError(index);
  ++owner_->fromCode_;
  owner_->combo_->removeItem(index);
  --owner_->fromCode_;
}

void TComboBoxStrings::Clear() {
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

TCustomComboBox::TCustomComboBox(TComponent *AOwner) : TWinControl(AOwner) {
  combo_ = new Box();
  combo_->setEditable(true);
  combo_->setInsertPolicy(QComboBox::NoInsert);
  items_ = std::make_unique<TComboBoxStrings>(this);
  QObject::connect(combo_, &QComboBox::activated, combo_, [this](int) {
    if (fromCode_) return;
    Click();
    Change();
  });
  auto hookEdit = [this] {
    if (QLineEdit *e = combo_->lineEdit()) {
      QObject::connect(e, &QLineEdit::textEdited, e, [this] {
        if (!fromCode_) Change();
      });
      WatchInput(this, e);
    }
  };
  SetWidget(this, combo_);
  hookEdit();
  editHook_ = hookEdit;
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 145, 21);
}

TCustomComboBox::~TCustomComboBox() = default;

void TCustomComboBox::SetStyle(TComboBoxStyle s) {
  if (s == style_) return;
  String text = GetText();
  style_ = s;
  ++fromCode_;
  bool editable = s == csDropDown || s == csSimple;
  combo_->setEditable(editable);
  if (editable) {
    combo_->setInsertPolicy(QComboBox::NoInsert);
    if (editHook_) editHook_();
    combo_->setEditText(ToQ(text));
  }
  --fromCode_;
}

String TCustomComboBox::GetText() const {
  if (combo_->isEditable()) return FromQ(combo_->currentText());
  int i = combo_->currentIndex();
  return i < 0 ? String() : FromQ(combo_->itemText(i));
}

void TCustomComboBox::TextChanged() {
  ++fromCode_;
  String t = TControl::GetText();
  if (combo_->isEditable()) {
    combo_->setEditText(ToQ(t));
  } else {
    combo_->setCurrentIndex(items_->IndexOf(t));
  }
  --fromCode_;
}

int TCustomComboBox::ItemIndex() const { return combo_->currentIndex(); }

void TCustomComboBox::SetItemIndex(int i) {
  ++fromCode_;
  if (i < -1 || i >= combo_->count()) i = -1;
  combo_->setCurrentIndex(i);
  if (i < 0 && combo_->isEditable()) combo_->setEditText(QString());
  --fromCode_;
}

void TCustomComboBox::SetDropDownCount(int n) {
  dropDownCount_ = n;
  combo_->setMaxVisibleItems(std::max(1, n));
}

void TCustomComboBox::SetMaxLength(int m) {
  maxLength_ = std::max(0, m);
  if (QLineEdit *e = combo_->lineEdit()) e->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

bool TCustomComboBox::DroppedDown() const { return false; }

void TCustomComboBox::SelectAll() {
  if (QLineEdit *e = combo_->lineEdit()) e->selectAll();
}

void TCustomComboBox::Change() {
  Vcl::Guard([&] {
    if (OnChange) OnChange(this);
  });
}

void TCustomComboBox::UserChoose(int index) {
  if (index < 0 || index >= combo_->count()) return;
  ++fromCode_;
  combo_->setCurrentIndex(index);
  --fromCode_;
  Click();
  Change();
}

void TCustomComboBox::UserTypeChar(char c) {
  QLineEdit *e = combo_->lineEdit();
  if (!e) return;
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
  SetWidget(this, new QGroupBox());
  SetBounds(0, 0, 185, 105);
}

void TGroupBox::TextChanged() { static_cast<QGroupBox *>(WidgetOf(this))->setTitle(ToQ(Caption())); }

TRect TGroupBox::AlignRect() const {
  QFontMetrics fm(ToQFont(*Font()));
  return Rect(2, fm.height(), std::max(2, Width() - 2), std::max(fm.height(), Height() - 2));
}
