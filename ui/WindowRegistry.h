// Every window of the program, one entry each: its name, a loader that
// creates it fresh in the state the program first shows it in, and an
// unloader. Tests walk the list (the caption-fit check loads every window and
// measures its captions), so a window joins them by one line in
// WindowRegistry.cpp:
//
//   formEntry("QFSTATIS", QFSTATISForm),   // a window kept in a FormHolder
//   {"XYZ", [] { ... return widget; }, [] { ... }},   // any other window
//
// and, where its library is not yet among them, by linking that library to
// quorel_ui. A window whose captions change while it is shown (texts that
// follow a choice) adds a `states` walker, so that every caption it can show
// is measured.
#pragma once
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/qt/FORMS.h"

struct WindowEntry {
  std::string name;
  std::function<QWidget*()> load;  // fresh window, its Form_Load run where it has one
  std::function<void()> unload;    // deletes it again
  // Optional: puts the loaded window through the other captions it can show
  // (calling `look` after each) and back to its state at loading.
  std::function<void(QWidget* window, const std::function<void()>& look)> states = {};
};

// A window kept in a FormHolder: get() loads it (running Form_Load), unload()
// deletes it.
template <class T>
WindowEntry formEntry(const char* name, forms::FormHolder<T>& holder) {
  return {name, [&holder]() -> QWidget* { return holder.get(); }, [&holder] { holder.unload(); }};
}

// The windows in the program's order of naming them.
const std::vector<WindowEntry>& WindowRegistry();
