/*
 * Tests CallbackSet and ScopedConnection. A CallbackSet holds (receiver, member function) pairs
 * and calls each with the same arguments on Invoke. A ScopedConnection removes its pair when it
 * goes. Receivers log into a fixture-owned vector through g_log, so the expected firing order can
 * be written as {receiver, method} pairs. The tests pin that order to receiver address, then
 * member-pointer bytes, and place objects in arrays or Slot structs to fix their addresses. They
 * cover duplicates, changes made from inside callbacks, nested Invoke, exceptions, sets destroyed
 * mid-call, moved or outliving connections, base-class members and argument passing.
 */
#include "callback_set.h"

#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every receiver appends (its index, which method) to one shared log, so a test sees the exact
// firing order across receivers.
struct Call {
  int receiver;
  int method;
  bool operator==(const Call& other) const {
    return receiver == other.receiver && method == other.method;
  }
};

// Points at the running fixture's log_ only between SetUp and TearDown; Receiver methods
// dereference it unchecked, so they may fire only inside a CallbackSetTest.
std::vector<Call>* g_log = nullptr;

struct Receiver {
  int index = 0;
  void First(int) { g_log->push_back({index, 1}); }
  void Second(int) { g_log->push_back({index, 2}); }
  void Third(int) { g_log->push_back({index, 3}); }
};

// Receivers live in one array, so their addresses ascend with their index.
class CallbackSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log_;
    for (int i = 0; i < 4; ++i) receivers_[i].index = i;
  }
  void TearDown() override { g_log = nullptr; }

  Receiver receivers_[4];
  std::vector<Call> log_;
  CallbackSet<int> set_;
};

// Copies the raw object representation of a member pointer, so the expected order can be computed
// from the same bytes the set orders by, whatever the ABI's layout.
template <typename Method>
std::vector<unsigned char> BytesOf(Method method) {
  std::vector<unsigned char> bytes(sizeof(Method));
  std::memcpy(bytes.data(), &method, sizeof(Method));
  return bytes;
}

TEST_F(CallbackSetTest, FiresByReceiverAddressNotRegistrationOrder) {
  // Three different registration orders all expect receivers 0 to 3, since the fixture array
  // places them at ascending addresses.
  const int orders[][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}};
  for (const auto& order : orders) {
    CallbackSet<int> set;
    for (int i : order) set.Add(&receivers_[i], &Receiver::First);
    log_.clear();
    set.Invoke(7);
    EXPECT_EQ(log_, (std::vector<Call>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
  }
}

TEST_F(CallbackSetTest, SameReceiverOrdersByMemberPointerBytes) {
  using Method = void (Receiver::*)(int);
  std::vector<std::pair<Method, int>> methods = {
      {&Receiver::First, 1}, {&Receiver::Second, 2}, {&Receiver::Third, 3}};
  std::vector<std::pair<Method, int>> expected = methods;
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
    return BytesOf(a.first) < BytesOf(b.first);  // lexicographic over unsigned bytes
  });
  std::vector<Call> expected_calls;
  for (const auto& method : expected) expected_calls.push_back({1, method.second});

  // Each pass registers the three methods in a rotated order, yet all passes must match the
  // byte-sorted expectation.
  for (int rotation = 0; rotation < 3; ++rotation) {
    CallbackSet<int> set;
    for (const auto& method : methods) set.Add(&receivers_[1], method.first);
    std::rotate(methods.begin(), methods.begin() + 1, methods.end());
    log_.clear();
    set.Invoke(0);
    EXPECT_EQ(log_, expected_calls);
  }
}

TEST_F(CallbackSetTest, AddTwiceKeepsOneEntryAndRemoveIsIdempotent) {
  set_.Add(&receivers_[0], &Receiver::First);
  set_.Add(&receivers_[0], &Receiver::First);
  EXPECT_EQ(set_.Size(), 1u);
  set_.Invoke(1);
  EXPECT_EQ(log_.size(), 1u);

  // Remove matches only the exact pair, so neither a different receiver nor a different method
  // touches the entry.
  set_.Remove(&receivers_[1], &Receiver::First);   // other receiver
  set_.Remove(&receivers_[0], &Receiver::Second);  // other method
  EXPECT_EQ(set_.Size(), 1u);
  EXPECT_TRUE(set_.Contains(&receivers_[0], &Receiver::First));

  set_.Remove(&receivers_[0], &Receiver::First);
  set_.Remove(&receivers_[0], &Receiver::First);
  EXPECT_TRUE(set_.Empty());
  log_.clear();
  set_.Invoke(1);
  EXPECT_TRUE(log_.empty());
}

