// The native table of start-up: the kernel classes whose natives are bound, in binding order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/NativeRegistry.h"

namespace varno {

// What boot does when a class of the table is not in the kernel.
enum class TMissingClass : std::uint8_t {
    Required,  // boot stops with an error naming the class
    Skipped,   // the class is left out
    Question,  // boot stops with the error "?" (the sound classes)
};

// One class of the table: the row it belongs to (rows bind in order, a row may hold several
// classes), its name (a dotted name, or a short name found through its alias) and what
// a kernel without it does.
struct TNativeTableClass {
    int row;
    std::string_view className;
    TMissingClass missing;
};

// The table, rows 1 to 24 in binding order.
std::span<const TNativeTableClass> NativeTable();

// An empty registry that takes natives for the classes of the table.
TNativeRegistry NewNativeRegistry();

// Registers the natives of every part of the system built so far, each part from its own
// files. Natives the kernel declares that no part registers are listed in NotBuiltNatives.h.
void RegisterBuiltNatives(TNativeRegistry& natives);

// Binds the registered natives class by class in the order of the table, each class's in
// the order they were registered. Each class is found by its name (a short one through
// its alias); a missing class follows its rule; a native its class does not declare shows
// the binding message and binding goes on. A class the table names twice (ProjectManager)
// has its natives bound at its first row. Returns the number of natives bound.
int BindNatives(const TNativeRegistry& natives);

// The boot step: the natives of every part built so far, bound as BindNatives does.
int BindNativeTable();

}  // namespace varno
