// The guarded variant of the regular-expression service.
#include "services/regex/BRegExp2.h"

namespace varno {

bool TBRegExp2::match(std::string_view pattern, std::string_view text) {
    // Answered before the pattern is parsed, so even a malformed pattern throws nothing here; the
    // mode still becomes after-match, so count() gives 0 instead of failing.
    if (text.empty()) {
        forgetResults(EMode::AfterMatch);
        return false;
    }
    return TBRegExp::match(pattern, text);
}

int TBRegExp2::substitute(std::string_view pattern, std::string& text) {
    if (text.empty()) {
        forgetResults(EMode::None);
        return 0;
    }
    return TBRegExp::substitute(pattern, text);
}

int TBRegExp2::split(std::string_view pattern, std::string_view text, int limit) {
    // The mode becomes after-split with no pieces, which is what an empty subject gives in
    // TRegexCommand::split.
    if (text.empty()) {
        forgetResults(EMode::AfterSplit);
        return 0;
    }
    return TBRegExp::split(pattern, text, limit);
}

}  // namespace varno
