// The entry routine's order of steps for every reason, with recording steps
// in place of the module's own.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "module/entry_routine.h"


namespace {

// Each case sets what the recording hook and handler will return, runs EntryRoutine over fixed
// step tables and compares both the returned value and the list of recorded step names with the
// case. Every recording step appends to the one global calls list, so each run clears it first.
// The hook and handler read hookResult and handlerResult at call time. The two anchors give the
// instance and reserved pointer distinct addresses, so Record can tell whether the routine passed
// them through unchanged.
std::vector<std::string> calls;
// Both results start at 1; each test overwrites them from its case before calling the routine.
std::int32_t hookResult = 1;
std::int32_t handlerResult = 1;

const int instanceAnchor = 0;
// Record compares only this address, so the anchor's value never matters.
const ModuleInstance kInstance = &instanceAnchor;
int reservedAnchor = 0;
void* const kReserved = &reservedAnchor;

// "name(reason)", marked when the routine did not get the entry routine's
// instance and reserved pointer.
void Record(const char* name, ModuleInstance instance, std::uint32_t reason, void* reserved) {
    // For example, name "hook" with reason 1 gives "hook(1)". The reason is printed in decimal,
    // and the cases below write kProcessAttach as 1, kProcessDetach as 0, kThreadAttach as 2 and
    // kThreadDetach as 3.
    std::string call = std::string(name) + "(" + std::to_string(reason) + ")";
    // Appending to the string makes a wrong pass-through fail the same list comparison, so no
    // separate assertion is needed.
    if (instance != kInstance || reserved != kReserved) call += " with other arguments";
    calls.push_back(call);
}

std::int32_t RecordingHook(ModuleInstance instance, std::uint32_t reason, void* reserved) {
    Record("hook", instance, reason, reserved);
    // A case sets hookResult to 0 to make the raw hook fail.
    return hookResult;
}

std::int32_t RecordingHandler(ModuleInstance instance, std::uint32_t reason, void* reserved) {
    Record("handler", instance, reason, reserved);
    return handlerResult;
}

// Null entries stand where the runtime leaves gaps in its tables.
const RuntimeStep kFirstInitialisers[] = {[] { calls.push_back("init 1.1"); }, nullptr,
                                          [] { calls.push_back("init 1.3"); }};
const RuntimeStep kSecondInitialisers[] = {[] { calls.push_back("init 2.1"); }};
// In the order they were registered.
const RuntimeStep kExitHandlers[] = {[] { calls.push_back("exit handler 1"); },
                                     [] { calls.push_back("exit handler 2"); }};
// The expected exit steps hold only "pre-termination 2", so the routine must skip the leading null
// entry.
const RuntimeStep kPreTermination[] = {nullptr, [] { calls.push_back("pre-termination 2"); }};
const RuntimeStep kTermination[] = {[] { calls.push_back("termination 1"); }};

// With withHook false, rawHook is null, and those cases expect no "hook" entries at all.
EntrySteps RecordingSteps(bool withHook) {
    return EntrySteps{
        .rawHook = withHook ? &RecordingHook : nullptr,
        .initialiserTables = {kFirstInitialisers, kSecondInitialisers},
        .exitHandlers = kExitHandlers,
        .preTermination = kPreTermination,
        .termination = kTermination,
        .handler = &RecordingHandler,
    };
}

using Calls = std::vector<std::string>;
const Calls kInitialisers = {"init 1.1", "init 1.3", "init 2.1"};
// Exit handlers are expected in reverse of their registration order, followed by the non-null
// pre-termination step and then termination.
const Calls kExitSteps = {"exit handler 2", "exit handler 1", "pre-termination 2", "termination 1"};

// Joins the parts in argument order. For example, Join({{"hook(1)"}, kInitialisers,
// {"handler(1)"}}) gives five entries.
Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The name becomes the test name through the lambda below. hookResult has an effect only when
// withHook is set.
struct EntryCase {
    const char* name;
    std::uint32_t reason;
    bool withHook;
    std::int32_t hookResult;
    std::int32_t handlerResult;
    Calls calls;
    std::int32_t result;
};

// Makes gtest print the case name instead of the struct's raw bytes in failure messages.
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

class EntryRoutineTest : public ::testing::TestWithParam<EntryCase> {};

// The cases expect the following. On attach, a failing hook stops everything after it. On detach,
// every step runs whatever the hook or handler returns, and either one failing makes the result 0.
// A thread start or end calls only the handler.
TEST_P(EntryRoutineTest, RunsTheStepsInOrder) {
    const EntryCase& c = GetParam();
    // calls outlives each parameterised run, so entries from the previous case must go.
    calls.clear();
    hookResult = c.hookResult;
    handlerResult = c.handlerResult;
    // EXPECT rather than ASSERT, so a wrong result still reports the order of calls.
    EXPECT_EQ(EntryRoutine(RecordingSteps(c.withHook), kInstance, c.reason, kReserved), c.result);
    EXPECT_EQ(calls, c.calls);
}

// A failing initialisation is the handler's 0 on attach: extension-module
// initialisation failed inside it.
INSTANTIATE_TEST_SUITE_P(
    Reasons, EntryRoutineTest,
    ::testing::Values(
        EntryCase{"Attach", kProcessAttach, true, 1, 1, Join({{"hook(1)"}, kInitialisers, {"handler(1)"}}), 1},
        EntryCase{"AttachRawHookFails", kProcessAttach, true, 0, 1, {"hook(1)"}, 0},
        EntryCase{"AttachInitialisationFails", kProcessAttach, true, 1, 0,
                  Join({{"hook(1)"}, kInitialisers, {"handler(1)"}}), 0},
        EntryCase{"AttachWithoutRawHook", kProcessAttach, false, 0, 1, Join({kInitialisers, {"handler(1)"}}), 1},
        EntryCase{"Detach", kProcessDetach, true, 1, 1, Join({{"handler(0)"}, kExitSteps, {"hook(0)"}}), 1},
        EntryCase{"DetachRawHookFails", kProcessDetach, true, 0, 1, Join({{"handler(0)"}, kExitSteps, {"hook(0)"}}),
                  0},
        EntryCase{"DetachHandlerFails", kProcessDetach, true, 1, 0, Join({{"handler(0)"}, kExitSteps, {"hook(0)"}}),
                  0},
        EntryCase{"DetachWithoutRawHook", kProcessDetach, false, 0, 1, Join({{"handler(0)"}, kExitSteps}), 1},
        EntryCase{"ThreadStart", kThreadAttach, true, 0, 1, {"handler(2)"}, 1},
        EntryCase{"ThreadEnd", kThreadDetach, true, 0, 1, {"handler(3)"}, 1},
        EntryCase{"ThreadStartHandlerFails", kThreadAttach, true, 1, 0, {"handler(2)"}, 0}),
    [](const ::testing::TestParamInfo<EntryCase>& param) { return std::string(param.param.name); });

}  // namespace
