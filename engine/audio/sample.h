// Sound samples as resources: skins name them by file and handles load them
// on first use. Only the type is here until the audio service lands.
#pragma once

#include "res/resrecord.h"

namespace vek {

class Sample : public Resource {
public:
    ~Sample() override;
};

} // namespace vek