TEST_F(CallbackSetTest, InvokingAnEmptySetDoesNothing) {
  // A set with no argument types; Invoke on it with no entries must simply return.
  CallbackSet<> empty;
  empty.Invoke();
  EXPECT_TRUE(empty.Empty());
}

// Receivers that change the set they are called from.
struct Mutator {
  CallbackSet<int>* set = nullptr;
  Receiver* target = nullptr;
  int calls = 0;
  void RemoveSelf(int) {
    ++calls;
    set->Remove(this, &Mutator::RemoveSelf);
  }
  void RemoveTarget(int) {
    ++calls;
    set->Remove(target, &Receiver::First);
  }
  void AddTarget(int) {
    ++calls;
    set->Add(target, &Receiver::First);
  }
  void RemoveThenAddTarget(int) {
    ++calls;
    set->Remove(target, &Receiver::First);
    set->Add(target, &Receiver::First);
  }
  void ReInvoke(int depth) {
    ++calls;
    if (depth > 0) set->Invoke(depth - 1);
  }
  void ClearAll(int) {
    ++calls;
    set->Clear();
  }
};

// Mutators and receivers share one array of slots so that their relative addresses are fixed.
struct Slot {
  Mutator mutator;
  Receiver receiver;
};

TEST_F(CallbackSetTest, CallbackRemovingItsOwnEntryLeavesTheRestIntact) {
  Slot slots[2];
  slots[0].mutator.set = &set_;
  slots[1].receiver.index = 1;
  set_.Add(&slots[0].mutator, &Mutator::RemoveSelf);
  set_.Add(&slots[1].receiver, &Receiver::First);
  // First Invoke: the mutator fires first, removes itself, and the receiver still fires; second
  // Invoke: only the receiver, giving one mutator call and two log entries.
  set_.Invoke(0);
  set_.Invoke(0);
  EXPECT_EQ(slots[0].mutator.calls, 1);
  EXPECT_EQ(log_, (std::vector<Call>{{1, 1}, {1, 1}}));
  EXPECT_EQ(set_.Size(), 1u);
}

