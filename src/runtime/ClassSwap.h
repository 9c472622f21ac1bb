// Hot reload's runtime half: a class compiled again from its changed source takes the place
// of the running one, which keeps its identity, its objects and their member values.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Kernel.h"

namespace varno {

class TCompiledInfo;
class TFunction;
class TRTTI;

// How many spare member slots each new object block of a class gets, so that members a
// reload adds fit into objects that already live. The reload driver installs the rule;
// without one no class gets spare slots.
struct TInstanceReserve final : TKernelPart {
    std::function<int(const TRTTI&)> spareMembers;
};

// The rule's answer for cls (0 without a rule, never negative).
int SpareMembersFor(const TRTTI& cls);

// What a swap did, or why it did nothing (names are the source's own names).
struct TSwapResult {
    bool swapped = false;
    std::string refusal;                      // set when nothing changed
    std::vector<std::string> addedMembers;    // appended, null in every live object
    std::vector<std::string> keptMembers;     // gone from the source, kept until the project reopens
    std::vector<std::string> addedMethods;
    std::vector<std::string> changedMethods;
    std::vector<std::string> keptMethods;     // gone from the source, still callable
    std::vector<std::string> unboundNatives;  // new native methods: they raise until a restart binds them
    std::vector<TRTTI*> rebased;              // subclasses whose members and methods followed
};

class TClassSwap {
public:
    // Swaps fresh (compiled from the new source, not in the tree, with live's name, parent
    // and superclass) into live. Method slots keep their numbers: a method of the same name
    // takes the old one's slot, new ones are appended, and one the source dropped stays.
    // Members likewise: old ones keep their index, new ones are appended with null in every
    // object of live and of its subclasses (whose own members move up to make room), and
    // dropped ones stay. Every subclass in the tree takes the new methods and layout, and
    // its code is re-linked. Functions and blocks taken out of the tables are retired (a
    // process inside one finishes its call there). Bound native methods stay bound.
    // Nothing changes, and the result says why, when the superclass differs, when an
    // object that lives has no room for the added members, or when the code cannot be
    // linked. fresh is left to be destroyed by the caller. Never runs script code.
    static TSwapResult Swap(TRTTI& live, TRTTI& fresh);
};

// Functions and code blocks that swaps took out of method tables and classes. A process
// may still run inside one (its frames and return addresses point into the code), and
// nothing tells when the last such process has gone: a process can outlive its page in a
// global variable. So they stay until the kernel context goes.
struct TRetiredCode final : TKernelPart {
    ~TRetiredCode() override;
    std::vector<TFunction*> functions;  // each holds one method-table count
    std::vector<std::unique_ptr<TCompiledInfo>> blocks;
};

}  // namespace varno
