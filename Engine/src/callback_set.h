#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <vector>

// An ordered observer list of (receiver, member function) pairs that is fired synchronously with
// the arguments of one kind of event.
//
// Layout: `entries_` is a std::vector kept sorted by (receiver address as an unsigned number, then
// the member-function pointer's bytes compared with memcmp over their full width), without
// duplicates. The receiver stored is the pointer converted to the class that declares the member
// function, so a base-class member is called on the right subobject. Each entry carries a
// trampoline instantiated for its receiver class and member-function type, so receivers of
// unrelated classes share one set.
//
// Invocation is re-entrant and tolerates any change of the set from inside a callback:
// - while at least one Invoke is running, the vector is never reallocated or shifted: Remove
//   clears an entry's trampoline (a tombstone, skipped by every running Invoke) and Add of a new
//   pair goes to `pending_`; the outermost Invoke, when it ends, drops the tombstones and merges
//   the pending entries in order;
// - so an entry removed during an Invoke is never called afterwards by any running Invoke, and an
//   entry added during an Invoke is first called by the next one (unless it revives a tombstone
//   still ahead of the cursor);
// - a callback may even destroy the set (with its owner): every running Invoke notices through
//   its frame and returns without touching the set again.
//
// Arguments: scalars and glm types are passed by value, objects by reference (declare the set
// with `T&`), pointers as pointers. A `std::string` argument is passed to each callback by value,
// so each gets its own copy.
//
// Not thread-safe: GUI thread only.
template <typename... Args>
class CallbackSet;

// One entry of a CallbackSet held by its subscriber: the entry is removed when the connection is
// destroyed, reset or moved onto, so a receiver that keeps its connections as members leaves
// every set it joined just by going away. The set knows its live connections; when the set dies
// first (its owner destroyed, even from inside one of its own callbacks) each of them becomes
// disconnected and its destruction touches nothing.
//
// A set holds one entry per pair: of several connections (or an Add and a connection) for the
// same receiver and member function, the first to go takes the entry out.
class ScopedConnection {
 public:
  ScopedConnection() noexcept = default;
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ScopedConnection(ScopedConnection&& other) noexcept { TakeOver(other); }
  ScopedConnection& operator=(ScopedConnection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      TakeOver(other);
    }
    return *this;
  }
  ~ScopedConnection() { Disconnect(); }

  // Removes the entry from its set if the set still exists; afterwards the connection is empty.
  void Disconnect() noexcept {
    if (set_ != nullptr) drop_(set_, *this);
  }
  // Whether the set still exists and this connection was neither disconnected nor moved from.
  bool IsConnected() const noexcept { return set_ != nullptr; }

 private:
  template <typename...>
  friend class CallbackSet;
  static constexpr std::size_t kMethodSize = 2 * sizeof(void*);

  void TakeOver(ScopedConnection& other) noexcept {
    set_ = other.set_;
    head_ = other.head_;
    drop_ = other.drop_;
    receiver_ = other.receiver_;
    std::memcpy(method_, other.method_, kMethodSize);
    prev_ = other.prev_;
    next_ = other.next_;
    if (set_ != nullptr) {
      (prev_ != nullptr ? prev_->next_ : *head_) = this;
      if (next_ != nullptr) next_->prev_ = this;
    }
    other.set_ = nullptr;
    other.prev_ = other.next_ = nullptr;
  }

  // Takes the connection out of its set's list; the set calls it, the entry is its business.
  void Unlink() noexcept {
    (prev_ != nullptr ? prev_->next_ : *head_) = next_;
    if (next_ != nullptr) next_->prev_ = prev_;
    set_ = nullptr;
    prev_ = next_ = nullptr;
  }

  void* set_ = nullptr;                   // null: not connected
  ScopedConnection** head_ = nullptr;     // the set's list of connections
  void (*drop_)(void* set, ScopedConnection& connection) noexcept = nullptr;
  ScopedConnection* prev_ = nullptr;
  ScopedConnection* next_ = nullptr;
  std::uintptr_t receiver_ = 0;
  alignas(void*) unsigned char method_[kMethodSize] = {};
};

template <typename... Args>
class CallbackSet {
 public:
  CallbackSet() = default;
  CallbackSet(const CallbackSet&) = delete;
  CallbackSet& operator=(const CallbackSet&) = delete;

  ~CallbackSet() {
    for (Frame* frame = frames_; frame != nullptr; frame = frame->outer) frame->alive = false;
    while (connections_ != nullptr) connections_->Unlink();
  }

  // Inserts the pair; adding an equal pair again changes nothing.
  template <typename Receiver, typename Class>
  void Add(Receiver* receiver, void (Class::*method)(Args...)) {
    static_assert(std::is_base_of<Class, Receiver>::value,
                  "the member function must belong to the receiver's class or one of its bases");
    Class* target = receiver;
    Insert(MakeEntry<Class, decltype(method)>(target, method));
  }

