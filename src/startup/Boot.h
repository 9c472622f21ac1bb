// Boot: the kernel's start-up, from the kernel resource file to "Ready", and its teardown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varno {

class TResource;

// Installs into the current kernel context the layers that boot wires together: the code
// generators, the resource layer's compiler (class compilation with the cache) and its
// resource host (globals, clones, script objects of nodes), the built natives and alias
// registration. Calling it again changes nothing.
void InstallHostLayers();

// The kernel boot. With the layers installed: logs the welcome and size lines, makes the
// program directory the resource base directory, loads Kernel\resource.varnores into the
// tree, finds Object, String, Array and usrglobal (boot stops with an error naming any
// that is missing), initializes the tree (every kernel class compiles, from the cache
// when it can), binds the native table, sums the kernel hash, loads and initializes the
// modules, and logs "Ready". Any failure raises EVarno with the text to show; the tree is
// then torn down again. Booting while booted tears the old tree down first.
void Boot();

// Tears the kernel tree down (TKernel::shutdownTree: script values are dropped without
// running onDestroy or other scripts, the tree and its classes are destroyed, the kernel
// classes forgotten), and forgets the global folder and what boot found. Nothing when
// not booted.
void ShutdownKernel();

bool Booted();

// The kernel hash code (the sum of the hash codes of every file of the tree) and the
// files it was taken over, in tree order.
std::int32_t KernelHashCode();
const std::vector<std::string>& KernelFiles();

}  // namespace varno
