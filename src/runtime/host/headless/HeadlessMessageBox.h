// THeadlessMessageBox: message boxes without a window: the text goes to standard error as UTF-8.
#pragma once

#include <string_view>

#include "base/MessageBox.h"

namespace varno {

// Each box is one line of standard error and answers at once with its default. Tests
// that want to see the texts use TMessageCapture instead.
class THeadlessMessageBox final : public IMessageBox {
public:
    void show(std::string_view text) override;
    int shown() const { return m_shown; }

private:
    int m_shown = 0;
};

}  // namespace varno
