// The audio part of the player profile: the volume the player set for each
// sound group.
#pragma once

#include "base/profile.h"

#include <map>

namespace vek {

class AudioProfile : public ProfileFragment {
public:
    // Effects, music and ambient at 0.7.
    AudioProfile();

    // This part's version 0, the fragment's version, the count, then each
    // group and volume in ascending group order.
    void write(BStream& stream) const override;
    // Only version 0 for both parts. The stored entries replace the map
    // whole: groups the stream does not name are gone, and a group named
    // twice keeps its last volume.
    void read(BStream& stream) override;

    // Gives the audio service each volume, in ascending group order;
    // nothing without the service.
    void apply() const;

    std::map<int, float> m_volumes;
};

} // namespace vek
