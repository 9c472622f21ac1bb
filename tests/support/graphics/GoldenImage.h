// Comparing drawn pictures with the committed golden PNGs of tests/data/graphics/golden.
#pragma once

#include <string>

#include "graphics/image/Image.h"

namespace varno::test {

// Expects image to equal tests/data/graphics/golden/<name>.png pixel for pixel. On a
// mismatch (or a missing golden file) the test fails and the actual picture and a diff
// picture (differing pixels red on a dimmed copy of the golden) are written to
// <build>/test-output/<name>.actual.png and <name>.diff.png, for a person to look at.
// With the environment variable VARNO_UPDATE_GOLDEN=1 the golden file is written instead.
void ExpectMatchesGolden(const TImage& image, const std::string& name);

// The same against tests/data/<folder>/<name>.png (folder such as "games").
void ExpectMatchesGolden(const TImage& image, const std::string& name, const std::string& folder);

}  // namespace varno::test
