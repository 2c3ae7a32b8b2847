// Lookups shared by the controllers that keep their keys in a map ordered by
// time.
#pragma once

namespace vek {

// The key time of `keys` nearest to `time`, a tie going to the earlier key;
// -1 without keys.
template <class Map>
float nearest_key_time(const Map& keys, float time)
{
    if (keys.empty())
        return -1;
    auto after = keys.lower_bound(time);
    if (after == keys.begin())
        return after->first;
    auto before = after;
    --before;
    if (after == keys.end() || time - before->first <= after->first - time)
        return before->first;
    return after->first;
}

} // namespace vek
