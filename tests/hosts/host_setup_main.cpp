// The main of the test programs whose sweeps run in every host set-up.
#include <gtest/gtest.h>

#include "hosts/host_setup.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RunInHostSetup([] { return RUN_ALL_TESTS(); });
}
