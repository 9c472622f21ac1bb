// The kernel context of a test run: one fresh context per iteration of the test program.
#pragma once

namespace varno::test {

// Destroys the iteration's context (a test that makes contexts of its own calls it first)
// and makes a fresh one again (the same test calls it before it ends).
void EndRunKernel();
void StartRunKernel();

}  // namespace varno::test
