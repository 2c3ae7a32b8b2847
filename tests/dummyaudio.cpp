// Test programs never open a real sound card: SDL's dummy audio driver,
// unless the environment names another. Set here rather than as a test
// property, which can carry only one variable through test discovery.
#include <cstdlib>

namespace {

const bool k_dummy_audio = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

} // namespace
