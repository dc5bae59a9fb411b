#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "callback_set.h"

class QWidget;

// Mix-in of every property editor widget: the redraw set that the widget fires after showing a
// value from its property, and the bookkeeping that keeps the widget's subscriptions in engine
// callback sets sound whichever of the two dies first.
//
// Subscriptions are recorded per owner (the engine object that holds the set, a property or an
// asset). While a record is held the widget's destructor removes the entry from the owner's set,
// so no notice reaches a destroyed widget. An owner that is about to be destroyed while the
// widget lives on (a page left in the inspector after its object or scene is gone) is announced
// with Forget: its records are dropped without touching its sets, and the entries of the widget's
// own sets that call into it (AddTarget) are removed, so a later user edit reaches nothing.
//
// Method parameters are deduced from the set, so an overloaded name such as &Property::Set picks
// the overload of the set's argument types.
class InspectableWidget {
  template <typename T>
  struct Identity {
    using type = T;
  };
  template <typename T>
  using NoDeduce = typename Identity<T>::type;

 public:
  InspectableWidget(const InspectableWidget&) = delete;
  InspectableWidget& operator=(const InspectableWidget&) = delete;

  // Adds (receiver, method) to `set`, held by `owner`, and records it. The receiver is this
  // widget or an object that lives as long as it (its form label, one of its inner spin boxes).
  template <typename... Args, typename Receiver>
  void Subscribe(const void* owner, CallbackSet<Args...>& set, Receiver* receiver,
                 void (NoDeduce<Receiver>::*method)(NoDeduce<Args>...)) {
    set.Add(receiver, method);
    Record record = MakeRecord(owner, &set, receiver, method, true);
    if (Find(record) != records_.end()) return;
    record.remove = [&set, receiver, method] { set.Remove(receiver, method); };
    records_.push_back(std::move(record));
  }

  // Removes (receiver, method) from `set` if this widget recorded it; an unrecorded pair is left
  // alone, since its set may belong to an owner that was forgotten.
  template <typename... Args, typename Receiver>
  void Unsubscribe(CallbackSet<Args...>& set, Receiver* receiver,
                   void (NoDeduce<Receiver>::*method)(NoDeduce<Args>...)) {
    auto it = Find(MakeRecord(nullptr, &set, receiver, method, true));
    if (it == records_.end()) return;
    records_.erase(it);
    set.Remove(receiver, method);
  }

  // Adds (target, method) to one of this widget's own sets (its value set), where target belongs
  // to `owner`; Forget(owner) takes the entry out again.
  template <typename... Args, typename Target>
  void AddTarget(const void* owner, CallbackSet<Args...>& own_set, Target* target,
                 void (NoDeduce<Target>::*method)(NoDeduce<Args>...)) {
    own_set.Add(target, method);
    Record record = MakeRecord(owner, &own_set, target, method, false);
    if (Find(record) != records_.end()) return;
    record.remove = [&own_set, target, method] { own_set.Remove(target, method); };
    records_.push_back(std::move(record));
  }

  // Whether the widget still holds a subscription in a set of `owner`, or a target in it.
  bool IsBoundTo(const void* owner) const;
  bool IsSubscribed(const void* set, const void* receiver) const;

  // `owner` is about to be destroyed: drops its records without touching its sets and removes
  // this widget's own entries that call into it.
  void Forget(const void* owner);
  // The same for every owner.
  void ForgetAll();

  // Forget(owner) on every inspectable widget in the tree of `root`, root included.
  static void ForgetInTree(QWidget* root, const void* owner);
  // ForgetAll on every inspectable widget in the tree of `root`, root included (the whole scene
  // the page showed is about to go).
  static void ForgetAllInTree(QWidget* root);

  // Fired after the widget has shown a value that came from its property.
  CallbackSet<> redraw_;

 protected:
  InspectableWidget() = default;
  // Removes every recorded entry from the owners' sets. Runs before the Qt base of the widget is
  // destroyed (the mix-in is the second base), after the concrete widget's own members.
  ~InspectableWidget();

 private:
  static constexpr std::size_t kMethodBytes = 2 * sizeof(void*);

  struct Record {
    const void* owner;
    const void* set;
    const void* receiver;
    std::array<unsigned char, kMethodBytes> method;
    bool in_owner_set;  // the set belongs to the owner, not to this widget
    std::function<void()> remove;
  };

  template <typename Method>
  static Record MakeRecord(const void* owner, const void* set, const void* receiver,
                           Method method, bool in_owner_set) {
    static_assert(sizeof(Method) <= kMethodBytes, "member-function pointer wider than expected");
    Record record{owner, set, receiver, {}, in_owner_set, {}};
    std::memcpy(record.method.data(), &method, sizeof(Method));
    return record;
  }

  std::vector<Record>::iterator Find(const Record& key);

  std::vector<Record> records_;
};