  template <typename Receiver, typename Class>
  void Add(const Receiver* receiver, void (Class::*method)(Args...) const) {
    static_assert(std::is_base_of<Class, Receiver>::value,
                  "the member function must belong to the receiver's class or one of its bases");
    const Class* target = receiver;
    Insert(MakeEntry<const Class, decltype(method)>(target, method));
  }

  // Adds the pair as Add does and returns the connection that removes it again.
  template <typename Receiver, typename Class>
  [[nodiscard]] ScopedConnection Connect(Receiver* receiver, void (Class::*method)(Args...)) {
    static_assert(std::is_base_of<Class, Receiver>::value,
                  "the member function must belong to the receiver's class or one of its bases");
    Class* target = receiver;
    return Link(MakeEntry<Class, decltype(method)>(target, method));
  }

  template <typename Receiver, typename Class>
  [[nodiscard]] ScopedConnection Connect(const Receiver* receiver,
                                         void (Class::*method)(Args...) const) {
    static_assert(std::is_base_of<Class, Receiver>::value,
                  "the member function must belong to the receiver's class or one of its bases");
    const Class* target = receiver;
    return Link(MakeEntry<const Class, decltype(method)>(target, method));
  }

  // Erases the equal pair; removing a pair that is not present changes nothing.
  template <typename Receiver, typename Class>
  void Remove(Receiver* receiver, void (Class::*method)(Args...)) {
    Class* target = receiver;
    Erase(MakeEntry<Class, decltype(method)>(target, method));
  }

  template <typename Receiver, typename Class>
  void Remove(const Receiver* receiver, void (Class::*method)(Args...) const) {
    const Class* target = receiver;
    Erase(MakeEntry<const Class, decltype(method)>(target, method));
  }

  template <typename Receiver, typename Class>
  bool Contains(Receiver* receiver, void (Class::*method)(Args...)) const {
    Class* target = receiver;
    return Find(MakeEntry<Class, decltype(method)>(target, method)) != nullptr;
  }

  template <typename Receiver, typename Class>
  bool Contains(const Receiver* receiver, void (Class::*method)(Args...) const) const {
    const Class* target = receiver;
    return Find(MakeEntry<const Class, decltype(method)>(target, method)) != nullptr;
  }

  // Number of registered pairs (entries removed during an Invoke are no longer counted, entries
  // added during one already are).
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  // Drops every entry without calling it.
  void Clear() {
    pending_.clear();
    if (frames_ == nullptr) {
      entries_.clear();
    } else {
      for (Entry& entry : entries_) entry.call = nullptr;
      dirty_ = true;
    }
    size_ = 0;
  }

  // Calls every entry in set order. Every callback sees the event as it was when Invoke began,
  // even if an earlier callback changes the source (a property passing its own member, for
  // example): with more than one entry the arguments are copied once first; callbacks then take
  // their by-value parameters from that copy. An exception thrown by a callback leaves Invoke;
  // the entries after it are not called for this event.
  void Invoke(const Args&... args) {
    if (entries_.empty()) return;
    if (entries_.size() == 1) {  // nothing runs after the one callback: no copy needed
      Run(args...);
      return;
    }
    std::tuple<Args...> event(args...);
    std::apply([this](auto&... copy) { Run(copy...); }, event);
  }

 private:
  static constexpr std::size_t kMethodSize = 2 * sizeof(void*);

  struct Entry;
  using Trampoline = void (*)(const Entry&, const Args&...);

  struct Entry {
    std::uintptr_t receiver;
    alignas(void*) unsigned char method[kMethodSize];  // zero-padded member-function pointer
    Trampoline call;  // null marks an entry removed while an Invoke runs
  };

  // One per running Invoke, linked innermost first, so the destructor can tell all of them.
  struct Frame {
    bool alive;
    Frame* outer;
  };

  struct FrameGuard {
    CallbackSet* set;
    Frame* frame;
    ~FrameGuard() {
      if (!frame->alive) return;
      set->frames_ = frame->outer;
      if (set->frames_ == nullptr && set->dirty_) set->Compact();
    }
  };

// frames_ points at the running frame only while Run is on the stack: the guard restores it on
// every way out, except after the set was destroyed, when nothing may touch it. GCC 12 cannot see
// that and warns on the store.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
  void Run(const Args&... args) {
    Frame frame{true, frames_};
    frames_ = &frame;
    FrameGuard guard{this, &frame};
    // While any Invoke runs the vector neither grows, shrinks nor moves (Insert, Erase and Clear
    // only write trampolines then), so its bounds are read once; each trampoline is re-read, since
    // a callback may tombstone or revive entries ahead.
    const Entry* entry = entries_.data();
    const Entry* const end = entry + entries_.size();
    for (; entry != end; ++entry) {
      if (entry->call == nullptr) continue;
      entry->call(*entry, args...);
      if (!frame.alive) return;
    }
  }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

