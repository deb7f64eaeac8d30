#pragma once

#include "settings/settings.h"

namespace quillmere {

// The one setting that the settings form writes by itself: calib_rate, the calibrated rate its
// rate preview locks. Whoever holds this writer may write that key and no other.
class CalibRateWriter {
  public:
    // `settings` must outlive the writer.
    explicit CalibRateWriter(Settings& settings) : settings_(&settings) {}

    void lock(double rate) const { settings_->set_calib_rate(rate); }
    // Back to no locked rate.
    void drop() const { settings_->set_calib_rate(0.0); }

  private:
    Settings* settings_;
};

}  // namespace quillmere
