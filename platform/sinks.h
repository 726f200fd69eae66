// The optional status and progress sinks that long procedures report to.
// The main window's status line and progress bar implement them; tests use
// the recording sinks of the headless platform.
#pragma once
#include <string>

namespace platform {

class StatusSink {
 public:
  virtual ~StatusSink() = default;
  virtual void setText(const std::string& text) = 0;
  virtual std::string text() const = 0;
  virtual void refresh() = 0;
};

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual double min() const = 0;
  virtual double max() const = 0;
  virtual double value() const = 0;
  virtual void setMin(double v) = 0;
  // A maximum at or below the minimum becomes minimum + 1.
  virtual void setMax(double v) = 0;
  virtual void setValue(double v) = 0;
};

// Plain in-memory sinks: the headless platform's and the base of the windows'.
class MemoryStatusSink : public StatusSink {
 public:
  void setText(const std::string& t) override { text_ = t; }
  std::string text() const override { return text_; }
  void refresh() override { ++refreshes_; }
  int refreshes() const { return refreshes_; }

 private:
  std::string text_;
  int refreshes_ = 0;
};

class MemoryProgressSink : public ProgressSink {
 public:
  double min() const override { return min_; }
  double max() const override { return max_; }
  double value() const override { return value_; }
  void setMin(double v) override { min_ = v; }
  void setMax(double v) override { max_ = v <= min_ ? min_ + 1 : v; }
  void setValue(double v) override { value_ = v; }

 private:
  double min_ = 0, max_ = 100, value_ = 0;
};

}  // namespace platform
