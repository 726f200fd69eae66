// Conventions shared by every window.
//
// A window has two parts: a plain struct of public members that lives for the
// whole run (dialog values, flags), and a widget class that is created fresh by
// load() and deleted by unload(), so every showing starts from the design state.
// FormHolder<T> gives get() (load on first touch, which runs T::Form_Load),
// isLoaded() and unload(). Handlers are plain methods named Control_Event,
// never moc slots (moc mis-parses umlaut identifiers), connected by pointer.
#pragma once
#include <QAbstractButton>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace forms {

// Twips -> pixels at 15 twips per pixel (96 dpi).
inline int tw(double twips) { return static_cast<int>(std::nearbyint(twips / 15.0)); }
inline QRect twRect(double left, double top, double width, double height) {
  return QRect(tw(left), tw(top), tw(width), tw(height));
}

inline QString qs(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
inline std::string ss(const QString& q) { return q.toStdString(); }

// Creates a child control with the program's control name; an element of a
// control array also carries its Index.
template <class W>
W* makeControl(QWidget* parent, const char* name, int index = -1) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromUtf8(name));
  if (index >= 0) w->setProperty("Index", index);
  return w;
}

// Enter must never confirm a dialog: no push button is an (auto) default.
inline void noAutoDefault(QWidget* root) {
  for (auto* b : root->findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
}

// A program write into a text box: the text is set with signals blocked, then
// the box's change handler runs exactly once, also when the text is unchanged.
inline void writeText(QLineEdit* box, const QString& text, const std::function<void()>& changeHandler) {
  {
    const QSignalBlocker block(box);
    box->setText(text);
  }
  if (changeHandler) changeHandler();
}

// Number fields that a dialog writes back in display form. A keystroke runs
// the field's change handler with the field marked as being typed in, so that
// the dialog's own writes leave it as typed (`hold`); the field is written
// back (`writeBack`) when the typing ends: on focus loss or Return. Qt emits
// textEdited just before its textChanged, which tells a keystroke from a
// program write.
class TypedFields : public QObject {
 public:
  TypedFields(QObject* parent, std::function<void(QLineEdit*)> writeBack)
      : QObject(parent), writeBack_(std::move(writeBack)) {}

  // Runs `handler` on every change of the field's text, program writes included.
  void watch(QLineEdit* field, std::function<void()> handler) {
    connect(field, &QLineEdit::textEdited, this, [this, field] { edited_ = field; });
    connect(field, &QLineEdit::textChanged, this, [this, field, handler] {
      const bool keystroke = edited_ == field;
      edited_ = nullptr;
      if (!keystroke) return handler();
      QLineEdit* const outer = typing_;
      typing_ = field;
      struct Restore {
        QLineEdit*& typing;
        QLineEdit* outer;
        ~Restore() { typing = outer; }
      } restore{typing_, outer};
      handler();
    });
    connect(field, &QLineEdit::returnPressed, this, [this, field] { done(field); });
    field->installEventFilter(this);
  }

  // The field whose keystroke is being handled.
  bool typing(const QLineEdit* field) const { return field == typing_; }

  // A write of the field: false when the field is being typed in, and then
  // its write-back waits for the end of the typing.
  bool mayWrite(QLineEdit* field) {
    if (field != typing_) return true;
    unwritten_ = field;
    return false;
  }

  // The end of typing in a field: a field whose write was held is written back.
  void done(QLineEdit* field) {
    if (field != unwritten_ || typing_) return;
    unwritten_ = nullptr;
    writeBack_(field);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::FocusOut)
      if (auto* field = qobject_cast<QLineEdit*>(watched)) done(field);
    return QObject::eventFilter(watched, e);
  }

 private:
  std::function<void(QLineEdit*)> writeBack_;
  QLineEdit* edited_ = nullptr;     // the field whose keystroke is being reported
  QLineEdit* typing_ = nullptr;     // the field whose keystroke is being handled
  QLineEdit* unwritten_ = nullptr;  // the field whose write-back waits for the end of typing
};

// The close box of a window: `query(Cancel)` is the window's query handler; a
// close it refuses is ignored, an accepted one runs `closed`. A window that is
// already being unloaded by the program closes without asking.
template <class Query, class Closed>
void closeByFrame(QCloseEvent* e, bool alreadyUnloading, Query&& query, Closed&& closed) {
  if (alreadyUnloading) {
    e->accept();
    return;
  }
  int Cancel = 0;
  query(Cancel);
  if (Cancel != 0) {
    e->ignore();
    return;
  }
  e->accept();
  closed();
}

// The keys of a header dialog: Esc cancels like its cancel button, Return and
// Enter do nothing (no default button closes it); true when the key was taken.
template <class Cancel>
bool headerDialogKey(QKeyEvent* e, Cancel&& cancel) {
  switch (e->key()) {
    case Qt::Key_Escape:
      e->accept();
      cancel();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      e->accept();
      return true;
    default:
      return false;
  }
}

// Windows that exist at a time, for the shut-down's "unload every other window".
class FormRegistry {
 public:
  static FormRegistry& instance() {
    static FormRegistry r;
    return r;
  }
  void add(const std::string& name, std::function<bool()> isLoaded, std::function<void()> unload) {
    entries_.push_back({name, std::move(isLoaded), std::move(unload)});
  }
  void unloadAll(const std::string& except = {}) {
    for (auto& e : entries_)
      if (e.name != except && e.isLoaded()) e.unload();
  }

 private:
  struct Entry {
    std::string name;
    std::function<bool()> isLoaded;
    std::function<void()> unload;
  };
  std::vector<Entry> entries_;
};

template <class T>
class FormHolder {
 public:
  // The first touch loads the window and runs its Form_Load.
  T* get() {
    if (!w_) {
      w_ = new T();
      w_->Form_Load();
    }
    return w_;
  }
  bool isLoaded() const { return w_ != nullptr; }
  void unload() {
    T* w = w_;
    w_ = nullptr;
    delete w;
  }
  // A window that closes itself (its own close box) hands itself back.
  void forget(T* w) {
    if (w_ == w) w_ = nullptr;
  }

 private:
  T* w_ = nullptr;
};

// Shows a freshly loaded dialog modally. A dialog that ends without
// unloading itself (the window system closed it) runs its close-box rule and
// is unloaded, as if its close box had been used.
template <class T>
void execModal(FormHolder<T>& holder) {
  QPointer<T> form(holder.get());
  form->exec();
  if (!form) return;
  if (!form->isUnloading()) {
    int cancel = 0;
    form->Form_QueryUnload(cancel, T::vbFormControlMenu);
    form->unloadForm();
  }
  delete form.data();
}

// Unloads a loaded dialog by code, as the program's Unload statement does.
template <class T>
void unloadByCode(FormHolder<T>& holder) {
  if (!holder.isLoaded()) return;
  T* w = holder.get();
  int cancel = 0;
  w->Form_QueryUnload(cancel, T::vbFormCode);
  w->unloadForm();
}

}  // namespace forms