  template <typename Class, typename Method>
  static void Call(const Entry& entry, const Args&... args) {
    Method method;
    std::memcpy(&method, entry.method, sizeof(Method));
    (reinterpret_cast<Class*>(entry.receiver)->*method)(args...);
  }

  template <typename Class, typename Method>
  static Entry MakeEntry(Class* receiver, Method method) {
    static_assert(sizeof(Method) <= kMethodSize, "member-function pointer wider than expected");
    Entry entry;
    entry.receiver = reinterpret_cast<std::uintptr_t>(receiver);
    std::memset(entry.method, 0, kMethodSize);
    std::memcpy(entry.method, &method, sizeof(Method));
    entry.call = &CallbackSet::Call<Class, Method>;
    return entry;
  }

  static bool Less(const Entry& a, const Entry& b) {
    if (a.receiver != b.receiver) return a.receiver < b.receiver;
    return std::memcmp(a.method, b.method, kMethodSize) < 0;
  }

  static bool SameKey(const Entry& a, const Entry& b) {
    return a.receiver == b.receiver && std::memcmp(a.method, b.method, kMethodSize) == 0;
  }

  typename std::vector<Entry>::iterator LowerBound(std::vector<Entry>& entries, const Entry& key) {
    return std::lower_bound(entries.begin(), entries.end(), key, &CallbackSet::Less);
  }

  const Entry* Find(const Entry& key) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key, &CallbackSet::Less);
    if (it != entries_.end() && SameKey(*it, key)) return it->call != nullptr ? &*it : nullptr;
    for (const Entry& entry : pending_)
      if (SameKey(entry, key)) return &entry;
    return nullptr;
  }

  void Insert(const Entry& entry) {
    auto it = LowerBound(entries_, entry);
    if (it != entries_.end() && SameKey(*it, entry)) {
      if (it->call == nullptr) {  // tombstone left by a Remove during this Invoke: revive it
        it->call = entry.call;
        ++size_;
      }
      return;
    }
    if (frames_ == nullptr) {
      entries_.insert(it, entry);
      ++size_;
      return;
    }
    for (const Entry& pending : pending_)
      if (SameKey(pending, entry)) return;
    pending_.push_back(entry);
    dirty_ = true;
    ++size_;
  }

  void Erase(const Entry& key) {
    auto it = LowerBound(entries_, key);
    if (it != entries_.end() && SameKey(*it, key)) {
      if (it->call == nullptr) return;
      if (frames_ == nullptr) {
        entries_.erase(it);
      } else {
        it->call = nullptr;
        dirty_ = true;
      }
      --size_;
      return;
    }
    for (auto p = pending_.begin(); p != pending_.end(); ++p) {
      if (SameKey(*p, key)) {
        pending_.erase(p);
        --size_;
        return;
      }
    }
  }

  ScopedConnection Link(const Entry& entry) {
    static_assert(sizeof(entry.method) == ScopedConnection::kMethodSize, "key widths differ");
    Insert(entry);
    ScopedConnection connection;
    connection.set_ = this;
    connection.head_ = &connections_;
    connection.drop_ = &CallbackSet::Drop;
    connection.receiver_ = entry.receiver;
    std::memcpy(connection.method_, entry.method, kMethodSize);
    // Linked where it is now; moving it out of this function relinks it at its new address.
    connection.next_ = connections_;
    if (connections_ != nullptr) connections_->prev_ = &connection;
    connections_ = &connection;
    return connection;
  }

  static void Drop(void* set, ScopedConnection& connection) noexcept {
    auto* self = static_cast<CallbackSet*>(set);
    Entry key;
    key.receiver = connection.receiver_;
    std::memcpy(key.method, connection.method_, kMethodSize);
    key.call = nullptr;
    connection.Unlink();
    self->Erase(key);
  }

  // Runs when the outermost Invoke ends: drops tombstones, then merges entries added meanwhile.
  void Compact() {
    dirty_ = false;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& entry) { return entry.call == nullptr; }),
                   entries_.end());
    for (const Entry& entry : pending_) entries_.insert(LowerBound(entries_, entry), entry);
    pending_.clear();
  }

  std::vector<Entry> entries_;
  std::vector<Entry> pending_;
  Frame* frames_ = nullptr;
  ScopedConnection* connections_ = nullptr;  // every live connection made by Connect
  std::size_t size_ = 0;
  bool dirty_ = false;
};
