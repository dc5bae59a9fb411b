#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "callback_set.h"

class QWidget;

// Mix-in of every property editor widget: the redraw set that the widget fires after showing a
// value from its property, and the widget's subscriptions, each a ScopedConnection recorded with
// its owner (the engine object that holds the set, a property or an asset).
//
// A subscription in an owner's set goes with the widget, and is dropped by itself when the owner
// dies first, so neither order of destruction leaves a dangling entry. What a connection cannot
// know is that the receiver of an entry in one of the widget's own sets (AddTarget: its value set
// calling into the property) is gone: an owner that goes while the widget lives on (a page left
// in the inspector after its object or its scene is gone) is released with Release(owner), which
// drops its records, so a later user edit reaches nothing.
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
    Keep(MakeRecord(owner, &set, receiver, method, true), [&] { return set.Connect(receiver, method); });
  }

  // Removes (receiver, method) from `set` if this widget recorded it; an unrecorded pair is left
  // alone, since its set may belong to an owner that was released.
  template <typename... Args, typename Receiver>
  void Unsubscribe(CallbackSet<Args...>& set, Receiver* receiver,
                   void (NoDeduce<Receiver>::*method)(NoDeduce<Args>...)) {
    auto it = Find(MakeRecord(nullptr, &set, receiver, method, true));
    if (it != records_.end()) records_.erase(it);
  }

  // Adds (target, method) to one of this widget's own sets (its value set), where target belongs
  // to `owner`; Release(owner) takes the entry out again.
  template <typename... Args, typename Target>
  void AddTarget(const void* owner, CallbackSet<Args...>& own_set, Target* target,
                 void (NoDeduce<Target>::*method)(NoDeduce<Args>...)) {
    Keep(MakeRecord(owner, &own_set, target, method, false),
         [&] { return own_set.Connect(target, method); });
  }

  // Whether the widget still holds a live subscription in a set of `owner`, or a target in it.
  bool IsBoundTo(const void* owner) const;
  bool IsSubscribed(const void* set, const void* receiver) const;

  // Lets go of `owner`, alive or already destroyed: drops its subscriptions and this widget's own
  // entries that call into it.
  void Release(const void* owner);
  // The same for every owner.
  void ReleaseAll();

  // Release(owner) on every inspectable widget in the tree of `root`, root included.
  static void ReleaseInTree(QWidget* root, const void* owner);
  // ReleaseAll on every inspectable widget in the tree of `root`, root included (the whole scene
  // the page showed goes, or went).
  static void ReleaseAllInTree(QWidget* root);

  // Fired after the widget has shown a value that came from its property.
  CallbackSet<> redraw_;

 protected:
  InspectableWidget() = default;
  // The connections go with the records: entries in the owners' sets that still exist are
  // removed. Runs before the Qt base of the widget is destroyed (the mix-in is the second base),
  // after the concrete widget's own members.
  ~InspectableWidget() = default;

 private:
  static constexpr std::size_t kMethodBytes = 2 * sizeof(void*);

  struct Record {
    const void* owner;
    const void* set;
    const void* receiver;
    std::array<unsigned char, kMethodBytes> method;
    bool in_owner_set;  // the set belongs to the owner, not to this widget
    ScopedConnection connection;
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

  // Records the pair unless it is recorded already with its entry still in place.
  template <typename MakeConnection>
  void Keep(Record record, MakeConnection connect) {
    auto it = Find(record);
    if (it != records_.end()) {
      if (!it->connection.IsConnected()) it->connection = connect();
      return;
    }
    record.connection = connect();
    records_.push_back(std::move(record));
  }

  std::vector<Record> records_;
};
