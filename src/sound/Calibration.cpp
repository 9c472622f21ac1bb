// The calibration dialog's logic.
#include "sound/Calibration.h"

#include <algorithm>

#include "sound/Raskel.h"

namespace varno {

// The dialog becomes visible even without a sequencer. Start comes before Calibrate.
void TSoundCalibration::show() {
    m_visible = true;
    if (m_sequencer == nullptr) return;
    m_sequencer->Start();
    m_sequencer->Calibrate(kWidth, m_position);
}

void TSoundCalibration::move(int position) {
    // Example: -5 becomes 0 and 12000 becomes 10000. The position is stored even while hidden, so
    // show starts from it.
    m_position = std::clamp(position, kMin, kMax);
    if (m_visible && m_sequencer != nullptr) m_sequencer->Calibrate(kWidth, m_position);
}

void TSoundCalibration::confirm() {
    if (m_sequencer != nullptr) m_sequencer->Calibrate(0, m_position);
    m_visible = false;
}

void TSoundCalibration::idle() {
    if (m_visible && m_sequencer != nullptr) m_sequencer->Fill();
}

}  // namespace varno
