// The play frame over the quest fixture.
#include "../quest/questfixture.h"

#include "Game/screens/playframe.h"

#include <gtest/gtest.h>