TEST_F(CallbackSetTest, RemovingOtherEntriesDuringInvokeIsSafe) {
  struct Case {
    const char* name;
    int target;  // slot whose receiver the mutator in slot 1 removes
    std::vector<Call> first_invoke;
  };
  // Mutator 1 fires between receivers 0 and 2: removing receiver 0 after it has run leaves both
  // logged, while removing receiver 2 before its turn skips it in that same run.
  const Case cases[] = {
      {"earlier entry", 0, {{0, 1}, {2, 1}}},
      {"later entry", 2, {{0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Slot slots[3];
    CallbackSet<int> set;
    for (int i = 0; i < 3; ++i) slots[i].receiver.index = i;
    slots[1].mutator.set = &set;
    slots[1].mutator.target = &slots[c.target].receiver;
    set.Add(&slots[0].receiver, &Receiver::First);
    set.Add(&slots[1].mutator, &Mutator::RemoveTarget);
    set.Add(&slots[2].receiver, &Receiver::First);
    log_.clear();
    set.Invoke(0);
    EXPECT_EQ(log_, c.first_invoke);
    EXPECT_EQ(set.Size(), 2u);
    EXPECT_FALSE(set.Contains(&slots[c.target].receiver, &Receiver::First));
  }
}

TEST_F(CallbackSetTest, AddingDuringInvokeTakesEffectFromTheNextInvoke) {
  Slot slots[3];
  for (int i = 0; i < 3; ++i) slots[i].receiver.index = i;
  slots[1].mutator.set = &set_;
  slots[1].mutator.target = &slots[2].receiver;
  set_.Add(&slots[1].mutator, &Mutator::AddTarget);
  set_.Add(&slots[0].receiver, &Receiver::First);
  // Order is receiver 0, then mutator 1, which adds receiver 2; the new entry counts at once but
  // is not called until the next Invoke, whose repeated Add is a duplicate.
  set_.Invoke(0);
  EXPECT_EQ(log_, (std::vector<Call>{{0, 1}}));
  EXPECT_EQ(set_.Size(), 3u);  // counted at once, the duplicate add of the next run is ignored
  log_.clear();
  set_.Invoke(0);
  EXPECT_EQ(log_, (std::vector<Call>{{0, 1}, {2, 1}}));
  EXPECT_EQ(set_.Size(), 3u);
}

TEST_F(CallbackSetTest, RemoveAndReAddDuringInvokeKeepsOneEntry) {
  Slot slots[2];
  slots[1].receiver.index = 1;
  slots[0].mutator.set = &set_;
  slots[0].mutator.target = &slots[1].receiver;
  set_.Add(&slots[0].mutator, &Mutator::RemoveThenAddTarget);
  set_.Add(&slots[1].receiver, &Receiver::First);
  // Unlike a fresh Add, removing and re-adding the pending receiver before its turn keeps it
  // firing in the same run, so it logs once per Invoke.
  set_.Invoke(0);
  set_.Invoke(0);
  EXPECT_EQ(set_.Size(), 2u);
  EXPECT_EQ(log_, (std::vector<Call>{{1, 1}, {1, 1}}));
}

TEST_F(CallbackSetTest, ReEntrantInvokeCallsEveryLiveEntryAtEachDepth) {
  Slot slots[2];
  slots[0].mutator.set = &set_;
  slots[1].receiver.index = 1;
  set_.Add(&slots[0].mutator, &Mutator::ReInvoke);
  set_.Add(&slots[1].receiver, &Receiver::First);
  // Each mutator call re-invokes with depth one less, so the mutator runs at depths 2, 1 and 0 and
  // the receiver fires once at each.
  set_.Invoke(2);  // depths 2, 1, 0
  EXPECT_EQ(slots[0].mutator.calls, 3);
  EXPECT_EQ(log_.size(), 3u);
}

TEST_F(CallbackSetTest, RemovalInsideNestedInvokeIsSeenByTheOuterOne) {
  // Slot 0 re-invokes once; slot 1 removes slot 2's receiver inside the nested run.
  Slot slots[3];
  slots[0].mutator.set = &set_;
  slots[1].mutator.set = &set_;
  slots[1].mutator.target = &slots[2].receiver;
  slots[2].receiver.index = 2;
  set_.Add(&slots[0].mutator, &Mutator::ReInvoke);
  set_.Add(&slots[1].mutator, &Mutator::RemoveTarget);
  set_.Add(&slots[2].receiver, &Receiver::First);
  // Outer run: mutator 0 starts a nested run, where mutator 0 stops, mutator 1 removes receiver 2
  // and receiver 2 is skipped; back outside, mutator 1's second Remove changes nothing and the
  // removed receiver is skipped again.
  set_.Invoke(1);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(set_.Size(), 2u);
}

TEST_F(CallbackSetTest, ClearDuringInvokeStopsTheRest) {
  Slot slots[2];
  slots[0].mutator.set = &set_;
  set_.Add(&slots[0].mutator, &Mutator::ClearAll);
  set_.Add(&slots[1].receiver, &Receiver::First);
  // Clear from the first callback empties the set, so the receiver never fires and the second
  // Invoke calls nothing, leaving calls at 1.
  set_.Invoke(0);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(set_.Empty());
  set_.Invoke(0);
  EXPECT_EQ(slots[0].mutator.calls, 1);
}

// An owner whose listener destroys it (and with it the set) from inside the notice.
struct Owner {
  CallbackSet<int> changed;
};
struct Destroyer {
  std::unique_ptr<Owner>* owner = nullptr;
  void Destroy(int) { owner->reset(); }
};

TEST_F(CallbackSetTest, SetDestroyedByItsOwnCallbackEndsTheInvoke) {
  Slot slots[2];
  Destroyer destroyers[1];
  // The set lives inside a heap Owner, so reset in the callback frees the set while its Invoke is
  // still on the stack.
  auto owner = std::make_unique<Owner>();
  destroyers[0].owner = &owner;
  owner->changed.Add(&destroyers[0], &Destroyer::Destroy);
  owner->changed.Add(&slots[1].receiver, &Receiver::First);
  owner->changed.Invoke(0);  // ASan reports any touch of the freed set
  EXPECT_EQ(owner, nullptr);
}

// Scoped connections.

TEST_F(CallbackSetTest, ConnectionRemovesItsEntryWhenItGoes) {
  {
    ScopedConnection first = set_.Connect(&receivers_[0], &Receiver::First);
    ScopedConnection second = set_.Connect(&receivers_[1], &Receiver::First);
    EXPECT_TRUE(first.IsConnected());
    EXPECT_EQ(set_.Size(), 2u);
    set_.Invoke(0);
    EXPECT_EQ(log_, (std::vector<Call>{{0, 1}, {1, 1}}));
    first.Disconnect();
    EXPECT_FALSE(first.IsConnected());
    EXPECT_FALSE(set_.Contains(&receivers_[0], &Receiver::First));
    first.Disconnect();  // twice: nothing
    EXPECT_EQ(set_.Size(), 1u);
  }
  // Leaving the block destroys both connections, which removes the one entry still registered.
  EXPECT_TRUE(set_.Empty());
}

TEST_F(CallbackSetTest, MovedConnectionsKeepTheirEntries) {
  std::vector<ScopedConnection> connections;
  // Growing the vector moves every connection to new storage several times.
  for (int i = 0; i < 4; ++i) {
    // Connection 2i holds receiver i's First and 2i+1 its Second, eight entries in all.
    connections.push_back(set_.Connect(&receivers_[i], &Receiver::First));
    connections.push_back(set_.Connect(&receivers_[i], &Receiver::Second));
  }
  EXPECT_EQ(set_.Size(), 8u);
  for (const ScopedConnection& connection : connections) EXPECT_TRUE(connection.IsConnected());

  ScopedConnection moved(std::move(connections[0]));
  EXPECT_FALSE(connections[0].IsConnected());
  EXPECT_TRUE(moved.IsConnected());
  // Assigning over a connection drops the entry it held.
  moved = std::move(connections[1]);
  EXPECT_FALSE(set_.Contains(&receivers_[0], &Receiver::First));
  EXPECT_TRUE(set_.Contains(&receivers_[0], &Receiver::Second));
  moved = ScopedConnection();
  EXPECT_FALSE(set_.Contains(&receivers_[0], &Receiver::Second));
  EXPECT_EQ(set_.Size(), 6u);

  // Out of the middle of the set's list, then the rest in reverse order.
  connections.erase(connections.begin() + 4);
  // Erasing index 4 removes receiver 2's First; the later elements shift by move-assignment, so
  // only the moved-from element, already empty, is written over afterwards and no other entry is
  // lost.
  EXPECT_FALSE(set_.Contains(&receivers_[2], &Receiver::First));
  EXPECT_EQ(set_.Size(), 5u);
  while (!connections.empty()) connections.pop_back();
  EXPECT_TRUE(set_.Empty());
}

TEST_F(CallbackSetTest, ConnectionsOutlivingTheirSetTouchNothing) {
  ScopedConnection kept;
  std::vector<ScopedConnection> many;
  {
    CallbackSet<int> set;
    kept = set.Connect(&receivers_[0], &Receiver::First);
    for (int i = 1; i < 4; ++i) many.push_back(set.Connect(&receivers_[i], &Receiver::First));
    // Drops receiver 1's entry while the set is alive and shifts the other two connections by
    // move.
    many.erase(many.begin());
    EXPECT_TRUE(kept.IsConnected());
  }
  EXPECT_FALSE(kept.IsConnected());
  // Once the set is gone every connection reports disconnected, and Disconnect, move and
  // destruction must still work.
  for (const ScopedConnection& connection : many) EXPECT_FALSE(connection.IsConnected());
  // ASan reports any touch of the freed set from here on.
  kept.Disconnect();
  ScopedConnection moved(std::move(many.back()));
  many.clear();
}

// A subscriber whose connection goes while the set is calling it, or whose callback destroys the
// set that holds its connection.
struct Subscriber {
  ScopedConnection connection;
  int calls = 0;
  void DropOwn(int) {
    ++calls;
    connection = ScopedConnection();
  }
};

TEST_F(CallbackSetTest, ConnectionsDroppedDuringInvokeAndSetsDestroyedByTheirCallbacks) {
  Subscriber subscribers[2];
  subscribers[0].connection = set_.Connect(&subscribers[0], &Subscriber::DropOwn);
  subscribers[1].connection = set_.Connect(&subscribers[1], &Subscriber::DropOwn);
  // Each subscriber resets its own connection inside its callback, so each is called once and the
  // set ends empty.
  set_.Invoke(0);
  set_.Invoke(0);
  EXPECT_EQ(subscribers[0].calls, 1);
  EXPECT_EQ(subscribers[1].calls, 1);
  EXPECT_TRUE(set_.Empty());

  Destroyer destroyers[1];
  auto owner = std::make_unique<Owner>();
  destroyers[0].owner = &owner;
  ScopedConnection destroying = owner->changed.Connect(&destroyers[0], &Destroyer::Destroy);
  ScopedConnection other = owner->changed.Connect(&receivers_[1], &Receiver::First);
  owner->changed.Invoke(0);
  EXPECT_EQ(owner, nullptr);
  // Destroying the owner frees the set, and both connections then report disconnected instead of
  // pointing at it.
  EXPECT_FALSE(destroying.IsConnected());
  EXPECT_FALSE(other.IsConnected());
}

TEST_F(CallbackSetTest, OnePairHoldsOneEntryWhicheverConnectionGoesFirst) {
  ScopedConnection first = set_.Connect(&receivers_[0], &Receiver::First);
  ScopedConnection second = set_.Connect(&receivers_[0], &Receiver::First);
  // Two connections to the same pair share one entry, and disconnecting either removes it; the
  // other's later Disconnect finds nothing.
  EXPECT_EQ(set_.Size(), 1u);
  set_.Invoke(0);
  EXPECT_EQ(log_.size(), 1u);
  second.Disconnect();
  EXPECT_TRUE(set_.Empty());
  first.Disconnect();
  EXPECT_TRUE(set_.Empty());
}

TEST_F(CallbackSetTest, ExceptionStopsTheInvokeAndLeavesTheSetUsable) {
  struct Thrower {
    CallbackSet<int>* set;
    Receiver* target;
    void Throw(int) {
      set->Remove(target, &Receiver::First);
      throw std::runtime_error("boom");
    }
  };
  struct Pair {
    Thrower thrower;
    Receiver receivers[2];
  } pair{{&set_, nullptr}, {}};
  pair.receivers[0].index = 0;
  pair.receivers[1].index = 1;
  pair.thrower.target = &pair.receivers[0];
  set_.Add(&pair.thrower, &Thrower::Throw);
  set_.Add(&pair.receivers[0], &Receiver::First);
  set_.Add(&pair.receivers[1], &Receiver::First);
  EXPECT_THROW(set_.Invoke(0), std::runtime_error);
  EXPECT_TRUE(log_.empty());
  // The thrower and receiver 1 remain; removing the thrower then lets receiver 1 fire alone.
  EXPECT_EQ(set_.Size(), 2u);
  set_.Remove(&pair.thrower, &Thrower::Throw);
  set_.Invoke(0);
  EXPECT_EQ(log_, (std::vector<Call>{{1, 1}}));
}

// Dispatch through bases: a virtual member, a member of the second base of a class with two
// bases, and a const member.
struct FirstBase {
  virtual ~FirstBase() = default;
  virtual void Virtual(int value) { seen = value; }
  int seen = 0;
};
struct SecondBase {
  void Record(int value) { recorded = value + offset; }
  int offset = 100;
  int recorded = 0;
};
struct Derived : FirstBase, SecondBase {
  void Virtual(int value) override { derived_seen = value; }
  void Peek(int value) const { peeked = value; }
  int derived_seen = 0;
  mutable int peeked = 0;
};

TEST(CallbackSetDispatch, BaseMembersGetTheAdjustedReceiver) {
  Derived derived;
  CallbackSet<int> set;
  set.Add(&derived, &SecondBase::Record);
  set.Add(&derived, &FirstBase::Virtual);
  set.Add(&derived, &Derived::Peek);
  EXPECT_EQ(set.Size(), 3u);
  // Record runs on the SecondBase subobject, giving 5 + 100 = 105; the virtual call reaches
  // Derived's override, so FirstBase's seen stays 0.
  set.Invoke(5);
  EXPECT_EQ(derived.derived_seen, 5);  // virtual call reaches the override
  EXPECT_EQ(derived.seen, 0);
  EXPECT_EQ(derived.recorded, 105);  // this points at the SecondBase subobject
  EXPECT_EQ(derived.peeked, 5);

  // The pair is keyed by the converted receiver: removing through a base pointer matches.
  SecondBase* second = &derived;
  EXPECT_NE(static_cast<void*>(second), static_cast<void*>(&derived));
  set.Remove(second, &SecondBase::Record);
  const Derived* constant = &derived;
  // The entries are keyed by the receiver after conversion to the method's class, so a base
  // pointer or a const pointer still matches; only the Virtual entry remains.
  set.Remove(constant, &Derived::Peek);
  EXPECT_EQ(set.Size(), 1u);
}

TEST(CallbackSetDispatch, SecondBaseSubobjectFiresAfterTheFirst) {
  // The SecondBase entry is keyed by its subobject address, which lies above the object start.
  std::vector<int> order;
  struct A {
    std::vector<int>* order;
    void OnA(int) { order->push_back(1); }
  };
  struct B {
    std::vector<int>* order;
    void OnB(int) { order->push_back(2); }
  };
  struct C : A, B {};
  C c;
  c.A::order = &order;
  c.B::order = &order;
  CallbackSet<int> set;
  // Added in reverse, yet OnA must fire first because the B subobject sits above the A subobject.
  set.Add(&c, &B::OnB);
  set.Add(&c, &A::OnA);
  set.Invoke(0);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

struct StringReceiver {
  std::vector<std::string>* seen;
  void Mangle(std::string text) {
    seen->push_back(text);
    text = "mangled";
  }
};

TEST(CallbackSetArguments, EachCallbackGetsItsOwnStringCopy) {
  std::vector<std::string> seen;
  StringReceiver receivers[3] = {{&seen}, {&seen}, {&seen}};
  CallbackSet<std::string> set;
  for (auto& receiver : receivers) set.Add(&receiver, &StringReceiver::Mangle);
  std::string name = "Sphere";
  // Each callback takes its own copy of the string, so one receiver's change reaches neither the
  // next receiver nor the caller's variable.
  set.Invoke(name);
  EXPECT_EQ(seen, (std::vector<std::string>(3, "Sphere")));
  EXPECT_EQ(name, "Sphere");
}

// Changes the variable the event was fired from; later callbacks must still see the old value.
struct Overwriter {
  double* source;
  std::vector<double>* seen;
  void On(double value) {
    seen->push_back(value);
    *source = -1.0;
  }
};

TEST(CallbackSetArguments, ArgumentsAreCopiedWhenInvokeBegins) {
  double value = 2.5;
  std::vector<double> seen;
  Overwriter receivers[2] = {{&value, &seen}, {&value, &seen}};
  CallbackSet<double> set;
  set.Add(&receivers[0], &Overwriter::On);
  set.Add(&receivers[1], &Overwriter::On);
  // The first receiver sets value to -1, yet the second still sees 2.5, so Invoke must hold its
  // own copy rather than read the caller's variable.
  set.Invoke(value);
  EXPECT_EQ(seen, (std::vector<double>{2.5, 2.5}));
}

struct Thing {
  int value = 0;
};
struct MixedReceiver {
  Thing* last_ref = nullptr;
  const Thing* last_ptr = nullptr;
  glm::vec3 last_vec{0.0f};
  void OnRef(Thing& thing) { last_ref = &thing; }
  void OnPtr(const Thing* thing) { last_ptr = thing; }
  void OnVec(glm::vec3 v, double scale) { last_vec = v * static_cast<float>(scale); }
};

TEST(CallbackSetArguments, ReferencesPointersAndGlmValues) {
  MixedReceiver receiver;
  Thing thing;
  CallbackSet<Thing&> by_ref;
  CallbackSet<const Thing*> by_ptr;
  CallbackSet<glm::vec3, double> by_value;
  by_ref.Add(&receiver, &MixedReceiver::OnRef);
  by_ptr.Add(&receiver, &MixedReceiver::OnPtr);
  by_value.Add(&receiver, &MixedReceiver::OnVec);
  // A reference argument reaches the receiver as the same object, a null pointer passes through
  // unchanged, and two arguments arrive in order: (1, 2, 3) times 2 gives (2, 4, 6).
  by_ref.Invoke(thing);
  by_ptr.Invoke(nullptr);
  by_value.Invoke(glm::vec3(1.0f, 2.0f, 3.0f), 2.0);
  EXPECT_EQ(receiver.last_ref, &thing);
  EXPECT_EQ(receiver.last_ptr, nullptr);
  EXPECT_EQ(receiver.last_vec, glm::vec3(2.0f, 4.0f, 6.0f));
}

}  // namespace
