# The one test of a build folder configured with -DDS_BUILD_TESTS=OFF.
message(FATAL_ERROR "this build folder was configured without its tests (DS_BUILD_TESTS=OFF): "
                    "run scripts/test, or reconfigure it with -DDS_BUILD_TESTS=ON")
